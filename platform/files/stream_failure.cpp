/*
 * Turns failed stdio writes into a reason string. Each write site keeps the first errno through
 * platform_stream_note_write. The flush or close step then reports that errno first, then the
 * errno of the flush or close itself, and last the stream's error flag with the neutral text.
 */
#include "platform/files/stream_failure.h"

#include <cerrno>
#include <cstring>

std::string platform_stream_failure_reason(int error) {
    return error != 0 ? std::strerror(error) : "an earlier write to it failed";
}

void platform_stream_note_write(int result, int* first_error) {
    if (result < 0 && *first_error == 0) *first_error = errno;
}

std::string platform_stream_flush_failure(std::FILE* stream) {
    errno = 0;
    if (std::fflush(stream) != 0) return platform_stream_failure_reason(errno);
    // The flag alone: a write failed before this flush, and its errno is gone.
    return std::ferror(stream) ? platform_stream_failure_reason(0) : "";
}

std::string platform_stream_close_failure(std::FILE* stream, int write_error) {
    // The flag must be read before fclose, because the stream cannot be asked anything once it is
    // closed.
    const bool flagged = std::ferror(stream) != 0;
    errno = 0;
    const bool closed = std::fclose(stream) == 0;
    if (write_error != 0) return platform_stream_failure_reason(write_error);
    if (!closed) return platform_stream_failure_reason(errno);
    return flagged ? platform_stream_failure_reason(0) : "";
}
