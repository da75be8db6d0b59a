// The picture unit's share of a kit run: its memories (CGRAM, OAM, VRAM) and
// the registers, ports and latches that decide where its next write lands.
// Copying them with every snapshot would cost more than the rest of it, so
// a snapshot copies them lazily, just before the first write of a run that
// can reach the unit (a port at $2100-$213F, or $420B/$420C starting DMA),
// and an end state keeps the memories only when its run made such a write.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ppu/ppu.h"
#include "runtime/system/snes_system.h"
#include "tests/gen/kit_ram_copy.h"
#include "tests/support/bus_trace.h"

struct kit_picture {
    kit_ram_copy ports;
    kit_ram_copy memories;
};

// A snapshot's picture state: no copy until a run from it touches the unit.
struct kit_picture_start {
    std::shared_ptr<const kit_picture> copy;
};

// What a run leaves of the unit: the start it ran from, and its memories
// when it touched the unit (empty otherwise: they are the start's).
struct kit_picture_end {
    std::shared_ptr<const kit_picture_start> start;
    kit_ram_copy memories;
};

namespace kit_picture_detail {

// Registers, ports and latches: the record's head, up to the renderer's state.
constexpr size_t ports_size = offsetof(ppu, ws_rules);
constexpr size_t memories_at = offsetof(ppu, cgram);
constexpr size_t cgram_bytes = sizeof(ppu::cgram);
constexpr size_t oam_bytes = sizeof(ppu::oam) + sizeof(ppu::oam_high);
constexpr size_t memories_size = cgram_bytes + oam_bytes + sizeof(ppu::vram);
static_assert(offsetof(ppu, oam) == memories_at + cgram_bytes);
static_assert(offsetof(ppu, vram) == memories_at + cgram_bytes + oam_bytes);

struct watch_state {
    std::vector<std::weak_ptr<kit_picture_start>> waiting;  // snapshots without a copy yet
    std::shared_ptr<kit_picture_start> current;             // the start of the next run
    bool touched = false;                                   // the run under way touched the unit
};
inline watch_state& watch() {
    static watch_state w;
    return w;
}

inline uint8_t* unit_bytes() { return reinterpret_cast<uint8_t*>(snes_sys->ppu); }

// Every snapshot still waiting gets the unit as it is now, before it changes.
inline void before_change() {
    std::shared_ptr<kit_picture> copy;
    for (const std::weak_ptr<kit_picture_start>& waiting : watch().waiting) {
        const std::shared_ptr<kit_picture_start> start = waiting.lock();
        if (start == nullptr) continue;
        if (copy == nullptr) {
            copy = std::make_shared<kit_picture>();
            copy->ports.assign(unit_bytes(), ports_size);
            copy->memories.assign(unit_bytes() + memories_at, memories_size);
        }
        start->copy = copy;
    }
    watch().waiting.clear();
}

inline bool reaches_unit(uint8_t bank, uint16_t address) {
    if ((bank & 0x7F) >= 0x40) return false;
    return (address >= 0x2100 && address < 0x2140) || address == 0x420B || address == 0x420C;
}

}  // namespace kit_picture_detail

// The bus trace's observer: runs before each traced write.
inline void kit_picture_watch(uint8_t bank, uint16_t address, uint16_t, int width) {
    using namespace kit_picture_detail;
    if (!reaches_unit(bank, address) && !(width == 2 && reaches_unit(bank, uint16_t(address + 1)))) return;
    before_change();
    watch().touched = true;
}

// A new machine: snapshots of the one before are never copied.
inline void kit_picture_forget() {
    kit_picture_detail::watch() = kit_picture_detail::watch_state{};
    bus_trace_observer = kit_picture_watch;
}

// A snapshot's start: copied when a run from it first touches the unit.
inline std::shared_ptr<kit_picture_start> kit_picture_take() {
    kit_picture_detail::watch_state& w = kit_picture_detail::watch();
    std::erase_if(w.waiting, [](const std::weak_ptr<kit_picture_start>& s) { return s.expired(); });
    w.current = std::make_shared<kit_picture_start>();
    w.waiting.push_back(w.current);
    w.touched = false;
    return w.current;
}

// Back to a snapshot's start; a start without a copy is the unit as it is.
inline void kit_picture_restore(const std::shared_ptr<kit_picture_start>& start) {
    using namespace kit_picture_detail;
    watch().current = start;
    watch().touched = false;
    if (start == nullptr || start->copy == nullptr) return;
    before_change();
    ppu* p = snes_sys->ppu;
    std::memcpy(unit_bytes(), start->copy->ports.data(), ports_size);
    std::memcpy(unit_bytes() + memories_at, start->copy->memories.data(), memories_size);
    // As a state load does, so caches keyed on the counters are rebuilt.
    p->vram_changes += 1;
    p->oam_changes += 1;
}

inline kit_picture_end kit_picture_finish() {
    using namespace kit_picture_detail;
    kit_picture_end e;
    e.start = watch().current;
    if (watch().touched) e.memories.assign(unit_bytes() + memories_at, memories_size);
    watch().touched = false;
    return e;
}

// The memories a run ended with, or null when no run from its start touched
// the unit (then nothing of it can differ).
inline const kit_ram_copy* kit_picture_memories(const kit_picture_end& e) {
    if (!e.memories.empty()) return &e.memories;
    if (e.start != nullptr && e.start->copy != nullptr) return &e.start->copy->memories;
    return nullptr;
}

// "" when the two runs left the same memories; else the first differing word.
inline std::string kit_picture_compare(const kit_picture_end& body, const kit_picture_end& interp) {
    using namespace kit_picture_detail;
    const kit_ram_copy* b = kit_picture_memories(body);
    const kit_ram_copy* i = kit_picture_memories(interp);
    if (b == nullptr || i == nullptr || *b == *i) return "";
    size_t at = 0;
    while ((*b)[at] == (*i)[at]) at++;
    at &= ~size_t(1);
    const char* memory = at < cgram_bytes ? "cgram" : at < cgram_bytes + oam_bytes ? "oam" : "vram";
    const size_t base = at < cgram_bytes ? 0 : at < cgram_bytes + oam_bytes ? cgram_bytes : cgram_bytes + oam_bytes;
    const size_t word = (at - base) / 2;
    char line[96];
    snprintf(line, sizeof line, "%s[%04zX] body=%04X interp=%04X; ", memory, word,
             unsigned((*b)[at] | (*b)[at + 1] << 8), unsigned((*i)[at] | (*i)[at + 1] << 8));
    return line;
}
