// $00:9404, the saved-context resume, against the interpreter on its
// listing with the yield sweep. The record's stack lies one below the entry
// S and its resume address is the caller's own, so the RTL is the plain
// return of the frame (as on the road from $8500, where the RTL is judged
// against the tail-caller's frame); the record's P bytes vary the widths.
#include <gtest/gtest.h>

#include "src/gen/bank00_8b00/bodies.h"
#include "tests/gen/bank00_8b00/range_kit.h"

namespace {

class context_resume : public range_fixture {
protected:
    static constexpr uint16_t entry_s = 0x1FF0;
    static constexpr uint16_t caller = 0x8FF0;  // the JSL pushes $8FF3
    // Entry as a long call from `bank`:$8FF0 with M = X = 0 and the given X;
    // the list holds `entries` records, the last at `record`.
    void enter(uint16_t x, uint8_t bank, uint16_t record, uint8_t p_first_check_bank, uint8_t p, uint16_t d,
               uint16_t entries) {
        ctx->flag_e = 0;
        ctx->flag_m = 0;
        ctx->flag_x = 0;
        ctx->flag_i = 1;
        ctx->flag_d = 0;
        ctx->X = x;
        ctx->A = 0x1357;
        ctx->Y = 0x2468;
        ctx->D = 0x0000;
        ctx->DB = 0x7E;
        cpu_pack_p(ctx);
        ctx->S = entry_s;
        bank00_push_jsl_return(caller, bank);
        const uint16_t list_s = uint16_t(entry_s - 3 - 1);
        set_word(0x72E0, uint16_t(2 * entries));
        for (uint16_t i = 0; i < entries; i++) set_word(uint16_t(0x72E2 + 2 * i), uint16_t(0x0200 + 0x10 * i));
        set_word(uint16_t(0x72E2 + 2 * (entries - 1)), record);
        const uint8_t bytes[9] = {0x35, uint8_t(caller + 3), uint8_t((caller + 3) >> 8), p_first_check_bank, p,
                                  uint8_t(d), uint8_t(d >> 8), uint8_t(list_s), uint8_t(list_s >> 8)};
        for (int i = 0; i < 9; i++) wram[uint16_t(record + i)] = bytes[i];
    }
};

struct resume_row {
    const char* name;
    uint16_t x;
    uint8_t bank;  // the caller's bank, also record byte 3 and the first PLP's P
    uint16_t record;
    uint8_t p;
};

const resume_row resume_rows[] = {
    {"16-bit registers", 0x1234, 0x00, 0x0340, 0x00},
    {"P with carry, decimal and overflow", 0x8001, 0x00, 0x0340, 0x4B},
    {"record byte 3 with bit 4: index high bytes cleared", 0x1234, 0x90, 0x00E8, 0x00},
};

TEST_F(context_resume, the_resume_path_matches_the_interpreter) {
    for (const resume_row& r : resume_rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        enter(r.x, r.bank, r.record, r.bank, r.p, 0x0420, 3);
        // A caller in another bank: the body's plain return leaves PB to the
        // calling body, the interpreter sets it, so only the splits compare.
        if (r.bank == 0x00) {
            ASSERT_EQ(bank00_differential(bank_00_9404_M0X0, 0x009404, 3), "");
        }
        ASSERT_EQ(bank00_yield_sweep(bank_00_9404_M0X0, 0x009404, nullptr, 3), "");
        const uint64_t cycles = ctx->cpu_cycles;
        const kit_end_state e = bank00_run_body(bank_00_9404_M0X0, 0x009404, 3);
        ASSERT_EQ(e.result, 0) << "the RTL returns as the frame's own";
        EXPECT_EQ(e.ctx.cpu_cycles - cycles, 110u);
        EXPECT_EQ(word(0x72E0), 4) << "the list is one shorter";
        EXPECT_EQ(e.ctx.S, uint16_t(entry_s - 4 + 4)) << "the record's S plus 4";
        EXPECT_EQ(e.ctx.D, 0x0420);
        EXPECT_EQ(e.ctx.DB, 0x35);
        EXPECT_EQ(e.ctx.Y, r.record);
        const bool x8 = (r.bank & 0x10) != 0 || (r.p & 0x10) != 0;
        EXPECT_EQ(e.ctx.X, x8 ? (r.x & 0xFF) : r.x);
        EXPECT_EQ(e.ctx.flag_m, (r.p >> 5) & 1);
        EXPECT_EQ(e.ctx.flag_c, r.p & 1);
        EXPECT_EQ(e.ctx.flag_n, 0) << "N and Z from the final PLB of $35";
        EXPECT_EQ(e.ctx.flag_z, 0);
        // Record bytes 0-3 above the record's S, byte 4 at it, byte 3 below.
        const uint16_t record_s = uint16_t(entry_s - 4);
        for (uint16_t i = 0; i < 4; i++) EXPECT_EQ(wram[record_s + 1 + i], wram[r.record + i]) << i;
        EXPECT_EQ(wram[record_s], r.p);
        EXPECT_EQ(wram[record_s - 1], r.bank);
    }
}

// A record P with M set: the body keeps the word loads and stores it is
// compiled for, only A's merge follows the live M flag, so its stack bytes
// differ from the CPU's byte stores from there on (the CPU, and the
// interpreter, store single bytes). The state at the RTL shows the body's.
TEST_F(context_resume, a_record_p_with_m_set_keeps_the_word_stores) {
    enter(0x1234, 0x00, 0x0340, 0x00, 0x20, 0x0420, 1);
    kit_refresh_neutralise();
    ctx->PB = 0x00;
    ctx->host_return_valid = 3;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_test(25);  // the prologue, 24 instructions, then the RTL
    const int32_t r = bank_00_9404_M0X0(ctx);
    interp_force_yield_clear();
    EXPECT_NE(r, 0);
    EXPECT_EQ(yield_resume_pc, 0x009431u);
    EXPECT_EQ(ctx->flag_m, 1);
    EXPECT_EQ(ctx->A, 0x208F) << "record bytes 0 and 2 merged under the high byte of record byte 4";
    EXPECT_EQ(ctx->S, uint16_t(entry_s - 3));
    // Word stores at S + 1 and S + 3 of the record's stack: $2035, $208F.
    EXPECT_EQ(wram[0x1FED], 0x35);
    EXPECT_EQ(wram[0x1FEE], 0x20);
    EXPECT_EQ(wram[0x1FEF], 0x8F);
    EXPECT_EQ(wram[0x1FF0], 0x20);
    EXPECT_EQ(recomp_stack.depth, 0);
    interp_bridge_reset_activation();
}

TEST_F(context_resume, a_length_with_bit_15_resumes_nothing) {
    // The road from $8500 enters with X = $0001; the path ends in PLB and
    // RTL on the entry stack. Every split up to the RTL matches, and a yield
    // forced at the RTL shows the state it meets.
    enter(0x0001, 0x00, 0x0340, 0x00, 0x00, 0x0000, 1);
    set_word(0x72E0, 0x8002);
    // The RTL itself leaves for the stack's bytes: only the splits before it.
    const kit_snapshot start = kit_take();
    const kit_end_state straight = kit_run_interpreted(0x009404);
    const uint32_t resumes[9] = {0x9404, 0x9404, 0x9407, 0x9408, 0x9409, 0x940A, 0x940D, 0x9430, 0x9431};
    for (uint32_t k = 0; k < 9; k++) {
        kit_restore(start);
        bool forced = false;
        const kit_end_state split = bank00_run_with_yield(bank_00_9404_M0X0, 0x009404, k, 3, &forced);
        ASSERT_TRUE(forced) << k;
        EXPECT_EQ(split.resume, resumes[k]) << k;
        EXPECT_EQ(kit_compare(split, straight), "") << k;
        EXPECT_EQ(recomp_stack.depth, 0);
    }
    kit_restore(start);
    const uint64_t cycles = ctx->cpu_cycles;
    bool forced = false;
    kit_refresh_neutralise();
    ctx->PB = 0x00;
    ctx->host_return_valid = 3;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_test(8);
    const int32_t r = bank_00_9404_M0X0(ctx);
    interp_force_yield_clear();
    forced = yield_pending != 0;
    EXPECT_TRUE(forced);
    EXPECT_NE(r, 0);
    EXPECT_EQ(yield_resume_pc, 0x009431u);
    EXPECT_EQ(ctx->cpu_cycles - cycles, 35u - 6u) << "35 with the RTL";
    EXPECT_EQ(ctx->DB, 0x01) << "the low byte of the entry X";
    EXPECT_EQ(ctx->S, uint16_t(entry_s - 3 - 1));
    EXPECT_EQ(word(0x72E0), 0x8002);
    EXPECT_EQ(recomp_stack.depth, 0);
    interp_bridge_reset_activation();
}

}  // namespace
