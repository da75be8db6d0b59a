// Absolute form of a path, relative ones taken from the working folder.
#pragma once
#include <cstddef>

// Writes the absolute form (not resolved through links) into out; false
// when the working folder is unknown or the result does not fit.
bool platform_absolute_path(const char* path, char* out, size_t size);
