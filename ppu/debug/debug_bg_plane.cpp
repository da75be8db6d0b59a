/*
 * Fills the debug BG planes one line at a time. The setter stores the layer and the buffer on the
 * ppu, and the line render calls ppu_debug_bg_line. That call renders the named layer and BG1
 * across x 0-255 through the span renderer and repacks each pixel's key into palette and colour.
 */
#include "ppu/debug/debug_bg_plane.h"

#include <cstring>

#include "ppu/render/render.h"

namespace {

// The layer's pixels on x 0-255 as palette << 4 | colour index (0 none). The
// span renderer's keys hold the palette offset and colour in their low byte.
void layer_row(ppu* p, int line, int layer, uint8_t out[256]) {
    const int mode = ppu_bg_mode(p);
    // In Mode 1 the layer with index 2 has 2 bits per pixel; every other layer is treated as 4.
    const int bpp = mode == 1 && layer == 2 ? 2 : 4;
    uint16_t keys[ppu_line_buffer_size];
    uint16_t* row = keys + ppu_line_buffer_origin;
    std::memset(row, 0, 256 * sizeof(uint16_t));
    ppu_draw_bg_span(p, line, keys, layer, 0, 256);
    for (int x = 0; x < 256; x++) {
        const int low = row[x] & 0xFF;
        // Example: a 2bpp key whose low byte is 0x0E gives palette 3 and colour 2, stored as 0x32.
        const int palette = bpp == 2 ? low >> 2 : low >> 4;
        const int colour = bpp == 2 ? low & 3 : low & 15;
        out[x] = row[x] == 0 ? 0 : static_cast<uint8_t>(palette << 4 | colour);
    }
}

}  // namespace

bool ppu_set_debug_bg_plane(ppu* p, int layer, uint8_t* planes) {
    if (p == nullptr || layer < 0 || layer > 4) return false;
    // Layer 0 or a null buffer clears both fields, so ppu_debug_bg_line then returns at once.
    const bool on = layer != 0 && planes != nullptr;
    p->debug_bg_layer = on ? static_cast<uint8_t>(layer) : 0;
    p->debug_bg_planes = on ? planes : nullptr;
    return true;
}

void ppu_debug_bg_line(ppu* p, int line) {
    if (p->debug_bg_planes == nullptr || p->debug_bg_layer == 0 || line < 1 || line > ppu_visible_lines) return;
    uint8_t* named = p->debug_bg_planes + size_t(line - 1) * 256;
    uint8_t* bg1 = named + ppu_debug_bg_plane_bytes;
    const int mode = ppu_bg_mode(p);
    if ((mode != 1 && mode != 2) || ppu_forced_blank(p)) {
        std::memset(named, 0, 256);
        std::memset(bg1, ppu_debug_bg_none, 256);
        return;
    }
    layer_row(p, line, p->debug_bg_layer - 1, named);
    uint8_t first[256];
    layer_row(p, line, 0, first);
    for (int x = 0; x < 256; x++) bg1[x] = first[x] == 0 ? ppu_debug_bg_none : static_cast<uint8_t>(first[x] >> 4);
}
