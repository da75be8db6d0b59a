// Files, clock and error texts without stdio or allocation, for code that
// may run inside a signal handler.
#include "platform/crash/crash_signals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// Opens without waiting on a FIFO, then keeps only a regular file: a FIFO
// or a device in a report's place neither stalls a crash nor receives the
// report. EISDIR for a folder, EINVAL for any other kind.
int open_regular(const char* path, int flags) {
    int fd;
    do fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat info;
    int refusal = 0;
    if (fstat(fd, &info) != 0) refusal = errno;
    else if (S_ISDIR(info.st_mode)) refusal = EISDIR;
    else if (!S_ISREG(info.st_mode)) refusal = EINVAL;
    if (refusal == 0) return fd;
    close(fd);
    errno = refusal;
    return -1;
}

}  // namespace

int platform_raw_create(const char* path, bool exclusive) {
    return open_regular(path, O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC));
}

int platform_raw_open_read(const char* path) { return open_regular(path, O_RDONLY); }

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
