// $00:84C4 (palette and sprite-table upload) and $00:8500 (controllers and
// the reset combination) as bodies against the interpreter on their
// listings: every pad case and exit with its cycles, the callees reached
// through the table, and yields at every instruction.
#include <gtest/gtest.h>

#include <random>

#include "src/gen/bank00/bank00_bodies.h"
#include "tests/gen/bank00/bank00_listings.h"

namespace {

// Emits one pad's 62-byte block at the listing's current address. It reads the pad word and drops
// it to 0 when any of its low four bits is set, then stores the newly pressed bits in fresh. On a
// change it triggers them and reloads counter from $40, unless a $0F00 direction bit was held.
// With no change it counts counter down, or at 0 triggers the held bits again and reloads counter
// from $42. The targets at+12, at+46 and at+56 are the byte offsets of the instruction after the
// STZ, the unchanged path and its reload.
void pad_listing(asm_listing& l, uint16_t joy, uint8_t held, uint8_t fresh, uint8_t triggered, uint8_t counter,
                 uint16_t next) {
    const uint16_t at = uint16_t(l.here());
    l.line("LDA", am::abs, joy);
    l.line("STA", am::dp, 0x44);
    l.line("AND", am::imm, 0x000F, true);
    l.line("BEQ", am::rel, at + 12);
    l.line("STZ", am::dp, 0x44);
    l.line("LDY", am::dp, held);
    l.line("TYA");
    l.line("EOR", am::imm, 0xFFFF, true);
    l.line("AND", am::dp, 0x44);
    l.line("STA", am::dp, fresh);
    l.line("LDA", am::dp, 0x44);
    l.line("CMP", am::dp, held);
    l.line("STA", am::dp, held);
    l.line("BEQ", am::rel, at + 46);
    l.line("LDA", am::dp, fresh);
    l.line("STA", am::dp, triggered);
    l.line("TYA");
    l.line("AND", am::imm, 0x0F00, true);
    l.line("BNE", am::rel, next);
    l.line("LDA", am::dp, 0x40);
    l.line("STA", am::dp, counter);
    l.line("BRA", am::rel, next);
    l.line("LDY", am::dp, counter);
    l.line("BEQ", am::rel, at + 56);
    l.line("DEC", am::dp, counter);
    l.line("STZ", am::dp, triggered);
    l.line("BRA", am::rel, next);
    l.line("STA", am::dp, triggered);
    l.line("LDA", am::dp, 0x42);
    l.line("STA", am::dp, counter);
    EXPECT_EQ(l.here(), uint32_t(at + 62));
}

sa1_test_image controller_image(uint16_t b87e) {
    sa1_test_image image;
    asm_listing u(0x0084C4);
    u.line("REP", am::imm, 0x20);
    u.line("SEP", am::imm, 0x10);
    u.line("LDX", am::imm, 0x00);
    u.line("STX", am::abs, 0x2121);
    for (const auto& [value, reg] : {std::pair{0x2200, 0x4300}, {0x6300, 0x4302}}) {
        u.line("LDA", am::imm, value, true);
        u.line("STA", am::abs, reg);
    }
    u.line("STX", am::abs, 0x4304);
    u.line("LDA", am::imm, 0x0200, true);
    u.line("STA", am::abs, 0x4305);
    u.line("STZ", am::abs, 0x2102);
    for (const auto& [value, reg] : {std::pair{0x0400, 0x4310}, {0x3020, 0x4312}}) {
        u.line("LDA", am::imm, value, true);
        u.line("STA", am::abs, reg);
    }
    u.line("STX", am::abs, 0x4314);
    u.line("LDA", am::imm, 0x0220, true);
    u.line("STA", am::abs, 0x4315);
    u.line("LDX", am::imm, 0x03);
    u.line("STX", am::abs, 0x420B);
    u.line("RTS");
    EXPECT_EQ(u.bytes.size(), 60u);
    image.place(u.origin, u.bytes);

    asm_listing c(0x008500);
    c.line("REP", am::imm, 0x30);
    pad_listing(c, 0x4218, 0x30, 0x38, 0x34, 0x3C, 0x8540);
    pad_listing(c, 0x421A, 0x32, 0x3A, 0x36, 0x3E, 0x857E);
    // Past both pads, a nonzero word at $28, bit 15 set at $604B, or $6030 lacking any bit of
    // $3030 ends at the RTS at $85D0.
    c.line("LDA", am::dp, 0x28);
    c.line("BNE", am::rel, 0x85D0);
    c.line("LDA", am::abs, 0x604B);
    c.line("BMI", am::rel, 0x85D0);
    c.line("LDA", am::abs, 0x6030);
    c.line("AND", am::imm, 0x3030, true);
    c.line("CMP", am::imm, 0x3030, true);
    c.line("BNE", am::rel, 0x85D0);
    // A zero word at $00:B87E or at $40:5E18 takes the restart at $85B4; otherwise $72E0 chooses
    // between the plain exit (0) and the resume.
    c.line("LDA", am::lng, 0x00B87E);
    c.line("BEQ", am::rel, 0x85B4);
    c.line("LDA", am::lng, 0x405E18);
    c.line("BEQ", am::rel, 0x85B4);
    c.line("LDA", am::abs, 0x72E0);
    c.line("BEQ", am::rel, 0x85D0);
    c.line("STZ", am::abs, 0x60AF);
    c.line("STZ", am::abs, 0x60B1);
    c.line("STZ", am::dp, 0x2E);
    c.line("INC", am::dp, 0x2F);
    c.line("LDX", am::imm, 0x0001, true);
    // The resume is a tail jump, so the $9404 stub's RTS returns straight to the caller of $8500.
    c.line("JML", am::lng, 0x009404);
    c.line("STZ", am::abs, 0x60AF);
    c.line("STZ", am::abs, 0x60B1);
    c.line("JSL", am::lng, 0x00A5D2);
    c.line("STZ", am::abs, 0x6002);
    c.line("SEP", am::imm, 0x20);
    c.line("STZ", am::abs, 0x4200);
    c.line("REP", am::imm, 0x20);
    c.line("JSL", am::lng, 0x00D730);
    c.line("JML", am::lng, 0x008000);
    EXPECT_EQ(c.here(), 0x0085D0u);
    c.line("RTS");
    EXPECT_EQ(c.bytes.size(), 209u);
    image.place(c.origin, c.bytes);
    // Callees: each leaves a mark so the runs show they were reached; the
    // restart's tail jump runs the reset routine itself.
    place_reset(image);
    // Marks $10, $12 and $16 are direct-page bytes, so with D = 0 the tests read them at
    // wram[$10], wram[$12] and wram[$16]. The stubs reached by JSL end in RTL; the one reached by
    // JML ends in RTS.
    for (const auto& [at, mark, rtl] : {std::tuple{0x00A5D2u, 0x10u, true}, {0x00D730u, 0x12u, true},
                                         {0x009404u, 0x16u, false}}) {
        asm_listing s(at);
        s.line("INC", am::dp, mark);
        s.line(rtl ? "RTL" : "RTS");
        image.place(s.origin, s.bytes);
    }
    image.place(0x00B87E, {uint8_t(b87e), uint8_t(b87e >> 8)});
    return image;
}

class controller : public ::testing::Test {
protected:
    snes_cpu_context* ctx = &main_cpu_context;
    // The two images are built once each, in statics keyed by whether b87e is zero. The flags then
    // give 8-bit A and 16-bit index registers, the entry width the M1X0 bodies are named for.
    void load(uint16_t b87e) {
        static const sa1_test_image with = controller_image(0x1234);
        static const sa1_test_image without = controller_image(0x0000);
        ASSERT_TRUE(kit_load(b87e ? with : without));
        kit_fill_wram(109);
        snes_write8(ctx, 0x00, 0x2226, 0x80);
        snes_write8(ctx, 0x00, 0x2222, 0x80);  // bank $80 mirrors bank $00 (fast-ROM runs)
        // Counters start at 0, so bank00_fault_counts reports only faults of this test's own runs.
        recomp_fault_counts_reset();
        ctx->flag_e = 0;
        ctx->flag_m = 1;
        ctx->flag_x = 0;
        ctx->flag_d = 0;
        ctx->flag_i = 1;
        cpu_pack_p(ctx);
        ctx->S = 0x1FF0;
        ctx->D = 0x0000;
        ctx->DB = 0x7E;  // the pad registers and flag words read from work RAM
        ctx->PB = 0x00;
    }
    void SetUp() override { load(0x1234); }
    // Stores a little-endian word straight into work RAM; masking with $1FFFF keeps both bytes
    // inside the 128 KiB array.
    void word(uint32_t address, uint16_t value) {
        wram[address & 0x1FFFF] = uint8_t(value);
        wram[(address + 1) & 0x1FFFF] = uint8_t(value >> 8);
    }
    uint16_t word_at(uint32_t address) const {
        return uint16_t(wram[address & 0x1FFFF] | wram[(address + 1) & 0x1FFFF] << 8);
    }
    // Direct-page words go at D + offset, wrapped to 16 bits, so with D = $0105 offset $30 lands
    // at $0135.
    void dp_word(uint8_t offset, uint16_t value) { word(uint16_t(ctx->D + offset), value); }
    uint16_t dp_word_at(uint8_t offset) const { return word_at(uint16_t(ctx->D + offset)); }
};

// ---------------------------------------------------------------- $84C4

TEST_F(controller, palette_and_sprite_upload_matches_the_interpreter) {
    // DB = 0, so the absolute stores reach the I/O registers in bank $00 and not work RAM.
    ctx->DB = 0x00;
    std::mt19937 rng(84);
    // Runs once from bank $00 and once from its mirror at bank $80, which load sets up, so the
    // body must match the interpreter at both addresses.
    for (bool fast : {false, true}) {
        ctx->S = 0x1FF0;
        ctx->A = uint16_t(rng());
        ctx->Y = uint16_t(rng());
        memsel_fast_rom = fast;
        kit_push_jsr_return(0x8FFD);
        const uint32_t at = (fast ? 0x800000u : 0u) | 0x84C4;
        ASSERT_EQ(bank00_differential(bank_00_84C4_M1X0, at), "");
        std::vector<uint32_t> resumes;
        ASSERT_EQ(bank00_yield_sweep(bank_00_84C4_M1X0, at, &resumes), "");
        EXPECT_EQ(resumes.size(), 23u) << "entry and 22 instructions";
        const uint64_t cycles = ctx->cpu_cycles;
        const kit_end_state e = kit_run_body(bank_00_84C4_M1X0, at);
        // The listing makes no direct-page access, so D plays no part in the 85 cycles; for
        // example, each 16-bit LDA # and STA abs pair costs 3 + 5, and the RTS 6.
        EXPECT_EQ(e.ctx.cpu_cycles - cycles, 85u);
        EXPECT_EQ(e.ctx.A, 0x0220);
        EXPECT_EQ(e.ctx.X, 0x0003);
        // SEP #$10 makes the index registers 8-bit, which clears the high bytes of X and Y. A
        // keeps the last 16-bit load, $0220, and LDX #$03 leaves N and Z clear.
        EXPECT_EQ(e.ctx.Y >> 8, 0);
        EXPECT_EQ(e.ctx.flag_m, 0);
        EXPECT_EQ(e.ctx.flag_x, 1);
        EXPECT_EQ(e.ctx.flag_n, 0);
        EXPECT_EQ(e.ctx.flag_z, 0);
        std::vector<uint32_t> regs;
        // A 16-bit store shows as two byte writes, such as $4300 and $4301, and an 8-bit STX as
        // one; the filter keeps only writes to the $2100-$43FF register pages.
        for (const bus_trace_entry& w : bank00_ordered_writes())
            if ((w.address & 0xFFFF) >= 0x2100 && (w.address & 0xFFFF) < 0x4400) regs.push_back(w.address & 0xFFFF);
        const std::vector<uint32_t> want = {0x2121, 0x4300, 0x4301, 0x4302, 0x4303, 0x4304, 0x4305, 0x4306,
                                            0x2102, 0x2103, 0x4310, 0x4311, 0x4312, 0x4313, 0x4314, 0x4315,
                                            0x4316, 0x420B};
        EXPECT_EQ(regs, want);
    }
}

// ---------------------------------------------------------------- $8500

struct pad_case {
    const char* name;
    uint16_t held, now, counter;
    // cycles includes the entry REP #$30 (3 cycles), which pad 2's block does not pay. dp counts
    // direct-page accesses, each one cycle dearer when D's low byte is not 0.
    uint32_t cycles, dp;  // pad 1's part, with the width switch
};
// 'changed, no direction held' adds LDA $40 and STA counter to the first case's 9 accesses, giving
// 11. 'signature bits set' adds the STZ of the dropped read: one access and 3 cycles more than
// 'released'.
const pad_case pad_cases[] = {
    {"changed, direction held", 0x0100, 0x8100, 5, 65, 9},
    {"changed, no direction held", 0x0000, 0x0080, 5, 75, 11},
    {"unchanged, counter not 0", 0x0080, 0x0080, 0x8000, 70, 10},
    {"unchanged, counter 0", 0x0080, 0x0080, 0, 69, 11},
    {"released", 0x0080, 0x0000, 7, 75, 11},
    {"signature bits set", 0x0080, 0x0081, 7, 75 + 3, 11 + 1},
};

struct exit_case {
    const char* name;
    // Each w field is the word stored at the address it names; b87e selects the image in load.
    uint16_t w28, w604b, w6030, b87e, w5e18, w72e0;
    uint32_t cycles, dp;
};
// 'word at $28 not 0' costs 13: LDA $28 (4), BNE taken (3) and RTS (6). 'resume' touches the
// direct page three times: at $28, $2E and $2F.
const exit_case exit_cases[] = {
    {"word at $28 not 0", 1, 0, 0, 0x1234, 1, 0, 13, 1},
    {"bit 15 at $604B", 0, 0x8000, 0x3030, 0x1234, 1, 0, 20, 1},
    {"combination incomplete", 0, 0, 0x3020, 0x1234, 1, 0, 33, 1},
    {"$72E0 = 0", 0, 0, 0xFFFF, 0x1234, 1, 0, 56, 1},
    {"restart, $00:B87E = 0", 0, 0, 0x3030, 0x0000, 1, 0, 80, 1},
    {"restart, $40:5E18 = 0", 0, 0, 0x3030, 0x1234, 0, 0, 88, 1},
    {"resume", 0, 0, 0x3030, 0x1234, 1, 5, 77, 3},
};

TEST_F(controller, every_pad_case_and_exit_matches_the_interpreter_and_costs_its_total) {
    for (const exit_case& x : exit_cases) {
        load(x.b87e);
        for (const pad_case& p1 : pad_cases) {
            for (const pad_case& p2 : {pad_cases[0], pad_cases[3]}) {
                // D = $0105 moves the direct page off zero, and its nonzero low byte adds a cycle
                // to each direct-page access.
                for (uint16_t d : {0x0000, 0x0105}) {
                    SCOPED_TRACE(std::string(x.name) + " / " + p1.name + " / " + p2.name + (d ? " / D=$0105" : ""));
                    // A restart runs the whole reset routine: one pad case does.
                    const bool restart = x.cycles == 80 || x.cycles == 88;
                    // Restart exits are told apart by their cycle totals, 80 and 88. p2 is matched
                    // by counter: case 0 has 5 and pad_cases[3] has 0.
                    if (restart && (&p1 != &pad_cases[0] || p2.counter != pad_cases[0].counter || d != 0)) continue;
                    // The reset's own S = $1FFF must not lie above the run's entry S.
                    ctx->S = restart ? 0x2001 : 0x1FF0;
                    ctx->D = d;
                    ctx->flag_m = 1;
                    ctx->flag_x = 0;
                    word(0x4218, p1.now);
                    word(0x421A, p2.now);
                    dp_word(0x30, p1.held);
                    dp_word(0x32, p2.held);
                    dp_word(0x3C, p1.counter);
                    dp_word(0x3E, p2.counter);
                    dp_word(0x28, x.w28);
                    word(0x604B, x.w604b);
                    word(0x6030, x.w6030);
                    // $40:5E18 lies outside work RAM, so it is written through the bus; the
                    // routine reads it with a long address.
                    snes_write8(ctx, 0x40, 0x5E18, uint8_t(x.w5e18));
                    snes_write8(ctx, 0x40, 0x5E19, uint8_t(x.w5e18 >> 8));
                    word(0x72E0, x.w72e0);
                    kit_push_jsr_return(0x8FFD);
                    // bank00_differential restores the start snapshot after comparing, so the
                    // pushed return address is still in place for the timed run below.
                    ASSERT_EQ(bank00_differential(bank_00_8500_M1X0, 0x008500), "");
                    // The cycles of the body alone: callees and their stubs are
                    // left out by running the exits that reach none.
                    if (x.cycles == 80 || x.cycles == 88 || x.cycles == 77) continue;
                    const uint64_t cycles = ctx->cpu_cycles;
                    const kit_end_state e = kit_run_body(bank_00_8500_M1X0, 0x008500);
                    const uint32_t dps = p1.dp + p2.dp + x.dp;
                    // For 'word at $28 not 0' with pad case 0 on both pads and D = $0105: 65 + 65
                    // - 3 + 13 = 140, plus 9 + 9 + 1 = 19 direct-page cycles, gives 159.
                    EXPECT_EQ(e.ctx.cpu_cycles - cycles, p1.cycles + p2.cycles - 3 + x.cycles + (d & 0xFF ? dps : 0));
                    // The opening REP #$30 leaves A and the index registers 16-bit on each exit
                    // checked here.
                    EXPECT_EQ(e.ctx.flag_m, 0);
                    EXPECT_EQ(e.ctx.flag_x, 0);
                }
            }
        }
    }
}

TEST_F(controller, pad_words_follow_presses_and_auto_repeat) {
    dp_word(0x40, 2);  // first delay
    dp_word(0x42, 1);  // repeat interval
    dp_word(0x28, 1);  // no combination test
    dp_word(0x30, 0);
    dp_word(0x3C, 9);
    word(0x421A, 0);
    // A pressed from nothing and held: triggers on calls 1, 4, 6, 8.
    const uint16_t triggered[] = {0x0080, 0, 0, 0x0080, 0, 0x0080, 0, 0x0080};
    // Call 1 is a change from nothing, so it triggers and sets the counter to 2 from $40. Calls 2
    // and 3 count it down to 0. Call 4 triggers and reloads 1 from $42, and from then on every
    // second call triggers.
    for (int call = 0; call < 8; call++) {
        ctx->S = 0x1FF0;
        ctx->flag_m = 1;
        ctx->flag_x = 0;
        word(0x4218, 0x0080);
        kit_push_jsr_return(0x8FFD);
        ASSERT_EQ(kit_run_body(bank_00_8500_M1X0, 0x008500).result, 0);
        EXPECT_EQ(dp_word_at(0x30), 0x0080) << call;
        // Only the first call sees a fresh press; after that A is held, so the newly-pressed word
        // stays 0.
        EXPECT_EQ(dp_word_at(0x38), call == 0 ? 0x0080 : 0) << call;
        EXPECT_EQ(dp_word_at(0x34), triggered[call]) << call;
    }
}

TEST_F(controller, resume_clears_the_fade_step_and_counts_1) {
    dp_word(0x28, 0);
    word(0x604B, 0);
    word(0x6030, 0x3030);
    snes_write8(ctx, 0x40, 0x5E18, 1);
    word(0x72E0, 1);
    dp_word(0x2E, 0x7777);
    word(0x4218, 0x0050);  // pad 1's held low byte $50, rewritten by the word increment
    word(0x421A, 0);
    kit_push_jsr_return(0x8FFD);
    const uint8_t marks = wram[0x16];
    const kit_end_state e = kit_run_body(bank_00_8500_M1X0, 0x008500);
    EXPECT_EQ(e.result, 0);
    // STZ $2E clears the word at $2E-$2F. The 16-bit INC $2F then turns $2F:$30 from $5000 into
    // $5001, so $2F reads 1 and $30 keeps pad 1's held $50.
    EXPECT_EQ(wram[0x2E], 0x00);
    EXPECT_EQ(wram[0x2F], 0x01);
    EXPECT_EQ(wram[0x30], 0x50);
    EXPECT_EQ(uint8_t(wram[0x16] - marks), 1) << "the tail jump reached $00:9404";
    EXPECT_EQ(word_at(0x60AF), 0);
    EXPECT_EQ(word_at(0x60B1), 0);
    EXPECT_EQ(recomp_stack.depth, 0);
}

TEST_F(controller, restart_calls_both_callees_and_reaches_the_reset_routine) {
    // load(0) puts $0000 at $00:B87E, which sends the combination path to the restart.
    load(0x0000);
    ctx->S = 0x2001;
    dp_word(0x28, 0);
    word(0x604B, 0);
    // $FFFF holds both $3030 bits. $6002 starts nonzero so that the restart's STZ can be seen.
    word(0x6030, 0xFFFF);
    word(0x6002, 0xFFFF);
    word(0x4218, 0);
    word(0x421A, 0);
    kit_push_jsr_return(0x8FFD);
    const uint8_t before[2] = {wram[0x10], wram[0x12]};
    const kit_end_state e = kit_run_body(bank_00_8500_M1X0, 0x008500);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(uint8_t(wram[0x10] - before[0]), 1);
    EXPECT_EQ(uint8_t(wram[0x12] - before[1]), 1);
    EXPECT_EQ(word_at(0x6002), 0);
    // With DB = $7E the STZ $4200 lands in work RAM, where it can be read back.
    EXPECT_EQ(wram[0x4200], 0);
    // The tail jump ran the reset routine's body to its hand-over.
    EXPECT_EQ(e.ctx.D, 0x3600);
    EXPECT_EQ(e.ctx.DB, 0x40);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x3612), 0x11) << "the reset's warm-reset check ran";
    EXPECT_EQ(recomp_stack.depth, 0);
}

TEST_F(controller, controller_routine_yields_anywhere) {
    // The sweep uses only exits that reach no reset routine: $28 set, $72E0 = 0 and the resume.
    for (const exit_case& x : {exit_cases[0], exit_cases[3], exit_cases[6]}) {
        SCOPED_TRACE(x.name);
        ctx->S = 0x1FF0;
        ctx->flag_m = 1;
        ctx->flag_x = 0;
        word(0x4218, 0x0180);
        word(0x421A, 0x0000);
        dp_word(0x28, x.w28);
        word(0x604B, x.w604b);
        word(0x6030, x.w6030);
        snes_write8(ctx, 0x40, 0x5E18, uint8_t(x.w5e18));
        word(0x72E0, x.w72e0);
        kit_push_jsr_return(0x8FFD);
        std::vector<uint32_t> resumes;
        ASSERT_EQ(bank00_yield_sweep(bank_00_8500_M1X0, 0x008500, &resumes), "");
        ASSERT_FALSE(resumes.empty());
        // The first deadline test sits at the entry, so the first split resumes at $8500 itself.
        EXPECT_EQ(resumes.front(), 0x008500u);
    }
}

}  // namespace
