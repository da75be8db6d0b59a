// Every shared hardware test ROM runs 300 frames through the runner: no
// crash, no watchdog trip, and the frame driver ends every frame at V-blank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "runtime/system/snes_system.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

std::vector<std::string> shared_rom_paths() {
    std::vector<std::string> paths;
    const std::string root = shared_testrom_path("");
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".sfc" || ext == ".smc")) paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(FrameDriverTestRomsE2E, every_shared_rom_runs_300_frames) {
    REQUIRE_SHARED_TESTROMS();
    const std::vector<std::string> paths = shared_rom_paths();
    ASSERT_FALSE(paths.empty());
    snes_runner runner;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::fprintf(stderr, "[e2e] %s\n", path.c_str());  // names the ROM if the process dies
        ASSERT_TRUE(runner.load_file(path)) << runner.error();
        runner.run_frames(300);
        EXPECT_EQ(runner.frames_run(), 300);
        EXPECT_EQ(runner.watchdog_trips(), 0);
        EXPECT_EQ(runner.system()->vpos, snes_vblank_line);
    }
}

}  // namespace
