/*
 * Builds sockaddr_un addresses from a path and opens stream sockets that connect or listen there.
 * On failure each call closes the descriptor it made, so the caller gets only -1 and nothing to
 * clean up.
 */
#include "tests/host/x11/unix_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

socklen_t unix_address(const std::string& path, sockaddr_un* address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    // A path longer than sun_path is cut to fit, and no '\0' is added. The length passed counts
    // only the copied bytes, which keeps an abstract name, zeros included, exact.
    const size_t size = std::min(path.size(), sizeof address->sun_path);
    std::memcpy(address->sun_path, path.data(), size);
    return socklen_t(offsetof(sockaddr_un, sun_path) + size);
}

}  // namespace

int unix_socket_connect(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    const socklen_t length = unix_address(path, &address);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

int unix_socket_listen(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    const socklen_t length = unix_address(path, &address);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 16) == 0)
        return fd;
    if (fd >= 0) close(fd);
    return -1;
}
