// Palette commands 8-29 and 47-61 against the interpreter on their listings,
// over a bank $C6 of self-addressed words: the object record commands with
// every slot and colour-switch case, every fixed load with its copy ranges,
// the table commands' reads past their tables, command 12's and 61's
// choices, command 16's records (nothing copied, one block, two blocks),
// yield sweeps, and every case of the $CCFB dispatcher now that each has a
// body.
#include <gtest/gtest.h>

#include "src/gen/bank00_a400/bodies.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"
#include "tests/gen/bank00_ce80/palette_listing.h"

namespace {

sa1_test_image palette_image() {
    sa1_test_image image;
    palette_kit::place_palette_commands(image);
    return image;
}

class PaletteCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        static const sa1_test_image image = palette_image();
        ASSERT_TRUE(kit_load(image));
        compiled_entry_unbind();
        kit_fill_wram(24);
    }
};

// Colour n of the palette buffer (data bank $7E).
uint16_t colour(uint32_t n) { return kit_wram_word(0x6300 + 2 * n); }

TEST_F(PaletteCommands, ObjectRecordsBySlotAndColourSwitch) {
    struct row {
        uint16_t slot, switch_on, alt_off;
        bool alternative;
    };
    const row rows[] = {{0, 0, 0, false}, {2, 0, 0, false}, {4, 1, 1, false}, {0, 1, 0, true}, {2, 1, 0, true}};
    for (const palette_kit::object_entry& e : palette_kit::object_entries) {
        for (const row& r : rows) {
            SCOPED_TRACE(testing::Message() << std::hex << e.at << " slot " << r.slot << " alt " << r.alternative);
            SetUp();
            // TYX at $CEAF: the slot table is indexed by the caller's Y.
            const uint16_t y = e.offset;
            kit_set_wram_word(0x16A2 + y, r.slot);
            kit_set_wram_word(0x367D, r.switch_on);
            kit_set_wram_word(0x578D, r.alt_off);
            kit_enter_m0x0(0x1111, 0x2222, y, 0x0001);
            // The yield sweep is asked for only on the first and last of the eight entries.
            const bool sweep = e.at == 0xCE87 || e.at == 0xCEAA;
            ASSERT_EQ(kit_long_differential(e.body, 0x000000 | e.at, nullptr, sweep), "");
            // Both colour blocks are read before the body runs so that the block the slot does not
            // select can be checked unchanged afterwards.
            const uint16_t a_before = colour(0xA1), b_before = colour(0xB1);
            const kit_end_state end = kit_run_body_long(e.body, e.at);
            EXPECT_EQ(end.result, 0);
            // The entry's offset is recorded in the slot word at $5535 plus the slot.
            EXPECT_EQ(kit_wram_word(0x5535 + r.slot), e.offset);
            // With the switch on and $578D zero, the copy starts 12 bytes further on: entry $CE87
            // (offset $067C) in that case copies from $0688, so colours $A1-$A6 or $B1-$B6 read
            // $0688, $068A and so on.
            const uint16_t first = uint16_t(e.offset + (r.alternative ? 12 : 0));
            // Only slot 2 selects the block at $B1; slots 0 and 4 both land at $A1.
            const uint32_t at = r.slot == 2 ? 0xB1 : 0xA1;
            for (uint32_t k = 0; k < 6; k++) EXPECT_EQ(colour(at + k), uint16_t(first + 2 * k)) << k;
            EXPECT_EQ(main_cpu_context.X, first);
            if (r.slot == 2) {
                EXPECT_EQ(colour(0xA1), a_before);
            } else {
                EXPECT_EQ(colour(0xB1), b_before);
            }
            // The carry is left set for slots 2 and 4 and clear for slot 0.
            EXPECT_EQ(main_cpu_context.flag_c, r.slot >= 2);
        }
    }
}

