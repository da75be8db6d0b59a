// $00:A5D2 (screen off), $00:A5EC (display set-up block), $00:BEF5 (block
// by number) and $00:BED3 (decompression into $7F:0000) against the
// interpreter with the yield sweep. The layer routines at $95BC, $9615,
// $966C and $96C5 are their own listings, called as bodies; each keeps the
// Y and X it receives in its RAM copies.
#include <gtest/gtest.h>

#include "src/gen/bank00_a400/bodies.h"
#include "tests/gen/bank00_a400/decompressor_listing.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"
#include "tests/gen/bank00_8b00/bank00_8b00_listings.h"

namespace {

// The four layer routines the set-up block calls, in call order; each receives Y and X from the
// next two words of the block.
constexpr uint16_t layer_entries[4] = {0x95BC, 0x9615, 0x966C, 0x96C5};

// Assembles the screen-off routine, the set-up block routine, the block-by-number lookup and the
// decompression wrapper, then places the data they read: an 18-byte block where byte i is $31 +
// 3*i, a lookup table and compressed input at $C2:1000.
sa1_test_image display_image() {
    // Marks an immediate as 16-bit; the listing cannot tell A's width from the preceding REP, so
    // each 16-bit immediate needs it.
    const bool w = true;
    sa1_test_image image;
    asm_listing off(0x00A5D2);
    off.line("STZ", am::abs, 0x72DC);
    off.line("SEP", am::imm, 0x20);
    off.line("LDA", am::imm, 0x80);
    off.line("STA", am::abs, 0x604C);
    off.line("STA", am::abs, 0x6097);
    off.line("STA", am::lng, 0x002100);
    off.line("REP", am::imm, 0x20);
    off.line("LDA", am::imm, 0xFFEF, w);
    off.line("STA", am::abs, 0x602E);
    off.line("RTL");
    // The screen-off routine must end exactly where the set-up block routine begins.
    EXPECT_EQ(off.here(), 0x00A5ECu);
    image.place(0x00A5D2, off.bytes);

    // Builds a long pointer at dp $BC: A holds the block address, and the stack byte at S+3 is the
    // bank byte of the JSL return, so the block is read from the caller's bank.
    asm_listing l(0x00A5EC);
    l.line("STA", am::dp, 0xBC);
    l.line("LDA", am::sr, 0x03);
    l.line("STA", am::dp, 0xBE);
    // The block's first word goes out split: low byte to $604E and $2105, high byte (after XBA) to
    // $604D and $2101; with the test block these are $31 and $34.
    l.line("LDA", am::dp_ind_long, 0xBC);
    l.line("SEP", am::imm, 0x20);
    l.line("STA", am::abs, 0x604E);
    l.line("STA", am::lng, 0x002105);
    l.line("XBA");
    l.line("STA", am::abs, 0x604D);
    l.line("STA", am::lng, 0x002101);
    l.line("REP", am::imm, 0x20);
    // Unrolled four times: the pointer advances 2, the word there goes to Y, it advances 2 more,
    // the next word goes to X, then the layer routine is called, so the words sit at offsets 2/4,
    // 6/8, 10/12 and 14/16.
    for (uint16_t entry : layer_entries) {
        l.line("INC", am::dp, 0xBC);
        l.line("INC", am::dp, 0xBC);
        l.line("LDA", am::dp_ind_long, 0xBC);
        l.line("TAY");
        l.line("INC", am::dp, 0xBC);
        l.line("INC", am::dp, 0xBC);
        l.line("LDA", am::dp_ind_long, 0xBC);
        l.line("TAX");
        l.line("JSL", am::lng, entry);
    }
    EXPECT_EQ(l.line("RTL"), 0x00A64Fu);
    image.place(0x00A5EC, l.bytes);

    place_layer_routines(image);
    std::vector<uint8_t> block;
    for (int i = 0; i < 18; i++) block.push_back(uint8_t(0x31 + 3 * i));
    image.place(0x00C000, block);
    // For the copy at $FFF8, the pointer's 16-bit increments wrap to $00:0000, where the test
    // copies bytes 8-17 into work RAM.
    image.place(0x00FFF8, block);

    // ASL turns the block number into a word index, and the long,X load takes the block address
    // from the table at $BF00; bit 15 of the number is shifted out, so $8000 selects entry 0.
    asm_listing by_number(0x00BEF5);
    by_number.line("ASL");
    by_number.line("TAX");
    by_number.line("LDA", am::lng_x, 0x00BF00);
    by_number.line("JSL", am::lng, 0x00A5EC);
    EXPECT_EQ(by_number.line("RTL"), 0x00BEFFu);
    image.place(0x00BEF5, by_number.bytes);
    // Entry 0 is $C000, entries 1 and 2 are zero, entry 3 is $FFF8; number 3 gives X = 6 and so
    // $FFF8.
    image.place(0x00BF00, {0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF});

    // Y = 0 as the output offset; PEA $7F7F followed by two PLBs sets DB to $7F and pulls both
    // pushed bytes, and the final PLB restores the caller's DB saved by PHB.
    asm_listing unpack(0x00BED3);
    unpack.line("LDY", am::imm, 0x0000, w);
    unpack.line("PHB");
    unpack.line("PEA", am::abs, 0x7F7F);
    unpack.line("PLB");
    unpack.line("PLB");
    unpack.line("JSL", am::lng, 0x00AA63);
    unpack.line("PLB");
    EXPECT_EQ(unpack.line("RTL"), 0x00BEE1u);
    image.place(0x00BED3, unpack.bytes);
    image.place(0x00AA55, decompressor_listing());
    // Compressed input at the address formed by the A = $1000 and X = $00C2 the decompression test
    // passes.
    image.place(0xC21000, {0x02, 0x41, 0x42, 0x43, 0xFF});
    return image;
}

class DisplaySetup : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kit_load(display_image()));
        compiled_entry_unbind();
        kit_fill_wram(31);
    }
};

