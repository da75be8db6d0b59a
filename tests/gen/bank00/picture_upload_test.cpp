// $00:83B0 (timer IRQ off) and $00:83CE (fade tick and picture-register
// upload) as bodies against the interpreter on their listings: every fade
// path with and without the Mode 7 block, its cycles, its ordered writes,
// and yields at every instruction.
#include <gtest/gtest.h>

#include <random>

#include "src/gen/bank00/bank00_bodies.h"
#include "tests/gen/bank00/bank00_listings.h"

namespace {

// Builds the image for both routines: the $83B0 listing is assembled by hand, and the $83CE
// routine is placed after it. Each test reloads this image.
sa1_test_image upload_image() {
    sa1_test_image image;
    asm_listing t(0x0083B0);
    t.line("SEP", am::imm, 0x20);
    t.line("LDA", am::abs, 0x6002);
    t.line("AND", am::imm, 0xCF);
    t.line("STA", am::abs, 0x6002);
    t.line("STA", am::lng, 0x004200);
    t.line("REP", am::imm, 0x20);
    t.line("LDA", am::imm, 0x8375, true);
    t.line("STA", am::abs, 0x6016);
    t.line("LDA", am::imm, 0x0000, true);
    t.line("STA", am::abs, 0x6018);
    t.line("SEI");
    t.line("RTL");
    // There are twelve instructions in 30 bytes. The count holds only if both LDA #imm lines,
    // which follow REP #$20, take two-byte operands.
    EXPECT_EQ(t.bytes.size(), 30u);
    image.place(t.origin, t.bytes);

    place_picture_upload(image);
    return image;
}

class picture_upload : public ::testing::Test {
protected:
    snes_cpu_context* ctx = &main_cpu_context;
    void SetUp() override {
        // The image is built once and shared by every test. SetUp then reloads it, so each test
        // starts from the same ROM and freshly filled WRAM.
        static const sa1_test_image image = upload_image();
        ASSERT_TRUE(kit_load(image));
        kit_fill_wram(108);
        snes_write8(ctx, 0x00, 0x2226, 0x80);  // BW-RAM writable from this CPU
        snes_write8(ctx, 0x00, 0x2222, 0x80);  // bank $80 mirrors bank $00 (fast-ROM runs)
        recomp_fault_counts_reset();
        // Native mode with 16-bit A and index registers matches the M0X0 bodies under test.
        // cpu_pack_p then folds these flags into P.
        ctx->flag_e = 0;
        ctx->flag_m = 0;
        ctx->flag_x = 0;
        ctx->flag_d = 0;
        ctx->flag_i = 0;
        cpu_pack_p(ctx);
        // A fixed S lets each test check that the routine returns to exactly the S it was entered
        // with.
        ctx->S = 0x1FF0;
        ctx->D = 0x0000;
        ctx->DB = 0x00;
        ctx->PB = 0x00;
    }
    void random_registers(std::mt19937& rng) {
        ctx->A = uint16_t(rng());
        ctx->X = uint16_t(rng());
        ctx->Y = uint16_t(rng());
        ctx->flag_n = rng() & 1;
        ctx->flag_v = rng() & 1;
        ctx->flag_z = rng() & 1;
        ctx->flag_c = rng() & 1;
        ctx->flag_d = rng() & 1;
        ctx->flag_i = 1;
        cpu_pack_p(ctx);
    }
    // The direct-page address wraps at 16 bits. For example, D = $0123 with offset $2D reads
    // wram[$0150].
    uint8_t dp(uint8_t offset) const { return wram[uint16_t(ctx->D + offset)]; }
    void set_dp(uint8_t offset, uint8_t value) { wram[uint16_t(ctx->D + offset)] = value; }
};

// ---------------------------------------------------------------- $83B0

TEST_F(picture_upload, timer_off_matches_the_interpreter_and_yields_anywhere) {
    std::mt19937 rng(6108);
    for (bool fast : {false, true}) {
        for (int run = 0; run < 6; run++) {
            random_registers(rng);
            // Bank $80 mirrors bank $00 (see SetUp), so either DB reaches the same $6002, $4200
            // and $6016 through the absolute stores.
            ctx->DB = uint8_t(rng() & 1 ? 0x00 : 0x80);
            memsel_fast_rom = fast;
            snes_write8(ctx, 0x00, 0x6002, uint8_t(rng()));
            // The return bank matches the entry bank, so the RTL goes back into the same mirror
            // the run started in.
            bank00_push_jsl_return(0x8FFC, fast ? 0x80 : 0x00);
            const uint32_t at = (fast ? 0x800000u : 0u) | 0x83B0;
            ASSERT_EQ(bank00_differential(bank_00_83B0_M0X0, at, 3), "") << run;
            std::vector<uint32_t> resumes;
            ASSERT_EQ(bank00_yield_sweep(bank_00_83B0_M0X0, at, &resumes, 3), "") << run;
            // The sweep resumes once at entry and once before each of the twelve instructions.
            EXPECT_EQ(resumes.size(), 13u) << "entry and twelve instructions";
            // S is put back so the next run's pushed return lands at the same place.
            ctx->S = 0x1FF0;
        }
    }
}

TEST_F(picture_upload, timer_off_clears_the_timer_enables_in_order) {
    // AND #$CF clears bits 4 and 5 and keeps the rest. $B1 becomes $81, $FF becomes $CF, and $00
    // stays $00.
    for (const auto& [shadow, expected] : {std::pair{0xB1, 0x81}, {0x00, 0x00}, {0xFF, 0xCF}}) {
        ctx->S = 0x1FF0;
        ctx->flag_i = 0;
        snes_write8(ctx, 0x00, 0x6002, uint8_t(shadow));
        bank00_push_jsl_return(0x8FFC);
        const uint64_t cycles = ctx->cpu_cycles;
        const kit_end_state e = bank00_run_body(bank_00_83B0_M0X0, 0x0083B0, 3);
        EXPECT_EQ(e.result, 0);
        const std::vector<bus_trace_entry> order = bank00_ordered_writes();
        // The masked byte goes to the shadow first and then to $4200. The 16-bit stores of $8375
        // and $0000 each write the low byte before the high byte.
        const std::vector<bus_trace_entry> want = {{0x006002, uint8_t(expected)}, {0x004200, uint8_t(expected)},
                                                   {0x006016, 0x75}, {0x006017, 0x83},
                                                   {0x006018, 0x00}, {0x006019, 0x00}};
        EXPECT_EQ(order, want) << shadow;
        EXPECT_EQ(e.ctx.cpu_cycles - cycles, 45u);
        EXPECT_EQ(e.ctx.flag_i, 1);
        EXPECT_EQ(e.ctx.A, 0x0000);
        EXPECT_EQ(e.ctx.flag_z, 1);
        EXPECT_EQ(e.ctx.flag_n, 0);
        EXPECT_EQ(e.ctx.flag_m, 0);
        EXPECT_EQ(e.ctx.S, 0x1FF0);
        EXPECT_EQ(recomp_stack.depth, 0);
    }
}

// ---------------------------------------------------------------- $83CE

struct fade_row {
    const char* name;
    // Starting values of the direct-page bytes $2E, $2F, $2D and $4C.
    uint8_t step, countdown, period, inidisp;
    // Cycle costs with and without the Mode 7 block. The dp_ columns hold the extra cycles added
    // when D's low byte is non-zero.
    uint32_t cycles_m7, cycles_skip, dp_m7, dp_skip;
    uint8_t inidisp_after, step_after, countdown_after;
    // Whether $6003 goes from the seeded $5A to $00.
    bool clears_6003;
};
// Take "step below 15" as an example: step 1, countdown 0 and period 3 turn $85 at $4C into $06,
// keep the step, and reload the countdown to 3. In "countdown only" the countdown just drops from
// 5 to 4 and $4C stays.
const fade_row fade_rows[] = {
    {"no fade", 0x00, 0x05, 0x03, 0x8F, 327, 237, 41, 28, 0x8F, 0x00, 0x05, false},
    {"countdown only", 0x01, 0x05, 0x03, 0x05, 334, 244, 42, 29, 0x05, 0x01, 0x04, false},
    {"step below 15", 0x01, 0x00, 0x03, 0x85, 360, 270, 47, 34, 0x06, 0x01, 0x03, false},
    {"clamped at 15", 0x01, 0x00, 0x03, 0x0E, 367, 277, 49, 36, 0x0F, 0x00, 0x00, false},
    {"sum of 14 goes on", 0x02, 0x00, 0x03, 0x0C, 360, 270, 47, 34, 0x0E, 0x02, 0x03, false},
    {"into forced blank", 0xFD, 0x00, 0x03, 0x02, 369, 279, 49, 36, 0x80, 0x00, 0x00, true},
    {"positive sum of 128", 0x7F, 0x00, 0x03, 0x01, 369, 279, 49, 36, 0x80, 0x00, 0x00, true},
    {"blank shadow, step +1", 0x01, 0xFF, 0x00, 0x80, 360, 270, 47, 34, 0x01, 0x01, 0x00, false},
};

TEST_F(picture_upload, fade_paths_cost_what_they_should_and_match_the_interpreter) {
    for (const fade_row& r : fade_rows) {
        for (bool skip_mode7 : {false, true}) {
            // D = $0123 has low byte $23, which is non-zero, so every direct-page access in that
            // run costs the row's dp_ extra. D = $0000 adds nothing.
            for (uint16_t d : {0x0000, 0x0123}) {
                SCOPED_TRACE(std::string(r.name) + (skip_mode7 ? ", Mode 7 skipped" : "") +
                             (d ? ", D low byte set" : ""));
                ctx->S = 0x1FF0;
                ctx->D = d;
                ctx->flag_m = 0;
                ctx->flag_x = 0;
                ctx->flag_d = 0;
                set_dp(0x2D, r.period);
                set_dp(0x2E, r.step);
                set_dp(0x2F, r.countdown);
                set_dp(0x4C, r.inidisp);
                set_dp(0x8A, skip_mode7 ? 0x80 : 0x00);
                // The $5A seed shows whether the routine cleared $6003.
                snes_write8(ctx, 0x00, 0x6003, 0x5A);
                kit_push_jsr_return(0x8FFD);
                ASSERT_EQ(bank00_differential(bank_00_83CE_M0X0, 0x0083CE), "");
                const uint64_t cycles = ctx->cpu_cycles;
                const kit_end_state e = kit_run_body(bank_00_83CE_M0X0, 0x0083CE);
                // For example, "no fade" with Mode 7 written and D = $0123 expects 327 + 41
                // cycles.
                const uint32_t dp_extra = d & 0xFF ? (skip_mode7 ? r.dp_skip : r.dp_m7) : 0;
                EXPECT_EQ(e.ctx.cpu_cycles - cycles, (skip_mode7 ? r.cycles_skip : r.cycles_m7) + dp_extra);
                EXPECT_EQ(dp(0x4C), r.inidisp_after);
                EXPECT_EQ(dp(0x2E), r.step_after);
                EXPECT_EQ(dp(0x2F), r.countdown_after);
                EXPECT_EQ(dp(0x2D), r.period);
                EXPECT_EQ(snes_read8(ctx, 0x00, 0x6003), r.clears_6003 ? 0x00 : 0x5A);
                // The body leaves with 8-bit A and 16-bit index registers.
                EXPECT_EQ(e.ctx.flag_m, 1);
                EXPECT_EQ(e.ctx.flag_x, 0);
                // With 8-bit A, the high byte is the one held over from dp $66. The low byte is
                // $80 when the Mode 7 block is skipped and dp $96 otherwise.
                EXPECT_EQ(e.ctx.A, uint16_t(dp(0x66) << 8 | (skip_mode7 ? 0x80 : dp(0x96))));
                EXPECT_EQ(e.ctx.S, 0x1FF0);
                EXPECT_EQ(recomp_stack.depth, 0);
            }
        }
    }
}

TEST_F(picture_upload, registers_receive_the_shadows_in_listing_order) {
    for (bool skip_mode7 : {false, true}) {
        ctx->S = 0x1FF0;
        set_dp(0x2E, 0);
        // The two values differ only in bit 7. Bit 7 set skips the Mode 7 writes whatever the
        // other bits hold.
        set_dp(0x8A, skip_mode7 ? 0xFF : 0x7F);
        kit_push_jsr_return(0x8FFD);
        const kit_end_state e = kit_run_body(bank_00_83CE_M0X0, 0x0083CE);
        ASSERT_EQ(e.result, 0);
        std::vector<bus_trace_entry> want;
        // Each word row writes its low shadow to reg and then the next shadow byte to reg + 1.
        for (const pair_row& w : upload_words) {
            want.push_back({w.reg, dp(w.shadow)});
            want.push_back({uint32_t(w.reg + 1), dp(uint8_t(w.shadow + 1))});
        }
        for (const pair_row& w : upload_scrolls) want.push_back({w.reg, dp(w.shadow)});
        if (!skip_mode7)
            for (const pair_row& w : upload_mode7) want.push_back({w.reg, dp(w.shadow)});
        EXPECT_EQ(bank00_ordered_writes(), want) << (skip_mode7 ? "skipped" : "written");
    }
}

TEST_F(picture_upload, upload_yields_anywhere_on_every_path) {
    std::mt19937 rng(83);
    for (const fade_row& r : fade_rows) {
        for (bool skip_mode7 : {false, true}) {
            random_registers(rng);
            ctx->flag_m = 0;
            ctx->flag_x = 0;
            ctx->S = 0x1FF0;
            // Both choices of D have a zero low byte. They only move where the direct page lies.
            ctx->D = uint16_t(rng() & 1 ? 0x0000 : 0x0140);
            set_dp(0x2D, r.period);
            set_dp(0x2E, r.step);
            set_dp(0x2F, r.countdown);
            set_dp(0x4C, r.inidisp);
            set_dp(0x8A, skip_mode7 ? 0x80 : 0x00);
            kit_push_jsr_return(0x8FFD);
            std::vector<uint32_t> resumes;
            ASSERT_EQ(bank00_yield_sweep(bank_00_83CE_M0X0, 0x0083CE, &resumes), "") << r.name;
            EXPECT_EQ(resumes.front(), 0x0083CEu);
            // The sweep ends with a resume at $84C3, the routine's return.
            EXPECT_EQ(resumes.back(), 0x0084C3u) << "the return is a yield point too";
        }
    }
}

TEST_F(picture_upload, rows_hold_only_the_16_bit_bodies) {
    static const sa1_test_image image = upload_image();
    // Binds the image's program table, expected to hold one entry, so compiled_entry_find can look
    // up rows.
    ASSERT_EQ(kit_bind_program_table(image), 1);
    const compiled_entry* timer = compiled_entry_find(0x0083B0);
    const compiled_entry* upload = compiled_entry_find(0x0083CE);
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(timer->bodies[0], bank_00_83B0_M0X0);
    EXPECT_EQ(upload->bodies[0], bank_00_83CE_M0X0);
    // Slots 1 to 3 stay empty. Only slot 0, the M0X0 body, is compiled for either routine.
    for (int v = 1; v < 4; v++) {
        EXPECT_EQ(timer->bodies[v], nullptr);
        EXPECT_EQ(upload->bodies[v], nullptr);
    }
    // Unbinding keeps this table from reaching tests that run later.
    compiled_entry_unbind();
}

}  // namespace
