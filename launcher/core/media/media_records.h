// What the host's probe callbacks report about a memory card or a cartridge
// slot's files. Both records cross from the host, so their layout is fixed.
#pragma once
#include <cstddef>
#include <cstdint>

struct memcard_probe_result {
    int32_t formatted;
    uint8_t reserved_4[4];
    uint8_t block_used[15];  // blocks 1 to 15: nonzero when in use
    uint8_t reserved_23;
};
static_assert(sizeof(memcard_probe_result) == 24);
static_assert(offsetof(memcard_probe_result, block_used) == 8);

struct pak_info {
    int32_t kind;        // the host's own; not shown
    char title[96];      // shown instead of the file name
    char save_text[32];  // "No save data" is shown when empty
    char save_id[16];    // shown after the save text when set
    int32_t color;       // 1 red, 2 blue, 3 yellow, 4 green; other: empty cartridge
};
static_assert(sizeof(pak_info) == 152);
static_assert(offsetof(pak_info, color) == 148);

using memcard_probe_callback = int (*)(const char* card_path, memcard_probe_result* result);
using pak_probe_callback = int (*)(const char* rom_path, const char* save_path, pak_info* info);
