// Properties of the constant tables typed in from the hardware documentation.
#include <gtest/gtest.h>

#include "apu/sdsp/sdsp.h"

namespace {

TEST(SdspTables, GaussianCurveRisesMonotonically) {
    EXPECT_EQ(sdsp_gauss_table[0], 0);
    EXPECT_EQ(sdsp_gauss_table[511], 0x519);
    for (int i = 0; i < 511; ++i) ASSERT_LE(sdsp_gauss_table[i], sdsp_gauss_table[i + 1]) << i;
}

TEST(SdspTables, GaussianWeightsOfEveryFractionSumToUnity) {
    // The four weights the interpolation uses at fraction i sum to 2048 +- 1:
    // just above unity at a few fractions, which is why full-scale samples wrap.
    int above = 0;
    for (int i = 0; i < 256; ++i) {
        const int sum = sdsp_gauss_table[255 - i] + sdsp_gauss_table[511 - i] + sdsp_gauss_table[256 + i] +
                        sdsp_gauss_table[i];
        EXPECT_GE(sum, 2047) << i;
        EXPECT_LE(sum, 2049) << i;
        if (sum > 2048) ++above;
    }
    EXPECT_GT(above, 0);
    // Fraction 0 puts nearly all weight on the second and third samples.
    EXPECT_EQ(sdsp_gauss_table[255] + sdsp_gauss_table[511] + sdsp_gauss_table[256], 2049);
}

TEST(SdspTables, RatePeriodsFallFromNeverToEveryFrame) {
    EXPECT_EQ(sdsp_rate_period[0], 0);
    EXPECT_EQ(sdsp_rate_period[1], 2048);
    EXPECT_EQ(sdsp_rate_period[31], 1);
    for (int i = 1; i < 31; ++i) EXPECT_GT(sdsp_rate_period[i], sdsp_rate_period[i + 1]) << i;
    // Every third entry halves: 2048, 1024, 512, ... 2 at indices 1, 4, 7, ... 28.
    for (int i = 1, p = 2048; i <= 28; i += 3, p /= 2) EXPECT_EQ(sdsp_rate_period[i], p) << i;
}

}  // namespace
