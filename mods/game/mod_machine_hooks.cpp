/*
 * Installs a file-scope table of the runtime's APU write filter, synthetic SRAM size and frame
 * tick entry points as the machine's hook table.
 */
#include "mods/game/mod_machine_hooks.h"

#include "mods/game/apu_write_filter.h"
#include "mods/game/mod_runtime.h"
#include "mods/game/synthetic_sram.h"
#include "runtime/hooks/mod_hooks.h"

namespace {

const mod_hooks runtime_hooks = {
    .filter_apu_write = snes_mod_runtime_filter_apu_write_c,
    .synthetic_sram_size = snes_mod_runtime_synthetic_sram_size_c,
    .frame_tick = snes_mod_runtime_frame_tick_c,
};

}  // namespace

void mod_runtime_install_machine_hooks() { machine_mods = &runtime_hooks; }
