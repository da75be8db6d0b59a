// The slot pool's reset, allocation hub and appenders against the
// interpreter running the same listing, with the yield sweep; and the pool's
// own behaviour: reset state, allocation order, wrap, list appending, the
// record word chosen for $0122, a list selector past the table, a full
// pool that only a yield leaves.
#include <gtest/gtest.h>

#include "src/gen/bank00_e93c/slot_pool.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"
#include "tests/gen/bank00_a400/slot_pool_listing.h"

namespace {

class SlotPool : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kit_load(slot_pool_kit::pool_image()));
        compiled_entry_unbind();
        kit_fill_wram(23);
    }
    void enter(uint16_t a, uint16_t d = 0x0000) {
        snes_cpu_context* c = &main_cpu_context;
        c->flag_e = 0;
        c->flag_m = 0;
        c->flag_x = 0;
        c->flag_d = 0;
        c->flag_i = 1;
        c->A = a;
        c->X = 0x1234;
        c->Y = 0x0042;
        c->D = d;
        c->DB = 0x7E;
        cpu_pack_p(c);
        c->S = 0x1FF0;
        kit_push_jsl_return(0x8FF0);
    }
    static uint16_t word(uint16_t a) { return uint16_t(wram[a] | wram[a + 1] << 8); }
    static void set_word(uint16_t a, uint16_t v) {
        wram[a] = uint8_t(v);
        wram[a + 1] = uint8_t(v >> 8);
    }
    // Runs `body` as a body and keeps its end state.
    void run(compiled_body_fn body, uint16_t address) {
        const kit_end_state e = kit_run_body_long(body, address);
        ASSERT_EQ(e.result, 0);
        ASSERT_EQ(recomp_stack.depth, 0);
    }
    void reset_pool() {
        enter(0);
        run(bank_00_E93C_M0X0, 0xE93C);
    }
};

TEST_F(SlotPool, ResetMatchesTheInterpreterAndEmptiesThePool) {
    enter(0x5555);
    EXPECT_EQ(kit_long_differential(bank_00_E93C_M0X0, 0x00E93C), "");
    run(bank_00_E93C_M0X0, 0xE93C);
    const snes_cpu_context& c = main_cpu_context;
    EXPECT_EQ(c.A, 0x0000);
    EXPECT_EQ(c.X, 0x0080);
    EXPECT_EQ(c.Y, 0x0042);
    EXPECT_TRUE(c.flag_z && c.flag_c);
    for (uint16_t slot = 0; slot < 0x80; slot += 2) {
        EXPECT_EQ(word(0x0022 + slot), 0xFFFF);
        EXPECT_EQ(word(0x0122 + slot), 0x0000);
        EXPECT_EQ(word(0x7358 + slot), 0xEFC6);
        EXPECT_EQ(word(0x73D8 + slot), 0xF2CD);
    }
    EXPECT_EQ(word(0x3524), 0xFFFF);
    EXPECT_EQ(word(0x352A), 0x0000);
}

TEST_F(SlotPool, AllocationsInOrderWithTheGateClosed) {
    reset_pool();
    set_word(0x00D2, 0xBEEF);
    for (uint16_t n = 0; n < 3; n++) {
        enter(0);
        if (n == 0) {
            EXPECT_EQ(kit_long_differential(bank_00_E98A_M0X0, 0x00E98A), "");
        }
        run(bank_00_E98A_M0X0, 0xE98A);
        const snes_cpu_context& c = main_cpu_context;
        EXPECT_EQ(c.X, 2 * n);
        EXPECT_EQ(c.A, 2 * n);
        EXPECT_EQ(c.Y, 0xBEEF);
        EXPECT_EQ(c.S, 0x1FF0);
        EXPECT_EQ(word(0x3526), n + 1);
        EXPECT_EQ(word(0x3528), n);
        EXPECT_EQ(word(0x352A), 2 * n);
        EXPECT_EQ(word(0x0022 + 2 * n), 0x0000);
        EXPECT_EQ(word(0x0222 + 2 * n), 0x0010);
        EXPECT_EQ(word(0x00A2 + 2 * n), 0x0000);
        EXPECT_EQ(word(0x01A2 + 2 * n), 0xFFFF);  // joined no list
    }
}

