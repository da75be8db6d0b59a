// The sixteen entries into the six-word colour set copy ($CE1C-$CE76) and
// their shared tail against the interpreter, over a bank $C6 of
// self-addressed words: each entry with the first and second set, slot 2
// and another slot, binary and decimal mode (the +12 step is a decimal sum:
// $05A4 gives $0616), and the yield sweep of each entry kind.
#include <gtest/gtest.h>

#include "src/gen/bank00_a400/bodies.h"
#include "tests/gen/bank00_a400/colour_block_copy_listing.h"
#include "tests/gen/bank00_a400/colour_set_listing.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"

namespace {

// The second set's offset when the +12 step is a decimal sum.
uint16_t decimal_second_set(uint16_t offset) {
    const uint16_t sums[][2] = {
        {0x0460, 0x0472}, {0x0478, 0x048A}, {0x0514, 0x0526}, {0x052C, 0x053E}, {0x0544, 0x0556}, {0x055C, 0x056E},
        {0x0574, 0x0586}, {0x058C, 0x059E}, {0x05A4, 0x0616}, {0x05BC, 0x062E}, {0x05D4, 0x0646}, {0x05EC, 0x065E},
        {0x0604, 0x0616}, {0x061C, 0x062E}, {0x0634, 0x0646}, {0x064C, 0x065E}, {0x0664, 0x0676},
    };
    for (const auto& s : sums)
        if (s[0] == offset) return s[1];
    ADD_FAILURE() << "no decimal sum for " << offset;
    return 0;
}

sa1_test_image colour_set_image() {
    sa1_test_image image;
    place_self_addressed_bank_c6(image);
    colour_set_kit::place_colour_set_listing(image);
    return image;
}

class ColourSetCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kit_load(colour_set_image()));
        compiled_entry_unbind();
        kit_fill_wram(46);
    }
};

TEST_F(ColourSetCopy, EveryEntryMatchesTheInterpreter) {
    for (const colour_set_kit::colour_entry& e : colour_set_kit::entries) {
        for (int second = 0; second < 2; second++) {
            for (uint16_t slot : {0x0000, 0x0002, 0x0004}) {
                for (int decimal = 0; decimal < 2; decimal++) {
                    SCOPED_TRACE(testing::Message() << std::hex << e.at << " second " << second << " slot " << slot
                                                    << " decimal " << decimal);
                    SetUp();
                    kit_set_wram_word(0x367D, uint16_t(second));
                    kit_set_wram_word(0x578D, 0x0000);
                    // Kind 1 takes Y as the slot; the others look it up at $16A2 + Y.
                    const uint16_t y = e.kind == 1 ? slot : 0x0010;
                    kit_set_wram_word(0x16A2 + 0x0010, slot);
                    kit_set_wram_word(0x00D2, 0x4455);
                    kit_enter_m0x0(0x005E, 0x005E, y);
                    main_cpu_context.flag_d = uint8_t(decimal);
                    cpu_pack_p(&main_cpu_context);
                    const bool sweep = slot == 0 && decimal == 0 && second == 1;
                    EXPECT_EQ(kit_long_differential(e.body, e.at, nullptr, sweep), "");
                    const kit_end_state r = kit_run_body_long(e.body, e.at);
                    ASSERT_EQ(r.result, 0);
                    uint16_t offset = e.kind == 4 && slot != 0 ? e.other : e.offset;
                    EXPECT_EQ(kit_wram_word(0x5535 + slot), offset);
                    if (second) offset = decimal ? decimal_second_set(offset) : uint16_t(offset + 12);
                    const uint16_t destination = slot == 2 ? 0x6462 : 0x6442;
                    for (uint16_t k = 0; k < 6; k++)
                        EXPECT_EQ(kit_wram_word(destination + 2 * k), uint16_t(offset + 2 * k)) << k;
                    EXPECT_EQ(r.ctx.Y, 0x4455);
                    EXPECT_EQ(r.ctx.flag_c, slot >= 2);
                }
            }
        }
    }
}

TEST_F(ColourSetCopy, DecimalStepFrom05A4Is0616) {
    kit_set_wram_word(0x367D, 0x0001);
    kit_set_wram_word(0x578D, 0x0000);
    kit_set_wram_word(0x16A2, 0x0000);
    kit_enter_m0x0(0, 0, 0);
    main_cpu_context.flag_d = 1;
    cpu_pack_p(&main_cpu_context);
    const kit_end_state r = kit_run_body_long(bank_00_CE4C_M0X0, 0x00CE4C);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.ctx.X, 0x0616);
    EXPECT_EQ(kit_wram_word(0x6442), 0x0616);
}

}  // namespace
