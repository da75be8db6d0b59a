// Battery RAM written by the guest reaches saves/save.srm at shutdown, and
// other files never take the game's save: not while save.srm's owner record
// cannot be read, nor when two copies of the program run at once.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/sha256_hex.h"
#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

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
// a cartridge without battery RAM run; the game then finds it and claims it.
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

    // The text file's battery RAM never changes, so it writes no file of its
    // own (an exit save writes only what changed).
    EXPECT_EQ(text_run.exit_code, 0) << text_run.err;
    EXPECT_EQ(after_text, std::vector<std::string>{"save.srm"}) << text_run.err;
    EXPECT_NE(text_run.err.find("saves/save.srm holds 8192 bytes"), std::string::npos) << text_run.err;
    EXPECT_EQ(no_battery_run.exit_code, 0) << no_battery_run.err;
    EXPECT_EQ(after_no_battery, after_text) << "a cartridge without battery RAM writes no battery file";
    EXPECT_EQ(game_run.exit_code, 0) << game_run.err;
    EXPECT_TRUE(after_game == game) << "the game found its save and wrote the same bytes back ("
                                    << after_game.size() << " bytes now)";
    EXPECT_EQ(text_again.exit_code, 0) << text_again.err;
    EXPECT_EQ(text_again.err.find("Error reading"), std::string::npos) << text_again.err;
    EXPECT_EQ(battery_files(), (std::vector<std::string>{"save.srm", "save.srm.owner"}))
        << "the game claimed its save and had nothing new to write";
    EXPECT_TRUE(read_test_file(dir + "/saves/save.srm") == game) << "the game's save is byte for byte the same";
}

namespace {

// Runs the program in its folder (saves/ lands there) for a few frames.
program_result run_in(const std::string& dir, const std::string& rom) {
    const std::string config = dir + "/t.ini";
    std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const program_result r = desktop_program_run(
        {"--config", config, "--no-launcher", rom},
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "5"}});
    std::filesystem::current_path(kept);
    return r;
}

// Another dump with the same 8 KiB of battery RAM that writes `mark` where
// the game writes 0xA5; "" when the game's store of its mark is not found.
std::string other_dump(const std::string& dir, const std::string& name, char mark) {
    std::string image;
    if (!read_file_bytes(test_rom_path("lorom", "frame_irq"), &image)) return "";
    const std::string store_mark("\xA9\xA5\x8F\x00\x00\x70", 6);  // lda #$A5; sta $700000
    const size_t at = image.find(store_mark);
    if (at == std::string::npos) return "";
    image[at + 1] = mark;
    const std::string path = dir + "/" + name + ".sfc";
    std::ofstream(path, std::ios::binary) << image;
    return path;
}

// 8 KiB of a pattern, with the mark's byte as given.
std::string battery(char pattern, char first) {
    std::string bytes(8192, pattern);
    bytes[0] = first;
    return bytes;
}

// The one battery file named after its image (save-<16 hex digits>.srm).
std::string own_file_of(const std::string& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/saves")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("save-", 0) == 0 && name.size() == 25 && name.substr(21) == ".srm") return name;
    }
    return "";
}

}  // namespace

// The game's save from before owner records, then another dump of the same
// battery size, then the game again: the other never touches save.srm, and
// the game goes on from its own save.
TEST(DesktopBatteryE2E, another_dump_of_the_same_size_never_takes_the_games_save) {
    ASSERT_FALSE(desktop_program_path().empty()) << "build the mossel3 target first";
    const std::string dir = test_temp_dir("desktop_battery_owner");
    const std::string other = other_dump(dir, "other", '\x11');
    ASSERT_FALSE(other.empty());
    std::filesystem::create_directories(dir + "/saves");
    const std::string game_save = battery('\x5A', '\0');
    std::ofstream(dir + "/saves/save.srm", std::ios::binary) << game_save;

    const program_result first = run_in(dir, test_rom_path("lorom", "frame_irq"));
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm"), battery('\x5A', '\xA5'));
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm.bak"), game_save);
    EXPECT_TRUE(std::filesystem::exists(dir + "/saves/save.srm.owner")) << first.err;

    const program_result other_run = run_in(dir, other);
    EXPECT_EQ(other_run.exit_code, 0) << other_run.err;
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm"), battery('\x5A', '\xA5')) << other_run.err;
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm.bak"), game_save);
    const std::string own = own_file_of(dir);
    ASSERT_FALSE(own.empty()) << other_run.err;
    EXPECT_EQ(read_test_file(dir + "/saves/" + own)[0], '\x11');
    EXPECT_NE(read_test_file(dir + "/saves/" + own)[1], '\x5A') << "the game's battery RAM was not loaded";

    // The game's mark is taken away, so the game writes only when it loaded
    // its own save: the pattern comes back with the mark.
    std::ofstream(dir + "/saves/save.srm", std::ios::binary) << game_save;
    const program_result again = run_in(dir, test_rom_path("lorom", "frame_irq"));
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm"), battery('\x5A', '\xA5')) << again.err;
}

