// An X server of a test's own (Xvfb) on a display no other program uses,
// which never resets when its last client leaves: what a test sees of it
// is what the test makes happen. Stopped when the record goes.
#pragma once
#include <string>

class x_test_server {
public:
    x_test_server() = default;
    x_test_server(const x_test_server&) = delete;
    x_test_server& operator=(const x_test_server&) = delete;
    ~x_test_server();

    // Starts the server and waits until it takes connections; false with
    // *failure when Xvfb is missing or no display could be had.
    bool start(std::string* failure);
    // ":N", for DISPLAY.
    std::string name() const;
    // The server's socket in the file system.
    std::string socket_path() const;

private:
    int pid_ = -1;
    int number_ = -1;
};

