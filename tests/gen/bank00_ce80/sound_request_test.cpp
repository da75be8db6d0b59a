// The sound request routine $D927, the set-slot routine $DAF8 and the request
// pair $D730/$D7BD against the interpreter over synthetic request tables:
// request 0, priority accept and refuse, hold codes, masks without a slot,
// set kinds 0/1/2/7, the command offset, the $7356 hand-over, the spins at
// $D932 and $D9DD, and the set-slot call running only under M1X1.
#include <gtest/gtest.h>

#include "tests/gen/bank00_a400/long_entry_kit.h"
#include "tests/gen/bank00_ce80/sound_request_listing.h"

namespace {

std::vector<uint16_t> handed() {
    std::vector<uint16_t> out;
    for (uint16_t k = 0; k < kit_wram_word(sound_request_kit::handed_count_at); k += 2)
        out.push_back(kit_wram_word(sound_request_kit::handed_at + k));
    return out;
}

class SoundRequest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The image is built once for all tests; each SetUp reloads it and refills WRAM, so a test
        // may call SetUp again to start a fresh case.
        static const sa1_test_image image = sound_request_kit::request_image();
        ASSERT_TRUE(kit_load(image));
        compiled_entry_unbind();
        kit_fill_wram(44);
        kit_set_wram_word(sound_request_kit::handed_count_at, 0);
        kit_set_wram_word(0x72A2, 0);  // no signal: A958 takes its computed jump
        // $FF marks a free slot priority; zero sets mean no slot holds a set.
        for (uint16_t a : {0x7344, 0x7345, 0x7346}) wram[a] = 0xFF;
        for (uint16_t a : {0x7352, 0x7353, 0x7354}) wram[a] = 0x00;
        kit_set_wram_word(0x7356, 0);
    }
    // $D927 entered by JSL with 16-bit registers and A = the request.
    kit_end_state request(uint16_t a, uint16_t y = 0x3C3C, bool sweep = false) {
        kit_enter_m0x0(a, 0x1111, y, 0x0001);
        EXPECT_EQ(kit_long_differential(bank_00_D927_M0X0, 0x00D927, nullptr, sweep), "");
        kit_end_state end = kit_run_body_long(bank_00_D927_M0X0, 0x00D927);
        EXPECT_EQ(end.result, 0);
        EXPECT_EQ(recomp_stack.depth, 0);
        EXPECT_EQ(end.ctx.S, 0x1FF0);
        EXPECT_EQ(end.ctx.Y, y);
        EXPECT_EQ(end.ctx.flag_m, 0);
        EXPECT_EQ(end.ctx.flag_x, 0);
        return end;
    }
};

TEST_F(SoundRequest, RequestZeroFreesSlotsZeroAndOne) {
    wram[0x7344] = 3;
    wram[0x7345] = 4;
    wram[0x7346] = 5;
    kit_set_wram_word(0x7347, 0x0101);
    kit_set_wram_word(0x7356, 0x0001);  // not looked at for request 0
    // A = $AB00 masks to request 0; slot 2 and the hold words keep their values since request 0
    // frees only slots 0 and 1.
    request(0xAB00, 0x3C3C, true);
    EXPECT_EQ(kit_wram_word(0x7340), 0x0000);
    EXPECT_EQ(wram[0x7344], 0xFF);
    EXPECT_EQ(wram[0x7345], 0xFF);
    EXPECT_EQ(wram[0x7346], 5);
    EXPECT_EQ(kit_wram_word(0x7347), 0x0101);
    EXPECT_EQ(handed(), std::vector<uint16_t>{0xDA40});
}

