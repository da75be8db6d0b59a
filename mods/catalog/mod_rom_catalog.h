// The host's known-ROM table as the mod manager last received it; the
// generation grows with every hand-over so cached wrong-ROM texts go stale.
#pragma once
#include <cstdint>

#include "src/gen/game_descriptor.h"

struct mod_rom_catalog_state {
    const known_rom* rows = nullptr;
    int32_t count = 0;
    uint32_t generation = 0;
};
extern mod_rom_catalog_state mod_rom_catalog;
