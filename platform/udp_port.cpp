/*
 * Probes a UDP port by binding a fresh IPv4 datagram socket to it on the probe address and closing
 * it at once. The probe address is a process-wide atomic that the test seam sets.
 */
#include "platform/udp_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<in_addr_t> probe_address{INADDR_ANY};

}  // namespace

bool platform_udp_port_bindable(int port) {
    // Ports outside 1-65535 are refused before any socket is made.
    if (port < 1 || port > 65535) return false;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = probe_address.load();
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

void platform_udp_probe_address(const char* dotted) {
    in_addr parsed{};
    // An unparsable string, like null, falls back to the wildcard address.
    if (dotted && inet_pton(AF_INET, dotted, &parsed) == 1) probe_address.store(parsed.s_addr);
    else probe_address.store(htonl(INADDR_ANY));
}