TEST_F(SoundRequest, HoldCodesAndSlots) {
    struct row {
        uint8_t n;
        uint16_t hold;
        uint8_t mask;
    };
    // Hold words traced through the code at $D97E: request 1 hold $00 gives 1, 2 $7F gives 128, 3
    // $80 gives 1, 4 $FF gives 509, $B9 $81 gives 5.
    const row rows[] = {{1, 1, 0x01}, {2, 128, 0x07}, {3, 1, 0x02}, {4, 509, 0x04}, {0xB9, 5, 0x05}};
    for (const row& r : rows) {
        SCOPED_TRACE(int(r.n));
        // SetUp is rerun for each row so slots taken by one request do not make the next refuse.
        SetUp();
        request(r.n, 0x3C3C, r.n == 2);
        EXPECT_EQ(kit_wram_word(0x7340), r.n);
        for (uint16_t k = 0; k < 3; k++) {
            if (r.mask >> k & 1) {
                EXPECT_EQ(kit_wram_word(0x7347 + 2 * k), r.hold) << k;
                EXPECT_NE(wram[0x7344 + k], 0xFF) << k;
            } else {
                EXPECT_EQ(wram[0x7344 + k], 0xFF) << k;
            }
        }
    }
}

TEST_F(SoundRequest, PriorityEqualTakesGreaterRefuses) {
    // Request 2 (priority 5, all slots): slot 1 at 5 takes, slot 2 at 4 refuses.
    wram[0x7344] = 0xFF;
    wram[0x7345] = 0x05;
    wram[0x7346] = 0x04;
    const kit_snapshot before = kit_take();
    request(2, 0x3C3C, true);
    EXPECT_EQ(kit_wram_word(0x7340), 0x0002);
    EXPECT_EQ(wram[0x7344], 0xFF);
    EXPECT_EQ(wram[0x7345], 0x05);
    EXPECT_EQ(wram[0x7346], 0x04);
    EXPECT_TRUE(handed().empty());
    // Only $7340-$7341 changed (and the stack below S).
    for (uint32_t a = 0x2000; a < 0x10000; a++) {
        if (a == 0x7340 || a == 0x7341) continue;
        ASSERT_EQ(wram[a], before.wram_bytes[a]) << std::hex << a;
    }
    // Equal everywhere: taken.
    SetUp();
    // Equal priorities pass the CPY/BEQ in every slot, so request 2 is taken and writes its hold
    // word, $7F giving 128.
    wram[0x7344] = wram[0x7345] = wram[0x7346] = 0x05;
    request(2);
    EXPECT_EQ(kit_wram_word(0x7347), 128);
}

TEST_F(SoundRequest, MaskWithoutSlotsStillHandsOver) {
    // Mask $F8 selects none of slots 0-2, yet $7340 still takes 5; set 0 skips the set-slot call
    // and command $75 is not handed over, so only $DA67 is recorded.
    kit_set_wram_word(0x7356, 0x0100);
    request(5);
    EXPECT_EQ(kit_wram_word(0x7340), 5);
    for (uint16_t k = 0; k < 3; k++) EXPECT_EQ(wram[0x7344 + k], 0xFF);
    // $7356 non-zero: $DA67; no set, no command.
    EXPECT_EQ(handed(), std::vector<uint16_t>{0xDA67});
    // Set 0 equals the 0 in $7352, so the offset stays 0.
    EXPECT_EQ(wram[0x0001 + 0x14], 0x00);
}

TEST_F(SoundRequest, SetKindsAndCommands) {
    struct row {
        uint8_t n;
        uint16_t slot;        // set slot written, or $FF for none
        uint8_t offset;       // dp $14
        std::vector<uint16_t> handed;
        uint8_t command_byte;  // dp $BA when a command is handed over
    };
    // Requests 2 and 6 (kinds 0 and 7) write slot 0, 3 writes slot 1, 4 writes slot 2; only
    // request 3 gets offset $0A, its kind being below 2 and its set 4 differing from slot 0's 0;
    // $DA67 comes first because $7356 is non-zero.
    const row rows[] = {
        // The set-slot call has recorded the set in slot 0 by step 10.
        {2, 0, 0x00, {0xDA67, 0xDB23, 0xDA1D}, 0x10},
        {3, 1, 0x0A, {0xDA67, 0xDB23, 0xDA1D}, 0x7E},
        {4, 2, 0x00, {0xDA67, 0xDB23, 0xDA1D}, 0x00},
        {6, 0, 0x00, {0xDA67, 0xDB23, 0xDA1D}, 0x20},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(int(r.n));
        SetUp();
        kit_set_wram_word(0x7356, 0x0001);
        request(r.n, 0x3C3C, r.n == 3);
        const uint8_t set = [&] {
            for (const sound_request_kit::request& q : sound_request_kit::requests)
                if (q.n == r.n) return q.set;
            return uint8_t(0);
        }();
        EXPECT_EQ(wram[0x7352 + r.slot], set);
        EXPECT_EQ(wram[0x0001 + 0x0B], 0x00);
        EXPECT_EQ(wram[0x0001 + 0x0A], r.slot) << "dp $0A";
        EXPECT_EQ(wram[0x0001 + 0x14], r.offset) << "dp $14";
        EXPECT_EQ(wram[0x0001 + 0xBA], r.command_byte) << "dp $BA";
        EXPECT_EQ(handed(), r.handed);
    }
}

