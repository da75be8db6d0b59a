// Files, clock and error texts without stdio or allocation, for code that
// may run inside a signal handler.
#include "platform/crash/crash_signals.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

int platform_raw_create(const char* path, bool exclusive) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    int fd;
    do fd = open(path, flags, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int platform_raw_open_read(const char* path) {
    int fd;
    do fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

long platform_raw_read(int fd, void* data, size_t size) {
    ssize_t got;
    do got = read(fd, data, size);
    while (got < 0 && errno == EINTR);
    return long(got);
}

bool platform_raw_write(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= size_t(put);
    }
    return true;
}

void platform_raw_close(int fd) {
    if (fd >= 0) close(fd);
}

void platform_raw_remove(const char* path) { unlink(path); }

int platform_last_error() { return errno; }

bool platform_error_is_exists(int error) { return error == EEXIST; }

const char* platform_error_text(int error) {
    // A fixed text from the C library's table: no locale, no buffer.
    const char* text = strerrordesc_np(error);
    return text != nullptr ? text : "Unknown error";
}

void platform_stderr_write(const char* text) {
    if (text != nullptr) platform_raw_write(2, text, std::strlen(text));
}

bool platform_utc_seconds(int64_t* seconds) {
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    *seconds = int64_t(now.tv_sec);
    return true;
}

uint32_t platform_thread_id() { return uint32_t(syscall(SYS_gettid)); }
