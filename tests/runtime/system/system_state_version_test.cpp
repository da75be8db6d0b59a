/*
 * Checks the state version setting: it starts at 10, a set of 0 or of snes_state_version_current
 * reads back as 10, and a set of 7 reads back as 7.
 */
#include <gtest/gtest.h>

#include "runtime/system/state_version.h"

namespace {

TEST(system_state_version, starts_at_ten_and_zero_stands_for_ten) {
    EXPECT_EQ(snes_state_version(), 10u);
    snes_state_version_set(7);
    EXPECT_EQ(snes_state_version(), 7u);
    snes_state_version_set(0);
    EXPECT_EQ(snes_state_version(), 10u);
    snes_state_version_set(9);
    snes_state_version_set(snes_state_version_current);
    EXPECT_EQ(snes_state_version(), 10u);
}

}  // namespace