// Two other dumps of one size and no save.srm yet, run A, B, A, B: each goes
// on from its own battery RAM.
TEST(DesktopBatteryE2E, two_dumps_of_one_size_each_go_on_from_their_own) {
    ASSERT_FALSE(desktop_program_path().empty()) << "build the mossel3 target first";
    const std::string dir = test_temp_dir("desktop_battery_two");
    const std::string a = other_dump(dir, "a", '\x11');
    const std::string b = other_dump(dir, "b", '\x22');
    ASSERT_FALSE(a.empty() || b.empty());
    const program_result a_first = run_in(dir, a);
    EXPECT_EQ(a_first.exit_code, 0) << a_first.err;
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm")[0], '\x11') << a_first.err;
    const program_result b_first = run_in(dir, b);
    EXPECT_EQ(b_first.exit_code, 0) << b_first.err;
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm")[0], '\x11') << b_first.err;
    const std::string b_own = own_file_of(dir);
    ASSERT_FALSE(b_own.empty()) << b_first.err;
    EXPECT_EQ(read_test_file(dir + "/saves/" + b_own)[0], '\x22');

    // Each one's progress, with its mark taken away: each must load its own
    // to write its pattern back with its mark.
    std::ofstream(dir + "/saves/save.srm", std::ios::binary) << battery('\x0A', '\0');
    std::ofstream(dir + "/saves/" + b_own, std::ios::binary) << battery('\x0B', '\0');
    const program_result a_again = run_in(dir, a);
    const program_result b_again = run_in(dir, b);
    EXPECT_EQ(a_again.exit_code, 0) << a_again.err;
    EXPECT_EQ(b_again.exit_code, 0) << b_again.err;
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm"), battery('\x0A', '\x11')) << a_again.err;
    EXPECT_EQ(read_test_file(dir + "/saves/" + b_own), battery('\x0B', '\x22')) << b_again.err;
}

// A folder where the backup goes: the save still reaches save.srm and the
// folder stays. A run that changes nothing rewrites neither file.
TEST(DesktopBatteryE2E, a_folder_for_the_backup_and_a_run_without_changes_leave_the_save_right) {
    ASSERT_FALSE(desktop_program_path().empty()) << "build the mossel3 target first";
    const std::string dir = test_temp_dir("desktop_battery_backup");
    std::filesystem::create_directories(dir + "/saves/save.srm.bak/kept");
    std::ofstream(dir + "/saves/save.srm", std::ios::binary) << battery('\x07', '\0');
    const program_result folder_run = run_in(dir, test_rom_path("lorom", "frame_irq"));
    EXPECT_EQ(folder_run.exit_code, 0) << folder_run.err;
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm"), battery('\x07', '\xA5')) << folder_run.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/saves/save.srm.bak/kept"));
    EXPECT_NE(folder_run.err.find("cannot keep the backup"), std::string::npos) << folder_run.err;

    std::filesystem::remove_all(dir + "/saves/save.srm.bak");
    std::ofstream(dir + "/saves/save.srm.bak", std::ios::binary) << battery('\x06', '\xA5');
    const program_result quiet_run = run_in(dir, test_rom_path("lorom", "frame_irq"));
    EXPECT_EQ(quiet_run.exit_code, 0) << quiet_run.err;
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm"), battery('\x07', '\xA5'));
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm.bak"), battery('\x06', '\xA5')) << "still the earlier version";
}

