// A picture unit bound to an output row buffer, for scenes with exact pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "ppu/ppu.h"
#include "ppu/render/render.h"

struct render_scene {
    ppu* p;
    int margin;
    int width;
    std::vector<uint32_t> pixels;

    explicit render_scene(int margin_ = 0, bool span = true) : p(ppu_create()), margin(margin_) {
        width = 256 + 2 * margin;
        pixels.assign(size_t(width) * ppu_visible_lines, 0xDEADBEEF);
        ppu_set_widescreen(p, static_cast<uint16_t>(margin));
        ppu_set_output(p, pixels.data(), width * 4, span ? ppu_output_span_renderer : 0);
        p->regs.inidisp = 0x0F;
    }
    ~render_scene() { ppu_free(p); }
    render_scene(const render_scene&) = delete;
    render_scene& operator=(const render_scene&) = delete;

    void use_span_renderer(bool span) { p->out_flags = span ? ppu_output_span_renderer : 0; }
    // The frame-start step, then one line.
    void render(int line) {
        ppu_mosaic_table_update(p);
        ppu_render_line(p, line, true, false);
    }
    void render_all() {
        ppu_mosaic_table_update(p);
        for (int line = 1; line <= ppu_visible_lines; line++) ppu_render_line(p, line, true, false);
    }
    // Output pixel at screen x (-margin .. 255 + margin) of line 1-224.
    uint32_t at(int line, int x) const { return pixels[size_t(line - 1) * width + margin + x]; }

    // A 2/4/8 bpp 8x8 tile at word address `address` filled with one colour.
    void solid_tile(uint32_t address, int bpp, int colour) {
        for (int row = 0; row < 8; row++)
            for (int pair = 0; pair < bpp / 2; pair++) {
                const uint16_t low = (colour >> (pair * 2)) & 1 ? 0xFF : 0x00;
                const uint16_t high = (colour >> (pair * 2 + 1)) & 1 ? 0xFF : 0x00;
                p->vram[(address + row + pair * 8) & 0x7FFF] = static_cast<uint16_t>(low | high << 8);
            }
    }
    void map_entry(int layer, int column, int row, uint16_t entry) {
        const uint8_t sc = p->regs.bgsc[layer];
        uint32_t address = (sc >> 2) * 1024u + (row & 31) * 32 + (column & 31);
        if ((sc & 2) && (row & 32)) address += (sc & 1) ? 2048 : 1024;
        if ((sc & 1) && (column & 32)) address += 1024;
        p->vram[address & 0x7FFF] = entry;
    }
    void fill_map(int layer, uint16_t entry) {
        for (int row = 0; row < 64; row++)
            for (int column = 0; column < 64; column++) map_entry(layer, column, row, entry);
    }
    // Sprite n with 9-bit x, y, the attribute word and the large-size bit.
    void sprite(int n, int x9, int y, uint16_t attributes, bool large = false) {
        p->oam[n * 2] = static_cast<uint16_t>((x9 & 0xFF) | y << 8);
        p->oam[n * 2 + 1] = attributes;
        uint8_t& high = p->oam_high[n >> 2];
        const int shift = (n & 3) * 2;
        high = static_cast<uint8_t>((high & ~(3 << shift)) | ((x9 >> 8) & 1) << shift | (large ? 2 : 0) << shift);
    }
    // Every sprite of size up to 32 below the visible rows.
    void hide_sprites() {
        for (int n = 0; n < 128; n++) sprite(n, 0, 224, 0);
    }
};

// Output pixel of a BGR555 colour at full brightness.
inline uint32_t bgr_out(uint16_t c) {
    auto s = [](int v) { return uint32_t((v << 3) | (v >> 2)); };
    return s(c & 31) << 16 | s((c >> 5) & 31) << 8 | s((c >> 10) & 31);
}
constexpr uint16_t bgr(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }
// The full colours the scenes paint with.
constexpr uint16_t red = bgr(31, 0, 0), green = bgr(0, 31, 0), blue = bgr(0, 0, 31), yellow = bgr(31, 31, 0);
