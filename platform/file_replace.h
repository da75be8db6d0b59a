// Crash-safe file replacement: write a temporary file, flush and fsync it,
// optionally keep the old file as <path>.bak, rename over, fsync the folder.
#pragma once
#include <cstddef>
#include <string>

// Returns 1 on success, 0 on failure with the reason in *error (when given);
// on failure the old file is untouched.
int platform_replace_file(const std::string& path, const void* data, size_t size,
                          bool keep_backup, std::string* error = nullptr);
