// The emulation-mode stack on an assembled cartridge through the headless
// runner: JSL, PLB and PEA reach outside page 1 while they run, PHA wraps.
#include <gtest/gtest.h>

#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

// The cartridge stores its results in WRAM bytes $10 to $19 and a finish marker at $30, which must
// read $A5 before any other byte is checked.
TEST(emulation_stack_rom, sixteen_bit_stack_instructions_leave_page_one_while_they_run) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "emulation_stack"))) << runner.error();
    runner.run_frames(2);
    ASSERT_EQ(runner.wram_byte(0x30), 0xA5) << "the program did not finish";
    EXPECT_EQ(runner.wram_byte(0x10), 0xFD) << "S after JSL at $0100";
    EXPECT_EQ(runner.wram_byte(0x11), 0x00) << "JSL: program bank at $0100";
    EXPECT_EQ(runner.wram_byte(0x12), 0x80) << "JSL: return address high byte at $00FF";
    // The return address low byte is only checked for being nonzero.
    EXPECT_NE(runner.wram_byte(0x13), 0x00) << "JSL: return address low byte at $00FE";
    EXPECT_EQ(runner.wram_byte(0x14), 0x5A) << "PLB at $01FF reads $0200";
    EXPECT_EQ(runner.wram_byte(0x15), 0x00) << "S after that PLB";
    EXPECT_EQ(runner.wram_byte(0x16), 0x34) << "PEA at $0100 writes its low byte at $00FF";
    EXPECT_EQ(runner.wram_byte(0x17), 0xFE) << "S after that PEA";
    EXPECT_EQ(runner.wram_byte(0x18), 0x66) << "PHA at $0100 writes $0100";
    // PHA from $0100 leaves S at $01FF, not $00FF: an 8-bit push wraps S inside page 1, unlike the
    // 16-bit instructions checked above it.
    EXPECT_EQ(runner.wram_byte(0x19), 0xFF) << "PHA wraps S within page 1";
}

}  // namespace
