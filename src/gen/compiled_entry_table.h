// The program's compiled-entry table, its RAM-guard table and the variants
// the program compiles at each entry address.
#pragma once
#include <cstdint>

#include "runtime/recomp/compiled_entry.h"

// Variant bits of an entry: bit (M << 1) | X.
constexpr uint8_t gen_none = 0x0;
constexpr uint8_t gen_m0x0 = 0x1;
constexpr uint8_t gen_m0x1 = 0x2;
constexpr uint8_t gen_m1x0 = 0x4;
constexpr uint8_t gen_m1x1 = 0x8;
constexpr uint8_t gen_all = 0xF;

// One guest entry address and the width variants the program compiles there.
struct gen_entry_plan {
    uint32_t pc24;
    uint8_t variants;
};

constexpr uint32_t gen_entry_rows = 243;

// Sorted by pc24; rows with no variant are addresses the program calls but
// leaves to the interpreter.
extern const gen_entry_plan compiled_entry_plan[gen_entry_rows];

// The table the runtime reads: one row per planned address, sorted. A slot
// whose body is not written yet stays null, so the interpreter runs it.
extern const compiled_entry (&compiled_entry_table)[gen_entry_rows];
extern const uint32_t compiled_entry_count;

// No body is compiled from work RAM: the guard table is the sentinel alone.
extern const ram_guard_record ram_guard_table[1];
extern const uint32_t ram_guard_count;
