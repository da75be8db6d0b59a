// Raster register log: during a frame the register writes that shape the
// picture are recorded per scanline; after the frame the draw replays them
// line by line from the frame's start snapshot, then puts the live state back.
#pragma once
#include <cstdint>

#include "ppu/ppu.h"

constexpr uint32_t ppu_raster_log_capacity = 8192;

struct ppu_raster_log_entry {
    uint16_t line_key;  // v + 37 for lines 0-224, v - 225 for 225-261
    uint16_t address;   // $2100-$2133 or $420C
    uint8_t value;
};

struct ppu_raster_log {
    // Start snapshot of the frame.
    ppu_regs regs;
    uint8_t bg_scroll_prev;
    uint8_t bg_hscroll_latch;
    uint8_t m7_latch;
    uint8_t hdmaen;  // last HDMAEN the CPU wrote; stored, never read back
    uint16_t cgram[ppu_cgram_words];
    uint8_t cgram_addr;
    uint8_t cgram_phase;
    uint8_t cgram_latch;

    uint32_t count;
    uint32_t overflow;  // writes dropped because the log was full
    ppu_raster_log_entry entries[ppu_raster_log_capacity];
};

// Live state kept aside while a frame is drawn. The register block and its
// latches are kept too: every CPU write already reached them when it was
// made, so putting them back keeps every write, whether or not the draw
// replayed it (line 224, a full log).
struct ppu_live_state {
    ppu_regs regs;
    uint8_t bg_scroll_prev, bg_hscroll_latch, m7_latch;
    uint8_t oam_addr, oam_table, oam_phase, oam_latch;
    uint16_t cgram[ppu_cgram_words];
    uint8_t cgram_addr, cgram_phase, cgram_latch;
};

extern ppu_raster_log ppu_raster_logs[2];
extern uint8_t ppu_log_active;
extern uint8_t ppu_log_index;
extern uint8_t ppu_log_complete;
extern uint8_t ppu_render_active;
extern ppu_raster_log* ppu_replay_log;
extern uint32_t ppu_replay_pos;
extern uint8_t ppu_hdmaen_pending;
extern uint8_t ppu_hdmaen_pending_value;
extern ppu_live_state ppu_live_save;
// While set, the raster log, the write log and the capture do nothing.
extern uint8_t ppu_log_suppressed;

uint16_t ppu_raster_line_key(int line);
void ppu_log_frame_begin(ppu* p);
// Appends one entry when the log is recording; the register filter applies.
void ppu_log_append(uint16_t address, int line, uint8_t value);
void ppu_render_begin(ppu* p);
void ppu_replay_to_line(ppu* p, int line);
bool ppu_take_hdmaen(uint8_t* value);
void ppu_render_end(ppu* p);
