// The recomp/chain test cartridge with its hand-written bodies (all M1X1),
// installed through the compiled-entry override table under a program module
// that names the cartridge's own SHA-256.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/cart/cart_load.h"
#include "runtime/recomp/compiled_entry.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/hash.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/program_module.h"
#include "runtime/recomp/ram_guard.h"
#include "runtime/recomp/recomp_stack.h"
#include "src/gen/gen_frame.h"
#include "tests/runtime/system/system_test_fixture.h"
#include "tests/support/test_paths.h"

// LoROM file offset of a bank $00/$01 address.
constexpr uint32_t lorom_offset(uint32_t address) { return (address >> 16) * 0x8000 + (address & 0x7FFF); }

// Steps one bank $00/$01 instruction together with its LoROM file offset; for example $00:8103
// gives offset $0103 and $01:8000 gives $8000.
#define G(address, length, cycles) GEN_STEP(address, lorom_offset(address), length, cycles)

// Deepest recursion seen by the $00:8700 body: recorded depth and the
// frames beyond the record.
inline int32_t chain_deepest_depth = 0;
// Both are zeroed by SetUp and written only by bank_00_8700_M1X1.
inline int32_t chain_deepest_overflow = 0;

// Forward declarations let each body name callees defined further down, including $8700 calling
// itself.
int32_t bank_00_8200_M1X1(snes_cpu_context* ctx);
int32_t bank_00_8300_M1X1(snes_cpu_context* ctx);
int32_t bank_00_8380_M1X1(snes_cpu_context* ctx);
int32_t bank_00_8400_M1X1(snes_cpu_context* ctx);
int32_t bank_00_8480_M1X1(snes_cpu_context* ctx);
int32_t bank_00_8600_M1X1(snes_cpu_context* ctx);
int32_t bank_00_8700_M1X1(snes_cpu_context* ctx);
int32_t bank_01_8000_M1X1(snes_cpu_context* ctx);
int32_t bank_01_8010_M1X1(snes_cpu_context* ctx);

// Main routine: JSR $8200, store 1 to $20, JSR $8300, store 2 to $24, RTS. Both callees unwind
// past their own frames, so control comes back here right after each JSR.
inline int32_t bank_00_8100_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8100_M1X1";
    GEN_ENTER(name, 0x8100);
    G(0x008100, 3, 6);
    GEN_JSR(0x008100, 0x8200, nullptr, nullptr, nullptr, bank_00_8200_M1X1);
    G(0x008103, 2, 2);
    gen_lda8(ctx, 0x01);
    G(0x008105, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x20), uint8_t(ctx->A));
    G(0x008107, 3, 6);
    GEN_JSR(0x008107, 0x8300, nullptr, nullptr, nullptr, bank_00_8300_M1X1);
    G(0x00810A, 2, 2);
    gen_lda8(ctx, 0x02);
    G(0x00810C, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x24), uint8_t(ctx->A));
    G(0x00810E, 1, 6);
    GEN_RTS(0x00810E);
}

// Increments $21 and then calls $8400, which throws away this body's return address; the store of
// $99 to $2F is therefore never reached.
inline int32_t bank_00_8200_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8200_M1X1";
    GEN_ENTER(name, 0x8200);
    G(0x008200, 2, 5);
    gen_inc_mem8(ctx, gen_ea_dp(ctx, 0x21));
    G(0x008202, 3, 6);
    GEN_JSR(0x008202, 0x8400, nullptr, nullptr, nullptr, bank_00_8400_M1X1);
    G(0x008205, 2, 2);
    gen_lda8(ctx, 0x99);
    G(0x008207, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x2F), uint8_t(ctx->A));
    G(0x008209, 1, 6);
    GEN_RTS(0x008209);
}

// Calls $8380, which calls $8480; $8480 drops both pending returns, so neither this body's store
// to $2E nor $8380's store to $2D is reached.
inline int32_t bank_00_8300_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8300_M1X1";
    GEN_ENTER(name, 0x8300);
    G(0x008300, 3, 6);
    GEN_JSR(0x008300, 0x8380, nullptr, nullptr, nullptr, bank_00_8380_M1X1);
    G(0x008303, 2, 2);
    gen_lda8(ctx, 0x98);
    G(0x008305, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x2E), uint8_t(ctx->A));
    G(0x008307, 1, 6);
    GEN_RTS(0x008307);
}

