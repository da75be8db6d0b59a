/*
 * Writes a picture of 0x00RRGGBB pixels as a binary P6 PPM, one row at a time through a reused
 * buffer of three bytes per pixel. The file is deleted again when any write or the close fails.
 */
#include "host/video/ppm_file.h"

#include <cerrno>
#include <cstdio>
#include <vector>

ppm_write_result ppm_file_write(const char* path, const uint32_t* pixels, int pitch, int width, int height,
                                int* error) {
    // Raw: a developer's picture dump, at a path an environment switch names.
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        *error = errno;
        return ppm_write_result::cannot_open;
    }
    std::vector<uint8_t> row_bytes(size_t(width) * 3);
    // ok gates the row loop, so the first failed write stops further rows; the close still runs.
    bool ok = std::fprintf(file, "P6\n%d %d\n255\n", width, height) > 0;
    for (int y = 0; y < height && ok; ++y) {
        // pitch is in bytes, so rows are stepped through a byte pointer, and the 64-bit product
        // keeps large offsets from overflowing int.
        const uint32_t* row = (const uint32_t*)((const uint8_t*)pixels + (int64_t)y * pitch);
        for (int x = 0; x < width; ++x) {
            // Each pixel becomes R, G, B bytes in that order and the top byte is dropped, e.g.
            // 0x00123456 gives 12 34 56.
            row_bytes[size_t(x) * 3] = uint8_t(row[x] >> 16);
            row_bytes[size_t(x) * 3 + 1] = uint8_t(row[x] >> 8);
            row_bytes[size_t(x) * 3 + 2] = uint8_t(row[x]);
        }
        ok = std::fwrite(row_bytes.data(), 3, size_t(width), file) == size_t(width);
    }
    // fclose runs even after a failed write, and a failed close, with data flushed at close time,
    // also counts as a failure.
    ok = std::fclose(file) == 0 && ok;
    if (ok) return ppm_write_result::written;
    *error = errno;
    std::remove(path);
    return ppm_write_result::cannot_write;
}
