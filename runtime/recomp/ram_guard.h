// Bodies compiled from work-RAM code run only while work RAM still holds the
// bytes they were compiled from.
#pragma once
#include <cstdint>

#include "runtime/recomp/compiled_entry.h"

constexpr uint32_t fnv1a32_basis = 2166136261u;
constexpr uint32_t fnv1a32_prime = 16777619u;

inline uint32_t fnv1a32_step(uint32_t hash, uint8_t byte) { return (hash ^ byte) * fnv1a32_prime; }

// The guard record of the address in the tables in force, or null.
const ram_guard_record* ram_guard_find(uint32_t address);
// 1 when the body at the address must not run: a bank $7E/$7F address with no
// guard record, or whose live bytes (read through snes_read8) hash
// differently. Other banks give 0. Refusals are printed at the 1st, 2nd, 4th,
// 8th ... time per address.
int ram_guard_check(snes_cpu_context* ctx, uint32_t address);
// Adds 1 to the address's refusal count (32 addresses kept; when full,
// slot 0 is shared) and returns the new count.
uint64_t ram_guard_warn_count(uint32_t address);
// Forgets every refusal count.
void ram_guard_warn_reset();