inline int32_t bank_00_8380_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8380_M1X1";
    GEN_ENTER(name, 0x8380);
    G(0x008380, 3, 6);
    GEN_JSR(0x008380, 0x8480, nullptr, nullptr, nullptr, bank_00_8480_M1X1);
    G(0x008383, 2, 2);
    gen_lda8(ctx, 0x97);
    G(0x008385, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x2D), uint8_t(ctx->A));
    G(0x008387, 1, 6);
    GEN_RTS(0x008387);
}

// The two PLAs remove the return pushed by the JSR at $8202, so the RTS below uses the one pushed
// by main's JSR at $8100 and resumes main at $8103.
inline int32_t bank_00_8400_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8400_M1X1";
    GEN_ENTER(name, 0x8400);
    G(0x008400, 1, 4);
    gen_pla8(ctx);
    G(0x008401, 1, 4);
    gen_pla8(ctx);
    G(0x008402, 2, 2);
    gen_lda8(ctx, 0x55);
    G(0x008404, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x22), uint8_t(ctx->A));
    G(0x008406, 1, 6);
    GEN_RTS(0x008406);
}

// Four PLAs remove the returns pushed by the JSRs at $8380 and $8300, so the RTS uses main's JSR
// at $8107 and resumes at $810A.
inline int32_t bank_00_8480_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8480_M1X1";
    GEN_ENTER(name, 0x8480);
    for (uint32_t i = 0; i < 4; i++) {
        G(0x008480 + i, 1, 4);
        gen_pla8(ctx);
    }
    G(0x008484, 2, 2);
    gen_lda8(ctx, 0x66);
    G(0x008486, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x23), uint8_t(ctx->A));
    G(0x008488, 1, 6);
    GEN_RTS(0x008488);
}

// JSLs into bank $01, whose entry tail-jumps to $01:8010; once that returns it stores 3 to $25.
inline int32_t bank_00_8500_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8500_M1X1";
    GEN_ENTER(name, 0x8500);
    G(0x008500, 4, 8);
    GEN_JSL(0x008500, 0x018000, nullptr, nullptr, nullptr, bank_01_8000_M1X1);
    G(0x008504, 2, 2);
    gen_lda8(ctx, 0x03);
    G(0x008506, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x25), uint8_t(ctx->A));
    G(0x008508, 1, 6);
    GEN_RTS(0x008508);
}

// Ends in RTL, so every caller must push a three-byte return: the JSL at $01:8012, or a guest JSL,
// as in the bank-$80 test.
inline int32_t bank_00_8600_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8600_M1X1";
    GEN_ENTER(name, 0x8600);
    G(0x008600, 2, 2);
    gen_lda8(ctx, 0x44);
    G(0x008602, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x27), uint8_t(ctx->A));
    G(0x008604, 1, 6);
    GEN_RTL(0x008604);
}

// Each level increments $28 and decrements X, then calls itself again until X reaches zero. A
// starting X of 9 gives nine levels and leaves $28 at 9.
inline int32_t bank_00_8700_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8700_M1X1";
    GEN_ENTER(name, 0x8700);
    // Keeps the largest total of recorded frames plus frames beyond the record; >= lets the latest
    // of equal totals win.
    if (recomp_stack.depth + recomp_stack.overflow_depth >= chain_deepest_depth + chain_deepest_overflow) {
        chain_deepest_depth = recomp_stack.depth;
        chain_deepest_overflow = recomp_stack.overflow_depth;
    }
    G(0x008700, 2, 5);
    gen_inc_mem8(ctx, gen_ea_dp(ctx, 0x28));
    G(0x008702, 1, 2);
    gen_dex(ctx);
    G(0x008703, 2, 2);
    // DEX sets Z once X reaches zero, and that level skips the recursive JSR and returns.
    GEN_BRANCH(ctx->flag_z != 0, rec_done);
    G(0x008705, 3, 6);
    GEN_JSR(0x008705, 0x8700, nullptr, nullptr, nullptr, bank_00_8700_M1X1);
