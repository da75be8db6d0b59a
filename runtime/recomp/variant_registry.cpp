/*
 * Holds up to 32 variant entries in a flat array searched linearly by a 64-byte id. A package's
 * variant goes through variant_register_package, which refuses an id held by a builtin entry and
 * overwrites an existing package entry with the same id. It then fills empty names from the id and
 * resets the checking status. variant_registry_compact drops every package entry while keeping
 * builtin entries in order, so packages can be published again on top of them.
 */
#include "runtime/recomp/variant_registry.h"

#include <cstdio>
#include <cstring>

variant_registry_state variant_registry;

namespace {

// Writes only into an empty field, copying at most 64 bytes. A value of 64 or more bytes leaves
// the field without a terminator.
void fill_if_empty(char (&field)[64], const char* value) {
    if (field[0] != '\0') return;
    const size_t n = strnlen(value, sizeof field);
    memcpy(field, value, n);
    if (n < sizeof field) field[n] = '\0';
}

}  // namespace

// A null id skips the lookup, so each such call takes a fresh slot.
variant_registry_entry* variant_registry_slot(const char* id) {
    variant_registry_state& reg = variant_registry;
    if (id != nullptr) {
        variant_registry_entry* existing = variant_registry_lookup(id);
        if (existing != nullptr) return existing;
    }
    if (reg.count >= variant_registry_capacity) {
        fprintf(stderr, "[variant] registry full (%u); '%s' dropped\n", variant_registry_capacity,
                id != nullptr ? id : "(null)");
        return nullptr;
    }
    // The fresh entry is zeroed, so its id reads empty until the caller fills it.
    variant_registry_entry* entry = &reg.entries[reg.count++];
    memset(entry, 0, sizeof *entry);
    return entry;
}

variant_registry_entry* variant_registry_lookup(const char* id) {
    if (id == nullptr) return nullptr;
    for (uint32_t i = 0; i < variant_registry.count; i++) {
        variant_registry_entry& e = variant_registry.entries[i];
        // Compares at most 64 bytes, so an id filling the whole field still matches.
        if (strncmp(e.record.id, id, sizeof e.record.id) == 0) return &e;
    }
    return nullptr;
}

variant_registry_entry* variant_register_package(const mod_variant_record* record) {
    if (record == nullptr || record->id[0] == '\0') return nullptr;
    // The id may fill all 64 bytes without a terminator.
    char id[sizeof record->id + 1];
    memcpy(id, record->id, sizeof record->id);
    id[sizeof record->id] = '\0';
    const variant_registry_entry* existing = variant_registry_lookup(id);
    // A package entry with the same id is not refused; variant_registry_slot returns it and it is
    // overwritten below.
    if (existing != nullptr && existing->builtin != 0) {
        fprintf(stderr, "[variant] package variant '%s' collides with the title's builtin variant; ignored\n", id);
        return nullptr;
    }
    variant_registry_entry* entry = variant_registry_slot(id);
    if (entry == nullptr) return nullptr;
    memcpy(&entry->record, record, sizeof entry->record);
    fill_if_empty(entry->record.display_name, id);
    fill_if_empty(entry->record.save_namespace, id);
    fill_if_empty(entry->record.selector_group, "default");
    // The poke count is the one that indexes a fixed array; boot_entry is an
    // address and is left as published.
    if (entry->record.boot_poke_count > variant_boot_poke_limit)
        entry->record.boot_poke_count = variant_boot_poke_limit;
    entry->builtin = 0;
    memset(entry->zero, 0, sizeof entry->zero);
    snprintf(entry->status, sizeof entry->status, "%s", "not yet checked");
    entry->result = 0;
    return entry;
}

void variant_registry_compact() {
    variant_registry_state& reg = variant_registry;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < reg.count; i++) {
        if (reg.entries[i].builtin == 0) continue;
        // Entries only move toward the front, so builtin entries keep their relative order.
        if (kept != i) reg.entries[kept] = reg.entries[i];
        kept++;
    }
    reg.count = kept;
}
