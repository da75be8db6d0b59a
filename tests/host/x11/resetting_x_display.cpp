/*
 * Sits between X clients and a real server's socket and relays bytes both ways on one thread. The
 * constructor makes a stop pipe and picks a free display number, listening on its abstract socket;
 * only then does it start the relay thread. That thread polls the stop pipe, the listener and
 * every client/server pair. When the last pair ends, dropping_ is set, so accept_one closes the
 * next connection unserved; with is_gone it stays set. The destructor writes to the pipe and joins
 * the thread before closing any socket.
 */
#include "tests/host/x11/resetting_x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/host/x11/unix_socket.h"

namespace {

// The X library tries the abstract socket of a display first: a listener
// there needs no file and leaves nothing behind.
std::string abstract_socket(int number) { return std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(number); }

// Loops because a stream send may take only part of the bytes. MSG_NOSIGNAL turns a peer that has
// closed into an error rather than a SIGPIPE that would end the test process. A result of zero or
// an error gives false.
bool send_all(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes += sent;
        size -= size_t(sent);
    }
    return true;
}

}  // namespace

resetting_x_display::resetting_x_display(std::string server_socket, x_display_after_last_client after,
                                         bool reset_at_start)
    : server_socket_(std::move(server_socket)), after_(after), dropping_(reset_at_start) {
    // The stop pipe is what wakes the relay thread out of its poll, which has no timeout; without
    // it the destructor could not end the thread.
    if (pipe2(stop_, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    // A number far from those X servers take, free in both namespaces.
    for (int number = 5000 + getpid() % 1000, tries = 0; tries < 50 && listener_ < 0; number++, tries++) {
        // A display whose socket file exists is taken in the file system namespace even when its
        // abstract name is free. With pid 12345 the search starts at :5345 and makes at most 50
        // tries.
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) continue;
        // A bind to a name already held fails and leaves listener_ at -1, so the loop goes on.
        // number_ is written on each try but only means something once a listen succeeds.
        listener_ = unix_socket_listen(abstract_socket(number));
        number_ = number;
    }
    if (listener_ < 0) {
        failure_ = "no free display number for the resetting display";
        return;
    }
    // Started last, so a failed constructor leaves relay_ not joinable and the destructor only
    // closes descriptors.
    relay_ = std::thread([this] { relay(); });
}

resetting_x_display::~resetting_x_display() {
    if (relay_.joinable()) {
        const char stop = 1;
        (void)!write(stop_[1], &stop, 1);
        relay_.join();
    }
    // Closed only after the join, because the relay thread adds and erases pairs while it runs.
    for (const auto& [client, server] : pairs_) {
        close(client);
        close(server);
    }
    for (const int fd : {listener_, stop_[0], stop_[1]})
        if (fd >= 0) close(fd);
}

bool resetting_x_display::ready(std::string* failure) const {
    *failure = failure_;
    return failure_.empty();
}

std::string resetting_x_display::name() const { return ":" + std::to_string(number_); }

// Takes one waiting connection: drops it, or pairs it with one to the server.
void resetting_x_display::accept_one() {
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    if (dropping_) {
        close(client);
        dropped_++;
        // With resets, only this one connection is dropped, and later ones are served until the
        // next time the last client leaves.
        dropping_ = after_ == x_display_after_last_client::is_gone;
        return;
    }
    const int server = unix_socket_connect(server_socket_);
    if (server < 0) {
        close(client);
        return;
    }
    pairs_.emplace_back(client, server);
}

// Moves what one side of a pair sent to the other; false when the pair ended.
bool resetting_x_display::pass_on(size_t pair, bool from_client) {
    const auto [client, server] = pairs_[pair];
    char bytes[65536];
    // A zero-byte recv means that side closed; that and an error both end the pair.
    const ssize_t got = recv(from_client ? client : server, bytes, sizeof bytes, 0);
    return got > 0 && send_all(from_client ? server : client, bytes, size_t(got));
}

void resetting_x_display::relay() {
    for (;;) {
        // Rebuilt each round because pairs come and go. Slots 0 and 1 are the pipe and the
        // listener, and pair i sits at slots 2+2i and 3+2i.
        std::vector<pollfd> watched = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const auto& [client, server] : pairs_) {
            watched.push_back({client, POLLIN, 0});
            watched.push_back({server, POLLIN, 0});
        }
        if (poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents != 0) return;
        bool ended = false;
        // Walks from the back, so erasing a pair leaves the slots of the pairs still to visit
        // where they were.
        for (size_t pair = pairs_.size(); pair-- > 0;) {
            const short from_client = watched[2 + 2 * pair].revents, from_server = watched[3 + 2 * pair].revents;
            const bool open = (from_client == 0 || pass_on(pair, true)) && (from_server == 0 || pass_on(pair, false));
            if (open) continue;
            close(pairs_[pair].first);
            close(pairs_[pair].second);
            pairs_.erase(pairs_.begin() + long(pair));
            ended = true;
        }
        // The last client left: the server resets.
        if (ended && pairs_.empty()) dropping_ = true;
        // Accepted only after the pairs were handled, so a client arriving in the round the last
        // one left finds dropping_ already set.
        if (watched[1].revents & POLLIN) accept_one();
    }
}
