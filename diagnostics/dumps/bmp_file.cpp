/*
 * Turns a pixel block into the bytes of a BMP file in memory: header writes the 54-byte file and
 * info headers little-endian, and the two builders append rows after it. bmp_write_bgrx builds the
 * top-down form from contiguous rows and hands the bytes to platform_replace_file_or_tell.
 */
#include "diagnostics/dumps/bmp_file.h"

#include <cstring>

#include "platform/files/write_told.h"

namespace {

constexpr uint32_t header_size = 54;

void put16(std::string* out, uint16_t v) {
    out->push_back(char(v & 0xFF));
    out->push_back(char(v >> 8));
}

void put32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; i++) out->push_back(char(v >> (8 * i) & 0xFF));
}

// A negative height_field marks rows stored top-down; the file size is 54 plus the data, e.g. 320
// by 240 at 32 bits gives 307,200 data bytes and 307,254 in all.
void header(std::string* out, int32_t width, int32_t height_field, uint16_t bits, uint32_t data_size) {
    out->append("BM");
    put32(out, header_size + data_size);
    put32(out, 0);
    put32(out, header_size);
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height_field));
    put16(out, 1);
    put16(out, bits);
    put32(out, 0);
    put32(out, data_size);
    out->append(16, '\0');
}

const uint8_t* row_at(const uint32_t* pixels, int pitch, int row) {
    return reinterpret_cast<const uint8_t*>(pixels) + size_t(row) * size_t(pitch);
}

}  // namespace

std::string bmp_bgrx_top_down(const uint32_t* pixels, int pitch, int width, int height) {
    const uint32_t row_bytes = uint32_t(width) * 4;
    std::string out;
    out.reserve(header_size + row_bytes * uint32_t(height));
    header(&out, width, -height, 32, row_bytes * uint32_t(height));
    for (int y = 0; y < height; y++) out.append(reinterpret_cast<const char*>(row_at(pixels, pitch, y)), row_bytes);
    return out;
}

std::string bmp_bgr_bottom_up_256(const uint32_t* pixels, int pitch, int first_column, int height) {
    constexpr uint32_t row_bytes = 256 * 3;
    std::string out;
    out.reserve(header_size + row_bytes * uint32_t(height));
    header(&out, 256, height, 24, row_bytes * uint32_t(height));
    // Rows go bottom first; each pixel keeps its first three bytes and drops the fourth, and
    // 768-byte rows need no padding to four bytes.
    for (int y = height - 1; y >= 0; y--) {
        const uint8_t* row = row_at(pixels, pitch, y) + size_t(first_column) * 4;
        for (int x = 0; x < 256; x++) out.append(reinterpret_cast<const char*>(row + 4 * x), 3);
    }
    return out;
}

void bmp_write_bgrx(const char* path, const uint32_t* pixels, int width, int height) {
    if (path == nullptr || pixels == nullptr || width < 1 || height < 1) return;
    const std::string bytes = bmp_bgrx_top_down(pixels, width * 4, width, height);
    platform_replace_file_or_tell(path, bytes.data(), bytes.size());
}