// A's save and its record, then the record emptied: B neither loads nor
// writes save.srm, nor does A while the record stands, and the log says how
// to go on from it. With the record removed, A goes on from save.srm.
TEST(DesktopBatteryE2E, an_unreadable_owner_record_leaves_save_srm_to_no_image) {
    ASSERT_FALSE(desktop_program_path().empty()) << "build the mossel3 target first";
    const std::string dir = test_temp_dir("desktop_battery_record");
    const std::string a = other_dump(dir, "a", '\x11');
    const std::string b = other_dump(dir, "b", '\x22');
    ASSERT_FALSE(a.empty() || b.empty());
    std::filesystem::create_directories(dir + "/saves");
    std::ofstream(dir + "/saves/save.srm", std::ios::binary) << battery('\x0A', '\0');
    const program_result a_first = run_in(dir, a);
    EXPECT_EQ(a_first.exit_code, 0) << a_first.err;
    const std::string a_save = read_test_file(dir + "/saves/save.srm");
    EXPECT_EQ(a_save, battery('\x0A', '\x11')) << a_first.err;

    std::ofstream(dir + "/saves/save.srm.owner", std::ios::binary | std::ios::trunc).flush();
    const program_result b_run = run_in(dir, b);
    EXPECT_EQ(b_run.exit_code, 0) << b_run.err;
    EXPECT_NE(b_run.err.find("remove saves/save.srm.owner"), std::string::npos) << b_run.err;
    const std::string b_own = own_file_of(dir);
    ASSERT_FALSE(b_own.empty()) << b_run.err;
    EXPECT_EQ(read_test_file(dir + "/saves/" + b_own), battery('\0', '\x22')) << "B started from nothing";
    const program_result a_while = run_in(dir, a);
    EXPECT_EQ(a_while.exit_code, 0) << a_while.err;
    EXPECT_TRUE(read_test_file(dir + "/saves/save.srm") == a_save) << "save.srm is byte for byte A's save";
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm.owner"), "") << "the record is left as it is";

    std::filesystem::remove(dir + "/saves/save.srm.owner");
    std::ofstream(dir + "/saves/save.srm", std::ios::binary) << battery('\x0A', '\0');
    const program_result a_again = run_in(dir, a);
    EXPECT_EQ(a_again.exit_code, 0) << a_again.err;
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm"), battery('\x0A', '\x11')) << "A went on from save.srm";
}

// Two copies at once with no save.srm yet, both at real time for 300
// frames: B starts while A holds still at its first frame, so both choose
// save.srm; B then holds still until A's quiet-time save has taken save.srm.
// B's save reads the record again, leaves save.srm to A and writes B's own
// file. (Each holds still by SIGSTOP, so the order holds on a busy machine.)
TEST(DesktopBatteryE2E, two_copies_at_once_keep_their_own_saves) {
    ASSERT_FALSE(desktop_program_path().empty()) << "build the mossel3 target first";
    const std::string dir = test_temp_dir("desktop_battery_together");
    const std::string a = other_dump(dir, "a", '\x11');
    const std::string b = other_dump(dir, "b", '\x22');
    ASSERT_FALSE(a.empty() || b.empty());
    const std::string config = dir + "/t.ini";
    std::ofstream(config) << "[Sound]\nEnableAudio = 0\n";
    const std::vector<std::pair<std::string, std::string>> env = {
        {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "300"}};
    // Logged once the battery file is chosen.
    const std::string started = "entering main loop";
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // both copies share saves/ there
    std::string failure;
    program_result b_run;
    const program_result a_run = desktop_program_run_during(
        {}, {"--config", config, "--no-launcher", a}, env, [&](int a_pid, const std::string& a_err) {
            if (!desktop_program_wait_for_text(a_err, started, 60000)) {
                failure = "A never started its main loop";
                return;
            }
            kill(a_pid, SIGSTOP);
            b_run = desktop_program_run_during(
                {}, {"--config", config, "--no-launcher", b}, env, [&](int b_pid, const std::string& b_err) {
                    const bool b_started = desktop_program_wait_for_text(b_err, started, 60000);
                    if (b_started) kill(b_pid, SIGSTOP);
                    kill(a_pid, SIGCONT);
                    if (!b_started) failure = "B never started its main loop";
                    else if (!wait_until(60000, [] { return std::filesystem::exists("saves/save.srm.owner"); }))
                        failure = "A's quiet-time save never recorded its owner";
                    kill(b_pid, SIGCONT);
                });
            kill(a_pid, SIGCONT);  // also when B could not be started
        });
    std::filesystem::current_path(kept);
    ASSERT_EQ(failure, "") << a_run.err << b_run.err;
    EXPECT_EQ(a_run.exit_code, 0) << a_run.err;
    EXPECT_EQ(b_run.exit_code, 0) << b_run.err;
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm"), battery('\0', '\x11')) << a_run.err << b_run.err;
    std::string a_digest;
    ASSERT_TRUE(read_file_bytes(a, &a_digest));
    EXPECT_EQ(read_test_file(dir + "/saves/save.srm.owner"), sha256_hex(a_digest.data(), a_digest.size()) + "\n");
    const std::string b_own = own_file_of(dir);
    ASSERT_FALSE(b_own.empty()) << b_run.err;
    EXPECT_EQ(read_test_file(dir + "/saves/" + b_own), battery('\0', '\x22'));
    EXPECT_NE(b_run.err.find("taken by another image"), std::string::npos) << b_run.err;
}
