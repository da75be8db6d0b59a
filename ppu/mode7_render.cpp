#include "ppu/mode7_render.h"

#include "ppu/render.h"

namespace {

int32_t s13(uint16_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 19) >> 19; }
int32_t clip10(int32_t v) { return (v & 0x2000) ? (v | ~0x3FF) : (v & 0x3FF); }

}  // namespace

ppu_mode7_start ppu_mode7_line_start(const ppu_regs& r, int y) {
    const int32_t cx = s13(r.m7x);
    const int32_t cy = s13(r.m7y);
    const int32_t h = clip10(s13(r.m7hofs) - cx);
    const int32_t v = clip10(s13(r.m7vofs) - cy);
    const int32_t yy = (r.m7sel & 2) ? 255 - y : y;
    ppu_mode7_start s;
    s.x0 = ((h * r.m7a) & ~63) + ((r.m7b * yy) & ~63) + ((v * r.m7b) & ~63) + cx * 256;
    s.y0 = ((h * r.m7c) & ~63) + ((yy * r.m7d) & ~63) + ((v * r.m7d) & ~63) + cy * 256;
    return s;
}

uint8_t ppu_mode7_fetch(const uint16_t* vram, uint8_t m7sel, int32_t X, int32_t Y) {
    const int fine = ((Y >> 8) & 7) * 8 + ((X >> 8) & 7);
    if ((m7sel & 0x80) && (static_cast<uint32_t>(X) >= (1u << 18) || static_cast<uint32_t>(Y) >= (1u << 18))) {
        if (!(m7sel & 0x40)) return 0;
        return static_cast<uint8_t>(vram[fine] >> 8);
    }
    const uint8_t tile = static_cast<uint8_t>(vram[((Y >> 11) & 127) * 128 + ((X >> 11) & 127)]);
    return static_cast<uint8_t>(vram[tile * 64 + fine] >> 8);
}

void ppu_mode7_affine(ppu_mode7_params* out, const ppu_regs& r, uint8_t m7sel, int line) {
    const double cx = s13(r.m7x);
    const double cy = s13(r.m7y);
    const double h = clip10(s13(r.m7hofs) - static_cast<int32_t>(cx));
    const double v = clip10(s13(r.m7vofs) - static_cast<int32_t>(cy));
    const double yy = (m7sel & 2) ? 255 - line : line;
    out->start_x = ((v + yy) * r.m7b + h * r.m7a) / 256.0 + cx;
    out->start_y = ((v + yy) * r.m7d + h * r.m7c) / 256.0 + cy;
    out->step_x = r.m7a / 256.0;
    out->step_y = r.m7c / 256.0;
    out->line_x = r.m7b / 256.0;
    out->line_y = r.m7d / 256.0;
    if (m7sel & 1) {
        out->start_x += 255.0 * r.m7a / 256.0;
        out->start_y += 255.0 * r.m7c / 256.0;
        out->step_x = -out->step_x;
        out->step_y = -out->step_y;
    }
    if (m7sel & 2) {
        out->line_x = -out->line_x;
        out->line_y = -out->line_y;
    }
    out->m7sel = m7sel;
}

void ppu_draw_mode7(ppu* p, int line, int screen) {
    if (!(ppu_screen_layers(p, screen) & 1)) return;
    const ppu_regs& r = p->regs;
    const bool mosaic = ppu_mosaic_on(p, 0);
    const int size = ppu_mosaic_size(p);
    const ppu_mode7_start start = ppu_mode7_line_start(r, mosaic ? p->mosaic_table[line & 255] : line);
    const uint16_t* vram = ppu_vram_view(p);
    const int step = (r.m7sel & 1) ? -1 : 1;
    uint16_t* buffer = ppu_screen_buffer(p, screen);
    ppu_for_visible_spans(p, ppu_window_bg1, line, screen, [&](int x0, int x1) {
        const int xs = (r.m7sel & 1) ? 255 - x0 : x0;
        int32_t X = start.x0 + xs * r.m7a, Y = start.y0 + xs * r.m7c;
        const int32_t dx = step * r.m7a, dy = step * r.m7c;
        int x = x0;
        while (x < x1) {
            int run = 1;
            if (mosaic) {
                run = p->mosaic_table[x < 0 ? 0 : x > 255 ? 255 : x] + size + 1 - x;
                if (run <= 0) run = x1 - x;
                if (run > x1 - x) run = x1 - x;
            }
            const uint8_t colour = ppu_mode7_fetch(vram, r.m7sel, X, Y);
            for (int k = 0; k < run; k++)
                if (colour) buffer[x + k + ppu_line_buffer_origin] = static_cast<uint16_t>(0x5000 + colour);
            X += dx * run;
            Y += dy * run;
            x += run;
        }
    });
}
