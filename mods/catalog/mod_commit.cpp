/*
 * Turns active manifests' variants into fixed-size records for the variant registry, and runs the
 * commit that turns the present selections into what the game runs with. A commit checks the
 * chosen ROM's normalised digest against the catalog target, replans, refuses a plan with
 * conflicts, writes the state file, copies the plan into committed_plan, publishes the MSU-1
 * switch and then republishes the variants. Each failing step leaves its text in
 * manager.last_error and copies it into *error, so error must not be null.
 */
#include "mods/catalog/mod_commit.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "mods/game/mod_msu1_switch.h"
#include "mods/catalog/mod_plan.h"
#include "mods/catalog/mod_resource_status.h"
#include "mods/install/mod_state_file.h"
#include "runtime/recomp/variant_registry.h"

namespace {

// Copies at most N - 1 bytes and always terminates the field, so longer text is cut: a
// 70-character id in a 64-byte field keeps its first 63 characters.
template <size_t N>
void copy_text(char (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 64 hex digits into 32 bytes; false (flag stays 0) at the first non-digit.
bool decode_sha256(const std::string& hex, uint8_t (&out)[32]) {
    if (hex.size() != 64) return false;
    // Decodes into a local buffer first, so out is left untouched when a later digit is bad.
    uint8_t bytes[32];
    for (size_t i = 0; i < 32; ++i) {
        const int high = hex_value(hex[2 * i]);
        const int low = hex_value(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = uint8_t(high << 4 | low);
    }
    std::memcpy(out, bytes, sizeof bytes);
    return true;
}

// Callers store the failure text in last_error first; this copies it out and reports failure.
bool fail(mod_manager& manager, std::string* error) {
    *error = manager.last_error;
    return false;
}

}  // namespace

mod_variant_record mod_variant_record_of(const mod_manifest& manifest, const mod_variant& variant) {
    mod_variant_record record;
    // Zeroing the whole record first makes every unset text, flag and unused poke slot read as
    // zero.
    std::memset(&record, 0, sizeof record);
    copy_text(record.id, variant.id);
    copy_text(record.display_name, variant.display_name);
    copy_text(record.module, variant.module);
    copy_text(record.save_namespace, variant.save_namespace);
    copy_text(record.selector_group, variant.selector_group);
    // Keeps only the low 32 bits, read as signed: 3 stays 3, -1 stays -1, and 4294967299 becomes
    // 3.
    record.selector_order = int32_t(uint32_t(uint64_t(variant.selector_order)));
    record.has_selector_wram = variant.has_selector_wram ? 1 : 0;
    record.selector_wram_address = variant.selector_wram_address;
    record.selector_wram_value = variant.selector_wram_value;
    copy_text(record.package_id, manifest.id);
    copy_text(record.feature_id, variant.feature);
    copy_text(record.source_rom, variant.source_rom);
    // The digest comes from this feature's resource whose id is source_rom, and the flag is set
    // only when that resource exists and its sha256 decodes.
    if (!variant.source_rom.empty()) {
        const mod_resource* source = mod_manifest_find_resource(manifest, variant.feature, variant.source_rom);
        if (source != nullptr && decode_sha256(source->sha256, record.source_rom_sha256)) record.has_source_rom_sha256 = 1;
    }
    if (!variant.patch.empty()) {
        // A patch matches on both feature and id, and its file is resolved against the manifest's
        // directory.
        for (const mod_patch& patch : manifest.patches) {
            if (patch.feature != variant.feature || patch.id != variant.patch) continue;
            copy_text(record.patch_path, (std::filesystem::path(manifest.directory) / patch.file).string());
            if (decode_sha256(patch.target_sha256, record.patch_target_sha256)) record.has_patch_target_sha256 = 1;
        }
    }
    // Only 8 boot pokes fit the record: a variant with 10 keeps its first 8, and boot_poke_count
    // says 8.
    const size_t pokes = std::min<size_t>(variant.boot_pokes.size(), 8);
    for (size_t i = 0; i < pokes; ++i) {
        record.boot_pokes[i].address = variant.boot_pokes[i].address;
        record.boot_pokes[i].value = variant.boot_pokes[i].value;
    }
    record.boot_poke_count = uint32_t(pokes);
    record.boot_entry = variant.boot_entry;
    return record;
}

void publish_mod_variants(mod_manager& manager) {
    // Registers every variant of every active manifest, in ascending package id order, after
    // compacting the registry.
    variant_registry_compact();
    for (const mod_manifest* manifest : mod_manager_active_manifests(manager)) {
        for (const mod_variant& variant : manifest->variants) {
            const mod_variant_record record = mod_variant_record_of(*manifest, variant);
            variant_register_package(&record);
        }
    }
}

bool mod_manager_commit(mod_manager& manager, const std::string& rom_path, std::string* error) {
    // Before initialisation nothing is checked or written, and the commit reports success.
    if (!manager.initialized) return true;
    if (!rom_path.empty()) {
        std::string digest;
        if (!rom_normalized_sha256_hex(rom_path, &digest, &manager.last_error)) return fail(manager, error);
        if (digest != manager.rom_sha256) {
            manager.last_error = "The selected ROM does not match this mod catalog target.";
            return fail(manager, error);
        }
    }
    // Replanning here makes the check use the present selections rather than a plan made before
    // the last change.
    mod_manager_replan(manager);
    if (!manager.current_plan.ok) {
        manager.last_error = "Resolve the highlighted mod conflicts before Play.";
        return fail(manager, error);
    }
    // The state file is written before committed_plan is replaced, so a failed write keeps the
    // previous committed plan.
    if (!write_mod_state(manager, &manager.last_error)) return fail(manager, error);
    manager.committed_plan = manager.current_plan;
    if (!publish_msu1_env(manager, &manager.last_error)) return fail(manager, error);
    publish_mod_variants(manager);
    manager.last_error.clear();
    return true;
}