TEST_F(SlotPool, SearchWrapsFromTheTop) {
    reset_pool();
    for (uint16_t slot = 0x00; slot < 0x80; slot += 2) set_word(0x0022 + slot, 0x0001);
    set_word(0x0022 + 0x06, 0xFFFF);
    set_word(0x0022 + 0x10, 0xFFFF);
    set_word(0x352A, 0x007E);
    enter(3);
    EXPECT_EQ(kit_long_differential(bank_00_E98A_M0X0, 0x00E98A), "");
    run(bank_00_E98A_M0X0, 0xE98A);
    EXPECT_EQ(main_cpu_context.X, 0x0006);
    EXPECT_EQ(word(0x0022 + 6), 0x0003);
}

// Gate open: every type's selector, the record word for $0122 by $B87E and
// $5E1A, with D's low byte zero and not, in binary and decimal mode.
TEST_F(SlotPool, GateOpenAppendsByTheRecordsSelector) {
    for (uint16_t type = 0; type < 8; type++) {
        for (uint16_t d : {0x0000, 0x0301}) {
            // The record offset is formed by ADC; types 0 and 2 give the same
            // offset in decimal mode, so the decimal path stays on real records.
            for (int decimal = 0; decimal < ((type == 0 || type == 2) ? 2 : 1); decimal++) {
                SCOPED_TRACE(testing::Message() << "type " << type << " D " << d << " decimal " << decimal);
                reset_pool();
                set_word(0x3524, 0x0000);
                set_word(0x5E1A, type & 1);
                for (const slot_pool_kit::list_row& r : slot_pool_kit::lists)
                    set_word(uint16_t(d + r.offset_dp), uint16_t(2 * type));
                set_word(uint16_t(d + 0xD2), 0x1357);
                enter(type, d);
                main_cpu_context.flag_d = uint8_t(decimal);
                cpu_pack_p(&main_cpu_context);
                EXPECT_EQ(kit_long_differential(bank_00_E98A_M0X0, 0x00E98A), "");
                if (slot_pool_kit::selectors[type] >= 10 || decimal) continue;
                run(bank_00_E98A_M0X0, 0xE98A);
                const slot_pool_kit::list_row& r = slot_pool_kit::lists[slot_pool_kit::selectors[type] / 2];
                EXPECT_EQ(main_cpu_context.X, 0);
                EXPECT_EQ(main_cpu_context.Y, 0x1357);
                EXPECT_EQ(word(r.array + 2 * type), 0x0000);
                EXPECT_EQ(word(0x01A2), 2 * type);
                EXPECT_EQ(word(uint16_t(d + r.offset_dp)), 2 * type + 2);
                EXPECT_EQ(word(0x0122), uint16_t(type << 8 | 0x10 | ((type & 1) ? 4 : 3)));
            }
        }
    }
}

TEST_F(SlotPool, AppendersMatchTheInterpreter) {
    for (const slot_pool_kit::list_row& r : slot_pool_kit::lists) {
        SCOPED_TRACE(r.at);
        enter(0x9999);
        main_cpu_context.Y = 0x0024;
        set_word(r.offset_dp, 0x000A);
        EXPECT_EQ(kit_long_differential(r.body, r.at), "");
    }
}

// With every slot taken the search never ends by itself: a forced yield
// leaves it inside the loop with the frame popped.
TEST_F(SlotPool, FullPoolEndsOnlyByAYield) {
    reset_pool();
    for (uint16_t slot = 0; slot < 0x80; slot += 2) set_word(0x0022 + slot, 0x0000);
    enter(0);
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    ctx->PB = 0;
    ctx->host_return_valid = 3;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_test(1000);
    const int32_t r = bank_00_E98A_M0X0(ctx);
    interp_force_yield_clear();
    EXPECT_NE(r, 0);
    EXPECT_NE(yield_pending, 0u);
    EXPECT_GE(yield_resume_pc, 0x00E991u);
    EXPECT_LE(yield_resume_pc, 0x00E9A0u);
    EXPECT_EQ(recomp_stack.depth, 0);
    interp_bridge_reset_activation();
}

}  // namespace
