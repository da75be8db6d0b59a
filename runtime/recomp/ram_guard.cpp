/*
 * Decides whether a work-RAM compiled body may still run. It hashes the live bytes the body was
 * compiled from and compares the result with the recorded FNV-1a value. Guard records come from
 * compiled_entry_active_guards, so they follow the same binding and override rules as entries.
 * Each refusal raises a per-address counter in a small fixed table, and a warning is printed only
 * when that count is a power of two.
 */
#include "runtime/recomp/ram_guard.h"

#include <cstdio>

#include "runtime/bus/bus.h"

namespace {

constexpr uint32_t warn_slot_capacity = 32;

struct ram_guard_warn_slot {
    uint32_t address;
    uint64_t count;
};

ram_guard_warn_slot warn_slots[warn_slot_capacity];
uint32_t warn_slot_count = 0;

bool power_of_two(uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

const ram_guard_record* ram_guard_find(uint32_t address) {
    uint32_t count = 0;
    const ram_guard_record* table = compiled_entry_active_guards(&count);
    if (table == nullptr) return nullptr;
    return find_by_pc24(table, count, address & 0xFFFFFF);
}

int ram_guard_check(snes_cpu_context* ctx, uint32_t address) {
    address &= 0xFFFFFF;
    const uint8_t bank = uint8_t(address >> 16);
    // No address outside banks $7E/$7F is ever refused.
    if (bank != 0x7E && bank != 0x7F) return 0;
    const ram_guard_record* guard = ram_guard_find(address);
    uint32_t hash = fnv1a32_basis;
    if (guard != nullptr) {
        for (uint32_t i = 0; i < guard->byte_count; i++)
            hash = fnv1a32_step(hash, snes_read8(ctx, bank, uint16_t(address + i)));
        if (hash == guard->fnv_hash) return 0;
    }
    // A missing guard record and a hash mismatch both refuse, and both count.
    const uint64_t n = ram_guard_warn_count(address);
    // Counts 1, 2, 4 and 8 print; counts 3, 5, 6 and 7 stay quiet.
    if (power_of_two(n)) {
        if (guard != nullptr) {
            fprintf(stderr,
                    "[ram-guard] $%06X live WRAM bytes no longer match the recompiled snapshot (expected FNV %08X, "
                    "got %08X); running interpreter floor [x%llu]\n",
                    address, guard->fnv_hash, hash, (unsigned long long)n);
        } else {
            fprintf(stderr,
                    "[ram-guard] $%06X has an AOT body but no guard record; refusing to bounce, running "
                    "interpreter floor [x%llu]\n",
                    address, (unsigned long long)n);
        }
        fflush(stderr);
    }
    return 1;
}

uint64_t ram_guard_warn_count(uint32_t address) {
    ram_guard_warn_slot* slot = nullptr;
    for (uint32_t i = 0; i < warn_slot_count; i++) {
        if (warn_slots[i].address == address) {
            slot = &warn_slots[i];
            break;
        }
    }
    if (slot == nullptr) {
        if (warn_slot_count < warn_slot_capacity) {
            slot = &warn_slots[warn_slot_count++];
            *slot = ram_guard_warn_slot{address, 0};
        } else {
            // Once all 32 slots are taken, every new address shares slot 0's counter and continues
            // from its count.
            slot = &warn_slots[0];
        }
    }
    return ++slot->count;
}

// Only the count is reset; a reused slot is overwritten with a zero count.
void ram_guard_warn_reset() { warn_slot_count = 0; }
