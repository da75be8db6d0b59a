// Battery RAM written by the guest reaches saves/save.srm at shutdown, and
// other files never take the game's save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

TEST(DesktopBatteryE2E, battery_ram_is_saved_at_exit) {
    ASSERT_FALSE(desktop_program_path().empty()) << "build the mossel3 target first";
    const std::string dir = test_temp_dir("desktop_battery");
    const std::string config = dir + "/t.ini";
    std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // saves/ is made in the working directory
    const program_result r = desktop_program_run(
        {"--config", config, "--no-launcher", test_rom_path("lorom", "frame_irq")},
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "5"}});
    std::filesystem::current_path(kept);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string sram;
    ASSERT_TRUE(read_file_bytes(dir + "/saves/save.srm", &sram)) << r.err;
    ASSERT_EQ(sram.size(), 8192u);
    EXPECT_EQ(uint8_t(sram[0]), 0xA5) << "the guest's mark in battery RAM";
}

// The game's 8 KiB save stays byte for byte what it was while a text file
// named .sfc (whose made-up header asks for battery RAM of another size) and
// a cartridge without battery RAM run; the game then finds it, and the text
// file finds the battery file of its own it made the first time.
TEST(DesktopBatteryE2E, other_files_leave_the_games_save_alone) {
    ASSERT_FALSE(desktop_program_path().empty()) << "build the mossel3 target first";
    const std::string dir = test_temp_dir("desktop_battery_other");
    const std::string config = dir + "/t.ini";
    std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";
    std::string text;
    for (int line = 0; text.size() < 64 * 1024; line++)
        text += "Line " + std::to_string(line) + ": not a cartridge, only text that happens to end in .sfc.\n";
    std::ofstream(dir + "/text.sfc", std::ios::binary) << text;
    std::string game(8192, '\0');
    for (size_t i = 0; i < game.size(); i++) game[i] = char(i * 7 + 3);
    game[0] = char(0xA5);  // what the game writes there itself
    std::filesystem::create_directories(dir + "/saves");
    std::ofstream(dir + "/saves/save.srm", std::ios::binary) << game;

    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // saves/ is made in the working directory
    const auto run = [&](const std::string& rom) {
        return desktop_program_run(
            {"--config", config, "--no-launcher", rom},
            {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "5"}});
    };
    const auto battery_files = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir + "/saves"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const program_result text_run = run(dir + "/text.sfc");
    const std::vector<std::string> after_text = battery_files();
    const program_result no_battery_run = run(test_rom_path("bridge", "bridge"));
    const std::vector<std::string> after_no_battery = battery_files();
    const program_result game_run = run(test_rom_path("lorom", "frame_irq"));
    std::string after_game;
    read_file_bytes(dir + "/saves/save.srm", &after_game);
    const program_result text_again = run(dir + "/text.sfc");
    std::filesystem::current_path(kept);

    EXPECT_EQ(text_run.exit_code, 0) << text_run.err;
    ASSERT_EQ(after_text.size(), 2u) << text_run.err;
    ASSERT_TRUE(std::count(after_text.begin(), after_text.end(), "save.srm") == 1) << text_run.err;
    const std::string own = after_text[0] == "save.srm" ? after_text[1] : after_text[0];
    EXPECT_EQ(own.rfind("save-", 0), 0u) << own;
    EXPECT_NE(text_run.err.find("saves/save.srm holds 8192 bytes"), std::string::npos) << text_run.err;
    EXPECT_EQ(no_battery_run.exit_code, 0) << no_battery_run.err;
    EXPECT_EQ(after_no_battery, after_text) << "a cartridge without battery RAM writes no battery file";
    EXPECT_EQ(game_run.exit_code, 0) << game_run.err;
    EXPECT_TRUE(after_game == game) << "the game found its save and wrote the same bytes back ("
                                    << after_game.size() << " bytes now)";
    EXPECT_EQ(text_again.exit_code, 0) << text_again.err;
    EXPECT_EQ(text_again.err.find("Error reading"), std::string::npos) << text_again.err;
    std::vector<std::string> all = {"save.srm", "save.srm.bak", own, own + ".bak"};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(battery_files(), all) << "each file's battery RAM and its backup";
    EXPECT_TRUE(read_test_file(dir + "/saves/save.srm") == game) << "the game's save is byte for byte the same";
}
