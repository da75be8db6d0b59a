#include "tests/host/x11/x_test_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/process.h"
#include "tests/host/x11/unix_socket.h"
#include "tests/support/wait_until.h"

namespace {

bool server_exited(int pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

bool socket_answers(const std::string& socket) {
    const int fd = unix_socket_connect(socket);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

}  // namespace

x_test_server::~x_test_server() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // A server that does not end when asked is ended outright.
    if (wait_until(10000, [this] { return server_exited(pid_); })) return;
    kill(pid_, SIGKILL);
    platform_wait(pid_);
}

bool x_test_server::start(std::string* failure) {
    std::string xvfb;
    if (!platform_find_program("Xvfb", &xvfb)) {
        *failure = "Xvfb is not installed";
        return false;
    }
    // Far above the numbers xvfb-run -a counts up from (99), so the two do
    // not race for one; a number taken all the same makes Xvfb end at once.
    for (int tries = 0, number = 500 + getpid() % 400; tries < 20; tries++, number++) {
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
        const int pid = platform_spawn({xvfb, ":" + std::to_string(number), "-noreset", "-nolisten", "tcp",
                                        "-screen", "0", "1280x1024x24"});
        if (pid <= 0) break;
        bool gone = false;
        const bool answers = wait_until(20000, [&] {
            if (socket_answers(socket)) return true;
            gone = server_exited(pid);
            return gone;
        });
        if (answers && !gone) {
            pid_ = pid;
            number_ = number;
            return true;
        }
        if (gone) continue;  // the display was taken after all
        kill(pid, SIGKILL);
        platform_wait(pid);
        *failure = "Xvfb on :" + std::to_string(number) + " took no connection within 20 s";
        return false;
    }
    *failure = "no Xvfb display could be started";
    return false;
}

std::string x_test_server::name() const { return ":" + std::to_string(number_); }

std::string x_test_server::socket_path() const { return "/tmp/.X11-unix/X" + std::to_string(number_); }
