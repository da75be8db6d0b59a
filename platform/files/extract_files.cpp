/*
 * Creates folders and files for extraction, turning each failure into strerror text.
 * platform_make_dirs_below adds a relative path under base one segment at a time, accepting only
 * real existing folders. platform_write_file_no_follow refuses a link at the final name.
 */
#include "platform/files/extract_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

bool fail(std::string* error, int code) {
    if (error != nullptr) *error = std::strerror(code);
    return false;
}

bool make_dir_or_keep_real_dir(const std::string& path, std::string* error) {
    if (mkdir(path.c_str(), 0777) == 0) return true;
    const int code = errno;
    // Only EEXIST is tolerated, and lstat then requires a real folder, so a link or a file there
    // gives ENOTDIR.
    if (code != EEXIST) return fail(error, code);
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return fail(error, errno);
    if (!S_ISDIR(info.st_mode)) return fail(error, ENOTDIR);
    return true;
}

}  // namespace

bool platform_make_dir_exclusive(const std::string& path, std::string* error) {
    if (mkdir(path.c_str(), 0777) != 0) return fail(error, errno);
    return true;
}

bool platform_make_dirs_below(const std::string& base, const std::string& relative, std::string* error) {
    std::string path = base;
    size_t at = 0;
    while (at < relative.size()) {
        size_t end = relative.find('/', at);
        if (end == std::string::npos) end = relative.size();
        // Empty segments from "a//b" or a leading '/' are skipped. For example, "a/b" under "/x"
        // makes "/x/a" and then "/x/a/b".
        if (end > at) {
            path += '/';
            path.append(relative, at, end - at);
            if (!make_dir_or_keep_real_dir(path, error)) return false;
        }
        at = end + 1;
    }
    return true;
}

bool platform_write_file_no_follow(const std::string& path, const void* data, size_t size, std::string* error) {
    // O_NOFOLLOW makes open fail when the final name is a symbolic link; an existing regular file
    // is truncated.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return fail(error, errno);
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t count = write(fd, bytes, size);
        if (count < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            close(fd);
            return fail(error, code);
        }
        bytes += count;
        size -= size_t(count);
    }
    if (close(fd) != 0) return fail(error, errno);
    return true;
}
