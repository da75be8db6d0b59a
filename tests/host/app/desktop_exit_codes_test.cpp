// The built program's exit codes and messages for bad inputs: always 1 or 2
// with a message, never a signal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

namespace {

// With dummy video and audio drivers, no display or sound device is needed for any of these runs.
const std::vector<std::pair<std::string, std::string>> headless_2_frames = {
    {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "2"}};

// Every file written by this test goes into this one shared folder.
std::string fixture_dir() { return test_temp_dir("desktop_exit_codes"); }

// Rewritten on each call, so every run starts from the same settings, with frame delay and audio
// off.
std::string config_file() {
    const std::string path = fixture_dir() + "/t.ini";
    std::ofstream(path) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";
    return path;
}

std::string write_file(const std::string& name, const std::string& bytes) {
    const std::string path = fixture_dir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The fixed seed gives the same bytes on every call, so random_bytes(4096) is exactly the first
// 4096 bytes of random_bytes(256 * 1024); each byte is the low 8 bits of one generator output.
std::string random_bytes(size_t count) {
    std::mt19937 generator(12345);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = char(generator() & 0xFF);
    return bytes;
}

class DesktopExitCodes : public ::testing::Test {
protected:
    void SetUp() override {
        if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    }
};

TEST_F(DesktopExitCodes, bad_roms_end_with_one_the_path_and_the_reason) {
    const std::string dir = fixture_dir() + "/a_directory";
    std::filesystem::create_directories(dir);
    struct bad_rom {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing", fixture_dir() + "/no_such.sfc", "No such file or directory"},
        {"empty", write_file("empty.sfc", ""), "the file is empty"},
        {"a directory", dir, "it is a folder"},
        {"too short", write_file("short.sfc", random_bytes(4096)), "too short to be a ROM"},
    };
    // For the missing case, the expected line is "Error: unable to load rom
    // '<folder>/no_such.sfc': No such file or directory", with the path quoted exactly as it was
    // passed.
    for (const bad_rom& c : cases) {
        const program_result r =
            desktop_program_run({"--config", config_file(), "--no-launcher", c.path}, headless_2_frames);
        EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find("You must legally own a copy of Mossel's Brightvale 3"), std::string::npos)
            << c.what << "\n" << r.err;
        const std::string expected = "Error: unable to load rom '" + c.path + "': " + c.reason;
        EXPECT_NE(r.err.find(expected), std::string::npos) << c.what << "\n" << r.err;
    }
}

// 256 KiB of noise may or may not pass as a ROM, so exit 0 and exit 1 are both accepted; the load
// message is required only when the exit code is 1.
TEST_F(DesktopExitCodes, random_bytes_run_or_are_refused_without_a_signal) {
    const std::string path = write_file("noise.sfc", random_bytes(256 * 1024));
    const program_result r = desktop_program_run({"--config", config_file(), "--no-launcher", path}, headless_2_frames);
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << "\n" << r.err;
    if (r.exit_code == 1) {
        EXPECT_NE(r.err.find("unable to load rom"), std::string::npos) << r.err;
    }
}

TEST_F(DesktopExitCodes, unreadable_config_ends_with_one_and_says_so) {
    const std::string rom = write_file("noise2.sfc", random_bytes(64 * 1024));
    // A folder with a config file's name makes the read fail before the noise ROM matters.
    const std::string dir_config = fixture_dir() + "/config_dir.ini";
    std::filesystem::create_directories(dir_config);
    const program_result r = desktop_program_run({"--config", dir_config, "--no-launcher", rom}, headless_2_frames);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("config: cannot read"), std::string::npos) << r.err;
}

TEST_F(DesktopExitCodes, bad_command_line_ends_with_two) {
    const program_result unknown = desktop_program_run({"--config", config_file(), "--bogus"}, headless_2_frames);
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_NE(unknown.err.find("unknown option: --bogus"), std::string::npos) << unknown.err;
    // --rom with no value after it is also a command-line error, so it exits with 2.
    const program_result missing_value = desktop_program_run({"--rom"}, headless_2_frames);
    EXPECT_EQ(missing_value.exit_code, 2);
}

TEST_F(DesktopExitCodes, help_ends_with_zero) {
    // --help wins even with an unknown option after it, so the exit code is 0 and the usage text
    // is printed.
    const program_result r = desktop_program_run({"--help", "--bogus"}, headless_2_frames);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
}

}  // namespace