rec_done:
    G(0x008708, 1, 6);
    GEN_RTS(0x008708);
}

// $01:8000 JMP $8010, compiled as a tail transfer.
inline int32_t bank_01_8000_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_01_8000_M1X1";
    GEN_ENTER(name, 0x8000);
    G(0x018000, 3, 3);
    // Control moves into $01:8010 without pushing a return address, so that body's RTL returns to
    // the JSL at $00:8500.
    GEN_TAIL(bank_01_8010_M1X1);
}

inline int32_t bank_01_8010_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_01_8010_M1X1";
    GEN_ENTER(name, 0x8010);
    G(0x018010, 2, 5);
    gen_inc_mem8(ctx, gen_ea_dp(ctx, 0x26));
    G(0x018012, 4, 8);
    GEN_JSL(0x018012, 0x008600, nullptr, nullptr, nullptr, bank_00_8600_M1X1);
    G(0x018016, 1, 6);
    GEN_RTL(0x018016);
}

// $00:8019 BRA $8019: a frame that never ends.
inline int32_t bank_00_8019_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8019_M1X1";
    GEN_ENTER(name, 0x8019);
    for (;;) {
        G(0x008019, 2, 3);
    }
}

// Work-RAM routine at $7E:2000: LDA #$77 / STA $29 / RTL.
inline constexpr uint8_t chain_wram_code[5] = {0xA9, 0x77, 0x85, 0x29, 0x6B};

// Compiled from chain_wram_code; its steps go through GEN_STEP_WRAM and carry no ROM file offset,
// unlike G.
inline int32_t bank_7E_2000_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_7E_2000_M1X1";
    GEN_ENTER(name, 0x2000);
    GEN_STEP_WRAM(0x7E2000, 2);
    gen_lda8(ctx, 0x77);
    GEN_STEP_WRAM(0x7E2002, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x29), uint8_t(ctx->A));
    GEN_STEP_WRAM(0x7E2004, 6);
    GEN_RTL(0x7E2004);
}

// Folds each byte into the hash starting from the basis; with a count of 0 the bytes are never
// read and the basis comes back unchanged.
inline uint32_t fnv1a32_of(const uint8_t* bytes, uint32_t count) {
    uint32_t hash = fnv1a32_basis;
    for (uint32_t i = 0; i < count; i++) hash = fnv1a32_step(hash, bytes[i]);
    return hash;
}

// The $008800 entry has every body pointer null; the stale-body test installs its own table for
// that address.
inline const compiled_entry chain_entries[] = {
    {0x008019, {}, {nullptr, nullptr, nullptr, bank_00_8019_M1X1}, 0, {}},
    {0x008100, {}, {nullptr, nullptr, nullptr, bank_00_8100_M1X1}, 0, {}},
    {0x008200, {}, {nullptr, nullptr, nullptr, bank_00_8200_M1X1}, 0, {}},
    {0x008300, {}, {nullptr, nullptr, nullptr, bank_00_8300_M1X1}, 0, {}},
    {0x008380, {}, {nullptr, nullptr, nullptr, bank_00_8380_M1X1}, 0, {}},
    {0x008400, {}, {nullptr, nullptr, nullptr, bank_00_8400_M1X1}, 0, {}},
    {0x008480, {}, {nullptr, nullptr, nullptr, bank_00_8480_M1X1}, 0, {}},
    {0x008500, {}, {nullptr, nullptr, nullptr, bank_00_8500_M1X1}, 0, {}},
    {0x008600, {}, {nullptr, nullptr, nullptr, bank_00_8600_M1X1}, 0, {}},
    {0x008700, {}, {nullptr, nullptr, nullptr, bank_00_8700_M1X1}, 0, {}},
    {0x008800, {}, {nullptr, nullptr, nullptr, nullptr}, 0, {}},
    {0x018000, {}, {nullptr, nullptr, nullptr, bank_01_8000_M1X1}, 0, {}},
    {0x018010, {}, {nullptr, nullptr, nullptr, bank_01_8010_M1X1}, 0, {}},
    {0x7E2000, {}, {nullptr, nullptr, nullptr, bank_7E_2000_M1X1}, 0, {}},
};
constexpr uint32_t chain_entry_count = sizeof chain_entries / sizeof chain_entries[0];

