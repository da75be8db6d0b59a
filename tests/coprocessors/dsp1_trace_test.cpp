// DSP-1 timing trace: the switch is read once per process, so each case runs
// in a fresh child that inherits the variable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "coprocessors/dsp1/dsp1.h"
#include "coprocessors/dsp1/dsp1_internal.h"
#include "platform/env.h"
#include "tests/coprocessors/dsp1_instruction_words.h"

namespace {

// A move with no ALU function: source register to destination register.
uint32_t move_op(uint32_t src, uint32_t dst) { return src << 4 | dst; }

// Takes command 0x0A in 8-bit mode and one 16-bit parameter, then answers.
void run_one_command() {
    const std::vector<uint32_t> program = {
        ld(0x0400, 7), move_op(8, 0), jp(0x0BE, 2), ld(0x0000, 7), move_op(8, 0), jp(0x0BE, 5), ld(0x1234, 6),
        jp(0x0BE, 7),  jp(0x100, 8),
    };
    std::vector<uint8_t> image(dsp1_firmware_size, 0);
    for (size_t i = 0; i < program.size(); ++i)
        for (int b = 0; b < 3; ++b) image[3 * i + b] = uint8_t(program[i] >> (8 * b));
    dsp1* chip = dsp1_create();
    dsp1_decode_firmware(chip, image.data());
    uint64_t clock = 0;
    dsp1_run(chip, clock += 3000);
    dsp1_write(chip, 0, 0x0A);
    dsp1_run(chip, clock += 3000);
    dsp1_write(chip, 0, 0x78);
    dsp1_write(chip, 0, 0x56);
    dsp1_run(chip, clock += 3000);
    dsp1_free(chip);
    std::exit(0);
}

class Dsp1Trace : public testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { platform_setenv("OSTREL_DSP1_TIMING_TRACE", nullptr); }
};

TEST_F(Dsp1Trace, ACompletedCommandPrintsItsInputsAndCycles) {
    platform_setenv("OSTREL_DSP1_TIMING_TRACE", "1");
    EXPECT_EXIT(run_one_command(), testing::ExitedWithCode(0),
                "\\[dsp1-timing\\] command=0a stage=1 dsp_cycles=[0-9]+\n"
                "(.|\n)*\\[dsp1-timing\\] command=0a stage=2 dsp_cycles=[0-9]+\n"
                "\\[dsp1-compute\\] command=0a input=5678 dsp_cycles=[0-9]+\n");
}

TEST_F(Dsp1Trace, OffUnlessTheSwitchBeginsWithOne) {
    platform_setenv("OSTREL_DSP1_TIMING_TRACE", "0");
    EXPECT_EXIT(run_one_command(), testing::ExitedWithCode(0), "^$");
}

}  // namespace
