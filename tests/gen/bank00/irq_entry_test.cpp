// The IRQ entry at $00:8363 and the SA-1 entries at $00:82F0/$00:82F3 as
// bodies against the interpreter on their listings: the hand-over at the
// indirect jump, the timer IRQ acknowledged, every width variant, yields at
// every instruction, and the ROM-map fallback before a jump.
#include <gtest/gtest.h>

#include <random>

#include "src/gen/bank00/bank00_bodies.h"
#include "tests/gen/bank00/bank00_kit.h"

namespace {

// The handler the jump leads to pulls what the entry saved and returns.
constexpr uint32_t handler = 0x009000;

// The image holds the IRQ entry ending in JML [$6016], and the two SA-1 entries, each a lone JML
// [$0010]. It also holds the handler at $9000, which pulls D and DB and returns, and an RTS at
// $9100 for the SA-1 entries to reach.
sa1_test_image irq_image() {
    sa1_test_image image;
    asm_listing irq(0x008363);
    irq.line("PHB");
    irq.line("PHD");
    irq.line("PHK");
    irq.line("PLB");
    irq.line("SEP", am::imm, 0x20);
    irq.line("BIT", am::abs, 0x4211);
    irq.line("REP", am::imm, 0x30);
    irq.line("PEA", am::abs, 0x0000);
    irq.line("PLD");
    irq.bytes.insert(irq.bytes.end(), {0xDC, 0x16, 0x60});  // JML [$6016]
    // The 18 bytes are PHB, PHD, PHK and PLB at one byte each, SEP and REP at two, BIT and PEA at
    // three, PLD at one, and the JML at three. That puts the jump at $8372.
    EXPECT_EQ(irq.bytes.size(), 18u);
    image.place(irq.origin, irq.bytes);
    // Both entries jump through the long pointer at direct page $0010, which SetUp fills.
    for (uint32_t at : {0x0082F0u, 0x0082F3u}) image.place(at, {0xDC, 0x10, 0x00});  // JML [$0010]
    asm_listing h(handler);
    h.line("PLD");
    h.line("PLB");
    h.line("RTS");
    image.place(h.origin, h.bytes);
    asm_listing r(0x009100);
    r.line("RTS");
    image.place(r.origin, r.bytes);
    return image;
}

class irq_entry : public ::testing::Test {
protected:
    snes_cpu_context* ctx = &main_cpu_context;
    void SetUp() override {
        static const sa1_test_image image = irq_image();
        ASSERT_TRUE(kit_load(image));
        kit_fill_wram(21);
        // The IRQ's code address in BW-RAM, and the SA-1 entries' pointer.
        snes_write8(ctx, 0x00, 0x2226, 0x80);
        snes_write8(ctx, 0x00, 0x2222, 0x80);  // bank $80 mirrors bank $00 (fast-ROM runs)
        // JML [$6016] reads a three-byte pointer, low byte first, so these bytes send the IRQ to
        // $00:9000.
        snes_write8(ctx, 0x00, 0x6016, uint8_t(handler));
        snes_write8(ctx, 0x00, 0x6017, uint8_t(handler >> 8));
        snes_write8(ctx, 0x00, 0x6018, uint8_t(handler >> 16));
        // $0010-$0012 read as $00:9100, the RTS, for the SA-1 entries' JML.
        wram[0x10] = 0x00;
        wram[0x11] = 0x91;
        wram[0x12] = 0x00;
        recomp_fault_counts_reset();
    }
    void random_state(std::mt19937& rng, int m, int x, bool fast) {
        ctx->flag_e = 0;
        ctx->flag_m = uint8_t(m);
        ctx->flag_x = uint8_t(x);
        ctx->A = uint16_t(rng());
        // With x = 1 the index high bytes are zero, so X and Y are cut to 8 bits.
        ctx->X = uint16_t(x ? rng() & 0xFF : rng() & 0xFFFF);
        ctx->Y = uint16_t(x ? rng() & 0xFF : rng() & 0xFFFF);
        // D stays page-aligned ($0000-$0F00), and DB is $7E or $7F.
        ctx->D = uint16_t(rng() & 0x0F00);
        ctx->DB = uint8_t(0x7E + (rng() & 1));
        ctx->flag_n = rng() & 1;
        ctx->flag_v = rng() & 1;
        ctx->flag_z = rng() & 1;
        ctx->flag_c = rng() & 1;
        ctx->flag_d = rng() & 1;
        ctx->flag_i = 1;
        cpu_pack_p(ctx);
        // S falls between $1000 and $1DFF.
        ctx->S = uint16_t(0x1000 + rng() % 0x0E00);
        // PB and the fast-ROM selector agree, so fast runs execute from bank $80.
        ctx->PB = fast ? 0x80 : 0x00;
        memsel_fast_rom = fast ? 1 : 0;
        // A random IRQ flag makes the $4211 read see both values.
        snes_sys->irq_flag = rng() & 1;
        kit_push_jsr_return(0x8FFD);
    }
};

// Indexed by m * 2 + x, the order in which random_state takes v >> 1 and v & 1 and in which the
// program table's bodies sit.
const compiled_body_fn irq_bodies[4] = {I_IRQ_M0X0, I_IRQ_M0X1, I_IRQ_M1X0, I_IRQ_M1X1};

TEST_F(irq_entry, every_variant_matches_the_interpreter_and_yields_anywhere) {
    std::mt19937 rng(6107);
    for (int v = 0; v < 4; v++) {
        for (bool fast : {false, true}) {
            for (int run = 0; run < 8; run++) {
                random_state(rng, v >> 1, v & 1, fast);
                const uint32_t at = (fast ? 0x800000u : 0u) | 0x8363;
                ASSERT_EQ(bank00_differential(irq_bodies[v], at), "") << "variant " << v << " run " << run;
                std::vector<uint32_t> resumes;
                ASSERT_EQ(bank00_yield_sweep(irq_bodies[v], at, &resumes), "") << "variant " << v;
                // Entry, then each of the ten instructions.
                ASSERT_GE(resumes.size(), 11u);
                // The first site repeats because the sweep's first resume is the entry before any
                // instruction. The rest step by each instruction's length: 1, 1, 1, 1, 2, 3, 2, 3
                // and 1 bytes.
                const uint16_t sites[11] = {0x8363, 0x8363, 0x8364, 0x8365, 0x8366, 0x8367,
                                            0x8369, 0x836C, 0x836E, 0x8371, 0x8372};
                // Resume addresses keep the bank of the entry, $80 on fast runs.
                for (int k = 0; k < 11; k++) EXPECT_EQ(resumes[k], (at & 0xFF0000) | sites[k]) << k;
            }
        }
    }
}

// The body run until it yields at `site` (forced there), as the scheduler
// would see it just before that instruction.
uint32_t run_until(compiled_body_fn body, uint32_t site) {
    snes_cpu_context* ctx = &main_cpu_context;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    ctx->host_return_valid = 2;
    rom_map_last_site = 0;
    interp_force_yield_at_address(site);
    body(ctx);
    interp_force_yield_clear();
    // A body that finishes without reaching site leaves no yield pending, so 0 comes back and the
    // caller's check against site fails.
    const uint32_t resume = yield_pending != 0 ? yield_resume_pc : 0;
    interp_bridge_reset_activation();
    return resume;
}

// The state at the jump is what the handler receives: DB and D saved below
// the entry S, DB = PB, D = 0, 16-bit registers, timer IRQ acknowledged.
TEST_F(irq_entry, reaches_the_jump_with_db_d_saved_and_the_timer_irq_acknowledged) {
    // REP #$30 inside the entry makes the end state the same whatever width it was entered with.
    for (int v = 0; v < 4; v++) {
        ctx->flag_e = 0;
        ctx->flag_m = uint8_t(v >> 1);
        ctx->flag_x = uint8_t(v & 1);
        ctx->A = 0x80FF;
        ctx->X = 0x0012;
        ctx->Y = 0x0034;
        ctx->D = 0x1234;
        ctx->DB = 0x7F;
        ctx->PB = 0x00;
        ctx->flag_c = 1;
        ctx->flag_d = 0;
        ctx->flag_i = 1;
        ctx->flag_v = 1;
        cpu_pack_p(ctx);
        ctx->S = 0x1FF0;
        snes_sys->irq_flag = 1;
        kit_push_jsr_return(0x8FFD);
        const uint64_t cycles = ctx->cpu_cycles;
        const uint64_t clock = ctx->master_clock;
        ASSERT_EQ(run_until(irq_bodies[v], 0x008372), 0x008372u);
        // The pushed return lowers S from $1FF0 to $1FEE. PHB stores $7F at $1FEE, and PHD stores
        // $12 at $1FED and $34 at $1FEC. PHK/PLB and PEA/PLD each push and pull back, leaving S at
        // $1FEB.
        EXPECT_EQ(ctx->S, 0x1FEE - 3) << "DB and D stay on the stack";
        EXPECT_EQ(wram[0x1FEE], 0x7F);
        EXPECT_EQ(wram[0x1FED], 0x12);
        EXPECT_EQ(wram[0x1FEC], 0x34);
        // PHK/PLB copies PB 0 into DB, and PEA $0000/PLD zeroes D. PLD's zero result sets Z and
        // clears N.
        EXPECT_EQ(ctx->DB, 0x00);
        EXPECT_EQ(ctx->D, 0x0000);
        EXPECT_EQ(ctx->X, 0x0012);
        EXPECT_EQ(ctx->Y, 0x0034);
        EXPECT_EQ(ctx->flag_m, 0);
        EXPECT_EQ(ctx->flag_x, 0);
        EXPECT_EQ(ctx->flag_n, 0);
        EXPECT_EQ(ctx->flag_z, 1);
        // V comes from bit 6 of the $4211 value BIT reads, which must be clear. No instruction
        // before the jump touches C.
        EXPECT_EQ(ctx->flag_v, 0);
        EXPECT_EQ(ctx->flag_c, 1);
        EXPECT_EQ(ctx->flag_i, 1);
        EXPECT_EQ(ctx->flag_d, 0);
        // The 34 cycles are PHB 3, PHD 4, PHK 3, PLB 4, SEP 3, BIT 4 (m already 1), REP 3, PEA 5
        // and PLD 5. No direct-page access is made, so D = $1234 adds nothing.
        EXPECT_EQ(ctx->cpu_cycles - cycles, 34u) << "the jump's 6 are the interpreter's";
        EXPECT_GE(ctx->master_clock - clock, 34u * 8);
        // Reading $4211 clears the timer IRQ flag, so a second read returns zero.
        EXPECT_EQ(snes_sys->irq_flag, 0);
        EXPECT_EQ(snes_read8(ctx, 0x00, 0x4211), 0x00);
        EXPECT_EQ(recomp_stack.depth, 0);
    }
}

TEST_F(irq_entry, timeup_read_sets_n_from_the_flag_and_z_from_a_and_it) {
    struct row {
        uint16_t a;
        uint8_t irq;
        uint8_t n, z;
    };
    // With m = 1, BIT uses only A's low byte. N copies bit 7 of the read, which is the flag, and Z
    // is set when A & read is zero. $0080 with the flag gives $80 & $80, so Z = 0. $FF7F gives $7F
    // & $80 = 0, so Z = 1 despite the $FF high byte.
    const row rows[] = {{0x0080, 1, 1, 0}, {0x0000, 1, 1, 1}, {0x00FF, 0, 0, 1}, {0xFF7F, 1, 1, 1}};
    for (const row& r : rows) {
        ctx->flag_e = 0;
        ctx->flag_m = 1;
        ctx->flag_x = 1;
        ctx->A = r.a;
        ctx->flag_v = 1;
        ctx->S = 0x1FF0;
        ctx->PB = 0;
        snes_sys->irq_flag = r.irq;
        kit_push_jsr_return(0x8FFD);
        ASSERT_EQ(run_until(I_IRQ_M1X1, 0x00836C), 0x00836Cu);  // right after the read
        EXPECT_EQ(ctx->flag_n, r.n) << r.a;
        EXPECT_EQ(ctx->flag_z, r.z) << r.a;
        EXPECT_EQ(ctx->flag_v, 0);
        // BIT leaves A itself unchanged.
        EXPECT_EQ(ctx->A, r.a);
        EXPECT_EQ(recomp_stack.depth, 0);
    }
}

TEST_F(irq_entry, a_failed_rom_map_check_before_the_jump_hands_over_uncharged) {
    // Bank $00 switched to the second megabyte, where $82F0 holds NOP / RTS.
    static const sa1_test_image switched = [] {
        sa1_test_image image = irq_image();
        // Offset $100000 plus $02F0 puts NOP ($EA) and RTS ($60) where the switched bank shows
        // $82F0.
        image.bytes[0x1002F0] = 0xEA;
        image.bytes[0x1002F1] = 0x60;
        return image;
    }();
    ASSERT_TRUE(kit_load(switched));
    snes_write8(ctx, 0x00, 0x2220, 0x81);
    // This confirms the switch took effect before either run.
    ASSERT_EQ(snes_read8(ctx, 0x00, 0x82F0), 0xEA);
    ctx->flag_e = 0;
    ctx->flag_m = 1;
    ctx->flag_x = 1;
    ctx->S = 0x1FF0;
    ctx->PB = 0;
    kit_push_jsr_return(0x8FFD);
    // Both runs start from this one snapshot, so kit_compare sees only what the code itself
    // changed.
    const kit_snapshot start = kit_take();
    const kit_end_state i = kit_run_interpreted(0x0082F0);
    kit_restore(start);
    const kit_end_state b = kit_run_body(SA1_Sub82F0_M1X1, 0x0082F0);
    EXPECT_EQ(kit_compare(b, i), "") << "NOP and RTS run interpreted, the jump's cycles never charged";
    EXPECT_EQ(b.result, 0);
    EXPECT_EQ(recomp_stack.depth, 0);
}

TEST_F(irq_entry, sa1_entries_match_the_interpreter) {
    std::mt19937 rng(6107);
    for (uint32_t at : {0x0082F0u, 0x0082F3u}) {
        // These entries have only an M1X1 body, so random_state is always called with m = 1 and x
        // = 1.
        const compiled_body_fn body = at == 0x0082F0 ? SA1_Sub82F0_M1X1 : SA1_Sub82F3_M1X1;
        for (bool fast : {false, true}) {
            random_state(rng, 1, 1, fast);
            const uint32_t address = (fast ? 0x800000u : 0u) | at;
            EXPECT_EQ(bank00_differential(body, address), "");
            std::vector<uint32_t> resumes;
            EXPECT_EQ(bank00_yield_sweep(body, address, &resumes), "");
            ASSERT_GE(resumes.size(), 2u);
            // The entry is a single instruction, so the sweep's entry resume and its JML resume
            // share one address.
            EXPECT_EQ(resumes[0], address);
            EXPECT_EQ(resumes[1], address);
        }
    }
}

TEST_F(irq_entry, rows_hold_the_bodies_under_their_widths) {
    static const sa1_test_image image = irq_image();
    ASSERT_EQ(kit_bind_program_table(image), 1);
    const compiled_entry* irq = compiled_entry_find(0x008363);
    ASSERT_NE(irq, nullptr);
    // All four IRQ bodies sit in their m * 2 + x slots.
    for (int v = 0; v < 4; v++) EXPECT_EQ(irq->bodies[v], irq_bodies[v]);
    for (uint32_t at : {0x0082F0u, 0x0082F3u}) {
        const compiled_entry* row = compiled_entry_find(at);
        ASSERT_NE(row, nullptr);
        // The SA-1 entries fill only slot 3, M1X1.
        EXPECT_EQ(row->bodies[0], nullptr);
        EXPECT_EQ(row->bodies[1], nullptr);
        EXPECT_EQ(row->bodies[2], nullptr);
        EXPECT_NE(row->bodies[3], nullptr);
    }
    compiled_entry_unbind();
}

}  // namespace
