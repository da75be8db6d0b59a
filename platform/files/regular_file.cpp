#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    if (fstat(fd, &st) != 0) refusal = errno;
    else if (S_ISDIR(st.st_mode)) refusal = EISDIR;
    else if (!S_ISREG(st.st_mode)) refusal = EINVAL;
    else if (static_cast<uint64_t>(st.st_size) > max_size) refusal = EFBIG;
    if (refusal == 0) {
        const int flags = fcntl(fd, F_GETFL);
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
