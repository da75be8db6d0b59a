// Tests whether a local UDP port is free by binding an IPv4 datagram socket
// to it for a moment. No datagram is ever sent, and the socket is never made
// to share its port (with address reuse every port would look free).
#pragma once

// True when a UDP socket could be bound to the port on the probe address.
bool platform_udp_port_bindable(int port);

// Test seam: the address the probe binds ("0.0.0.0" normally); tests set
// "127.0.0.1" so that only loopback is touched. Null restores the default.
void platform_udp_probe_address(const char* dotted);
