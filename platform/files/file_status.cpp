/*
 * Reads a path's status with stat, which follows links, or lstat, which sees a link itself, and
 * formats a time as local time with strftime.
 */
#include "platform/files/file_status.h"

#include <sys/stat.h>

#include <ctime>

bool platform_file_status(const char* path, int64_t* size, int64_t* modified, bool* regular) {
    struct stat st;
    // On failure the outputs are left as they were.
    if (!path || stat(path, &st) != 0) return false;
    *size = (int64_t)st.st_size;
    *modified = (int64_t)st.st_mtime;
    *regular = S_ISREG(st.st_mode);
    return true;
}

bool platform_file_present(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0;
}

bool platform_name_taken(const char* path) {
    struct stat st;
    return path && lstat(path, &st) == 0;
}

void platform_local_time_text(int64_t when, const char* format, char* out, size_t out_size) {
    if (!out || out_size == 0) return;
    const time_t t = (time_t)when;
    struct tm local;
    // out holds an empty string when the time cannot be converted or strftime writes nothing.
    if (!localtime_r(&t, &local) || std::strftime(out, out_size, format, &local) == 0) out[0] = 0;
}
