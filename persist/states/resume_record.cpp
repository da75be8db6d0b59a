// Capture and restore of the frame-boundary bookkeeping.
#include "persist/states/resume_record.h"

#include <cstring>

#include "runtime/bus/bus.h"
#include "runtime/cpu/cpu_io.h"
#include "runtime/dma/dma.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/frame_driver.h"
#include "runtime/system/snes_system.h"

// Zeroing first leaves the spare bytes and bridge_slot_rest at zero, so two captures of the same
// machine give the same bytes.
void rbrs_capture(rbrs_record* r) {
    std::memset(r, 0, sizeof *r);
    r->magic = rbrs_magic;
    r->version = rbrs_version;
    // Copied as bytes both ways, so a save after a load repeats the record exactly.
    std::memcpy(&r->cpu_context, &main_cpu_context, sizeof r->cpu_context);
    // The stored pointer is null so the record does not depend on where WRAM lives; rbrs_restore
    // puts the live pointer back.
    r->cpu_context.wram = nullptr;
    snes_system* sys = snes_sys;
    apu_port_queue_save(sys->apu, &r->apu_queue);
    // The system object's master clock is kept apart from the CPU context's own clock.
    r->catchup_clock = sys->master_clock;
    r->apu_touch_count = apu_touch_count;
    r->apu_touch_seen = apu_touch_seen;
    r->apu_catch_up_clock = apu_catch_up_clock;
    r->apu_frame_start_clock = apu_frame_start_clock;
    r->io_touch_count = io_touch_count;
    r->frame_counter = frame_counter;
    r->apu_in_frame = apu_in_frame ? 1 : 0;
    interp_bridge_save(&r->bridge);
    r->memsel_fast_rom = memsel_fast_rom;
    r->hdmaen_last = hdmaen_last;
    r->interp_active = interp_active ? 1 : 0;
    master_clock_refresh_state_get(&r->refresh_accum, &r->refresh_last);
    r->hdma_init_pending = hdma_init_pending_get(sys->dma);
    r->frame_started = frame_started;
    r->frame_wait = frame_wait;
    r->frame_vector = frame_vector;
    ppu_get_state(sys->ppu, &r->ppu_state);
    r->apu_gc_frame_start_clock = apu_gc_frame_start_clock;
    r->apu_gc_frame_start_target = apu_gc_frame_start_target;
    r->apu_gc_frame_end_target = apu_gc_frame_end_target;
    r->apu_gc_last_frame_cycles = apu_gc_last_frame_cycles;
}

// Only the first eight bytes are read, which is why frame_chunks_find copies just those before
// calling it.
bool rbrs_valid(const rbrs_record* r) { return r->magic == rbrs_magic && r->version == rbrs_version; }

void rbrs_restore(const rbrs_record* r) {
    snes_system* sys = snes_sys;
    // Kept before the whole-context copy overwrites the pointer with the record's null.
    uint8_t* live_wram = main_cpu_context.wram;
    std::memcpy(&main_cpu_context, &r->cpu_context, sizeof main_cpu_context);
    // The context's fields all come from the record; only the pointer stays live.
    main_cpu_context.wram = live_wram;
    apu_port_queue_restore(sys->apu, &r->apu_queue);
    sys->master_clock = r->catchup_clock;
    frame_counter = r->frame_counter;
    apu_touch_count = r->apu_touch_count;
    apu_in_frame = r->apu_in_frame;
    apu_touch_seen = r->apu_touch_seen;
    apu_catch_up_clock = r->apu_catch_up_clock;
    io_touch_count = r->io_touch_count;
    memsel_fast_rom = r->memsel_fast_rom;
    hdmaen_last = r->hdmaen_last;
    apu_frame_start_clock = r->apu_frame_start_clock;
    interp_active = r->interp_active;
    frame_started = r->frame_started;
    frame_wait = r->frame_wait;
    frame_vector = r->frame_vector;
    master_clock_refresh_state_set(r->refresh_accum, r->refresh_last);
    // After the frame number: the bridge's resume log records it.
    interp_bridge_load(&r->bridge);
    hdma_init_pending_set(sys->dma, r->hdma_init_pending);
    // The picture unit's snapshot is set after the bridge and HDMA state, in the same order the
    // fields are filled on capture.
    ppu_set_state(sys->ppu, &r->ppu_state);
    apu_gc_frame_start_clock = r->apu_gc_frame_start_clock;
    apu_gc_frame_start_target = r->apu_gc_frame_start_target;
    apu_gc_frame_end_target = r->apu_gc_frame_end_target;
    apu_gc_last_frame_cycles = r->apu_gc_last_frame_cycles;
}
