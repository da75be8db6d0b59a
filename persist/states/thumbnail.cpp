#include "persist/states/thumbnail.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/file_replace.h"
#include "platform/files/regular_file.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
void put_u32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = (uint8_t)(v >> (8 * i));
}

uint32_t get_u32(const uint8_t* at) {
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

// One thumbnail row from a 256-pixel source row: source pixel 2c, opaque.
void keep_even_pixels(uint32_t* out, const uint32_t* row) {
#if defined(__SSE2__)
    const __m128 opaque = _mm_castsi128_ps(_mm_set1_epi32((int)0xFF000000u));
    for (int c = 0; c < thumb_width; c += 4) {
        const __m128 low = _mm_loadu_ps((const float*)(row + 2 * c));
        const __m128 high = _mm_loadu_ps((const float*)(row + 2 * c + 4));
        const __m128 even = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        _mm_storeu_ps((float*)(out + c), _mm_or_ps(even, opaque));
    }
#else
    for (int c = 0; c < thumb_width; ++c) out[c] = row[2 * c] | 0xFF000000u;
#endif
}
}  // namespace

void thumbnail_downscale(uint32_t* thumb, const uint32_t* pixels, int width, int height,
                         int stride) {
    if (!thumb || !pixels || width <= 0 || height <= 0) return;
    if (stride < width) stride = width;
    // Runs twice after every drawn frame. The usual 256-pixel picture keeps
    // every other pixel of a row: four at a time from two loads, the alpha
    // set with one OR; other widths work out their source columns once.
    if (width == 2 * thumb_width) {
        for (int r = 0; r < thumb_height; ++r) {
            const uint32_t* row = pixels + (int64_t)r * height / thumb_height * stride;
            uint32_t* out = thumb + r * thumb_width;
            keep_even_pixels(out, row);
        }
        return;
    }
    int columns[thumb_width];
    for (int c = 0; c < thumb_width; ++c) columns[c] = (int)((int64_t)c * width / thumb_width);
    for (int r = 0; r < thumb_height; ++r) {
        const uint32_t* row = pixels + (int64_t)r * height / thumb_height * stride;
        uint32_t* out = thumb + r * thumb_width;
        for (int c = 0; c < thumb_width; ++c) out[c] = row[columns[c]] | 0xFF000000u;
    }
}

void thumbnail_write(const char* path, const uint32_t* thumb) {
    static uint8_t file[thumb_file_size];  // main thread only
    put_u32(file, thumb_magic);
    put_u32(file + 4, thumb_width);
    put_u32(file + 8, thumb_height);
    uint8_t* pixels = file + thumb_header_size;
    for (int i = 0; i < thumb_pixels; ++i) put_u32(pixels + 4 * i, thumb[i]);
    std::string error;
    if (!platform_replace_file(path, file, sizeof file, false, &error))
        std::fprintf(stderr, "savestate: no picture kept: %s\n", error.c_str());
}

bool thumbnail_read(const char* path, uint32_t* thumb) {
    // Only the leading picture is read, so the size is not limited here.
    std::FILE* f = platform_open_regular_file(path, UINT64_MAX);
    if (!f) return false;
    static uint8_t file[thumb_file_size];  // main thread only
    const uint8_t* pixels = file + thumb_header_size;
    bool ok = std::fread(file, 1, sizeof file, f) == sizeof file && get_u32(file) == thumb_magic &&
              get_u32(file + 4) == thumb_width && get_u32(file + 8) == thumb_height;
    std::fclose(f);
    if (!ok) return false;
    for (int i = 0; i < thumb_pixels; ++i) thumb[i] = get_u32(pixels + 4 * i);
    return true;
}
