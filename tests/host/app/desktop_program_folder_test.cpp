// Runs of the built program leave the folder that holds it alone: what the
// program keeps beside itself lands in each run's private copy instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

namespace {

// The names a run of the program may leave beside itself.
bool is_program_leftover(const std::string& name) {
    return name == "rom.cfg" || name == "config.ini" || name == "keybinds.ini" || name == "saves" ||
           name.find(".tmp.") != std::string::npos;
}

std::set<std::string> leftovers_in(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (is_program_leftover(name)) names.insert(name);
    }
    return names;
}

const std::vector<std::pair<std::string, std::string>> headless_3_frames = {
    {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "3"}};

}  // namespace

TEST(DesktopProgramFolder, runs_leave_nothing_beside_the_built_program) {
    const std::string program = desktop_program_path();
    ASSERT_FALSE(program.empty()) << "build the mossel3 target first";
    const std::string built_folder = std::filesystem::path(program).parent_path().string();
    const std::set<std::string> before = leftovers_in(built_folder);

    const std::string rom = test_rom_path("lorom", "frame_irq");
    const std::string dir = test_temp_dir("desktop_program_folder");
    const std::string config = dir + "/t.ini";
    std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";

    // Anchored to its own folder: writes config.ini, keybinds.ini, rom.cfg
    // and saves/ there.
    const program_result anchored = desktop_program_run({"--no-launcher", rom}, headless_3_frames);
    EXPECT_EQ(anchored.exit_code, 0) << anchored.err;
    EXPECT_EQ(leftovers_in(anchored.folder),
              (std::set<std::string>{"config.ini", "keybinds.ini", "rom.cfg", "saves"}))
        << "the run's own folder takes what the program keeps beside itself";

    // With a config file of its own, and a run that ends on a missing ROM.
    const program_result configured =
        desktop_program_run({"--config", config, "--no-launcher", rom}, headless_3_frames);
    EXPECT_EQ(configured.exit_code, 0) << configured.err;
    const program_result missing =
        desktop_program_run({"--config", config, "--no-launcher", dir + "/no_such.sfc"}, headless_3_frames);
    EXPECT_EQ(missing.exit_code, 1) << missing.err;

    EXPECT_EQ(leftovers_in(built_folder), before) << "new files beside " << program;
}
