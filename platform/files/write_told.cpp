/*
 * Reports failed file writes on standard error, one line each. The once variant latches through
 * the caller's flag, and the replace wrapper turns platform_replace_file's error text into that
 * line.
 */
#include "platform/files/write_told.h"

#include <cstdio>

#include "platform/files/file_replace.h"

void platform_tell_not_written(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "Could not write %s (%s)\n", path.c_str(), reason.c_str());
}

void platform_tell_not_written_once(bool* told, const std::string& path, const std::string& reason) {
    // Once the flag is set, every later call returns here, so only the first failure is printed.
    if (*told) return;
    *told = true;
    std::fprintf(stderr, "Could not write %s (%s); later failures are not told\n", path.c_str(),
                 reason.c_str());
}

int platform_replace_file_or_tell(const std::string& path, const void* data, size_t size) {
    std::string error;
    if (platform_replace_file(path, data, size, false, &error)) return 1;
    platform_tell_not_written(path, error);
    return 0;
}
