// An X display in front of a real one that acts as an X server does when
// its last client leaves: it resets, and a connection that comes in at that
// moment is dropped before the client is greeted. A real server shows this
// now and then, when the next start happens to fall on that moment (more
// often under load); this one drops the next connection every time, so a
// test meets it on each run. It can also drop every later connection, as a
// display that has gone away does.
#pragma once
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

enum class x_display_after_last_client {
    resets,  // the next connection is dropped, later ones are served
    is_gone,  // every later connection is dropped
};

class resetting_x_display {
public:
    // Serves connections to the X server at server_socket. With
    // reset_at_start, the first connection is dropped too, as right after
    // another program's last window closed.
    resetting_x_display(std::string server_socket, x_display_after_last_client after, bool reset_at_start);
    resetting_x_display(const resetting_x_display&) = delete;
    resetting_x_display& operator=(const resetting_x_display&) = delete;
    ~resetting_x_display();

    // False with the reason when no display could be set up.
    bool ready(std::string* failure) const;
    // ":N", for DISPLAY.
    std::string name() const;
    // Connections dropped so far.
    int dropped() const { return dropped_; }

private:
    void relay();
    void accept_one();
    bool pass_on(size_t pair, bool from_client);

    std::string server_socket_;
    x_display_after_last_client after_;
    int number_ = -1;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::string failure_;
    bool dropping_;
    std::vector<std::pair<int, int>> pairs_;  // client, server
    std::atomic<int> dropped_{0};
    std::thread relay_;
};
