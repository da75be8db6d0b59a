// PPU write log ring and the VRAM watch record.
#include "ppu/debug/write_log.h"

#include "ppu/ppu_ports.h"
#include "ppu/debug/raster_log.h"
#include "runtime/system/frame_counter.h"

// Slots are reused in ring order at ppu_write_log_count & ring_mask, so after 131,072 writes each
// append overwrites the oldest.
ppu_write_log_entry ppu_write_log[ppu_write_log_size];
uint32_t ppu_write_log_count = 0;
int32_t ppu_render_line_no = 0;
uint32_t ppu_render_line_frame = 0;

namespace {

constexpr uint32_t ring_mask = ppu_write_log_size - 1;
// Masking needs a power-of-two size. Because that size also divides 2^32, the slot index stays
// right when the count wraps.
static_assert((ppu_write_log_size & ring_mask) == 0);

// Writes logged from line 225 of frame f - 1 on belong to frame f's dump.
constexpr int first_next_frame_line = 225;

bool belongs_to_frame(const ppu_write_log_entry& e, uint32_t frame, ppu_write_log_entry* copy) {
    if (e.frame == frame - 1 && e.line >= first_next_frame_line) {
        *copy = e;
        copy->frame = frame;
        copy->line = -1;
        return true;
    }
    if (e.frame == frame && e.line < first_next_frame_line) {
        *copy = e;
        return true;
    }
    return false;
}

}  // namespace

void ppu_write_log_append(uint16_t address, uint8_t value) {
    if (ppu_log_suppressed) return;
    ppu_write_log_entry& e = ppu_write_log[ppu_write_log_count & ring_mask];
    e.frame = frame_counter;
    // The line is trusted only when ppu_render_line_no was set during this frame; otherwise 0 is
    // stored.
    e.line = int16_t(ppu_render_line_frame == frame_counter ? ppu_render_line_no : 0);
    e.address = address;
    e.value = value;
    e.source = ppu_cur_write_source;
    ppu_write_log_count += 1;
}

void ppu_write_log_add(uint16_t address, uint8_t value) { ppu_write_log_append(address, value); }

void ppu_write_log_clear() { ppu_write_log_count = 0; }

int ppu_write_log_dump(uint32_t frame, ppu_write_log_entry* out, int max_entries, int* evicted) {
    if (evicted != nullptr) *evicted = 0;
    const uint32_t count = ppu_write_log_count;
    if (count == 0 || out == nullptr || max_entries <= 0) return 0;
    const bool full = count >= ppu_write_log_size;
    const uint32_t retained = full ? ppu_write_log_size : count;
    // Once full, the next slot to be overwritten is the oldest one still held.
    const uint32_t oldest = full ? count & ring_mask : 0;
    if (evicted != nullptr && full) {
        const ppu_write_log_entry& e = ppu_write_log[oldest];
        // If even the oldest held write is already at or past the frame's start, earlier writes of
        // that frame may have been overwritten.
        const bool holds_frame_start =
            int64_t(e.frame) >= int64_t(frame) || (e.frame == frame - 1 && e.line >= first_next_frame_line);
        *evicted = holds_frame_start ? 1 : 0;
    }
    int copied = 0;
    // Copying stops at max_entries, so a short out buffer gets only the oldest matching writes.
    for (uint32_t i = 0; i < retained && copied < max_entries; i++) {
        if (belongs_to_frame(ppu_write_log[(oldest + i) & ring_mask], frame, &out[copied])) copied += 1;
    }
    return copied;
}

vram_watch_state* vram_watch_state_init() {
    static vram_watch_state state{0, 1};  // created once, thread-safe
    return &state;
}

// dirty is only raised while enable is set; the state starts with enable 0 and dirty 1.
void vram_watch_mark_dirty(uint16_t) {
    vram_watch_state* watch = vram_watch_state_init();
    if (watch->enable) watch->dirty = 1;
}
