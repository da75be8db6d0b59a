// The clock seam, environment lookup and the executable's location.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files/paths.h"

namespace {

uint64_t fake_counter = 0;
uint64_t fake_clock() { return fake_counter; }

// With a frequency of 1000000, 2500000 counts make 2.5 seconds, so the tick reads 2500 ms.
TEST(Clock, OverrideDrivesCounterAndTick) {
    platform_clock_override(fake_clock, 1000000);
    fake_counter = 2500000;
    EXPECT_EQ(platform_perf_counter(), 2500000u);
    EXPECT_EQ(platform_perf_frequency(), 1000000u);
    EXPECT_EQ(platform_tick_ms(), 2500u);
    // The tick wraps like a 32-bit count.
    fake_counter = (uint64_t(1) << 32) * 1000 + 7000;
    // 2^32 * 1000 + 7000 counts at 1000000 per second are 2^32 + 7 ms, and kept to 32 bits that is
    // 7.
    EXPECT_EQ(platform_tick_ms(), 7u);
    // A zero frequency gives a still clock instead of a division by zero.
    platform_clock_override(fake_clock, 0);
    EXPECT_EQ(platform_tick_ms(), 0u);

    // A null function restores the real clock, which counts in nanoseconds.
    platform_clock_override(nullptr, 0);
    EXPECT_EQ(platform_perf_frequency(), 1000000000u);
    uint64_t first = platform_perf_counter();
    // The 2 ms sleep gives the real counter time to move, so the strict greater-than check holds.
    platform_sleep_ms(2);
    EXPECT_GT(platform_perf_counter(), first);
}

TEST(Env, SetReadAndRemove) {
    ASSERT_EQ(platform_setenv("MOSSEL_TEST_VARIABLE", "a value"), 1);
    EXPECT_STREQ(platform_getenv("MOSSEL_TEST_VARIABLE"), "a value");
    ASSERT_EQ(platform_setenv("MOSSEL_TEST_VARIABLE", ""), 1);
    EXPECT_STREQ(platform_getenv("MOSSEL_TEST_VARIABLE"), "");
    // A null value removes the variable, unlike an empty value, which stays set.
    ASSERT_EQ(platform_setenv("MOSSEL_TEST_VARIABLE", nullptr), 1);
    EXPECT_EQ(platform_getenv("MOSSEL_TEST_VARIABLE"), nullptr);
    // An empty name, or one holding '=', is refused with 0.
    EXPECT_EQ(platform_setenv("", "x"), 0);
    EXPECT_EQ(platform_setenv("BAD=NAME", "x"), 0);
}

TEST(Paths, ExecutablePathAndFolder) {
    std::string path = platform_exe_path();
    std::string folder = platform_exe_dir();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // The folder has no trailing slash, and the binary is named test_platform.
    EXPECT_EQ(path, folder + "/test_platform");
}

}  // namespace
