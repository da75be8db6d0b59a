// The CPU line of every crash banner.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/crash/crash_handlers.h"
#include "runtime/cpu/cpu_context.h"

namespace {

TEST(PrintCpuState, OneLineFromTheMainContext) {
    // main_cpu_context is a global that other tests also use, so a copy is kept here and put back
    // as soon as the printed line is captured, before it is compared.
    const snes_cpu_context kept = main_cpu_context;
    main_cpu_context.A = 0xBEEF;
    main_cpu_context.X = 0x0012;
    main_cpu_context.Y = 0xFFFF;
    main_cpu_context.S = 0x01FF;
    main_cpu_context.D = 0x4300;
    main_cpu_context.DB = 0x7E;
    main_cpu_context.PB = 0x80;
    main_cpu_context.P = 0x34;
    main_cpu_context.flag_m = 1;
    main_cpu_context.flag_x = 0;
    main_cpu_context.flag_e = 1;
    testing::internal::CaptureStderr();
    print_cpu_state();
    const std::string line = testing::internal::GetCapturedStderr();
    main_cpu_context = kept;
    // A, X, Y, S and D print as four upper-case hex digits, DB, PB and P as two, and the three
    // mode flags as bare digits.
    EXPECT_EQ(line, "  CpuState: A=BEEF X=0012 Y=FFFF S=01FF D=4300 DB=7E PB=80 P=34 m=1 x=0 e=1\n");
}

}  // namespace