// The only guard covers the five bytes at $7E:2000 with the hash of chain_wram_code. SetUp copies
// those same bytes, so the guard passes until a test changes them.
inline const ram_guard_record chain_guards[] = {
    {0x7E2000, 5, fnv1a32_of(chain_wram_code, 5)},
};

class recomp_chain_test : public machine_test {
protected:
    std::string image;
    uint8_t digest[32] = {};

    void SetUp() override {
        machine_test::SetUp();
        ASSERT_TRUE(read_file_bytes(test_rom_path("recomp", "chain"), &image));
        ASSERT_TRUE(snes_load(sys, reinterpret_cast<const uint8_t*>(image.data()), int32_t(image.size())));
        // The digest is copied into the module's source SHA-256 and also passed to the bind, so
        // the module matches the loaded cartridge and compiled_entry_bind returns 1.
        sha256(image.data(), image.size(), digest);
        // Static, so the same module object serves every SetUp call, including the repeated calls
        // within one test; the memcpy refreshes its digest each time.
        static program_module module = {"recomp_chain", "", nullptr, 0, nullptr, 0, 0x10000, {}, "", ""};
        memcpy(module.source_rom_sha256, digest, 32);
        ASSERT_EQ(compiled_entry_bind(&module, digest), 1);
        compiled_entry_override_set(chain_entries, chain_entry_count, chain_guards, 1);
        // Restores the guarded work-RAM routine on every SetUp, so a test that changed those bytes
        // does not affect the next run.
        memcpy(wram + 0x2000, chain_wram_code, sizeof chain_wram_code);

        // Native mode, 8-bit registers, as the routines expect.
        ctx->flag_e = 0;
        // Every body here is M1X1, meaning 8-bit accumulator and index registers.
        ctx->flag_m = 1;
        ctx->flag_x = 1;
        ctx->S = 0x01FF;
        // Packs the individual flags into P after they are set one by one.
        cpu_context_pack_p(ctx);
        frame_counter = 0;
        recomp_watchdog_reset();
        interp_bridge_reset_activation();
        interp_rings_clear();
        interp_run_counters_clear();
        recomp_fault_counts_reset();
        abandon_audit_reset();
        ram_guard_warn_reset();
        // Zeroed so tests can expect exact counts such as one compiled dispatch.
        compiled_dispatch_count = 0;
        interpreted_dispatch_count = 0;
        chain_deepest_depth = 0;
        chain_deepest_overflow = 0;
    }

    void TearDown() override {
        compiled_entry_override_clear();
        compiled_entry_unbind();
        frame_counter = 0;
        machine_test::TearDown();
    }

    // As the interpreter leaves things after a JSR at `call_address`.
    void guest_jsr_from(uint16_t call_address) {
        // A JSR pushes the address of its own last byte, high byte first; a JSR at $8000 pushes
        // $8002, and the RTS pops it and adds one.
        const uint16_t ret = uint16_t(call_address + 2);
        gen_push8(ctx, uint8_t(ret >> 8));
        gen_push8(ctx, uint8_t(ret));
    }

    void guest_jsl_from(uint32_t call_address) {
        // A JSL pushes the bank and then the address of its last byte (call + 3), three bytes in
        // all, so S drops by 3.
        const uint16_t ret = uint16_t(call_address + 3);
        gen_push8(ctx, uint8_t(call_address >> 16));
        gen_push8(ctx, uint8_t(ret >> 8));
        gen_push8(ctx, uint8_t(ret));
    }

    // These counters stay at zero only while no frame was left without an entry, abandoned or
    // bailed out of.
    void expect_no_silent_faults() {
        EXPECT_EQ(recomp_faults.no_entry_returns, 0u);
        EXPECT_EQ(recomp_faults.abandoned_frames, 0u);
        EXPECT_EQ(recomp_faults.bail_returns, 0u);
    }
};
