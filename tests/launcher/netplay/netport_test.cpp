/*
 * Tests for the netplay port helpers: reading a port from an endpoint text, rewriting an
 * endpoint's port, checking typed port text, and searching for a free UDP port. The last test
 * binds real UDP sockets on loopback to occupy ports and checks that the search skips or refuses
 * them.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/netplay/session/netport.h"
#include "platform/udp_port.h"

TEST(Netport, PortFromEndpoint) {
    // Any missing, empty, zero, out-of-range or non-numeric port gives 7777. The part after the
    // last colon is read, so "[::1]:9000" gives 9000.
    const std::pair<const char*, int> rows[] = {
        {nullptr, 7777},        {"", 7777},           {"1.2.3.4", 7777},      {"1.2.3.4:", 7777},
        {"1.2.3.4:0", 7777},    {"1.2.3.4:65535", 65535}, {"1.2.3.4:65536", 7777}, {"h:1", 1},
        {"[::1]:9000", 9000},   {"a:99999999999", 7777}, {"a:12x", 7777},    {"a:-5", 7777},
    };
    for (const auto& [text, port] : rows) EXPECT_EQ(netport_from_endpoint(text), port) << (text ? text : "null");
}

TEST(Netport, SetEndpoint) {
    char buf[96];
    std::strcpy(buf, "10.0.0.2:7777");
    EXPECT_EQ(netport_set_endpoint(buf, sizeof buf, 7780), 0);
    EXPECT_STREQ(buf, "10.0.0.2:7780");
    std::strcpy(buf, ":7777");
    EXPECT_EQ(netport_set_endpoint(buf, sizeof buf, 9000), 0);
    EXPECT_STREQ(buf, "0.0.0.0:9000");
    std::strcpy(buf, "10.0.0.2");
    EXPECT_EQ(netport_set_endpoint(buf, sizeof buf, 1), 0);
    EXPECT_STREQ(buf, "10.0.0.2:1");
    EXPECT_EQ(netport_set_endpoint(buf, sizeof buf, 0), -1);
    EXPECT_EQ(netport_set_endpoint(buf, sizeof buf, 65536), -1);
    EXPECT_EQ(netport_set_endpoint(nullptr, 10, 80), -1);
    EXPECT_EQ(netport_set_endpoint(buf, 3, 80), -1);
    char small[12] = "10.0.0.2:1";
    EXPECT_EQ(netport_set_endpoint(small, sizeof small, 65535), -1);
    EXPECT_STREQ(small, "10.0.0.2:1");  // untouched when it does not fit
}

TEST(Netport, PortTextValidity) {
    const std::pair<const char*, bool> rows[] = {
        {"7777", true}, {"1", true}, {"65535", true}, {"0", false}, {"65536", false}, {"77a7", false},
        {"", false},    {nullptr, false}, {"99999999999", false}, {"-1", false}, {" 80", false},
    };
    for (const auto& [text, valid] : rows) EXPECT_EQ(netport_text_valid(text), valid) << (text ? text : "null");
}

// One test case so that no other port test of this program runs beside it:
// every socket is on loopback, none sends anything.
TEST(Netport, LoopbackPortsFoundAndRefused) {
    // Sets the probe address to loopback so the checks bind where the blockers are. It is reset at
    // the end of the test.
    platform_udp_probe_address("127.0.0.1");
    std::vector<int> blockers;
    // Binds a UDP socket to the port on loopback and keeps it open, so the port stays taken until
    // the descriptors are closed.
    auto block = [&](int port) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            blockers.push_back(fd);
            return true;
        }
        if (fd >= 0) close(fd);
        return false;
    };
    EXPECT_FALSE(netport_is_free(0));
    EXPECT_FALSE(netport_is_free(65536));
    if (block(7778)) EXPECT_FALSE(netport_is_free(7778));

    int taken = 0;
    // Ports 7778 to 7809 make 32. Only when every one is held is the search expected to find
    // nothing.
    for (int port = 7778; port <= 7809; ++port) taken += port == 7778 ? 1 : block(port) ? 1 : 0;
    if (taken == 32) {
        char buf[32];
        EXPECT_EQ(netport_free_endpoint(buf, sizeof buf), -1);
    }
    for (int fd : blockers) close(fd);
    blockers.clear();

    char buf[32];
    EXPECT_EQ(netport_free_endpoint(buf, 15), -1);
    EXPECT_EQ(netport_free_endpoint(nullptr, 32), -1);
    if (netport_free_endpoint(buf, sizeof buf) == 0) EXPECT_EQ(std::string(buf).rfind("0.0.0.0:77", 0), 0u);

    // A search from 65530 with 32 tries looks at 65530..65535 only.
    int free_high = 0;
    for (int port = 65530; port <= 65535; ++port) free_high += block(port) ? 1 : 0;
    if (free_high == 6) EXPECT_EQ(netport_find_free(65530, 32), -1);
    for (int fd : blockers) close(fd);
    // A start of 70000 lies outside 1 to 65535, and the search then begins at 7777.
    if (netport_is_free(7777)) EXPECT_EQ(netport_find_free(70000, 1), 7777);  // a start outside 1..65535
    platform_udp_probe_address(nullptr);
}
