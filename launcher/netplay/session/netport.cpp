/*
 * Parses and checks port texts, rewrites an endpoint's port and finds a locally free UDP port for
 * joining.
 */
#include "launcher/netplay/session/netport.h"

#include <cstdio>
#include <cstring>

#include "platform/udp_port.h"

namespace {

// The value of a digits-only text, or -1 when it is empty, holds anything
// else or exceeds 65535 (read digit by digit so that a long text cannot
// overflow).
int port_digits(const char* text) {
    if (!text || !text[0]) return -1;
    int value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        value = value * 10 + (*p - '0');
        if (value > 65535) return -1;
    }
    return value;
}

}  // namespace

// Port 0 parses but is rejected, so valid texts run from "1" to "65535".
bool netport_text_valid(const char* text) {
    const int value = port_digits(text);
    return value >= 1 && value <= 65535;
}

// The port is read after the last colon: "host:7000" gives 7000. No colon, bad digits or 0 give
// netport_default_port.
int netport_from_endpoint(const char* endpoint) {
    if (!endpoint) return netport_default_port;
    const char* colon = std::strrchr(endpoint, ':');
    if (!colon) return netport_default_port;
    const int value = port_digits(colon + 1);
    return value >= 1 ? value : netport_default_port;
}

int netport_set_endpoint(char* endpoint, size_t size, int port) {
    if (!endpoint || size <= 3 || port < 1 || port > 65535) return -1;
    char address[64];
    const char* colon = std::strrchr(endpoint, ':');
    size_t length = colon ? size_t(colon - endpoint) : std::strlen(endpoint);
    if (length > sizeof address - 1) length = sizeof address - 1;
    std::memcpy(address, endpoint, length);
    address[length] = 0;
    char out[96];
    const int n = std::snprintf(out, sizeof out, "%s:%d", address[0] ? address : "0.0.0.0", port);
    if (n < 0 || size_t(n) >= size) return -1;
    std::memcpy(endpoint, out, size_t(n) + 1);
    return 0;
}

bool netport_is_free(int port) { return platform_udp_port_bindable(port); }

int netport_find_free(int start, int tries) {
    // An out-of-range start falls back to the default port, and tries <= 0 becomes 32. The scan
    // stops at 65535, so start 65530 tests at most 6 ports.
    if (start < 1 || start > 65535) start = netport_default_port;
    if (tries <= 0) tries = 32;
    for (int i = 0; i < tries && start + i <= 65535; ++i)
        if (netport_is_free(start + i)) return start + i;
    return -1;
}

int netport_free_endpoint(char* buffer, size_t size) {
    if (!buffer || size < 16) return -1;
    const int port = netport_find_free(netport_join_search_start, 32);
    if (port < 0) return -1;
    const int n = std::snprintf(buffer, size, "0.0.0.0:%d", port);
    return n > 0 && size_t(n) < size ? 0 : -1;
}
