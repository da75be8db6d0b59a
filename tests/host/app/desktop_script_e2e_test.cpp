// Test scripts run by the built program on a shared test ROM: input, pokes,
// work-RAM waits and the exit codes of a script that quits or times out.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

namespace {

// Dummy SDL drivers need no window or sound device. The 600-frame cap ends a script that never
// quits, which is how the timeout test can reach its limit.
const std::vector<std::pair<std::string, std::string>> headless_600_frames = {
    {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "600"}};

// Each instance makes its own temp folder when it is constructed. run() rewrites the config and
// the script there and runs the program on HelloWorld with that script. --no-launcher is not
// passed, because a script alone suppresses the launcher (see
// launcher_is_suppressed_by_each_switch).
struct script_run {
    std::string dir = test_temp_dir("desktop_script_e2e");
    program_result run(const std::string& script_text) {
        const std::string config = dir + "/t.ini";
        std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";
        const std::string script = dir + "/script.txt";
        std::ofstream(script) << script_text;
        return desktop_program_run({"--config", config, "--script", script,
                                    shared_testrom_path("ppu/HelloWorld.sfc")},
                                   headless_600_frames);
    }
};

class DesktopScriptE2E : public ::testing::Test {
protected:
    // Skips rather than fails when the program is not built, so these tests only run after the
    // program target is built.
    void SetUp() override {
        REQUIRE_SHARED_TESTROMS();
        if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    }
};

TEST_F(DesktopScriptE2E, poke_then_wait_on_it_then_quit_ends_with_zero) {
    // The test expects the 16-bit wait on A55A to hold at once after poking 5AA5, so the poked
    // bytes are read back as a word in the other order. The forcepoke value is then waited on
    // byte-wide.
    const program_result r = script_run().run(
        "wait 10\npress start 2\npoke 1F000 5AA5\nuntil16 1F000 == A55A 30\nforcepoke 1F010 42\n"
        "until 1F010 == 42 30\nquit\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("script: loaded 6 entries"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("until 1F000 ok after 0 frames"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("until 1F010 ok"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("exit: script quit"), std::string::npos) << r.err;
}

TEST_F(DesktopScriptE2E, a_wait_that_never_holds_times_out_with_three) {
    // Address 1F020 is never written, so the wait gives up after its 20 frames. The run ends with
    // code 3, and the quit after it is never reached.
    const program_result r = script_run().run("until 1F020 == 77 20\nquit\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.err.find("until 1F020 timed out after 20 frames"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("exit: script until timed out"), std::string::npos) << r.err;
}

TEST_F(DesktopScriptE2E, reset_from_a_script_runs_the_game_again) {
    // The reset comes between two 30-frame waits, well inside the 600-frame cap, so the quit is
    // reached and the exit is 0.
    const program_result r = script_run().run("wait 30\nreset\nwait 30\nquit\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("console reset"), std::string::npos) << r.err;
}

// The program runs 140 frames with the overlay self-test pad. The save-state browser and rewind
// filmstrip images are dumped into this test's own folder.
TEST_F(DesktopScriptE2E, pad_selftest_opens_the_browser_and_the_filmstrip) {
    const std::string dir = test_temp_dir("desktop_selftest");
    const std::string config = dir + "/t.ini";
    std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";
    const program_result r = desktop_program_run(
        {"--config", config, "--no-launcher", shared_testrom_path("ppu/HelloWorld.sfc")},
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "140"},
         {"OSTREL_OVERLAY_SELFTEST_PAD", "5"}, {"OSTREL_OVERLAY_DUMP", dir + "/browser.ppm"},
         {"OSTREL_REWIND_DUMP", dir + "/rewind.ppm"}});
    EXPECT_NE(r.err.find("[overlay_selftest_pad] virtual gamepad attached"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("save-state browser OPEN"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("rewind filmstrip OPEN"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[overlay_selftest_pad] ok: browser and rewind both opened"), std::string::npos) << r.err;
    // Each view closes from the pad's B (pressed at pump 14), long before the 40-pump give-up.
    for (const char* view : {"save-state browser", "rewind filmstrip"}) {
        // The capture group holds the pump count at which the view closed. The bounds below are
        // strict, so a close on pump 14 itself fails.
        const std::regex closed(std::string(view) + " CLOSED after ([0-9]+) pumps");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(r.err, match, closed)) << view << "\n" << r.err;
        EXPECT_GT(std::stoi(match[1]), 14) << view;
        EXPECT_LT(std::stoi(match[1]), 40) << view;
    }
    EXPECT_EQ(r.err.find("did not close"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // A P6 header "P6\n512 448\n255\n" is 3+8+4 = 15 bytes. With 512*448*3 = 688128 RGB bytes,
    // each file should be 688143 bytes long.
    for (const char* name : {"/browser.ppm", "/rewind.ppm"}) {
        std::ifstream picture(dir + name, std::ios::binary);
        std::string header;
        std::getline(picture, header);
        EXPECT_EQ("P6", header) << name;
        picture.seekg(0, std::ios::end);
        EXPECT_EQ(std::streamoff(15 + 512 * 448 * 3), std::streamoff(picture.tellg())) << name;
    }
}

TEST_F(DesktopScriptE2E, paused_start_runs_no_frame_until_quit) {
    const std::string config = test_temp_dir("desktop_paused") + "/t.ini";
    // This config has no [General] section, unlike the others.
    std::ofstream(config) << "[Sound]\nEnableAudio = 0\n";
    // The program is quit as soon as "entering main loop" is logged. The expected line then shows
    // that --paused let no frame run before the quit.
    const program_result r = desktop_program_run_once_logged_then_quit(
        {"--config", config, "--paused", shared_testrom_path("ppu/HelloWorld.sfc")},
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, "entering main loop");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("exit: SDL_QUIT event after 0 frames"), std::string::npos) << r.err;
}

}  // namespace