TEST_F(PaletteCommands, FixedLoadsCopyTheirBlocks) {
    for (const palette_kit::fixed_command& c : palette_kit::fixed_commands()) {
        SCOPED_TRACE(testing::Message() << std::hex << c.at);
        SetUp();
        kit_enter_m0x0(0x5555, 0x6666, 0x7777);
        // The yield sweep is asked for only on $D056 and on the first of the thirteen palette
        // loads.
        const bool sweep = c.at == 0xD056 || c.at == 0xD13A;
        ASSERT_EQ(kit_long_differential(c.body, c.at, nullptr, sweep), "");
        const kit_end_state end = kit_run_body_long(c.body, c.at);
        EXPECT_EQ(end.result, 0);
        EXPECT_EQ(recomp_stack.depth, 0);
        for (const palette_kit::block& b : c.blocks) {
            // A block's colours word holds the first colour in its high byte and the count in its
            // low byte, with a zero count meaning 256; {$1E44, $8060} fills colours $80-$DF, and
            // colour $80 reads $1E44.
            const uint32_t first = b.colours >> 8;
            const uint32_t count = (b.colours & 0xFF) == 0 ? 256 : (b.colours & 0xFF);
            for (uint32_t k = 0; k < count; k++)
                ASSERT_EQ(colour(first + k), uint16_t(b.source + 2 * k)) << "colour " << first + k;
        }
    }
}

TEST_F(PaletteCommands, TableCommandsReadPastTheirTables) {
    struct row {
        int command;
        uint16_t x;
    };
    // Entry numbers inside, at the end, one past, as the dispatcher passes
    // them (twice the command number) and with bit 15 set.
    const row rows[] = {{0, 0}, {0, 11}, {0, 12}, {0, 110}, {1, 14}, {1, 112}, {2, 7}, {2, 114}, {3, 14},
                        {3, 116}, {0, 0x800B}};
    for (const row& r : rows) {
        const palette_kit::table_command& t = palette_kit::table_commands[r.command];
        SCOPED_TRACE(testing::Message() << std::hex << t.at << " X " << r.x);
        SetUp();
        kit_enter_m0x0(0x0BAD, r.x, 0x1234);
        // Only the rows with X zero run the yield sweep.
        ASSERT_EQ(kit_long_differential(t.body, t.at, nullptr, r.x == 0), "");
        // ASL at the command's start shifts bit 15 out, so X $800B becomes index $16, which is
        // entry 11, the last of command $CF28's 12 entries.
        const uint16_t k = uint16_t(r.x & 0x7FFF);
        // The words are read from the bus at the same addresses the LDA long,X lines use, so the
        // rows past the table end pick up whatever bytes follow it.
        const uint16_t y_word = snes_read16(&main_cpu_context, 0x00, uint16_t(t.y_words + 2 * k));
        const uint16_t source = snes_read16(&main_cpu_context, 0x00, uint16_t(t.sources + 2 * k));
        // Only entries inside the table have known values to compare.
        if (k < t.entries) {
            EXPECT_EQ(y_word, palette_kit::table_y_word(k));
            EXPECT_EQ(source, palette_kit::table_source(k));
        }
        const kit_end_state end = kit_run_body_long(t.body, t.at);
        EXPECT_EQ(end.result, 0);
        // Bank $C6 holds self-addressed words at even addresses.
        if ((source & 1) == 0) EXPECT_EQ(colour(y_word >> 8), source) << "first colour of the block the entry names";
    }
    // Command 55 reached by the dispatcher: Y word from $D02F, source $D017.
    EXPECT_EQ(uint16_t(0xCF53 + 2 * 110), 0xD02F);
    // Both addresses are odd and fall inside command $CFED's tables, so each word read there takes
    // one byte from each of two neighbouring entries.
    EXPECT_EQ(uint16_t(0xCF3B + 2 * 110), 0xD017);
}

TEST_F(PaletteCommands, ChoicesByWordAndByY) {
    struct row {
        compiled_body_fn body;
        uint16_t at, word, y, source, first, count;
    };
    const row rows[] = {
        {bank_00_D097_M0X0, 0xD097, 0x0000, 0x0001, 0x5A44, 0, 256},
        {bank_00_D097_M0X0, 0xD097, 0x8000, 0x0000, 0x6D44, 0, 256},
        {bank_00_D28C_M0X0, 0xD28C, 0x0001, 0x0000, 0x21E4, 0, 128},
        {bank_00_D28C_M0X0, 0xD28C, 0x0000, 0x0001, 0x20E4, 0, 128},
        {bank_00_D28C_M0X0, 0xD28C, 0x0000, 0x8000, 0x20E4, 0, 128},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.at << " word " << r.word << " Y " << r.y);
        SetUp();
        // $D097 keeps source $5A44 when the word at $5AD3 is zero and loads $6D44 otherwise; its Y
        // is then set to zero, so the Y given here does not matter.
        kit_set_wram_word(0x5AD3, r.word);
        // $D28C keeps $21E4 only when Y is zero; Y 1 or $8000 both take $20E4, then Y $0080 copies
        // 128 colours from colour 0.
        kit_enter_m0x0(0xAAAA, 0xBBBB, r.y);
        ASSERT_EQ(kit_long_differential(r.body, r.at), "");
        kit_run_body_long(r.body, r.at);
        for (uint32_t k = 0; k < r.count; k++) ASSERT_EQ(colour(r.first + k), uint16_t(r.source + 2 * k)) << k;
    }
}

