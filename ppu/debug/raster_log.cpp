// Raster register log: two static buffers used in turn, flipped at every
// vertical-blank start, and the replay the draw runs from them.
#include "ppu/debug/raster_log.h"

#include <cstdio>
#include <cstring>

#include "runtime/cpu/cpu_io.h"
#include "runtime/system/snes_system.h"

// Two logs used in turn: ppu_log_index picks the one being recorded, and once ppu_log_complete is
// set the other holds the last finished frame.
ppu_raster_log ppu_raster_logs[2];
uint8_t ppu_log_active = 0;
uint8_t ppu_log_index = 0;
uint8_t ppu_log_complete = 0;
uint8_t ppu_render_active = 0;
// Replay cursor into the log the draw reads. ppu_render_begin rewinds it, and ppu_replay_to_line
// advances it.
ppu_raster_log* ppu_replay_log = nullptr;
uint32_t ppu_replay_pos = 0;
// A $420C value met during replay waits here until ppu_take_hdmaen takes it. It is never written
// to the PPU.
uint8_t ppu_hdmaen_pending = 0;
uint8_t ppu_hdmaen_pending_value = 0;
ppu_live_state ppu_live_save;
uint8_t ppu_log_suppressed = 0;

namespace {

// Only the first overflow of the process prints a message; later ones only raise the log's
// overflow count.
bool overflow_reported = false;

// $2104 and $2115-$2119 fall outside these ranges, so they are never logged and replay never
// repeats them.
bool is_logged_register(uint16_t address) {
    return (address >= 0x2100 && address <= 0x2103) || (address >= 0x2105 && address <= 0x2114) ||
           (address >= 0x211A && address <= 0x2133) || address == 0x420C;
}

// Also empties the log (count and overflow to zero), so it must run before the first write of the
// frame it starts.
void take_start_snapshot(ppu_raster_log* log, const ppu* p) {
    log->regs = p->regs;
    log->bg_scroll_prev = p->bg_scroll_prev;
    log->bg_hscroll_latch = p->bg_hscroll_latch;
    log->m7_latch = p->m7_latch;
    log->hdmaen = hdmaen_last;
    std::memcpy(log->cgram, p->cgram, sizeof log->cgram);
    log->cgram_addr = p->cgram_addr;
    log->cgram_phase = p->cgram_phase;
    log->cgram_latch = p->cgram_latch;
    log->count = 0;
    log->overflow = 0;
}

// Leaves the log's count untouched, and hdmaen is not put back.
void load_start_snapshot(ppu* p, const ppu_raster_log* log) {
    p->regs = log->regs;
    p->bg_scroll_prev = log->bg_scroll_prev;
    p->bg_hscroll_latch = log->bg_hscroll_latch;
    p->m7_latch = log->m7_latch;
    std::memcpy(p->cgram, log->cgram, sizeof p->cgram);
    p->cgram_addr = log->cgram_addr;
    p->cgram_phase = log->cgram_phase;
    p->cgram_latch = log->cgram_latch;
}

// Tagging the write as replay makes ppu_log_append drop it, so replaying never logs into the log
// it reads. The previous source is restored afterwards.
void replay_write(ppu* p, const ppu_raster_log_entry& e) {
    const uint8_t previous = ppu_cur_write_source;
    ppu_cur_write_source = ppu_write_source_replay;
    ppu_write(p, e.address & 0xFF, e.value);
    ppu_cur_write_source = previous;
}

}  // namespace

uint16_t ppu_raster_line_key(int line) { return uint16_t(line <= 224 ? line + 37 : line - 225); }

// Writes made while the draw runs (ppu_render_active) are not recorded either.
void ppu_log_append(uint16_t address, int line, uint8_t value) {
    if (ppu_log_suppressed || !ppu_log_active || ppu_render_active) return;
    if (ppu_cur_write_source == ppu_write_source_replay || !is_logged_register(address)) return;
    ppu_raster_log& log = ppu_raster_logs[ppu_log_index];
    if (log.count >= ppu_raster_log_capacity) {
        log.overflow += 1;
        if (!overflow_reported) {
            overflow_reported = true;
            std::fprintf(stderr, "[ppu] raster log full: %u register writes a frame at most; later ones are "
                                 "left out of the drawn picture\n", ppu_raster_log_capacity);
        }
        return;
    }
    log.entries[log.count] = ppu_raster_log_entry{ppu_raster_line_key(line), address, value};
    log.count += 1;
}

void ppu_log_reg_write(uint16_t address, int line, uint8_t value) { ppu_log_append(address, line, value); }

