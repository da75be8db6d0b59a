// A picture as a binary PPM (P6), the developers' dump format.
#pragma once
#include <cstdint>

enum class ppm_write_result { written, cannot_open, cannot_write };

// Writes width x height pixels 0x00RRGGBB, rows pitch bytes apart, to path.
// A file the disk cannot take whole (a full disk) is removed, never left
// cut short; *error then holds the system's reason.
ppm_write_result ppm_file_write(const char* path, const uint32_t* pixels, int pitch, int width, int height,
                                int* error);
