// The transfer-list dispatcher $D29F and its targets against the interpreter,
// the list runner at $00:976E stood in by a routine that records A, X and Y:
// all 33 indices through the dispatcher, the lists each entry hands over, the
// two lists of $D3C8 in order and its n - 1 on a yield inside the first,
// $D6D9/$D70E by Y, $D330's packed row unpacked to $7F:0000, $D40B's cells by
// region byte, $5AD3 and Y (the loader at $AB81 registering them) and its
// negative-Y lists, and the spins at $D2A2 and $D2EB.
#include <gtest/gtest.h>

#include "tests/gen/bank00_a400/long_entry_kit.h"
#include "tests/gen/bank00_ce80/transfer_list_listing.h"

namespace {

struct runner_call {
    uint16_t a, x, y;
};

// The word at calls_at is the byte offset the recording routine has reached, so the loop steps by
// 6; an offset of 12 yields two records.
std::vector<runner_call> runner_calls() {
    std::vector<runner_call> calls;
    const uint16_t n = kit_wram_word(transfer_kit::calls_at);
    for (uint16_t k = 0; k < n; k += 6)
        calls.push_back({kit_wram_word(transfer_kit::records_at + k), kit_wram_word(transfer_kit::records_at + k + 2u),
                         kit_wram_word(transfer_kit::records_at + k + 4u)});
    return calls;
}

// The image is static, so it is built once and reloaded for every case. Tests that loop call
// SetUp() themselves, so each case starts from fresh WRAM and an empty record list.
class TransferLists : public ::testing::Test {
  protected:
    void SetUp() override {
        static const sa1_test_image image = transfer_kit::transfer_image();
        ASSERT_TRUE(kit_load(image));
        compiled_entry_unbind();
        prepare();
    }
    // Zeroes the record offset, marks the slot pool and sets the words the routines read. $53CF =
    // 2 picks packed row 2 for $D330, and $5AD3 = 0 picks table $D466 and list $D454 for $D40B.
    void prepare() {
        kit_fill_wram(31);
        kit_set_wram_word(transfer_kit::calls_at, 0);
        // A free slot pool: the loader's allocation finds slot $000A.
        for (uint16_t slot = 0; slot < 0x80; slot += 2) kit_set_wram_word(0x0022 + slot, slot < 0x0A ? 0 : 0xFFFF);
        kit_set_wram_word(0x352A, 0x0000);
        kit_set_wram_word(0x3524, 0xFFFF);
        kit_set_wram_word(0x53CF, 0x0002);
        kit_set_wram_word(0x5AD3, 0x0000);
    }
};

TEST_F(TransferLists, EveryIndexThroughTheDispatcher) {
    // Only indices 0 to 31 run here; index $20 spins and is covered by SpinsEndOnlyByAYield. Index
    // 11 ($D40B) gets Y = 3, because $1234 is positive and would select row $1234 of an 18-row
    // cell table.
    for (uint16_t i = 0; i < 32; i++) {
        SCOPED_TRACE(i);
        SetUp();
        const uint16_t y = i == 11 ? 0x0003 : 0x1234;
        kit_enter_m0x0(i, 0x5555, y);
        const transfer_kit::target& t = transfer_kit::targets[i];
        const bool sweep = i < 4 || i == 9 || i == 11 || i == 29 || i == 31;
        // Each case is first compared with the interpreter, then run again for its end state:
        // result 0, no frames left on recomp_stack and S back at $1FF0.
        ASSERT_EQ(kit_long_differential(bank_00_D29F_M0X0, 0x00D29F, nullptr, sweep), "");
        const kit_end_state end = kit_run_body_long(bank_00_D29F_M0X0, 0x00D29F);
        EXPECT_EQ(end.result, 0);
        EXPECT_EQ(recomp_stack.depth, 0);
        EXPECT_EQ(end.ctx.S, 0x1FF0);
        const std::vector<runner_call> calls = runner_calls();
        // Only plain entries have one known list, which must arrive with X = 0 and the caller's Y
        // unchanged.
        if (t.list != 0) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].a, t.list);
            EXPECT_EQ(calls[0].x, 0x0000);
            EXPECT_EQ(calls[0].y, y);
        }
    }
}

