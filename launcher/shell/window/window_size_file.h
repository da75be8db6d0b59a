// launcher-window.ini: the launcher's window size in logical UI units, kept
// beside the config file.
#pragma once
#include <cstddef>

// A window dimension from text: 200..16384 followed only by blanks, else 0.
int parse_window_size(const char* text);
// The ini path: the directory of config_ini_path (up to its last slash or
// backslash) plus "launcher-window.ini". False, with out empty, without a
// config path or when the directory is too long for the 1,024-byte path.
bool window_size_ini_path(const char* config_ini_path, char* out, size_t size);
// Both stored values when both are valid; false leaves the outputs alone.
bool window_size_read(const char* ini_path, int* width, int* height);
// Rewrites the file through the platform's safe replace; a size outside
// 200..16384 is not written. False when nothing was written; a failed write
// is said on standard error (the next start would open at the old size).
bool window_size_write(const char* ini_path, int width, int height);
