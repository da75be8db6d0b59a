// Every GSU instruction test ROM ends on a screen of PASS lines: the picture
// after enough frames must match the ROM's PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/support/screen_compare.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

// Only `.sfc` files count. The `error_code` overload makes a missing folder give an empty list
// instead of throwing, which the test's `ASSERT_FALSE` then reports. Sorting gives a fixed order,
// because `directory_iterator` order is unspecified, so the stderr log and the failures line up
// from run to run.
std::vector<std::string> gsu_rom_paths() {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(shared_testrom_path("gsu"), error))
        if (entry.path().extension() == ".sfc") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// One runner is reused for every ROM. Each file is loaded and run for 180 frames, must not trip
// the watchdog, and its frame must match the PNG with the same stem beside it.
TEST(SuperfxTestRomsE2E, every_gsu_rom_shows_its_pass_screen) {
    REQUIRE_SHARED_TESTROMS();
    const std::vector<std::string> paths = gsu_rom_paths();
    ASSERT_FALSE(paths.empty());
    snes_runner runner;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::fprintf(stderr, "[e2e] %s\n", path.c_str());
        ASSERT_TRUE(runner.load_file(path)) << runner.error();
        runner.run_frames(180);
        EXPECT_EQ(runner.watchdog_trips(), 0);
        const std::string png = std::filesystem::path(path).replace_extension(".png").string();
        const std::string name = std::filesystem::path(path).stem().string();
        screen_compare_result result =
            screen_compare_png(runner.frame(), runner_frame_width, runner_frame_height, runner_frame_width, png, name);
        EXPECT_TRUE(result.ok) << result.message << " (" << result.mismatched << " pixels differ)";
    }
}

}  // namespace
