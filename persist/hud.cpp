// Minimal form until the save-data subsystem's overlays are built: no toast
// and no volume bar are ever visible; the blit is complete.
#include "persist/hud.h"

// Always reports no image: null pixels, zero sizes and 0.
int hud_toast_image(const uint32_t** pixels, int* width, int* height) {
    *pixels = nullptr;
    *width = 0;
    *height = 0;
    return 0;
}

int hud_volume_image(const uint32_t** pixels, int* width, int* height) {
    *pixels = nullptr;
    *width = 0;
    *height = 0;
    return 0;
}

// There is no state to clear.
void hud_mark_clean() {}

void overlay_blit_alpha(uint32_t* dst, int dst_pitch, int dst_width, int dst_height,
                        const uint32_t* src, int src_width, int src_height, int x, int y, int w,
                        int h) {
    // Nothing is drawn for a null buffer or for an empty source or target rectangle.
    if (!dst || !src || w <= 0 || h <= 0 || src_width <= 0 || src_height <= 0) return;
    for (int row = 0; row < h; ++row) {
        const int dy = y + row;
        if (dy < 0 || dy >= dst_height) continue;
        uint32_t* line = (uint32_t*)((uint8_t*)dst + (int64_t)dy * dst_pitch);
        // Nearest-neighbour row: target row r of h takes source row r * src_height / h. With h 48
        // and src_height 24, row 20 takes source row 10.
        const uint32_t* source = src + (int64_t)(row * src_height / h) * src_width;
        for (int col = 0; col < w; ++col) {
            const int dx = x + col;
            if (dx < 0 || dx >= dst_width) continue;
            const uint32_t s = source[col * src_width / w];
            const uint32_t a = s >> 24;
            if (a == 0) continue;
            if (a == 255) {
                line[dx] = s;
                continue;
            }
            const uint32_t d = line[dx];
            // Whatever the mix, the blended pixel comes out opaque.
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // Each channel is (s * a + d * (255 - a)) / 255, truncated. With a 128, a source
                // channel of 255 over 0 gives 128.
                const uint32_t c = (((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a)) / 255;
                out |= c << shift;
            }
            line[dx] = out;
        }
    }
}
