// Opening a file that a reader takes whole: only regular files, and only up
// to a size, so a pipe, a device or a huge file can neither hang nor exhaust
// the program.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

// Largest text file (settings, bindings, presets, scripts, manifests) read whole.
constexpr uint64_t platform_text_file_limit = 16u << 20;

// Opens path for reading ("rb"). Null, with errno set, when it cannot be
// opened, is not a regular file (EINVAL; a folder gives EISDIR) or holds more
// than max_size bytes (EFBIG). Never blocks on a FIFO.
std::FILE* platform_open_regular_file(const char* path, uint64_t max_size);

// Whether path is a regular file that opens for reading (links followed);
// looked at without reading it or waiting on a FIFO.
bool platform_regular_file_opens(const char* path);

enum platform_read_result {
    platform_read_ok,
    platform_read_missing,      // nothing at the path
    platform_read_cannot_open,  // not a regular file, or not openable
    platform_read_too_large,    // above max_size, or its length is unknown
    platform_read_cannot_read,  // a read error, or it shrank while being read
};

// Reads a regular file of at most max_size bytes whole into *out (written
// only on success), opened as platform_open_regular_file does. A file that
// grows while it is read is taken as it was when its length was measured.
platform_read_result platform_read_regular_file(const char* path, uint64_t max_size, std::vector<uint8_t>* out);

// The same for a file already opened by platform_open_regular_file, read
// from its start; the file stays open. For a caller that also needs the
// open file itself: opened once, it cannot be swapped for a FIFO between
// a look at it and the read.
platform_read_result platform_read_open_file(std::FILE* file, uint64_t max_size, std::vector<uint8_t>* out);