TEST_F(SoundRequest, SetAlreadyHeldIsNotRecordedAgain) {
    wram[0x7352] = 3;  // request 2's set, kind 0, in slot 0
    request(2);
    // $7356 is 0 and slot 0 already holds 3, so the set-slot call returns at $DB08 without handing
    // over $DB23; only the command $10 goes.
    EXPECT_EQ(handed(), (std::vector<uint16_t>{0xDA1D}));
    EXPECT_EQ(wram[0x0001 + 0x14], 0x00) << "set equals $7352: no offset";
}

TEST_F(SoundRequest, EndlessLoopsYieldAtTheirBranch) {
    const struct {
        uint16_t a;
        uint32_t resume;
        uint16_t number;
    } rows[] = {{0x00BA, 0x00D932, 0x00BA}, {0x12FF, 0x00D932, 0x00FF}, {0x0007, 0x00D9DD, 0x0007}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.a);
        SetUp();
        kit_enter_m0x0(row.a, 0, 0x3C3C);
        snes_cpu_context* ctx = &main_cpu_context;
        kit_refresh_neutralise();
        ctx->PB = 0;
        // Entered as after a JSL; the forced yield is what ends the spin, so the body must give up
        // at the looping branch with its stack depth back at 0.
        ctx->host_return_valid = 3;
        interp_sched_depth = 1;
        bounce_owner_depth = 1;
        interp_force_yield_at_test(300);
        const int32_t r = bank_00_D927_M0X0(ctx);
        interp_force_yield_clear();
        EXPECT_EQ(r, 0x40000000);
        EXPECT_EQ(yield_resume_pc, row.resume);
        EXPECT_EQ(recomp_stack.depth, 0);
        EXPECT_EQ(kit_wram_word(0x7340), row.number);
        interp_bridge_reset_activation();
    }
}

// $DAF8 entered by JSR with 8-bit registers.
class SetSlot : public SoundRequest {
  protected:
    kit_end_state set_slot(uint8_t set, uint8_t kind) {
        snes_cpu_context* c = &main_cpu_context;
        kit_enter_m0x0(0, 0, 0, 0x0001);
        c->S = 0x1FF0;
        kit_push_jsr_return(0xD9E4);
        c->flag_m = 1;
        c->flag_x = 1;
        // A carries $44 in its high byte under M = 1, so only the low byte is the set; cpu_pack_p
        // folds the widths into P before the runs.
        c->A = uint16_t(0x4400 | set);
        c->X = 0x0033;
        c->Y = kind;
        cpu_pack_p(c);
        EXPECT_EQ(bank00_like_differential(), "");
        return kit_run_body(bank_00_DAF8_M1X1, 0x00DAF8);
    }
    // Runs the interpreter and the body from one snapshot and compares their end states; restoring
    // the snapshot afterwards lets set_slot's own run start from the same state.
    std::string bank00_like_differential() {
        const kit_snapshot start = kit_take();
        const kit_end_state interp = kit_run_interpreted(0x00DAF8);
        kit_restore(start);
        const kit_end_state body = kit_run_body(bank_00_DAF8_M1X1, 0x00DAF8);
        std::string d = kit_compare(body, interp);
        if (body.result != 0) d += "body result; ";
        kit_restore(start);
        return d;
    }
};