TEST_F(TransferLists, TwoListsInOrder) {
    // Index 9 is $D3C8.
    kit_enter_m0x0(0x0009, 0, 0x4444);
    ASSERT_EQ(kit_long_differential(bank_00_D3C8_M0X0, 0x00D3C8), "");
    kit_run_body_long(bank_00_D3C8_M0X0, 0x00D3C8);
    const std::vector<runner_call> calls = runner_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].a, 0xD3DC);
    EXPECT_EQ(calls[1].a, 0xD3E7);
}

// A runner that comes back with frames to unwind (3): the second list is
// not started and $D3C8 passes on one less.
int32_t runner_unwinding(snes_cpu_context*) { return 3; }

// A one-row override puts runner_unwinding at $00976E, so no record is written. A still holding
// $D3DC shows that the body stopped before loading its second list.
TEST_F(TransferLists, UnwindInTheFirstListReturnsOneLess) {
    static const sa1_test_image image = transfer_kit::transfer_image();
    ASSERT_EQ(kit_bind_program_table(image), 1);
    compiled_entry rows[1] = {};
    rows[0].pc24 = 0x00976E;
    rows[0].bodies[0] = runner_unwinding;
    const ram_guard_record guards[1] = {{0xFFFFFFFF, 0, 0}};
    compiled_entry_override_set(rows, 1, guards, 1);
    kit_enter_m0x0(0x0009, 0, 0x4444);
    main_cpu_context.PB = 0;
    main_cpu_context.host_return_valid = 3;
    const int32_t r = bank_00_D3C8_M0X0(&main_cpu_context);
    compiled_entry_override_clear();
    compiled_entry_unbind();
    EXPECT_EQ(r, 2);
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_EQ(main_cpu_context.A, 0xD3DC) << "the second list was not loaded";
    EXPECT_TRUE(runner_calls().empty());
}

// Y = 0 picks the first list, while $0001, $FFFF and $8000 all pick the second; in every case Y
// reaches the runner unchanged.
TEST_F(TransferLists, ListChosenByY) {
    struct row {
        compiled_body_fn body;
        uint16_t at, y, list;
    };
    const row rows[] = {
        {bank_00_D6D9_M0X0, 0xD6D9, 0x0000, 0xD6E9}, {bank_00_D6D9_M0X0, 0xD6D9, 0x0001, 0xD6F2},
        {bank_00_D6D9_M0X0, 0xD6D9, 0xFFFF, 0xD6F2}, {bank_00_D70E_M0X0, 0xD70E, 0x0000, 0xD71E},
        {bank_00_D70E_M0X0, 0xD70E, 0x8000, 0xD727},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.at << " Y " << r.y);
        SetUp();
        kit_enter_m0x0(0x0000, 0x0000, r.y);
        ASSERT_EQ(kit_long_differential(r.body, r.at), "");
        kit_run_body_long(r.body, r.at);
        const std::vector<runner_call> calls = runner_calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].a, r.list);
        EXPECT_EQ(calls[0].y, r.y);
    }
}

// Rows 0, 2 and 4 run with D both clear and set; cpu_pack_p folds flag_d into P. In binary mode,
// row v's three literal bytes land at $7F:0000, so wram[0x10000] is $41 + v and wram[0x10002] is
// $61 + v, and then $D351 runs.
TEST_F(TransferLists, PackedRowUnpackedThenItsList) {
    for (uint16_t v : {0, 2, 4}) {
        for (bool decimal : {false, true}) {
            SCOPED_TRACE(testing::Message() << "row " << v << " decimal " << decimal);
            SetUp();
            kit_set_wram_word(0x53CF, v);
            kit_enter_m0x0(0, 0, 0);
            main_cpu_context.flag_d = decimal;
            cpu_pack_p(&main_cpu_context);
            ASSERT_EQ(kit_long_differential(bank_00_D330_M0X0, 0x00D330, nullptr, v == 2 && !decimal), "");
            const kit_end_state end = kit_run_body_long(bank_00_D330_M0X0, 0x00D330);
            EXPECT_EQ(end.result, 0);
            if (decimal) continue;  // 3v in decimal picks another row; the differential covers it
            EXPECT_EQ(wram[0x10000], 0x41 + v);
            EXPECT_EQ(wram[0x10002], 0x61 + v);
            const std::vector<runner_call> calls = runner_calls();
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].a, 0xD351);
        }
    }
}

