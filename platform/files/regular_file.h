// Opening a file that a reader takes whole: only regular files, and only up
// to a size, so a pipe, a device or a huge file can neither hang nor exhaust
// the program.
#pragma once
#include <cstdint>
#include <cstdio>

// Largest text file (settings, bindings, presets, scripts, manifests) read whole.
constexpr uint64_t platform_text_file_limit = 16u << 20;

// Opens path for reading ("rb"). Null, with errno set, when it cannot be
// opened, is not a regular file (EINVAL; a folder gives EISDIR) or holds more
// than max_size bytes (EFBIG). Never blocks on a FIFO.
std::FILE* platform_open_regular_file(const char* path, uint64_t max_size);
