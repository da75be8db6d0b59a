// The capture's three tables: discoveries (hand-overs to the interpreter and
// gaps it met), routines run from work RAM, and interpreted-instruction
// costs. Every call does nothing while capture is off.
#pragma once
#include <cstdint>

#include "diagnostics/coverage/coverage_switch.h"

// The M/X/E byte is bit 0 X, bit 1 M, bit 2 E.
struct tier2_discovery {
    uint32_t site_pc24;
    uint32_t target_pc24;
    uint8_t mxe;
    uint8_t site_kind;
    uint64_t completed_hits;
    uint64_t observed_hits;
    uint64_t yielded_hits;
    uint64_t pending_hits;
    uint64_t sequence;
    uint32_t journaled;  // bit (outcome + 1), bit 0 the pending entry
    const char* fallback_reason;
    uint64_t bail_hits;
    uint32_t first_frame;
    uint32_t last_frame;
};

struct tier2_ram_routine {
    uint32_t entry_pc24;
    uint32_t first_caller;
    uint8_t mxe;
    uint8_t nondeterministic;
    uint16_t likely_len;
    uint32_t hash;
    uint64_t hits;
    uint32_t first_frame;
    uint8_t bytes[512];
};

struct tier2_cost_entry {
    int32_t target_pc24;
    uint8_t mx;
    uint8_t emulation;
    uint8_t used;
    uint8_t processor;  // 0 main CPU, 1 SA-1
    uint64_t interpreted_instructions;
    uint64_t guest_cycles;
};

constexpr int tier2_max_rows = 65536;
constexpr int tier2_max_ram_routines = 64;
constexpr uint32_t tier2_cost_slots = 131072;

// Finds or makes the row of the key; pending < 0 counts a hand-over as
// entered. Returns the row number, or -1 (capture off, row refused).
int tier2_record_site(uint32_t site, uint32_t target, uint8_t mxe, int kind, int pending);
void tier2_record_outcome(uint32_t site, uint32_t target, uint8_t mxe, int kind, int outcome);
void tier2_ram_routine_note(uint32_t entry, uint32_t caller, uint8_t mxe);
void tier2_cost_sample(uint32_t pc24, uint8_t mx, uint8_t emulation, uint32_t cycles);
void tier2_cost_sample_proc(uint8_t processor, uint32_t pc24, uint8_t mx, uint8_t emulation, uint32_t cycles);

// Readers, for the manifest and for tests.
int tier2_distinct_sites();
const tier2_discovery* tier2_discovery_at(int row);
uint64_t tier2_overflowed_tuples();
int tier2_ram_routine_count();
const tier2_ram_routine* tier2_ram_routine_at(int index);
uint64_t tier2_ram_routines_overflow();
// The slot of the key, or null.
const tier2_cost_entry* tier2_cost_find(uint8_t processor, uint32_t pc24, uint8_t mx, uint8_t emulation);
uint64_t tier2_dropped_cost_samples();
