// Program variants that installed mod packages declare; the mod manager
// publishes them here whenever its active set changes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/recomp/mod_variant_record.h"

struct variant_registry_entry {
    mod_variant_record record;
    uint32_t builtin;  // 1 for a variant of the title itself
    uint8_t zero[4];
    char status[160];
    uint64_t result;
};
static_assert(offsetof(variant_registry_entry, builtin) == 1696);
static_assert(offsetof(variant_registry_entry, status) == 1704);
static_assert(offsetof(variant_registry_entry, result) == 1864);
static_assert(sizeof(variant_registry_entry) == 1872);

constexpr uint32_t variant_registry_capacity = 32;
constexpr uint32_t variant_boot_poke_limit = 8;

struct variant_registry_state {
    variant_registry_entry entries[variant_registry_capacity];
    uint32_t count;
};
extern variant_registry_state variant_registry;

// The entry with this id, else a new zero-filled one while fewer than 32
// exist, else null with "[variant] registry full". A null id takes a new entry.
variant_registry_entry* variant_registry_slot(const char* id);
variant_registry_entry* variant_registry_lookup(const char* id);
// Publishes a package's variant (defaults filled, boot_poke_count clamped to 8,
// status "not yet checked"); null for a null record, an empty id, or an id
// that belongs to a builtin variant.
variant_registry_entry* variant_register_package(const mod_variant_record* record);
// Drops every non-builtin entry, keeping builtin ones in order.
void variant_registry_compact();
