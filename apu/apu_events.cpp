// APU port event ring with the per-port filters that keep polling loops from
// flooding it.
#include "apu/apu_events.h"

#include <algorithm>
#include <cstring>

#include "platform/host_lock.h"
#include "runtime/system/frame_counter.h"

// The slot of event k is k & (apu_event_ring_size - 1), which works because 65,536 is a power of
// two; once more than that many events are recorded, the oldest slots are overwritten.
apu_port_event apu_event_ring[apu_event_ring_size];
// This counts every event ever recorded and is not reduced to a slot number, so apu_event_snapshot
// can work out which event numbers the ring still holds.
uint64_t apu_event_count = 0;

namespace {

// Per-port memory that lets polling loops go unrecorded: a read or write that repeats the last
// value is skipped, unless a mark, set when the other side touched the port, forces the next read
// to be recorded.
struct port_filter {
    uint8_t spc_last_read;
    uint8_t cpu_last_read;
    uint8_t spc_last_write;
    uint8_t spc_read_mark;  // the SPC700's next read of the port is recorded
    uint8_t cpu_read_mark;  // the CPU's next read of the port is recorded
};

port_filter filters[4];
apu_event_hclock_hook_fn hclock_hook = nullptr;

}  // namespace

void apu_event_record(uint8_t kind, uint8_t port, uint8_t value) {
    apu_port_event& e = apu_event_ring[apu_event_count & (apu_event_ring_size - 1)];
    e.sample_index = audio_stats.produced;
    e.frame = frame_counter;
    int line = 0;
    int h = 0;
    // Without a hook, the scanline and H clock stay 0.
    if (hclock_hook != nullptr) hclock_hook(&line, &h, e.frame, e.sample_index);
    e.scanline = int16_t(line);
    e.hclock = int16_t(h);
    e.kind = kind;
    e.port = port;
    e.value = value;
    // The count grows only after the slot is filled, so a snapshot never counts a slot that is
    // still being written; audio_stats.audio_events also counts each event.
    apu_event_count += 1;
    audio_stats.audio_events += 1;
}

void apu_event_cpu_wr(uint8_t port, uint8_t value) { apu_event_record(apu_event_kind_cpu_wr, port & 3, value); }

void apu_event_cpu_ap(uint8_t port, uint8_t value) {
    port &= 3;
    // The SPC700's next read of this port is recorded even if its value equals the last one, so
    // the read that follows the hand-off always shows.
    filters[port].spc_read_mark = 1;
    apu_event_record(apu_event_kind_cpu_ap, port, value);
}

bool apu_event_spc_rd_is_quiet(uint8_t port, uint8_t value) {
    const port_filter& f = filters[port & 3];
    // Example: with no apu_event_cpu_ap in between, a second SPC700 read of 0x12 after a read of
    // 0x12 is quiet.
    return value == f.spc_last_read && !f.spc_read_mark;
}

void apu_event_spc_rd(uint8_t port, uint8_t value) {
    port_filter& f = filters[port & 3];
    if (apu_event_spc_rd_is_quiet(port, value)) return;
    f.spc_last_read = value;
    f.spc_read_mark = 0;
    apu_event_record(apu_event_kind_spc_rd, port & 3, value);
}

void apu_event_spc_wr(uint8_t port, uint8_t value) {
    port_filter& f = filters[port & 3];
    // An SPC700 write is recorded only when the value changes, but the CPU's read mark is set on
    // every write, so the CPU's next read is still recorded.
    if (value != f.spc_last_write) {
        f.spc_last_write = value;
        apu_event_record(apu_event_kind_spc_wr, port & 3, value);
    }
    f.cpu_read_mark = 1;
}

void apu_event_cpu_rd(uint8_t port, uint8_t value) {
    port_filter& f = filters[port & 3];
    if (value == f.cpu_last_read && !f.cpu_read_mark) return;
    f.cpu_last_read = value;
    f.cpu_read_mark = 0;
    apu_event_record(apu_event_kind_cpu_rd, port & 3, value);
}

void apu_event_set_hclock_hook(apu_event_hclock_hook_fn hook) { hclock_hook = hook; }

uint32_t apu_event_snapshot(uint64_t from, uint32_t n, apu_port_event* out, uint64_t* first, uint64_t* count) {
    host_audio_lock();
    const uint64_t total = apu_event_count;
    // Example: with 70,000 events recorded, the oldest kept is 70,000 - 65,536 = 4,464, and a
    // request from 0 starts copying there.
    const uint64_t oldest = total <= apu_event_ring_size ? 0 : total - apu_event_ring_size;
    if (first != nullptr) *first = oldest;
    if (count != nullptr) *count = total;
    uint32_t copied = 0;
    if (out != nullptr) {
        // Copying stops at the newest event or after n events, whichever comes first.
        for (uint64_t k = std::max(from, oldest); k < total && copied < n; ++k, ++copied)
            out[copied] = apu_event_ring[k & (apu_event_ring_size - 1)];
    }
    host_audio_unlock();
    return copied;
}

void apu_events_clear() {
    std::memset(apu_event_ring, 0, sizeof apu_event_ring);
    // Zeroing the filters makes a first read of 0 with no mark count as a repeat, so it is not
    // recorded.
    std::memset(filters, 0, sizeof filters);
    apu_event_count = 0;
}
