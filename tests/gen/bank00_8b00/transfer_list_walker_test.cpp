// $00:976E, the transfer-list walker, against the interpreter on its
// listing with the yield sweep, calling the bodies of the VRAM transfer
// request and the decompressor: an empty list, plain and packed records,
// a list that runs into the next bank, and the immediate mode.
#include <gtest/gtest.h>

#include "src/gen/bank00_8b00/bodies.h"
#include "tests/gen/bank00_8b00/range_kit.h"

namespace {

// Lists in bank $00: records of kind, count, source (3 bytes), VRAM word.
constexpr uint16_t empty_list = 0xB000;
// One record: kind $04, count $0002, source $7E:1000, VRAM $3000, then the end byte $FF.
constexpr uint16_t plain_list = 0xB010;
// Kind $80 marks a packed record whose source is the stream at $C2:1000.
constexpr uint16_t packed_list = 0xB030;
// Three records: a plain one, packed kind $84 and plain kind $7F, so only bit 7 of the kind
// selects expansion.
constexpr uint16_t mixed_list = 0xB050;
// The eight record bytes fill $FFF8-$FFFF, so the end byte has to be read at $01:0000.
constexpr uint16_t crossing_list = 0xFFF8;

sa1_test_image walker_image() {
    sa1_test_image image = range_image();
    image.place(empty_list, {0xFF, 0x5A});
    image.place(plain_list, {0x04, 0x02, 0x00, 0x00, 0x10, 0x7E, 0x00, 0x30, 0xFF, 0x11});
    image.place(packed_list, {0x80, 0x03, 0x00, 0x00, 0x10, 0xC2, 0x40, 0x30, 0xFF});
    image.place(mixed_list, {0x00, 0x04, 0x00, 0x20, 0x10, 0x7E, 0x00, 0x31, 0x84, 0x03, 0x00, 0x00, 0x10, 0xC2,
                             0x80, 0x31, 0x7F, 0x02, 0x00, 0x40, 0x10, 0x7E, 0xC0, 0x31, 0xFF});
    image.place(crossing_list, {0x00, 0x02, 0x00, 0x00, 0x10, 0x7E, 0x00, 0x32});
    return image;
}

class transfer_list_walker : public range_fixture {
protected:
    // Same steps as range_fixture::SetUp but with this file's image, its own fill seed, and the
    // queue words set to queue mode ($604B = 0), read offset $0100, write offset 0 and total 0.
    void SetUp() override {
        static const sa1_test_image image = walker_image();
        ASSERT_TRUE(kit_load(image));
        compiled_entry_unbind();
        kit_fill_wram(23);
        snes_write8(ctx, 0x00, 0x2226, 0x80);
        snes_write8(ctx, 0x00, 0x2100, 0x80);
        // Work RAM $0000, which bank $01 mirrors, supplies the end byte the crossing list runs
        // into.
        wram[0x0000] = 0xFF;  // $01:0000, where the crossing list ends
        set_word(0x604B, 0x0000);
        set_word(0x601A, 0x0100);
        set_word(0x601C, 0x0000);
        set_word(0x601E, 0x0000);
        recomp_fault_counts_reset();
    }
    // The walker entered as its loaders leave it: A = the list, X = $0000.
    void walk(uint16_t list, uint16_t d) { kit_enter_m0x0(list, 0x0000, 0x9999, d, 0x12); }
    // Queue slot i as the walker's requests left it.
    std::vector<uint8_t> slot(uint32_t i) {
        std::vector<uint8_t> s;
        // Slots are 8 bytes from $6100, read through the bank $00 bus.
        for (uint16_t b = 0; b < 8; b++) s.push_back(snes_read8(ctx, 0x00, uint16_t(0x6100 + 8 * i + b)));
        return s;
    }
};

// The walk still copies the first two list bytes to dp $94..$95 before the $FF stops it; A returns
// $00FF with carry set and Y 0.
TEST_F(transfer_list_walker, an_empty_list_makes_no_call) {
    for (uint16_t d : {0x0000, 0x0101}) {
        SCOPED_TRACE(d);
        SetUp();
        walk(empty_list, d);
        ASSERT_EQ(kit_long_differential(bank_00_976E_M0X0, 0x00976E), "");
        const uint64_t cycles = ctx->cpu_cycles;
        const kit_end_state e = kit_run_body_long(bank_00_976E_M0X0, 0x00976E);
        ASSERT_EQ(e.result, 0);
        // 50 cycles, plus 4 when D's low byte is non-zero.
        EXPECT_EQ(e.ctx.cpu_cycles - cycles, 50u + (d & 0xFF ? 4 : 0));
        EXPECT_EQ(e.ctx.DB, 0x40);
        EXPECT_EQ(e.ctx.A, 0x00FF);
        EXPECT_EQ(e.ctx.Y, 0x0000);
        EXPECT_EQ(e.ctx.flag_c, 1);
        EXPECT_EQ(e.ctx.flag_z, 0);
        EXPECT_EQ(wram[uint16_t(d + 0x94)], 0xFF);
        EXPECT_EQ(wram[uint16_t(d + 0x95)], 0x5A);
        EXPECT_EQ(word(0x601C), 0x0000) << "nothing queued";
    }
}

TEST_F(transfer_list_walker, a_plain_record_is_queued_as_it_stands) {
    for (uint16_t d : {0x0000, 0x0101}) {
        SCOPED_TRACE(d);
        SetUp();
        walk(plain_list, d);
        ASSERT_EQ(kit_long_differential(bank_00_976E_M0X0, 0x00976E), "");
        const uint64_t cycles = ctx->cpu_cycles;
        const kit_end_state e = kit_run_body_long(bank_00_976E_M0X0, 0x00976E);
        ASSERT_EQ(e.result, 0);
        // 50 for the walk's ends, 87 for the record, 133 for the request.
        EXPECT_EQ(e.ctx.cpu_cycles - cycles, 50u + 87 + 133 + (d & 0xFF ? 4 + 8 + 5 : 0));
        // A plain record is copied into slot 0 byte for byte.
        EXPECT_EQ(slot(0), std::vector<uint8_t>({0x04, 0x02, 0x00, 0x00, 0x10, 0x7E, 0x00, 0x30}));
        // The write offset advances by one slot; the total becomes 0 + count 2 + $60 = $0062.
        EXPECT_EQ(word(0x601C), 0x0008);
        EXPECT_EQ(word(0x601E), 0x0062);
        // Y is the list offset after one 8-byte record.
        EXPECT_EQ(e.ctx.Y, 0x0008);
        EXPECT_EQ(e.ctx.S, 0x1FF0);
    }
}

// The stream expands to $41 $42 $43 at $7F:0000, and the queued slot has bit 7 of the kind cleared
// and its source rewritten to $7F:0000.
TEST_F(transfer_list_walker, a_packed_record_is_expanded_into_7F0000_first) {
    walk(packed_list, 0x0000);
    ASSERT_EQ(kit_long_differential(bank_00_976E_M0X0, 0x00976E), "");
    const kit_end_state e = kit_run_body_long(bank_00_976E_M0X0, 0x00976E);
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(wram[0x10000], 0x41);
    EXPECT_EQ(wram[0x10001], 0x42);
    EXPECT_EQ(wram[0x10002], 0x43);
    EXPECT_EQ(slot(0), std::vector<uint8_t>({0x00, 0x03, 0x00, 0x00, 0x00, 0x7F, 0x40, 0x30}));
    EXPECT_EQ(e.ctx.DB, 0x40);
    EXPECT_EQ(e.ctx.S, 0x1FF0);
}

// Run with D $0101. Slots 0, 1 and 2 take the records in list order, and the write offset reaches
// 3 × 8 = $18.
TEST_F(transfer_list_walker, a_mixed_list_queues_every_record_in_order) {
    walk(mixed_list, 0x0101);
    ASSERT_EQ(kit_long_differential(bank_00_976E_M0X0, 0x00976E), "");
    const kit_end_state e = kit_run_body_long(bank_00_976E_M0X0, 0x00976E);
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(slot(0), std::vector<uint8_t>({0x00, 0x04, 0x00, 0x20, 0x10, 0x7E, 0x00, 0x31}));
    EXPECT_EQ(slot(1), std::vector<uint8_t>({0x04, 0x03, 0x00, 0x00, 0x00, 0x7F, 0x80, 0x31}));
    EXPECT_EQ(slot(2), std::vector<uint8_t>({0x7F, 0x02, 0x00, 0x40, 0x10, 0x7E, 0xC0, 0x31}));
    EXPECT_EQ(word(0x601C), 0x0018);
    EXPECT_EQ(e.ctx.Y, 0x0018);
}

TEST_F(transfer_list_walker, a_list_runs_on_into_the_next_bank) {
    walk(crossing_list, 0x0000);
    ASSERT_EQ(kit_long_differential(bank_00_976E_M0X0, 0x00976E), "");
    const kit_end_state e = kit_run_body_long(bank_00_976E_M0X0, 0x00976E);
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(slot(0), std::vector<uint8_t>({0x00, 0x02, 0x00, 0x00, 0x10, 0x7E, 0x00, 0x32}));
    // Y 8 means the walker read the end byte straight after the record that ends at $FFFF.
    EXPECT_EQ(e.ctx.Y, 0x0008) << "the end byte read at $01:0000";
}

TEST_F(transfer_list_walker, in_immediate_mode_each_record_runs_on_channel_1) {
    // $8000 at $604B selects immediate mode, in which no slot is written.
    set_word(0x604B, 0x8000);
    walk(mixed_list, 0x0000);
    ASSERT_EQ(kit_long_differential(bank_00_976E_M0X0, 0x00976E), "");
    const kit_end_state e = kit_run_body_long(bank_00_976E_M0X0, 0x00976E);
    ASSERT_EQ(e.result, 0);
    size_t starts = 0;
    // A write of $02 to $420B starts channel 1; there is one per record, three for the mixed list.
    for (const bus_trace_entry& w : bank00_ordered_writes()) starts += w.address == 0x00420B && w.value == 0x02;
    EXPECT_EQ(starts, 3u);
    EXPECT_EQ(word(0x601C), 0x0000) << "nothing queued";
}

}  // namespace
