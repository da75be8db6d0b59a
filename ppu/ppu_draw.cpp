// Line setup for the deferred draw: line 0 is the frame-start step, lines
// 1-224 are handed to the line render.
#include "ppu/ppu.h"
#include "ppu/debug/write_log.h"
#include "runtime/system/frame_counter.h"

void ppu_line_setup(ppu* p, int line, bool render, bool capture) {
    if (p == nullptr) return;
    if (capture) {
        ppu_render_line_no = line + 1;
        ppu_render_line_frame = frame_counter;
    }
    const int tracked = p->sprites.line;
    if (tracked < 0 || line < tracked || (line == 0 && tracked != 0)) ppu_track_sprites(p);
    p->sprites.line = int16_t(line);
    if (line == 0) {
        ppu_mosaic_table_update(p);
        p->time_over = 0;
        p->range_over = 0;
        p->field ^= 1;
        return;
    }
    ppu_render_line(p, line, render, capture);
}

void ppu_run_line(ppu* p, int line) {
    // The draw loop starts at line 1; the frame-start step runs first, after
    // the vertical-blank writes (MOSAIC among them) have been replayed.
    if (line == 1) ppu_line_setup(p, 0, true, true);
    ppu_line_setup(p, line, true, true);
}
