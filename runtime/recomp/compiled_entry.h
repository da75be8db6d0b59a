// The runtime's reader of the generated program's tables: which guest entry
// addresses have compiled bodies for which register widths, and the
// fingerprints of work-RAM code that was compiled.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/cpu/cpu_context.h"

struct program_module;

// One per guest entry address, sorted ascending by pc24 (48 bytes).
struct compiled_entry {
    uint32_t pc24;  // bank << 16 | offset
    uint8_t zero_a[4];
    compiled_body_fn bodies[4];  // indexed by (M << 1) | X; null: no body
    // Bytes after a call to this entry that a normal return skips.
    uint8_t flags;
    uint8_t zero_b[7];
};
static_assert(offsetof(compiled_entry, bodies) == 8);
static_assert(offsetof(compiled_entry, flags) == 40);
static_assert(sizeof(compiled_entry) == 48);

// Work-RAM bytes a body was compiled from, sorted by pc24. A table may be a
// single sentinel {$FFFFFFFF, 0, 0}.
struct ram_guard_record {
    uint32_t pc24;
    uint32_t byte_count;
    uint32_t fnv_hash;  // FNV-1a 32 of the bytes
};
static_assert(sizeof(ram_guard_record) == 12);

// Binary search of a table sorted by its 24-bit pc24 field (compiled entries,
// RAM guards); null when the address has no record.
template <typename Record>
const Record* find_by_pc24(const Record* table, uint32_t count, uint32_t address) {
    uint32_t lower = 0;
    uint32_t upper = count;
    while (lower < upper) {
        const uint32_t middle = lower + (upper - lower) / 2;
        const uint32_t pc = table[middle].pc24;
        if (pc == address) return &table[middle];
        if (pc < address) {
            lower = middle + 1;
        } else {
            upper = middle;
        }
    }
    return nullptr;
}

// Dispatch counters raised by compiled_entry_call and compiled_entry_call_value.
extern uint64_t compiled_dispatch_count;
extern uint64_t interpreted_dispatch_count;

// Compiled bodies run only for the ROM they were generated from: SnesInit
// calls this with the program module and the loaded image's SHA-256. When
// the module is null or its source digest differs (an all-zero digest means
// the build named no supported dump), every lookup misses, one
// "[compiled-entry]" line says why, and the interpreter runs everything.
// Returns 1 when bodies are enabled.
int compiled_entry_bind(const program_module* module, const uint8_t rom_sha256[32]);
// Back to the unbound state (every lookup misses).
void compiled_entry_unbind();
// 1 when a bound module's bodies may run.
int compiled_entry_enabled();
// Why bodies are off ("no program module", "ROM digest mismatch", ...) or "".
const char* compiled_entry_disabled_reason();

// Test seam: replaces the bound module's entry and guard tables (both at
// once) while set. The ROM-digest rule still applies. Null entries clears.
void compiled_entry_override_set(const compiled_entry* entries, uint32_t entry_count,
                                 const ram_guard_record* guards, uint32_t guard_count);
void compiled_entry_override_clear();

// The tables in force (override, else the bound module's); null and 0 while
// bodies are off.
const compiled_entry* compiled_entry_active_table(uint32_t* count);
const ram_guard_record* compiled_entry_active_guards(uint32_t* count);

// Lookups. Addresses are masked to 24 bits.
const compiled_entry* compiled_entry_find(uint32_t address);
// The body for the live variant, null when none or refused by the RAM guard.
compiled_body_fn compiled_entry_body(snes_cpu_context* ctx, uint32_t address);
// 1 when the address, or its bank-$80 twin holding the same ROM byte, has a
// usable body for the live variant.
int compiled_entry_available(snes_cpu_context* ctx, uint32_t address);
uint8_t compiled_entry_flags(uint32_t address);

// Dispatch for generated code whose return or jump goes elsewhere than it was
// compiled for: runs the body, the interpreter fallback (an entry exists but
// no body may run), or, with no entry at all, sets S = s_after and returns 0
// (counted as a fault).
int32_t compiled_entry_call(snes_cpu_context* ctx, uint32_t target, uint16_t s_after, uint32_t site);
// Used by the bridge after the interpreter executed a JSR (value 2) or JSL
// (3): runs a usable body with host_return_valid = value, else returns 0.
int32_t compiled_entry_call_value(snes_cpu_context* ctx, uint32_t target, uint8_t value);

// The coverage capture's reason text for a site that fell back;
// "rom_digest_mismatch" while a module's bodies are off for this ROM.
const char* compiled_entry_policy(uint32_t address, uint32_t variant_bits);
