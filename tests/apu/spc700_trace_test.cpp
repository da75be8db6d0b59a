// The halt trace (OSTREL_SPC_TRACE): the switch is read once per process, so
// the test runs in a fresh child process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/env.h"
#include "tests/apu/spc700_test_support.h"
#include "tests/support/test_paths.h"

namespace {

// Two nested 256-count loops run 32 times: over two million instructions,
// then STOP at $020F.
void run_long_program_to_stop(spc_bench& b) {
    b.program({0x8F, 0x20, 0x10,   // $0200 MOV $10,#$20
               0xCD, 0x00,         // $0203 MOV X,#0
               0x8D, 0x00,         // $0205 MOV Y,#0
               0xFE, 0xFE,         // $0207 DBNZ Y,$0207
               0x1D,               // $0209 DEC X
               0xD0, 0xFB,         // $020A BNE $0207
               0x6E, 0x10, 0xF6,   // $020C DBNZ $10,$0205
               0xFF});             // $020F STOP
    long steps = 0;
    while (!b.spc()->halted) {
        b.step();
        ++steps;
    }
    if (steps != 2113603) std::_Exit(10);
}

// Child body: trace into a file, then check it; the exit code tells the parent.
void traced_child(const std::string& log_path) {
    platform_setenv("OSTREL_SPC_TRACE", "");
    if (std::freopen(log_path.c_str(), "w", stderr) == nullptr) std::_Exit(11);
    spc_bench b;
    run_long_program_to_stop(b);
    for (int k = 0; k < 10; ++k) b.step();  // halted: nothing more is traced
    std::fflush(stderr);

    std::ifstream in(log_path);
    std::string line, first, second_last, last;
    long lines = 0;
    while (std::getline(in, line)) {
        if (lines == 0) first = line;
        second_last = last;
        last = line;
        ++lines;
    }
    if (first != "[spc] HALT at pc=020f opcode=ff (STOP) after 65536 traced insns") std::_Exit(12);
    if (lines != 65537) std::_Exit(13);
    if (second_last != "[spc] 020c: 6e") std::_Exit(14);
    if (last != "[spc] 020f: ff") std::_Exit(15);
    std::_Exit(0);
}

TEST(Spc700TraceDeathTest, HaltPrintsTheLastSixtyFiveThousandInstructionsOldestFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string log_path = test_temp_dir("spc_trace") + "/trace.txt";
    EXPECT_EXIT(traced_child(log_path), testing::ExitedWithCode(0), "");
}

TEST(Spc700Trace, WithoutTheSwitchNothingIsPrinted) {
    // In this process the switch is unset unless the environment sets it.
    if (platform_getenv("OSTREL_SPC_TRACE") != nullptr) GTEST_SKIP() << "OSTREL_SPC_TRACE is set";
    spc_bench b;
    b.program({0xFF});
    testing::internal::CaptureStderr();
    b.step();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
