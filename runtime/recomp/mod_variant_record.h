// One program variant as the mod manager publishes it to the runtime's
// variant registry. Texts are NUL-terminated, copied with truncation to
// their size minus one; fields not filled are zero.
#pragma once
#include <cstddef>
#include <cstdint>

struct mod_variant_boot_poke {
    uint32_t address;
    uint8_t value;
};

struct mod_variant_record {
    char id[64];
    char display_name[64];    // the id when empty
    char module[64];
    char save_namespace[64];  // the id when empty
    char selector_group[64];  // "default" when empty
    int32_t selector_order;   // low 32 bits
    int32_t has_selector_wram;
    uint32_t selector_wram_address;
    uint8_t selector_wram_value;
    char package_id[64];
    char feature_id[64];
    char source_rom[64];
    uint8_t source_rom_sha256[32];
    int32_t has_source_rom_sha256;
    char patch_path[1024];
    uint8_t patch_target_sha256[32];
    int32_t has_patch_target_sha256;
    mod_variant_boot_poke boot_pokes[8];
    uint32_t boot_poke_count;  // 0 to 8; the registry clamps it
    uint32_t boot_entry;
};
static_assert(sizeof(mod_variant_boot_poke) == 8);
static_assert(offsetof(mod_variant_record, selector_order) == 320);
static_assert(offsetof(mod_variant_record, selector_wram_value) == 332);
static_assert(offsetof(mod_variant_record, package_id) == 333);
static_assert(offsetof(mod_variant_record, source_rom_sha256) == 525);
static_assert(offsetof(mod_variant_record, has_source_rom_sha256) == 560);
static_assert(offsetof(mod_variant_record, patch_path) == 564);
static_assert(offsetof(mod_variant_record, patch_target_sha256) == 1588);
static_assert(offsetof(mod_variant_record, has_patch_target_sha256) == 1620);
static_assert(offsetof(mod_variant_record, boot_pokes) == 1624);
static_assert(offsetof(mod_variant_record, boot_poke_count) == 1688);
static_assert(offsetof(mod_variant_record, boot_entry) == 1692);
static_assert(sizeof(mod_variant_record) == 1696);