TEST_F(DisplaySetup, ScreenOff) {
    kit_enter_m0x0(0x1111, 0x2222, 0x3333);
    EXPECT_EQ(kit_long_differential(bank_00_A5D2_M0X0, 0x00A5D2), "");
    const kit_end_state e = kit_run_body_long(bank_00_A5D2_M0X0, 0x00A5D2);
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(e.ctx.A, 0xFFEF);
    EXPECT_EQ(wram[0x604C], 0x80);
    EXPECT_EQ(wram[0x6097], 0x80);
    EXPECT_EQ(kit_wram_word(0x72DC), 0x0000);
    EXPECT_EQ(kit_wram_word(0x602E), 0xFFEF);
}

// Both block addresses, each with D zero and nonzero, so that the dp pointer at $BC and the
// scratch byte at $B6 are checked relative to D.
TEST_F(DisplaySetup, BlocksAtC000AndFFF8) {
    for (uint16_t at : {0xC000, 0xFFF8}) {
        for (uint16_t d : {0x0000, 0x0101}) {
            SCOPED_TRACE(testing::Message() << std::hex << at << " D " << d);
            // SetUp runs again on each pass to reload the image and refill work RAM, because the
            // fixture runs it only once per test.
            SetUp();
            // The block at $FFF8 wraps to $00:0000 for its last ten bytes.
            for (int i = 8; i < 18; i++) wram[i - 8] = uint8_t(0x31 + 3 * i);
            kit_enter_m0x0(at, 0x0000, 0x0000, d);
            EXPECT_EQ(kit_long_differential(bank_00_A5EC_M0X0, 0x00A5EC), "");
            const kit_end_state e = kit_run_body_long(bank_00_A5EC_M0X0, 0x00A5EC);
            ASSERT_EQ(e.result, 0);
            EXPECT_EQ(wram[0x604E], 0x31);
            EXPECT_EQ(wram[0x604D], 0x34);
            for (int k = 0; k < 4; k++) {
                // For layer k, Y comes from block bytes 2+4k and 3+4k and X from 4+4k and 5+4k;
                // for k = 0, Y is $3A37.
                const int y = 2 + 4 * k, x = 4 + 4 * k;
                EXPECT_EQ(kit_wram_word(layer_listings[k].y_copy),
                          uint16_t((0x31 + 3 * y) | (0x31 + 3 * (y + 1)) << 8));
                EXPECT_EQ(kit_wram_word(layer_listings[k].x_copy),
                          uint16_t((0x31 + 3 * x) | (0x31 + 3 * (x + 1)) << 8));
            }
            // Four passes of two double increments leave the pointer 16 past the block; from $FFF8
            // that wraps to $0008.
            EXPECT_EQ(kit_wram_word(uint16_t(d + 0xBC)), uint16_t(at + 16));
            // Layers in the order BG1-BG4, each through its own registers;
            // the shared scratch dp $B6 ends with BG4's screen size.
            std::vector<uint32_t> want = {0x002105, 0x002101};
            for (const layer_listing_operands& o : layer_listings)
                for (uint32_t r : {o.nba, o.sc, o.hofs, o.hofs, o.vofs, o.vofs}) want.push_back(r);
            std::vector<uint32_t> io;
            for (const bus_trace_entry& w : bus_trace_entries())
                if ((w.address & 0xFFFF) >= 0x2100 && (w.address & 0xFFFF) < 0x2200) io.push_back(w.address);
            EXPECT_EQ(io, want);
            // Byte 16 is $61, so the low two bits give 1.
            EXPECT_EQ(wram[uint16_t(d + 0xB6)], (0x31 + 3 * 16) & 3);
            // High nibble of byte 9 ($4C) combined with the high nibble of byte 5 ($40) shifted
            // down gives $44.
            EXPECT_EQ(wram[0x6054], uint8_t(((0x31 + 3 * 9) & 0xF0) | (0x31 + 3 * 5) >> 4));
            EXPECT_EQ(wram[0x6055], uint8_t(((0x31 + 3 * 17) & 0xF0) | (0x31 + 3 * 13) >> 4));
        }
    }
}

TEST_F(DisplaySetup, BlockByNumber) {
    // $8000 loses its top bit to the ASL and selects entry 0; $2080 gives X = $4100, so the long,X
    // read carries past the bank to $01:0000.
    for (uint16_t k : {0x0000, 0x0003, 0x8000, 0x2080}) {
        SCOPED_TRACE(k);
        SetUp();
        kit_set_wram_word(0x0000, 0xC000);  // $01:0000, read for k = $2080
        kit_enter_m0x0(k, 0x0000, 0x0000);
        EXPECT_EQ(kit_long_differential(bank_00_BEF5_M0X0, 0x00BEF5), "");
    }
}

// DB enters as $7E and must come back unchanged, while the output lands at $7F:0000, which is wram
// offset $10000.
TEST_F(DisplaySetup, DecompressionIntoBank7F) {
    kit_enter_m0x0(0x1000, 0x00C2, 0x1234, 0x0000, 0x7E);
    EXPECT_EQ(kit_long_differential(bank_00_BED3_M0X0, 0x00BED3), "");
    const kit_end_state e = kit_run_body_long(bank_00_BED3_M0X0, 0x00BED3);
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(e.ctx.DB, 0x7E);
    EXPECT_EQ(wram[0x10000], 0x41);
    EXPECT_EQ(wram[0x10002], 0x43);
}

}  // namespace
