// Records the host's optional callbacks fill for the launcher: disc rows and
// disc information, memory-card and cartridge-slot probes and BIOS checks.
// Each is zeroed by the launcher before the call that fills it.
#pragma once
#include <cstddef>
#include <cstdint>

// A row of the config's disc set.
struct disc_set_entry {
    int32_t number;     // 0 or less: position + 1
    const char* label;  // null or empty: "Disc %d"
    const char* file;   // expected or default file
};

// Filled by the host's disc-information callback.
struct disc_info {
    char serial[16];
    char region[8];
    int32_t header_ok;
    int32_t status;  // 1 verified, 2 with warnings, 3 failed, other not recognised
    int32_t tracks;
    int32_t toc_ok;
    char toc_id[65];
    char toc_note[160];
    int32_t sbi_status;  // 0 not applicable, 1 missing, 2 present
    int32_t stop;        // nonzero: the launcher must close
};
static_assert(sizeof(disc_info) == 276);
static_assert(offsetof(disc_info, sbi_status) == 268);

// Filled by the memory-card probe.
struct memcard_probe_result {
    int32_t formatted;
    uint8_t unused_4[4];
    uint8_t block_used[15];  // card blocks 1 to 15: nonzero when in use
    uint8_t unused_23;
};
static_assert(sizeof(memcard_probe_result) == 24);
static_assert(offsetof(memcard_probe_result, block_used) == 8);

// Filled by the cartridge-slot probe, one per slot.
struct pak_info {
    int32_t unused_0;
    char title[96];      // shown instead of the file name
    char save_text[32];  // empty: "No save data"
    char save_id[16];
    int32_t color;  // 1 red, 2 blue, 3 yellow, 4 green, other: empty cartridge
};
static_assert(sizeof(pak_info) == 152);
static_assert(offsetof(pak_info, title) == 4);
static_assert(offsetof(pak_info, save_text) == 100);
static_assert(offsetof(pak_info, save_id) == 132);
static_assert(offsetof(pak_info, color) == 148);

// Filled by the BIOS verify callbacks.
struct bios_check_result {
    int32_t usable;
    int32_t retail;
    char message[160];  // may be empty
    int32_t needs_prepare;
    int32_t builtin;
};
static_assert(sizeof(bios_check_result) == 176);
static_assert(offsetof(bios_check_result, needs_prepare) == 168);
