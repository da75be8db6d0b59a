// Interpreted instructions and cycles per guest address, per processor and
// register width. Bounded work per sample: at most 32 probes.
#include <cstdlib>

#include "diagnostics/coverage/coverage_capture.h"
#include "diagnostics/coverage/coverage_internal.h"

namespace {

// Caps the linear probe, so both insert and lookup do bounded work.
constexpr uint32_t max_probes = 32;

tier2_cost_entry* table = nullptr;
uint64_t dropped = 0;

uint32_t home_slot(uint8_t processor, uint32_t pc24, uint8_t mx, uint8_t emulation) {
    // Masking works because 131072 slots is a power of two, so the result is always 0..131071.
    return (uint32_t(processor) * 97u + uint32_t(mx) * 17u + emulation - pc24 * 34383u) & (tier2_cost_slots - 1);
}

bool same_key(const tier2_cost_entry& e, uint8_t processor, uint32_t pc24, uint8_t mx, uint8_t emulation) {
    return e.target_pc24 == int32_t(pc24) && e.mx == mx && e.emulation == emulation && e.processor == processor;
}

}  // namespace

void tier2_cost_sample_proc(uint8_t processor, uint32_t pc24, uint8_t mx, uint8_t emulation, uint32_t cycles) {
    if (!tier2_capture_on) return;
    // Allocated on the first sample taken while capture is on. If calloc fails, the sample is
    // dropped and the next sample tries again.
    if (table == nullptr) table = static_cast<tier2_cost_entry*>(std::calloc(tier2_cost_slots, sizeof *table));
    if (table != nullptr) {
        uint32_t slot = home_slot(processor, pc24, mx, emulation);
        for (uint32_t probe = 0; probe < max_probes; probe++) {
            tier2_cost_entry& e = table[slot];
            // Entries are only removed by clearing the whole table, so a key always sits before
            // the first free slot on its probe path. Claiming the first free slot therefore cannot
            // create a duplicate.
            if (!e.used) {
                e.used = 1;
                e.target_pc24 = int32_t(pc24);
                e.mx = mx;
                e.emulation = emulation;
                e.processor = processor;
            }
            // A slot just claimed matches here at once and takes its first sample.
            if (same_key(e, processor, pc24, mx, emulation)) {
                e.interpreted_instructions += 1;
                e.guest_cycles += cycles;
                return;
            }
            slot = (slot + 1) & (tier2_cost_slots - 1);
        }
    }
    // Reached when the table could not be allocated, or when all 32 probed slots hold other keys.
    dropped += 1;
}

void tier2_cost_sample(uint32_t pc24, uint8_t mx, uint8_t emulation, uint32_t cycles) {
    // Processor 0 is the main CPU.
    tier2_cost_sample_proc(0, pc24, mx, emulation, cycles);
}

const tier2_cost_entry* tier2_cost_find(uint8_t processor, uint32_t pc24, uint8_t mx, uint8_t emulation) {
    if (table == nullptr) return nullptr;
    uint32_t slot = home_slot(processor, pc24, mx, emulation);
    // Uses the same 32-probe bound as the insert, so every key that was sampled is found.
    for (uint32_t probe = 0; probe < max_probes && table[slot].used; probe++) {
        if (same_key(table[slot], processor, pc24, mx, emulation)) return &table[slot];
        slot = (slot + 1) & (tier2_cost_slots - 1);
    }
    return nullptr;
}

uint64_t tier2_dropped_cost_samples() { return dropped; }

void tier2_costs_json(std::string* out) {
    if (table == nullptr) return;
    bool first = true;
    // Rows come out in slot order, not in address order. The mx bit 1 is printed as M and bit 0 as
    // X.
    for (uint32_t i = 0; i < tier2_cost_slots; i++) {
        const tier2_cost_entry& e = table[i];
        if (!e.used) continue;
        text_out(out,
                 "%s{\"record_kind\":\"instruction\",\"site_pc24\":0,\"processor\":\"%s\",\"target_pc24\":\"0x%06X\","
                 "\"entry_mx\":\"M%uX%u\",\"emulation\":%u,\"interpreted_instructions\":%llu,\"guest_cycles\":%llu}",
                 first ? "" : ",", e.processor == 1 ? "sa1" : "snes_cpu", uint32_t(e.target_pc24) & 0xFFFFFF,
                 unsigned(e.mx >> 1 & 1), unsigned(e.mx & 1), unsigned(e.emulation),
                 (unsigned long long)e.interpreted_instructions, (unsigned long long)e.guest_cycles);
        first = false;
    }
}

void tier2_costs_clear() {
    // Frees the table and resets the drop count. The next sample allocates a new table.
    std::free(table);
    table = nullptr;
    dropped = 0;
}
