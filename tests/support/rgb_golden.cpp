/*
 * Checks a rendered RGB buffer against a reference PNG kept with the test sources, or rewrites
 * that reference when MOSSEL_UPDATE_GOLDENS starts with '1'. On a mismatch the rendered picture
 * goes to test_output_dir.
 */
#include "tests/support/rgb_golden.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>

#include "tests/support/test_paths.h"

void expect_rgb_golden(const std::string& folder, const std::string& name,
                       const std::vector<unsigned char>& rgb, int w, int h) {
    const std::string golden = test_source_path(folder + "/" + name + ".png");
    const char* update = std::getenv("MOSSEL_UPDATE_GOLDENS");
    if (update && update[0] == '1') {
        ASSERT_TRUE(stbi_write_png(golden.c_str(), w, h, 3, rgb.data(), w * 3));
        return;
    }
    int gw = 0, gh = 0, n = 0;
    unsigned char* expected = stbi_load(golden.c_str(), &gw, &gh, &n, 3);
    ASSERT_NE(expected, nullptr) << "no reference " << golden;
    // Freed before the size assertions, because a failing ASSERT returns from the function.
    if (gw != w || gh != h) stbi_image_free(expected);
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    int off = 0;
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(rgb[size_t(i) * 3 + c]) - int(expected[size_t(i) * 3 + c])) > 8) {
                ++off;
                break;
            }
    stbi_image_free(expected);
    // A pixel counts once, at its first channel that is off by more than 8. At 256x224 the limit
    // is 57344/200 = 286, so 287 such pixels fail.
    if (off > w * h / 200) {
        const std::string actual = test_output_dir() + "/" + name + ".actual.png";
        stbi_write_png(actual.c_str(), w, h, 3, rgb.data(), w * 3);
        ADD_FAILURE() << name << ": " << off << " pixels differ; rendered picture at " << actual;
    }
}