// The region byte lives in the image, so each case builds and loads its own image. $5AD3 = $0100
// has a zero low byte, so seeing table 1 chosen shows that the whole word is tested. The column
// follows the region: Y = 3 with region 1 reads cell (table, 3, 1).
TEST_F(TransferLists, CellsByRegionWordAndY) {
    for (int table = 0; table < 2; table++) {
        for (uint8_t region : {0x00, 0x01}) {
            for (uint16_t n : {0, 3, 17}) {
                SCOPED_TRACE(testing::Message() << "table " << table << " region " << int(region) << " Y " << n);
                sa1_test_image image = transfer_kit::transfer_image();
                image.set_region(region);
                ASSERT_TRUE(kit_load(image));
                compiled_entry_unbind();
                prepare();
                kit_set_wram_word(0x5AD3, table == 0 ? 0x0000 : 0x0100);
                kit_enter_m0x0(0x000B, 0x0016, n);
                ASSERT_EQ(kit_long_differential(bank_00_D40B_M0X0, 0x00D40B, nullptr, n == 3), "");
                const kit_end_state end = kit_run_body_long(bank_00_D40B_M0X0, 0x00D40B);
                EXPECT_EQ(end.result, 0);
                const uint16_t c = region != 0 ? 1 : 0;
                // The loader's slot $000A: address, $7F00 + bank, parameter $4000.
                EXPECT_EQ(kit_wram_word(0x0D2C), transfer_kit::cell_address(table, n, c));
                EXPECT_EQ(kit_wram_word(0x0DAC), uint16_t(0x7F00 | (transfer_kit::cell_bank(table, n, c) & 0xFF)));
                EXPECT_EQ(kit_wram_word(0x0F2C), 0x4000);
                // The JML to the loader never reaches the runner.
                EXPECT_TRUE(runner_calls().empty());
            }
        }
    }
}

// Y = $8000 is negative, so the cells are skipped. A zero $5AD3 gives list $D454 and a nonzero one
// gives $D45D, with X at 0 in both cases.
TEST_F(TransferLists, NegativeYRunsAList) {
    for (uint16_t word : {0x0000, 0x0001}) {
        SetUp();
        kit_set_wram_word(0x5AD3, word);
        kit_enter_m0x0(0, 0, 0x8000);
        ASSERT_EQ(kit_long_differential(bank_00_D40B_M0X0, 0x00D40B), "");
        kit_run_body_long(bank_00_D40B_M0X0, 0x00D40B);
        const std::vector<runner_call> calls = runner_calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].a, word == 0 ? 0xD454 : 0xD45D);
        EXPECT_EQ(calls[0].x, 0x0000);
    }
}

// A = $20 reaches index 32 and spins at $D2EB, while $21 and $8000 are unsigned at least $21 and
// spin at $D2A2. The forced yield ends the spin: the body returns 0x40000000 with the spin address
// as the resume PC, and more than 450 cycles show it kept looping.
TEST_F(TransferLists, SpinsEndOnlyByAYield) {
    const struct {
        uint16_t a;
        uint32_t resume;
    } rows[] = {{0x0020, 0x00D2EB}, {0x0021, 0x00D2A2}, {0x8000, 0x00D2A2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.a);
        SetUp();
        kit_enter_m0x0(row.a, 0, 0);
        snes_cpu_context* ctx = &main_cpu_context;
        kit_refresh_neutralise();
        ctx->PB = 0;
        ctx->host_return_valid = 3;
        interp_sched_depth = 1;
        bounce_owner_depth = 1;
        const uint64_t before = ctx->cpu_cycles;
        interp_force_yield_at_test(200);
        const int32_t r = bank_00_D29F_M0X0(ctx);
        interp_force_yield_clear();
        EXPECT_EQ(r, 0x40000000);
        EXPECT_EQ(yield_resume_pc, row.resume);
        EXPECT_EQ(recomp_stack.depth, 0);
        EXPECT_GT(ctx->cpu_cycles - before, 3u * 150);
        interp_bridge_reset_activation();
    }
}

}  // namespace
