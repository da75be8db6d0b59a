/*
 * Checks four things about screenshots: requests are spaced at least half a second apart on a fake
 * clock, only output method 2 leaves a shot pending, screenshot_write_bmp writes BMP bytes under a
 * distinct name for each shot, and a write that runs out of space leaves no file and reports why.
 * Each test runs in its own temporary directory with the clock overridden. TearDown puts the
 * clock, the working directory and the config back.
 */
#include "host/video/screenshot.h"

#include <gtest/gtest.h>


#include <filesystem>
#include <string>
#include <vector>

#include "host/config/host_config.h"
#include "platform/clock.h"
#include "tests/support/full_disk.h"
#include "tests/support/test_paths.h"

namespace {

// The tests move this value forward directly to play the passing of time.
uint64_t fake_ticks;
uint64_t fake_clock() { return fake_ticks; }

class Screenshot : public ::testing::Test {
protected:
    host_config saved{};
    std::filesystem::path cwd;
    void SetUp() override {
        saved = g_config;
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(test_temp_dir("screenshot"));
        // The clock is overridden before the request limiter is reset, so the limiter measures
        // from fake_ticks = 10000.
        platform_clock_override(fake_clock, 1000);
        fake_ticks = 10000;
        screenshot_request_reset();
        screenshot_pending = 0;
    }
    void TearDown() override {
        platform_clock_override(nullptr, 0);
        std::filesystem::current_path(cwd);
        g_config = saved;
    }
};

TEST_F(Screenshot, RequestsCloserThanHalfASecondAreIgnored) {
    g_config.output_method = 2;
    EXPECT_EQ(screenshot_request(), 1);
    EXPECT_EQ(screenshot_pending, 1);
    screenshot_pending = 0;
    // After 300 ticks the request is refused. 200 more make 500 since the first request, and that
    // one is accepted.
    fake_ticks += 300;
    EXPECT_EQ(screenshot_request(), 0);
    EXPECT_EQ(screenshot_pending, 0);
    fake_ticks += 200;
    EXPECT_EQ(screenshot_request(), 1);
}

TEST_F(Screenshot, WithoutOpenGlNothingIsPending) {
    g_config.output_method = 1;
    // With output method 1 the request still succeeds and returns 1, but nothing is left pending.
    EXPECT_EQ(screenshot_request(), 1);
    EXPECT_EQ(screenshot_pending, 0);
}

TEST_F(Screenshot, ShotsInTheSameSecondGetTheirOwnFiles) {
    const std::vector<uint8_t> pixels = {1, 2, 3, 255, 4, 5, 6, 255};  // 2 x 1 BGRA
    char first[256], second[256];
    ASSERT_EQ(screenshot_write_bmp(pixels.data(), 2, 1, first, sizeof first), 1);
    ASSERT_EQ(screenshot_write_bmp(pixels.data(), 2, 1, second, sizeof second), 1);
    EXPECT_STRNE(first, second);
    std::string a, b;
    ASSERT_TRUE(read_file_bytes(first, &a));
    ASSERT_TRUE(read_file_bytes(second, &b));
    // 62 bytes: a 54-byte header plus 2 pixels x 4 bytes. Byte 2 holds the file size, 62, and byte
    // 10 the pixel offset, 54.
    ASSERT_EQ(a.size(), 54u + 8u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.substr(0, 2), "BM");
    EXPECT_EQ((uint8_t)a[2], 62);   // file size
    EXPECT_EQ((uint8_t)a[10], 54);  // pixel offset
    EXPECT_EQ((uint8_t)a[28], 32);  // bits per pixel
    EXPECT_EQ(a.substr(54), std::string((const char*)pixels.data(), 8));
    // A zero width writes nothing and returns 0.
    EXPECT_EQ(screenshot_write_bmp(pixels.data(), 0, 1, first, sizeof first), 0);
}

// A full disk: the file size limit makes a write past it fail as on a full
// disk (EFBIG, SIGXFSZ ignored), in a child so that the limit stays there.
// The screenshot leaves no file, and the message gives the reason.
TEST_F(Screenshot, AFullDiskLeavesNoHalfPicture) {
    std::filesystem::remove_all("screenshots");
    const std::vector<uint8_t> pixels(640 * 480 * 4, 0x80);
    // The 100000-byte limit is far below the 640 x 480 x 4 = 1228800 bytes of pixels, so the write
    // must fail. The answer starts with the result and a bar, and the error message follows.
    const std::string answer = on_a_full_disk(100000, [&] {
        char path[256] = "";
        const int written = screenshot_write_bmp(pixels.data(), 640, 480, path, sizeof path);
        return std::to_string(written) + "|";
    });
    EXPECT_EQ(answer.rfind("0|Screenshot: couldn't save 'screenshots/screenshot_", 0), 0u) << answer;
    EXPECT_NE(answer.find(".bmp': "), std::string::npos) << answer;
    EXPECT_NE(answer.find(": File too large\n"), std::string::npos) << answer;
    EXPECT_TRUE(std::filesystem::is_empty("screenshots")) << "no file, neither the picture nor a temporary one";
}

}  // namespace
