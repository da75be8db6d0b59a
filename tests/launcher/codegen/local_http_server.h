// A tiny HTTP server on 127.0.0.1 for download tests: fixed answers per
// path, 404 otherwise, or a connection that stalls until the server stops.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Connections are handled one at a time on the serve thread; the server listens on a loopback port
// the system picks.
class local_http_server {
public:
    // Paths answered with their body; stall: every request hangs.
    explicit local_http_server(std::map<std::string, std::string> routes, bool stall = false)
        : routes_(std::move(routes)), stall_(stall) {
        // Binding with port zero lets the system pick a free port, which getsockname then reads
        // back into port_.
        listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listen_fd_, 8);
        socklen_t length = sizeof address;
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The thread starts last so every field serve reads is already set.
        thread_ = std::thread([this] { serve(); });
    }
    ~local_http_server() { stop(); }

    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Counts accepted connections, stalled ones included.
    int requests() const { return requests_; }

    // The exchange lets only the first caller join and close, so the destructor can call it again;
    // held sockets close only after the thread ends, which is when a stalled client sees its
    // connection drop.
    void stop() {
        if (stopping_.exchange(true)) return;
        thread_.join();
        close(listen_fd_);
        for (int fd : held_) close(fd);
    }

private:
    void serve() {
        while (!stopping_) {
            pollfd waiting{listen_fd_, POLLIN, 0};
            // The 20 ms poll timeout lets the loop notice stopping_ without being woken.
            if (poll(&waiting, 1, 20) <= 0) continue;
            int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++requests_;
            std::string request;
            char chunk[1024];
            // Reads only to the end of the headers; a request body is never read.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t count = read(fd, chunk, sizeof chunk);
                if (count <= 0) break;
                request.append(chunk, size_t(count));
            }
            // In stall mode the socket is kept open with no answer, so the client waits until stop
            // closes it.
            if (stall_) {
                held_.push_back(fd);
                continue;
            }
            // The path is the text between the first and second spaces of the request line, e.g.
            // "GET /a HTTP/1.1" gives "/a".
            size_t start = request.find(' ') + 1;
            std::string path = request.substr(start, request.find(' ', start) - start);
            auto found = routes_.find(path);
            std::string body = found != routes_.end() ? found->second : "not found";
            std::string head = std::string(found != routes_.end() ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
            std::string answer = head + body;
            size_t sent = 0;
            while (sent < answer.size()) {
                ssize_t count = write(fd, answer.data() + sent, answer.size() - sent);
                if (count <= 0) break;
                sent += size_t(count);
            }
            close(fd);
        }
    }

    std::map<std::string, std::string> routes_;
    bool stall_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::vector<int> held_;
    std::thread thread_;
};
