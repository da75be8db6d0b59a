// File size and modification time, and local-time formatting of such a time.
#pragma once
#include <cstddef>
#include <cstdint>

// True when the file's status could be read (links followed); *regular
// tells whether it is a regular file.
bool platform_file_status(const char* path, int64_t* size, int64_t* modified, bool* regular);
// True when something is at the path (links followed). Only its status is
// read: nothing is opened, so a FIFO there cannot block the caller.
bool platform_file_present(const char* path);
// True when anything has this name, a link too (also one that leads
// nowhere): a name to keep free of renames onto it.
bool platform_name_taken(const char* path);
// strftime of the time (seconds since the epoch) in local time.
void platform_local_time_text(int64_t when, const char* format, char* out, size_t out_size);
