/*
 * Opens and reads regular files only, up to a size limit. platform_open_regular_file judges the
 * descriptor it opened and returns a blocking stdio stream. The read functions turn errno into a
 * platform_read_result and fill *out only when the whole read succeeds.
 */
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

std::FILE* platform_open_regular_file(const char* path, uint64_t max_size) {
    if (path == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    // Non-blocking open, so a FIFO with no writer cannot hang us before the check.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    int refusal = 0;
    // The checks run with fstat on the open descriptor, so they judge the very file that is read.
    // A folder gets EISDIR, any other non-regular kind EINVAL, and a size over max_size EFBIG.
    if (fstat(fd, &st) != 0) refusal = errno;
    else if (S_ISDIR(st.st_mode)) refusal = EISDIR;
    else if (!S_ISREG(st.st_mode)) refusal = EINVAL;
    else if (static_cast<uint64_t>(st.st_size) > max_size) refusal = EFBIG;
    if (refusal == 0) {
        const int flags = fcntl(fd, F_GETFL);
        // O_NONBLOCK is cleared, so later reads block as usual.
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) refusal = errno;
    }
    if (refusal != 0) {
        close(fd);
        errno = refusal;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        const int saved = errno;
        close(fd);
        errno = saved;
    }
    return file;
}

bool platform_regular_file_opens(const char* path) {
    std::FILE* file = platform_open_regular_file(path, UINT64_MAX);
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

platform_read_result platform_read_regular_file(const char* path, uint64_t max_size, std::vector<uint8_t>* out) {
    std::FILE* file = platform_open_regular_file(path, max_size);
    if (file == nullptr) {
        // A missing file, or a path through something that is not a folder, counts as missing.
        if (errno == ENOENT || errno == ENOTDIR) return platform_read_missing;
        return errno == EFBIG ? platform_read_too_large : platform_read_cannot_open;
    }
    std::vector<uint8_t> bytes;
    const platform_read_result result = platform_read_open_file(file, max_size, &bytes);
    const bool closed = std::fclose(file) == 0;
    if (result != platform_read_ok) return result;
    if (!closed) return platform_read_cannot_read;
    *out = std::move(bytes);
    return platform_read_ok;
}

platform_read_result platform_read_open_file(std::FILE* file, uint64_t max_size, std::vector<uint8_t>* out) {
    off_t length = -1;
    if (fseeko(file, 0, SEEK_END) == 0) length = ftello(file);
    // The size is measured again by seeking to the stream's end. A stream that cannot seek, or a
    // file over max_size, counts as too large.
    if (length < 0 || uint64_t(length) > max_size || fseeko(file, 0, SEEK_SET) != 0) return platform_read_too_large;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // An empty file skips fread. A short read, such as a file that shrank since it was measured,
    // is a read failure.
    const size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    if (read != bytes.size() || std::ferror(file)) return platform_read_cannot_read;
    *out = std::move(bytes);
    return platform_read_ok;
}
