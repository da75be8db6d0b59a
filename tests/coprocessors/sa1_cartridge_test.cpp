// The SA-1 cartridge run end to end: the main CPU releases the SA-1, the two
// exchange messages and interrupts, and the main CPU copies the SA-1's
// results table to work RAM at $0200.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "coprocessors/sa1/sa1.h"
#include "runtime/cart/cart.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"
#include "tests/support/snes_runner.h"

namespace {

// These bytes feed the SA-1's bit-stream reads and are also expected, copied verbatim, at results
// offset $30.
const uint8_t stream_data[16] = {0x3C, 0xA5, 0x0F, 0xF0, 0x96, 0x69, 0x12, 0x34,
                                 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x81, 0x7E};

// Bits are taken LSB-first: stream bit n is bit n % 8 of byte n / 8, and positions past the 16
// bytes read as 1. For example stream_bits(0, 16) = 0xA53C.
uint32_t stream_bits(uint32_t position, int length) {
    uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
        uint32_t bit = position + uint32_t(i);
        uint8_t byte = bit / 8 < sizeof stream_data ? stream_data[bit / 8] : 0xFF;
        value |= uint32_t(byte >> (bit % 8) & 1) << i;
    }
    return value;
}

std::vector<uint8_t> expected_results() {
    std::vector<uint8_t> r(0x50, 0);
    auto put = [&](size_t at, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) r[at + i] = uint8_t(value >> (8 * i));
    };
    r[0x00] = 1;
    // 1234 * -567 = -699678, stored as a 32-bit two's complement value, low byte first.
    put(0x01, uint32_t(1234 * -567), 4);
    // In C++ -1000 % 7 is -6, so adding 7 gives the non-negative remainder 1. The quotient is
    // (-1000 - 1) / 7 = -143 = 0xFF71, giving 0x0001FF71 with the remainder in the high half.
    int32_t remainder = -1000 % 7 + 7;
    put(0x05, uint32_t(remainder) << 16 | (uint32_t((-1000 - remainder) / 7) & 0xFFFF), 4);
    put(0x09, 0, 4);
    // 899999999 - 1073709056 = -173709057. The low 40 bits go to $0D, and $12 gets 0x80 because
    // the sum is negative.
    int64_t sum = int64_t(30000) * 30000 - 1 + int64_t(-32768) * 32767;
    put(0x0D, uint64_t(sum) & 0xFFFFFFFFFFull, 5);
    r[0x12] = sum < 0 ? 0x80 : 0;
    // Five 16-bit reads at bit positions 0, 5, 10, 15 and 20, each stored little-endian.
    for (int i = 0; i < 5; ++i) put(0x13 + 2 * size_t(i), stream_bits(5u * uint32_t(i), 16), 2);
    r[0x20] = 2;
    r[0x21] = 1;
    r[0x22] = 1;
    for (int i = 0; i < 16; ++i) r[0x30 + i] = stream_data[i];
    // Two 2-bit rows of pixels 0, 1, 2, 3, 0, 1, 2, 3: plane 0 = 01010101,
    // plane 1 = 00110011, rows at $40 and $42.
    for (int row = 0; row < 2; ++row) {
        r[0x40 + 2 * row] = 0x55;
        r[0x41 + 2 * row] = 0x33;
    }
    return r;
}

TEST(Sa1CartridgeE2E, ResultsTableMatchesValuesComputedHere) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("sa1", "results"))) << runner.error();
    ASSERT_EQ(runner.system()->cart->type, cart_type_sa1);
    runner.set_drawing(false);
    // The main CPU writes 0xA5 to $10 when the SA-1 is done. The wait allows up to 30 frames and
    // stops as soon as it appears.
    for (int i = 0; i < 30 && runner.wram_byte(0x10) != 0xA5; ++i) runner.run_frames(1);
    ASSERT_EQ(runner.wram_byte(0x10), 0xA5) << "the main CPU never saw the SA-1 finish";
    EXPECT_EQ(runner.wram_byte(0x11), 0x0F) << "message from the SA-1";
    EXPECT_EQ(runner.wram_byte(0x12), 1) << "IRQs from the SA-1";
    std::vector<uint8_t> expected = expected_results();
    // Each byte's index is printed on failure, so a mismatch points straight at its results
    // offset.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(runner.wram_byte(0x200 + uint32_t(i)), expected[i]) << i;
    EXPECT_EQ(runner.wram_byte(0x2FF), 0x5A);
}

TEST(Sa1CartridgeE2E, SaveMidRunAndLoadGivesIdenticalResults) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("sa1", "results"))) << runner.error();
    runner.set_drawing(false);
    // After one frame the run must still be going, so the snapshot captures mid-computation state.
    runner.run_frames(1);
    ASSERT_NE(runner.wram_byte(0x10), 0xA5) << "the save must fall in the middle of the run";
    runner_snapshot snap = runner.snapshot();
    runner.run_frames(5);
    uint64_t hash = runner.machine_hash();
    std::vector<uint8_t> body = runner.save_body();
    // Restoring and running the same 5 frames must reproduce both the machine hash and the save
    // body. Anything the snapshot left out would show up as a difference.
    ASSERT_TRUE(runner.restore(snap));
    runner.run_frames(5);
    EXPECT_EQ(runner.machine_hash(), hash);
    EXPECT_EQ(runner.save_body(), body);
    EXPECT_EQ(runner.wram_byte(0x10), 0xA5);
}

TEST(Sa1CartridgeE2E, ConsoleResetReturnsAtOnceAndRunsAgain) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("sa1", "results"))) << runner.error();
    runner.set_drawing(false);
    runner.run_frames(8);
    ASSERT_EQ(runner.wram_byte(0x10), 0xA5);
    snes_reset(snes_reset_keep_sram);
    const sa1* chip = runner.system()->cart->sa1;
    // Right after the reset the SA-1 is held, and the reset call does not wait for it.
    EXPECT_EQ(chip->regs.ccnt_reset, 1);
    // After 8 frames of running, the SA-1 clock must not be zeroed by the reset but must stay in
    // step with the master clock.
    EXPECT_GT(chip->clock, 8u * 300000u) << "the SA-1 clock follows the master clock through a reset";
    runner.run_frames(8);
    EXPECT_EQ(runner.wram_byte(0x2FF), 0x5A);
    EXPECT_EQ(runner.system()->cart->sa1->regs.ccnt_reset, 0) << "released again by the main CPU";
}

}  // namespace
