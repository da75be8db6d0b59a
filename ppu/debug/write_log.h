// PPU write log: a ring of the last 131,072 register writes with frame,
// display line, value and source, and the dormant VRAM watch.
#pragma once
#include <cstdint>

constexpr uint32_t ppu_write_log_size = 131072;

struct ppu_write_log_entry {
    uint32_t frame;
    int16_t line;
    uint16_t address;
    uint8_t value;
    uint8_t source;  // ppu_write_source
};

extern ppu_write_log_entry ppu_write_log[ppu_write_log_size];
extern uint32_t ppu_write_log_count;  // entries ever appended
extern int32_t ppu_render_line_no;     // 1 + the line being set up
extern uint32_t ppu_render_line_frame;

// Appends with the current source, frame and display line.
void ppu_write_log_append(uint16_t address, uint8_t value);
// Copies the writes of `frame`, oldest first (those of frame - 1 from line 225
// on as line -1 of frame); evicted: the ring no longer holds the frame whole.
int ppu_write_log_dump(uint32_t frame, ppu_write_log_entry* out, int max_entries, int* evicted);
void ppu_write_log_clear();

struct vram_watch_state {
    uint8_t enable;
    uint8_t dirty;
};
vram_watch_state* vram_watch_state_init();
void vram_watch_mark_dirty(uint16_t word_address);
