// The mod manager as the machine sees it. Nothing installed: no mods.
#pragma once
#include <cstdint>

struct mod_hooks {
    // A CPU write to an APU port ($2140-$217F): 1 when a mod's filter
    // consumed it, which then never reaches the APU.
    int32_t (*filter_apu_write)(uint16_t address, uint8_t value);
    // SRAM bytes for cartridges whose header gives none; 0 when none.
    int32_t (*synthetic_sram_size)();
    // The per-frame plugin callbacks, after the APU frame boundary of every
    // frame that is shown.
    void (*frame_tick)();
};

// Null: no mods.
extern const mod_hooks* machine_mods;