TEST_F(SetSlot, KindsPickTheirSlot) {
    struct row {
        uint8_t kind, slot1_holds, slot0_holds;
        int written;  // slot written, -1 none
        uint8_t y_after;
    };
    // Kind 0 returns when slot 1 or slot 0 already holds set 7, kind 1 writes slot 1 unless it
    // holds 7, kind 2 writes slot 2, kind 7 skips the slot 1 check and uses slot 0; an early
    // return leaves Y at the kind, or 0 after LDY #0 for kind 7.
    const row rows[] = {
        {0, 7, 0, -1, 0}, {0, 0, 7, -1, 0}, {0, 0, 0, 0, 0}, {1, 0, 7, 1, 1},
        {1, 7, 0, -1, 1}, {2, 0, 0, 2, 2},  {7, 0, 0, 0, 0}, {7, 0, 7, -1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << int(r.kind) << " slot0 " << int(r.slot0_holds) << " slot1 "
                                        << int(r.slot1_holds));
        SetUp();
        wram[0x7352] = r.slot0_holds;
        wram[0x7353] = r.slot1_holds;
        wram[0x7354] = 0;
        // $99 shows whether dp $0A was written.
        wram[0x0001 + 0x0A] = 0x99;
        const kit_end_state end = set_slot(7, r.kind);
        EXPECT_EQ(end.result, 0);
        EXPECT_EQ(end.ctx.flag_m, 1);
        EXPECT_EQ(end.ctx.flag_x, 1);
        if (r.written < 0) {
            EXPECT_TRUE(handed().empty());
            EXPECT_EQ(wram[0x0001 + 0x0A], 0x99);
            EXPECT_EQ(end.ctx.Y, r.y_after);
        } else {
            EXPECT_EQ(wram[0x7352 + r.written], 7);
            EXPECT_EQ(wram[0x0001 + 0x0A], r.written);
            EXPECT_EQ(wram[0x0001 + 0x0B], 0);
            EXPECT_EQ(handed(), std::vector<uint16_t>{0xDB23});
        }
    }
}

// The set-slot call runs its body only when M and X are both set there; the
// request routine's own SEP #$30 sees to that, and with the routine's row
// holding only M1X1 a JSR at any other width goes to the interpreter.
TEST_F(SoundRequest, SetSlotRowHoldsOnlyM1X1) {
    const compiled_entry* row = nullptr;
    for (uint32_t i = 0; i < compiled_entry_count; i++)
        if (compiled_entry_table[i].pc24 == 0x00DAF8) row = &compiled_entry_table[i];
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->bodies[0], nullptr);
    EXPECT_EQ(row->bodies[1], nullptr);
    EXPECT_EQ(row->bodies[2], nullptr);
    EXPECT_EQ(row->bodies[3], bank_00_DAF8_M1X1);
}

TEST_F(SoundRequest, RequestPair) {
    // $D730 ends by calling $D7BD with A = 0, so the $5A5A planted at dp $BA becomes 0; request 0
    // hands over $DA40 before $D7CC.
    kit_set_wram_word(0x0001 + 0xBA, 0x5A5A);
    kit_enter_m0x0(0x7777, 0x1111, 0x2468, 0x0001);
    ASSERT_EQ(kit_long_differential(bank_00_D730_M0X0, 0x00D730), "");
    const kit_end_state end = kit_run_body_long(bank_00_D730_M0X0, 0x00D730);
    EXPECT_EQ(end.result, 0);
    EXPECT_EQ(end.ctx.Y, 0x2468);
    EXPECT_EQ(kit_wram_word(0x0001 + 0xBA), 0x0000);
    EXPECT_EQ(handed(), (std::vector<uint16_t>{0xDA40, 0xD7CC}));

    SetUp();
    // D = 0 here, so dp $BA is wram[$BA]; A = $1234 is stored low byte first.
    kit_enter_m0x0(0x1234, 0x1111, 0x2468, 0x0000);
    ASSERT_EQ(kit_long_differential(bank_00_D7BD_M0X0, 0x00D7BD), "");
    kit_run_body_long(bank_00_D7BD_M0X0, 0x00D7BD);
    EXPECT_EQ(wram[0xBA], 0x34);
    EXPECT_EQ(wram[0xBB], 0x12);
    EXPECT_EQ(handed(), std::vector<uint16_t>{0xD7CC});
}

}  // namespace
