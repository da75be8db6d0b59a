// Files, clock and error texts without stdio or allocation, for code that
// may run inside a signal handler; and, outside any handler, the clearing of
// what a killed replacement left.
#include "platform/crash/crash_signals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/crash/signal_safe_text.h"
#include "platform/files/file_replace.h"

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

// fstatat without following a link: the kind of what stands at the path.
bool kind_at(const char* path, mode_t* kind) {
    struct stat info;
    if (fstatat(AT_FDCWD, path, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    *kind = info.st_mode & S_IFMT;
    return true;
}

// The path with its links followed (a dangling one to where it points);
// false with errno set when a link cannot be read or the result is too long.
bool follow_links(const char* path, char* out, size_t capacity) {
    if (std::strlen(path) >= capacity) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::strcpy(out, path);
    for (int hop = 0; hop < 40; hop++) {
        mode_t kind = 0;
        if (!kind_at(out, &kind) || kind != S_IFLNK) return true;
        char link[1024];
        const ssize_t length = readlink(out, link, sizeof link - 1);
        if (length < 0) return false;
        link[length] = 0;
        // A relative link is read from the link's own folder.
        const char* slash = std::strrchr(out, '/');
        const size_t folder = link[0] == '/' || slash == nullptr ? 0 : size_t(slash - out) + 1;
        if (folder + size_t(length) >= capacity) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memcpy(out + folder, link, size_t(length) + 1);
    }
    errno = ELOOP;
    return false;
}

// Makes a rename in the path's folder durable. A folder that cannot be
// synced (some file systems refuse) changes nothing: the file is in place.
void sync_folder_of(const char* path) {
    char folder[1024];
    const char* slash = std::strrchr(path, '/');
    const size_t length = slash == nullptr ? 0 : slash == path ? 1 : size_t(slash - path);
    if (length >= sizeof folder) return;
    if (slash == nullptr) {
        std::strcpy(folder, ".");
    } else {
        std::memcpy(folder, path, length);
        folder[length] = 0;
    }
    int fd;
    // Raw: the report's own folder, opened only to sync the rename; O_DIRECTORY opens nothing but a folder.
    do fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The tail platform_raw_replace_begin gives its new file after the target's
// name and a dot: the process id and ".tmp".
bool is_raw_temp_tail(const std::string& tail) {
    if (tail.size() <= 4 || tail.size() > 24) return false;
    const size_t digits = tail.size() - 4;
    if (tail.compare(digits, 4, ".tmp") != 0) return false;
    for (size_t i = 0; i < digits; i++)
        if (tail[i] < '0' || tail[i] > '9') return false;
    return true;
}

}  // namespace

bool platform_raw_replace_begin(const char* path, platform_raw_replacement* r) {
    r->fd = -1;
    r->had_file = false;
    r->temp[0] = 0;
    if (!follow_links(path, r->target, sizeof r->target)) return false;
    mode_t kind = 0;
    if (kind_at(r->target, &kind)) {
        if (kind != S_IFREG) {
            errno = kind == S_IFDIR ? EISDIR : EINVAL;
            return false;
        }
        r->had_file = true;
    } else if (errno != ENOENT) {
        return false;
    }
    safe_text temp = safe_text_over(r->temp, sizeof r->temp);
    safe_text_put(&temp, r->target);
    safe_text_char(&temp, '.');
    safe_text_u64(&temp, uint64_t(getpid()));
    safe_text_put(&temp, ".tmp");
    // Created exclusively; one left by an earlier process of the same id
    // that died while writing goes first.
    r->fd = platform_raw_create(r->temp, true);
    if (r->fd < 0 && errno == EEXIST && kind_at(r->temp, &kind) && kind == S_IFREG) {
        unlink(r->temp);
        r->fd = platform_raw_create(r->temp, true);
    }
    return r->fd >= 0;
}

bool platform_raw_replace_end(platform_raw_replacement* r, bool written) {
    if (r->fd < 0) return false;
    const int fd = r->fd;
    r->fd = -1;
    if (written && platform_raw_sync_close(fd) && rename(r->temp, r->target) == 0) {
        sync_folder_of(r->target);
        return true;
    }
    const int error = errno;
    if (!written) close(fd);
    unlink(r->temp);
    errno = error;
    return false;
}

void platform_raw_replace_clear_stale(const char* path) {
    char target[sizeof platform_raw_replacement{}.target];
    if (!follow_links(path, target, sizeof target)) return;
    platform_remove_stale_temps(target, is_raw_temp_tail);
}

bool platform_raw_sync_close(int fd) {
    bool ok = fsync(fd) == 0;
    const int error = errno;
    if (close(fd) != 0 && ok) return false;
    errno = error;
    return ok;
}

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

void platform_set_last_error(int error) { errno = error; }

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
