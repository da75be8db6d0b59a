// A machine with tests/roms/bridge/bridge.sfc loaded, its hand-written bodies
// bound as the compiled-entry override, and the bridge and call stack at
// their between-frames state: native mode, 8-bit registers, S = $01FF.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/env.h"
#include "runtime/cart/cart_load.h"
#include "runtime/recomp/compiled_entry.h"
#include "runtime/system/hash.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/program_module.h"
#include "runtime/recomp/recomp_stack.h"
#include "tests/runtime/bridge/bridge_bodies.h"
#include "tests/runtime/system/system_test_fixture.h"
#include "tests/support/test_paths.h"

// Routine and stub addresses of bridge.s.
namespace bridge_rom {
constexpr uint32_t chain_a = 0x008100, chain_b = 0x008200, chain_c = 0x008300;
constexpr uint32_t unw_a = 0x008400, tail_a = 0x008600, spin_body = 0x008700;
constexpr uint32_t stub_chain = 0x008800, stub_unw = 0x008804, stub_tail = 0x008810, stub_spin = 0x008814;
constexpr uint32_t spin_here = 0x008820, stub_wai = 0x008824;
}  // namespace bridge_rom

class bridge_test : public machine_test {
protected:
    std::string image;
    program_module module{};
    bool bodies_on = false;

    void SetUp() override {
        machine_test::SetUp();
        ASSERT_TRUE(read_file_bytes(test_rom_path("bridge", "bridge"), &image));
        ASSERT_TRUE(snes_load(sys, reinterpret_cast<const uint8_t*>(image.data()), int32_t(image.size())));
        uint8_t digest[32];
        sha256(image.data(), image.size(), digest);
        module.module_id = "bridge-test";
        memcpy(module.source_rom_sha256, digest, 32);
        ASSERT_EQ(compiled_entry_bind(&module, digest), 1);
        set_bodies(true);
        clear_bridge();
        ctx->flag_e = 0;
        ctx->flag_m = 1;
        ctx->flag_x = 1;
        ctx->flag_i = 1;
        cpu_context_pack_p(ctx);
        ctx->S = 0x01FF;
        memset(wram, 0, 0x200);
    }

    void TearDown() override {
        compiled_entry_override_clear();
        compiled_entry_unbind();
        platform_setenv("OSTREL_INTERP_STEP_CAP", nullptr);
        interp_switches_reload();
        clear_bridge();
        machine_test::TearDown();
    }

    void set_bodies(bool on) {
        bodies_on = on;
        if (on) {
            uint32_t count = 0;
            const compiled_entry* table = bridge_bodies::entry_table(&count);
            compiled_entry_override_set(table, count, nullptr, 0);
        } else {
            // An empty table: every lookup misses and everything is interpreted.
            static const compiled_entry none[1] = {};
            compiled_entry_override_set(none, 0, nullptr, 0);
        }
    }

    static void clear_bridge() {
        recomp_watchdog_reset();
        interp_bridge_reset_activation();
        interp_rings_clear();
        interp_run_counters_clear();
        bridge_resume_pc = 0;
        bridge_pending_yield = 0;
        tier_hits = 0;
        abandon_audit_reset();
        recomp_fault_counts_reset();
    }

    // Pushes a return address for an outer caller, as a JSR from $00:7FFD would.
    void push_outer_return() {
        wram[ctx->S] = 0x7F;
        ctx->S = uint16_t(ctx->S - 1);
        wram[ctx->S] = 0xFF;
        ctx->S = uint16_t(ctx->S - 1);
    }

    // Runs a stub nested, as a fallback would: it ends at its final RTS.
    int32_t run_stub(uint32_t address) {
        push_outer_return();
        return interp_bridge_enter(ctx, address, ctx->S, nullptr, nullptr, interp_mode_nested, 0);
    }

    uint8_t w(uint32_t index) const { return wram[index]; }
};
