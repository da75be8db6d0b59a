// The bookkeeping a save-state body does not carry but a frame boundary
// needs to go on exactly: where the CPU is executing, the frame driver's
// resume point, the clocks and counters of the catch-up and the APU port
// queue, the bridge record and the picture unit's sprite tracking. One
// record serves save states (a chunk after the body), run-ahead snapshots
// and the test runner.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ppu/ppu.h"
#include "runtime/apu/apu.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/bridge/interp_bridge.h"

constexpr uint32_t rbrs_magic = 0x53524252;  // "RBRS"
constexpr uint32_t rbrs_version = 7;

struct rbrs_record {
    uint32_t magic;
    uint32_t version;
    snes_cpu_context cpu_context;  // the WRAM pointer is stored as 0
    apu_port_queue_state apu_queue;
    uint64_t catchup_clock;  // the system object's master clock
    uint64_t apu_touch_count;
    uint64_t apu_touch_seen;
    uint64_t apu_catch_up_clock;
    uint64_t apu_frame_start_clock;
    uint64_t io_touch_count;
    uint32_t frame_counter;
    uint8_t apu_in_frame;
    uint8_t spare_a[3];
    interp_bridge_state bridge;
    uint8_t bridge_slot_rest[1024 - sizeof(interp_bridge_state)];
    uint8_t memsel_fast_rom;
    uint8_t hdmaen_last;
    uint8_t interp_active;
    uint8_t spare_b[5];
    uint64_t refresh_accum;
    uint64_t refresh_last;
    uint8_t hdma_init_pending;
    uint8_t frame_started;
    uint8_t frame_wait;
    uint8_t spare_c;
    uint32_t frame_vector;
    ppu_state_snapshot ppu_state;
    uint64_t apu_gc_frame_start_clock;
    uint64_t apu_gc_frame_start_target;
    uint64_t apu_gc_frame_end_target;
    uint64_t apu_gc_last_frame_cycles;
};
// The record is copied as bytes into snapshots and state files.
static_assert(offsetof(rbrs_record, cpu_context) == 8);
static_assert(offsetof(rbrs_record, apu_queue) == 64);
static_assert(offsetof(rbrs_record, catchup_clock) == 16504);
static_assert(offsetof(rbrs_record, frame_counter) == 16552);
static_assert(offsetof(rbrs_record, apu_in_frame) == 16556);
static_assert(offsetof(rbrs_record, bridge) == 16560);
static_assert(offsetof(rbrs_record, memsel_fast_rom) == 17584);
static_assert(offsetof(rbrs_record, refresh_accum) == 17592);
static_assert(offsetof(rbrs_record, hdma_init_pending) == 17608);
static_assert(offsetof(rbrs_record, frame_vector) == 17612);
static_assert(offsetof(rbrs_record, ppu_state) == 17616);
static_assert(offsetof(rbrs_record, apu_gc_frame_start_clock) == 18536);
static_assert(sizeof(rbrs_record) == 18568);

// Clears the record and fills it from the live machine. The caller holds
// the host lock.
void rbrs_capture(rbrs_record* record);
// False (nothing touched) unless the magic and version match.
bool rbrs_valid(const rbrs_record* record);
// Puts every field back; the CPU context keeps the live WRAM pointer. The
// caller holds the host lock.
void rbrs_restore(const rbrs_record* record);
