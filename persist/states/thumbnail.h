// The 128 x 112 pictures kept with save states and rewind snapshots, and the
// ".thumb" file that holds one beside a state file.
#pragma once
#include <cstdint>

constexpr int thumb_width = 128, thumb_height = 112;
constexpr int thumb_pixels = thumb_width * thumb_height;
constexpr uint32_t thumb_magic = 0x42485453;  // "STHB"
constexpr int thumb_header_size = 12;
constexpr int thumb_file_size = thumb_header_size + thumb_pixels * 4;
static_assert(thumb_file_size == 57356, "the .thumb file layout is fixed");

// Nearest-neighbour downscale of a frame into a thumbnail, opaque. Rows are
// stride pixels apart (0: packed, stride = width).
void thumbnail_downscale(uint32_t* thumb, const uint32_t* pixels, int width, int height,
                         int stride = 0);
// Best effort: a picture that cannot be written (also where something other
// than a regular file stands) is skipped with a line on standard error.
void thumbnail_write(const char* path, const uint32_t* thumb);
// True when the file, a regular one, holds a 128 x 112 thumbnail (extra
// bytes ignored).
bool thumbnail_read(const char* path, uint32_t* thumb);
