// The machine reaches the mod manager only through the hooks the manager
// installs: with them a mod's SRAM size, per-frame tick and APU write filter
// take effect in a running machine; with none installed it runs as without
// mods.
#include <gtest/gtest.h>

#include "mods/game/mod_machine_hooks.h"
#include "mods/game/mod_plugin_registries.h"
#include "mods/game/synthetic_sram.h"
#include "runtime/apu/apu.h"
#include "runtime/bus/bus.h"
#include "runtime/cart/cart.h"
#include "runtime/hooks/mod_hooks.h"
#include "runtime/system/snes_system.h"
#include "tests/mods/plugin_hook_fakes.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

struct mods_seen {
    uint32_t sram_size = 0;
    int ticks = 0;
    bool write_reached_apu = false;
};

// A ROM-only cartridge, whose SRAM size is the mods' to give, runs three
// frames; then the CPU writes an APU port.
mods_seen run_machine(bool hooks_installed) {
    machine_mods = nullptr;
    if (hooks_installed) mod_runtime_install_machine_hooks();
    mod_synthetic_sram_size = 4096;
    mod_frame_tick_hooks() = {counting_tick};
    mod_apu_write_filters() = {consume_2140};
    ticks = 0;
    mods_seen seen;
    snes_runner runner;
    EXPECT_TRUE(runner.load_file(test_rom_path("lorom", "smoke"))) << runner.error();
    seen.sram_size = runner.system()->cart->sram_size;
    runner.run_frames(3);
    seen.ticks = ticks;
    const snes_apu* apu = runner.system()->apu;
    const uint32_t queued = apu->queue_write;
    io_dispatch_write(0x2140, 0x5A);
    seen.write_reached_apu = apu->queue_write != queued || apu->port_in[0] == 0x5A;
    mod_apu_write_filters().clear();
    mod_frame_tick_hooks().clear();
    mod_synthetic_sram_size = 0;
    machine_mods = nullptr;
    return seen;
}

TEST(ModMachineHooks, InstalledHooksCarryTheModsIntoTheMachine) {
    const mods_seen seen = run_machine(true);
    EXPECT_EQ(seen.sram_size, 4096u);
    EXPECT_EQ(seen.ticks, 3);
    EXPECT_FALSE(seen.write_reached_apu) << "the mod's filter consumed the write";
}

TEST(ModMachineHooks, WithoutHooksTheMachineRunsAsWithoutMods) {
    const mods_seen seen = run_machine(false);
    EXPECT_EQ(seen.sram_size, 0u);
    EXPECT_EQ(seen.ticks, 0);
    EXPECT_TRUE(seen.write_reached_apu);
}

}  // namespace