// Only the first call starts logging. Later calls only clear ppu_render_active, until
// ppu_log_reset.
void ppu_log_frame_begin(ppu* p) {
    ppu_render_active = 0;
    if (ppu_log_active || ppu_log_suppressed || p == nullptr) return;
    ppu_log_active = 1;
    ppu_log_index = 0;
    ppu_log_complete = 0;
    take_start_snapshot(&ppu_raster_logs[0], p);
}

// The log just filled becomes the finished one (index ^ 1), and the other is reused with a fresh
// start snapshot.
void ppu_log_vblank_flip() {
    if (ppu_log_suppressed || !ppu_log_active || snes_sys == nullptr || snes_sys->ppu == nullptr) return;
    ppu_render_active = 0;
    ppu_log_index ^= 1;
    ppu_log_complete = 1;
    take_start_snapshot(&ppu_raster_logs[ppu_log_index], snes_sys->ppu);
}

// The OAM address and latches are saved here too, because the draw may change them but no snapshot
// holds them. Before the first flip there is no finished log, so the draw uses the one still being
// recorded.
void ppu_render_begin(ppu* p) {
    if (!ppu_log_active || p == nullptr) return;
    ppu_live_save.regs = p->regs;
    ppu_live_save.bg_scroll_prev = p->bg_scroll_prev;
    ppu_live_save.bg_hscroll_latch = p->bg_hscroll_latch;
    ppu_live_save.m7_latch = p->m7_latch;
    ppu_live_save.oam_addr = p->oam_addr;
    ppu_live_save.oam_table = p->oam_table;
    ppu_live_save.oam_phase = p->oam_phase;
    ppu_live_save.oam_latch = p->oam_latch;
    std::memcpy(ppu_live_save.cgram, p->cgram, sizeof ppu_live_save.cgram);
    ppu_live_save.cgram_addr = p->cgram_addr;
    ppu_live_save.cgram_phase = p->cgram_phase;
    ppu_live_save.cgram_latch = p->cgram_latch;
    ppu_raster_log* log = &ppu_raster_logs[ppu_log_complete ? ppu_log_index ^ 1 : ppu_log_index];
    load_start_snapshot(p, log);
    ppu_replay_log = log;
    ppu_replay_pos = 0;
    ppu_hdmaen_pending = 0;
    ppu_render_active = 1;
}

void ppu_replay_to_line(ppu* p, int line) {
    if (!ppu_log_active || ppu_replay_log == nullptr || line < 0 || p == nullptr) return;
    const uint16_t key = ppu_raster_line_key(line);
    const ppu_raster_log* log = ppu_replay_log;
    while (ppu_replay_pos < log->count && log->entries[ppu_replay_pos].line_key <= key) {
        const ppu_raster_log_entry& e = log->entries[ppu_replay_pos];
        if (e.address == 0x420C) {
            ppu_hdmaen_pending = 1;
            ppu_hdmaen_pending_value = e.value;
        } else {
            replay_write(p, e);
        }
        ppu_replay_pos += 1;
    }
}

// Hands out the pending value once. When several $420C writes were replayed before a take, only
// the last is returned.
bool ppu_take_hdmaen(uint8_t* value) {
    if (!ppu_hdmaen_pending) return false;
    ppu_hdmaen_pending = 0;
    if (value != nullptr) *value = ppu_hdmaen_pending_value;
    return true;
}

// Does nothing unless ppu_render_begin made a draw active, so an unpaired call leaves the live
// state as it is.
void ppu_render_end(ppu* p) {
    if (!ppu_log_active || !ppu_render_active || p == nullptr) return;
    ppu_render_active = 0;
    p->regs = ppu_live_save.regs;
    p->bg_scroll_prev = ppu_live_save.bg_scroll_prev;
    p->bg_hscroll_latch = ppu_live_save.bg_hscroll_latch;
    p->m7_latch = ppu_live_save.m7_latch;
    p->oam_addr = ppu_live_save.oam_addr;
    p->oam_table = ppu_live_save.oam_table ? 1 : 0;
    p->oam_phase = ppu_live_save.oam_phase ? 1 : 0;
    p->oam_latch = ppu_live_save.oam_latch;
    std::memcpy(p->cgram, ppu_live_save.cgram, sizeof p->cgram);
    p->cgram_addr = ppu_live_save.cgram_addr;
    p->cgram_phase = ppu_live_save.cgram_phase ? 1 : 0;
    p->cgram_latch = ppu_live_save.cgram_latch;
}

// Leaves both logs and ppu_log_index as they are; the next ppu_log_frame_begin restarts recording
// on log 0.
void ppu_log_reset() {
    if (ppu_log_suppressed) return;
    ppu_log_active = 0;
    ppu_log_complete = 0;
    ppu_render_active = 0;
    ppu_replay_log = nullptr;
    ppu_hdmaen_pending = 0;
}
