// $01:8611 (multitap detection) and $C1:2FED (PPU shadow reload) against the
// interpreter on their listings: the multitap table (off, port 1, port 2,
// both, a port-1 seat with all eight first buttons held) with the latch
// written 0, 1, 0; the reload's gate, its colour DMA (96 bytes to colours
// 0-47), both scroll sources, $2125 written twice, INIDISP last, and the
// fast-ROM charge of 6 master cycles a cycle.
#include <gtest/gtest.h>

#include "runtime/cpu/joypad.h"
#include "runtime/system/snes_system.h"
#include "ppu/ppu.h"
#include "src/gen/bank01_c1/bodies.h"
#include "tests/gen/bank00/bank00_kit.h"
#include "tests/gen/bank01_c1/bank01_c1_listing.h"

namespace {

sa1_test_image image_for_both() {
    sa1_test_image image;
    image.place(0x018611, bank01_c1_kit::multitap_listing());
    image.place(0xC12FED, bank01_c1_kit::reload_listing());
    return image;
}

class Bank01C1 : public ::testing::Test {
  protected:
    void SetUp() override {
        // Static, so the image is built once even though each table row calls SetUp again.
        static const sa1_test_image image = image_for_both();
        ASSERT_TRUE(kit_load(image));
        compiled_entry_unbind();
        // Seeded noise, the same every run, so any byte the routine leaves alone keeps a known
        // value.
        kit_fill_wram(77);
        joypad_reset();
    }
    // Turns multitap off on both ports so later tests never inherit an adapter from the last row.
    void TearDown() override {
        joypad_set_multitap(0, false);
        joypad_set_multitap(1, false);
        joypad_reset();
    }
};

TEST_F(Bank01C1, MultitapTable) {
    struct row {
        const char* name;
        bool port1, port2, all_held;
        uint16_t result;
    };
    // Expected A and direct-page $08: port 1 gives $80, port 2 gives $40, both give $C0, and the
    // all-held row gives 0 as when no adapter is present.
    const row rows[] = {{"off", false, false, false, 0x0000},
                        {"port 1", true, false, false, 0x0080},
                        {"port 2", false, true, false, 0x0040},
                        {"both", true, true, false, 0x00C0},
                        {"port 1, all held", true, false, true, 0x0000}};
    for (const row& r : rows) {
        // Each row runs at two direct-page bases, so $08 is checked at wram[$0008] and then at
        // wram[$0108].
        for (uint16_t d : {0x0000, 0x0100}) {
            SCOPED_TRACE(testing::Message() << r.name << " D " << d);
            // Called by hand, without TearDown, so each row starts from the reloaded image, fresh
            // noise and reset joypads.
            SetUp();
            joypad_set_multitap(0, r.port1);
            joypad_set_multitap(1, r.port2);
            if (r.all_held)
                for (int seat = 0; seat < 8; seat++) joypad_set_seat(seat, 0x00FF);
            snes_cpu_context* c = &main_cpu_context;
            // Native mode with 16-bit accumulator and index registers and decimal off; interrupts
            // stay masked so none can start inside the run.
            c->flag_e = c->flag_m = c->flag_x = c->flag_d = 0;
            c->flag_i = 1;
            c->D = d;
            c->DB = 0x7E;
            c->Y = 0x1234;
            c->X = 0x5678;
            // Packs the flag fields just set into P before anything reads it.
            cpu_pack_p(c);
            c->S = 0x1FF0;
            // Gives the routine's return somewhere to land.
            kit_push_jsr_return(0x8000);
            // Sentinel next to the result byte, so a 16-bit store to $08 would show up here.
            wram[d + 0x09] = 0x5A;
            // Body and interpreter run from one state; an empty string means no difference was
            // found.
            ASSERT_EQ(bank00_differential(bank_01_8611_M0X0, 0x018611), "");
            ASSERT_EQ(bank00_yield_sweep(bank_01_8611_M0X0, 0x018611, nullptr), "");
            const kit_end_state end = kit_run_body(bank_01_8611_M0X0, 0x018611);
            EXPECT_EQ(end.result, 0);
            EXPECT_EQ(end.ctx.A, r.result);
            EXPECT_EQ(end.ctx.X, 0x0000);
            EXPECT_EQ(end.ctx.Y, 0x0034);
            EXPECT_EQ(end.ctx.DB, 0x7E);
            EXPECT_EQ(wram[d + 0x08], r.result);
            EXPECT_EQ(wram[d + 0x09], 0x5A) << "$09 is never written";
            if (r.port1) EXPECT_EQ(wram[d + 0x00], 0xFF);
            if (r.all_held) EXPECT_EQ(wram[d + 0x04], 0xFF);
            std::vector<uint8_t> latch;
            // Only writes to $4016 are kept, in bus order.
            for (const bus_trace_entry& e : end.writes)
                if (e.address == 0x004016) latch.push_back(e.value);
            EXPECT_EQ(latch, (std::vector<uint8_t>{0, 1, 0}));
        }
    }
}

// Shadows in the data bank $00 (the BW-RAM window) and bank $40.
void set_shadows(uint8_t gate, uint8_t scroll_source) {
    snes_cpu_context* c = &main_cpu_context;
    snes_write8(c, 0x00, 0x2226, 0x80);  // BW-RAM writable from this CPU
    snes_write8(c, 0x00, 0x2224, 0x03);  // window block 3: $40:6000-$7FFF
    snes_write8(c, 0x00, 0x6002, gate);
    // Each shadow byte is (address*7+1) & $FF, for example $604C holds $15, so every register
    // source is distinct.
    for (uint16_t a = 0x604C; a <= 0x6074; a++) snes_write8(c, 0x00, a, uint8_t(a * 7 + 1));
    snes_write8(c, 0x40, 0x001C, scroll_source);
    // $36ED and $36EE hold $6E; $36F1 and $36F2 hold $6F.
    for (uint16_t a : {0x36ED, 0x36EE, 0x36F1, 0x36F2}) snes_write8(c, 0x40, a, uint8_t(a >> 4));
    // 96 colour bytes, 0x11*k+3, for example 3, $14, $25, $36.
    for (uint16_t k = 0; k < 96; k++) snes_write8(c, 0x40, uint16_t(0x6300 + k), uint8_t(0x11 * k + 3));
}

TEST_F(Bank01C1, ShadowReload) {
    struct row {
        uint8_t gate, scroll_source, fast;
    };
    // Only gate bits $30 matter: $00 and $CF take the early exit, while $10, $20 and $30 run the
    // reload.
    const row rows[] = {{0x00, 0, 0}, {0x00, 0, 1}, {0xCF, 1, 0}, {0x10, 0, 0}, {0x20, 1, 1}, {0x30, 0, 1}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "gate " << int(r.gate) << " source " << int(r.scroll_source) << " fast "
                                        << int(r.fast));
        SetUp();
        set_shadows(r.gate, r.scroll_source);
        // Proves the window mapping makes the bank-$40 gate byte readable at $00:6002.
        ASSERT_EQ(snes_read8(&main_cpu_context, 0x00, 0x6002), r.gate);
        snes_cpu_context* c = &main_cpu_context;
        c->flag_e = c->flag_x = c->flag_d = 0;
        c->flag_m = 1;
        c->flag_i = 1;
        // Carry and overflow are set so the P check below catches a routine that alters them.
        c->flag_c = 1;
        c->flag_v = 1;
        c->D = 0;
        c->DB = 0x00;
        c->A = 0xABCD;
        c->X = 0x1234;
        c->Y = 0x5678;
        cpu_pack_p(c);
        const uint8_t p_before = c->P;
        c->S = 0x1FF0;
        // A three-byte return address in bank $C1.
        bank00_push_jsl_return(0x8000, 0xC1);
        memsel_fast_rom = r.fast;
        ASSERT_EQ(bank00_differential(bank_C1_2FED_M1X0, 0xC12FED, 3), "");
        ASSERT_EQ(bank00_yield_sweep(bank_C1_2FED_M1X0, 0xC12FED, nullptr, 3), "");
        // Taken just before the run, so the deltas count only the routine.
        const uint64_t cycles = c->cpu_cycles, clock = c->master_clock;
        const kit_end_state end = bank00_run_body(bank_C1_2FED_M1X0, 0xC12FED, 3);
        EXPECT_EQ(end.result, 0);
        EXPECT_EQ(end.ctx.P, p_before);
        EXPECT_EQ(end.ctx.X, 0x1234);
        EXPECT_EQ(end.ctx.Y, 0x5678);
        EXPECT_EQ(end.ctx.DB, 0x00);
        std::vector<bus_trace_entry> registers;
        for (const bus_trace_entry& e : bank00_ordered_writes())
            if ((e.address & 0xFFFF) >= 0x2100 && (e.address & 0xFFFF) < 0x4400) registers.push_back(e);
        if ((r.gate & 0x30) == 0) {
            // Seven instructions, 24 cycles, at 6 master cycles each with
            // fast ROM (PB $C1), else 8; no DMA adds time here.
            EXPECT_EQ(end.ctx.cpu_cycles - cycles, 24u);
            // 24 cycles cost 144 master cycles with fast ROM and 192 without.
            EXPECT_EQ(end.ctx.master_clock - clock, (end.ctx.cpu_cycles - cycles) * (r.fast ? 6u : 8u));
            EXPECT_TRUE(registers.empty());
            // The early exit clears only the low byte of A; the high byte stays $AB.
            EXPECT_EQ(end.ctx.A & 0xFF, 0x00);
            EXPECT_EQ(end.ctx.A >> 8, 0xAB);
            continue;
        }
        const uint16_t* cgram = snes_sys->ppu->cgram;
        for (uint16_t k = 0; k < 48; k++)
            EXPECT_EQ(cgram[k], uint16_t((0x11 * 2 * k + 3) & 0xFF | ((0x11 * (2 * k + 1) + 3) & 0xFF) << 8)) << k;
        int writes_2125 = 0;
        for (const bus_trace_entry& e : registers) writes_2125 += (e.address & 0xFFFF) == 0x2125;
        EXPECT_EQ(writes_2125, 2);
        ASSERT_FALSE(registers.empty());
        EXPECT_EQ(registers.back().address & 0xFFFF, 0x2100u) << "INIDISP last";
        // INIDISP takes the shadow at $6002's neighbour $604C, which is $15 here.
        EXPECT_EQ(registers.back().value, snes_read8(c, 0x00, 0x604C));
        std::vector<uint8_t> hofs;
        for (const bus_trace_entry& e : registers)
            if ((e.address & 0xFFFF) == 0x210D) hofs.push_back(e.value);
        // Source 1 reads $36ED and $36EE, giving $6E twice; source 0 reads $606F and $6070.
        const std::vector<uint8_t> expected_hofs =
            r.scroll_source != 0 ? std::vector<uint8_t>{0x6E, 0x6E}
                                 : std::vector<uint8_t>{snes_read8(c, 0x00, 0x606F), snes_read8(c, 0x00, 0x6070)};
        EXPECT_EQ(hofs, expected_hofs);
    }
    // Restored so later tests run with slow ROM.
    memsel_fast_rom = 0;
}

}  // namespace
