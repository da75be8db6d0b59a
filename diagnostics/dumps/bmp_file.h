// The two BMP forms the dumps write: 32-bit top-down (the host's pixels as
// stored) and 24-bit bottom-up, 256 pixels wide (state dumps).
#pragma once
#include <cstdint>
#include <string>

// Rows of width pixels, each starting pitch bytes after the last.
std::string bmp_bgrx_top_down(const uint32_t* pixels, int pitch, int width, int height);
std::string bmp_bgr_bottom_up_256(const uint32_t* pixels, int pitch, int first_column, int height);

// Writes a 32-bit top-down BMP of contiguous rows; a file that cannot be
// made is said on standard error.
void bmp_write_bgrx(const char* path, const uint32_t* pixels, int width, int height);
