// APU port events: a ring of the last 65,536 byte transfers through the four
// ports between the CPU and the SPC700, for the state dump.
#pragma once
#include <cstddef>
#include <cstdint>

#include "apu/output/audio_stats.h"

enum apu_event_kind : uint8_t {
    apu_event_kind_cpu_wr = 4,  // the CPU wrote a port
    apu_event_kind_spc_rd = 5,  // the SPC700 read a port
    apu_event_kind_spc_wr = 6,  // the SPC700 wrote a port
    apu_event_kind_cpu_rd = 7,  // the CPU read a port
    apu_event_kind_cpu_ap = 8,  // a CPU write became visible to the SPC700
};

struct apu_port_event {
    uint64_t sample_index;  // S-DSP frames produced before the event
    uint32_t frame;         // frame_counter
    int16_t scanline;
    int16_t hclock;
    uint8_t kind;           // apu_event_kind
    uint8_t port;           // 0-3
    uint8_t value;
};
static_assert(offsetof(apu_port_event, frame) == 8);
static_assert(offsetof(apu_port_event, scanline) == 12);
static_assert(offsetof(apu_port_event, hclock) == 14);
static_assert(offsetof(apu_port_event, kind) == 16);
static_assert(offsetof(apu_port_event, value) == 18);
static_assert(sizeof(apu_port_event) == 24);

constexpr uint32_t apu_event_ring_size = 65536;
extern apu_port_event apu_event_ring[apu_event_ring_size];
extern uint64_t apu_event_count;  // events ever recorded; event k is at k & $FFFF

// Position source of the events: (scanline out, H clock out, frame, sample index).
using apu_event_hclock_hook_fn = void (*)(int* line, int* h, uint32_t frame, uint64_t sample_index);

void apu_event_cpu_wr(uint8_t port, uint8_t value);
void apu_event_cpu_ap(uint8_t port, uint8_t value);
void apu_event_cpu_rd(uint8_t port, uint8_t value);
void apu_event_spc_rd(uint8_t port, uint8_t value);
// Whether an SPC700 read of the value from the port would record nothing.
bool apu_event_spc_rd_is_quiet(uint8_t port, uint8_t value);
void apu_event_spc_wr(uint8_t port, uint8_t value);
void apu_event_record(uint8_t kind, uint8_t port, uint8_t value);
void apu_event_set_hclock_hook(apu_event_hclock_hook_fn hook);

// Copies events from number max(from, oldest kept) on, at most n and not past
// the newest, into out; returns how many. first/count (either may be null)
// receive the oldest kept event number and the total ever recorded.
uint32_t apu_event_snapshot(uint64_t from, uint32_t n, apu_port_event* out, uint64_t* first, uint64_t* count);

// Forgets every event and the per-port filters (a fresh process state).
void apu_events_clear();
