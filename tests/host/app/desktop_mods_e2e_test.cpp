// The program as built knows no ROM digest for its mods title, so the mod
// manager refuses to start and the game plays on without mods.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

namespace {

TEST(DesktopModsE2E, mods_unavailable_without_a_target_digest_and_the_game_runs) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "the program is not built";
    const std::string config = test_temp_dir("desktop_mods") + "/t.ini";
    std::ofstream(config) << "[Sound]\nEnableAudio = 0\n";
    const program_result r = desktop_program_run_once_logged_then_quit(
        {"--config", config, "--no-launcher", test_rom_path("lorom", "smoke")},
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, "entering main loop");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("mods: unavailable: invalid SNES mod target identity\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("mods: plan rejected"), std::string::npos) << r.err;
}

}  // namespace