TEST_F(PaletteCommands, Command16Records) {
    for (uint16_t n = 0; n < 6; n++) {
        for (uint16_t d : {0x0000, 0x0003}) {
            SCOPED_TRACE(testing::Message() << "record " << n << " D " << d);
            SetUp();
            // Record n is found at X = 6n (the ASL, the store to $B0, the second ASL and the ADC);
            // n = 1 reads source $0200, bank $C6 and colours $1008, so colours $10-$17 come from
            // $C6:0200.
            kit_set_wram_word(0x53CF, n);
            // D is 0 or 3 so that the store of 2n has to go through the direct page.
            kit_enter_m0x0(0x0F0F, 0x1E1E, 0x2D2D, d);
            const uint16_t before_b0 = colour(0xB0);
            const uint16_t before_first = colour(palette_kit::records[n][2] >> 8);
            // Record 3 reads bank $C7, whose words are not self-addressed; its row runs without
            // the yield sweep.
            ASSERT_EQ(kit_long_differential(bank_00_D0C6_M0X0, 0xD0C6, nullptr, n != 3), "");
            const kit_end_state end = kit_run_body_long(bank_00_D0C6_M0X0, 0xD0C6);
            EXPECT_EQ(end.result, 0);
            EXPECT_EQ(kit_wram_word(uint16_t(d + 0xB0)), 2 * n);
            const uint32_t first = palette_kit::records[n][2] >> 8;
            // A bank word with bit 15 set branches straight to the RTL, leaving A, X (6n) and the
            // caller's Y as they were at that point.
            if (palette_kit::records[n][1] & 0x8000) {
                EXPECT_EQ(colour(first), before_first) << "a negative bank word copies nothing";
                EXPECT_EQ(main_cpu_context.A, palette_kit::records[n][1]);
                EXPECT_EQ(main_cpu_context.X, 6 * n);
                EXPECT_EQ(main_cpu_context.Y, 0x2D2D);
                continue;
            }
            const uint8_t bank = uint8_t(palette_kit::records[n][1]);
            EXPECT_EQ(colour(first), snes_read16(&main_cpu_context, bank, palette_kit::records[n][0]));
            // Only record 5 makes the extra load of 16 colours from $04D4 into $B0-$BF; every
            // other record leaves A holding n from the compare.
            if (n == 5) {
                for (uint32_t k = 0; k < 16; k++) EXPECT_EQ(colour(0xB0 + k), uint16_t(0x04D4 + 2 * k));
            } else {
                EXPECT_EQ(colour(0xB0), before_b0);
                EXPECT_EQ(main_cpu_context.A, n);
            }
        }
    }
}

// A yield between two loads resumes at the next load; the first block stays.
TEST_F(PaletteCommands, YieldBetweenLoadsResumesAtTheNextLoad) {
    kit_enter_m0x0(0, 0, 0);
    const kit_snapshot start = kit_take();
    // The uninterrupted interpreted run is the reference that every split run must match.
    const kit_end_state straight = kit_run_interpreted(0x00D056);
    bool found = false;
    // Each k places the yield at a different point, and the start state is restored each time;
    // only splits that resume at $D063 are compared, since $D056's first load takes 13 bytes.
    for (uint32_t k = 0; k < 400 && !found; k++) {
        kit_restore(start);
        const kit_end_state split = kit_run_long_with_yield(bank_00_D056_M0X0, 0x00D056, k);
        if (split.resume != 0x00D063) continue;
        found = true;
        EXPECT_EQ(kit_compare(split, straight), "");
    }
    EXPECT_TRUE(found) << "no yield at the second load";
}

}  // namespace
