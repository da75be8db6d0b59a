/*
 * These tests run the launcher window end to end on the offscreen driver through run_records. They
 * check the action each run answers, and what it writes back: the settings, the output path
 * buffer, config.ini and the window size file. The fixture points the program's folder and the
 * working folder at temporary folders of the test's own, so nothing outside them is touched. The
 * last test calls dvl_hand_back directly on a model, covering each action's results and the launch
 * record, which can be taken only once.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/rom/launcher_records.h"
#include "launcher/core/files/last_selection.h"
#include "launcher/core/launcher_model.h"
#include "launcher/shell/window/launcher_window.h"
#include "launcher/shell/window/window_size_file.h"
#include "tests/launcher/shell/launcher_run_fixture.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

namespace {

struct run_records {
    std::string dir = test_temp_dir("launcher_run_window");
    std::string config_path = dir + "/config.ini";
    std::string ini_path = dir + "/launcher-window.ini";
    std::unique_ptr<launcher_settings> settings = std::make_unique<launcher_settings>();
    std::unique_ptr<launcher_config> config = std::make_unique<launcher_config>();
    // The output buffer is pre-filled so a test can tell whether a run wrote a path into it.
    char out[1024] = "untouched";
    // The launcher remembers a played file beside itself and in the working
    // folder: both are this test's own.
    temp_working_folder work{"launcher_run_window_work"};

    // The destructor body runs before the members are destroyed. The override is therefore cleared
    // while dir, whose buffer it was given, still exists.
    ~run_records() { exe_dir_override(nullptr); }
    run_records() {
        exe_dir_override(dir.c_str());
        config->title = "Test Game";
        config->console_name = "SUPER NINTENDO";
        // This points into config_path's own string, so it stays valid only while this run_records
        // lives.
        config->config_ini_path = config_path.c_str();
        settings->volume = 77;
        // An active session with a known id lets the tests see whether a run clears it or keeps
        // it.
        settings->netplay_session.active = 1;
        settings->netplay_session.session_id = 1234;
    }
    int run(const char* hint = nullptr) {
        return dvl_run_window("Launcher test", settings.get(), config.get(), ".", hint, out, sizeof out);
    }
};

TEST(RunWindow, NoGlWindowAnswersTwoAndWritesNothing) {
    // The dummy driver cannot create a GL window. The run must then fail early, log the SDL error
    // and leave every output as it was.
    const auto env = offscreen_launcher_env({{"SDL_VIDEODRIVER", "dummy"}, {"QMT_SCRIPT", "quit"}});
    run_records r;
    const launcher_settings before = *r.settings;
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.run("game.sfc"), launcher_action_no_window);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[launcher] SDL_CreateWindow failed: "), std::string::npos) << err;
    // The settings are compared byte for byte with the copy taken before the run.
    EXPECT_EQ(std::memcmp(&before, r.settings.get(), sizeof before), 0) << "settings untouched";
    EXPECT_STREQ(r.out, "untouched");
    EXPECT_EQ(read_test_file(r.ini_path), "") << "no window size written";
}

TEST(RunWindow, QuitWritesSizeAndSettingsAndClearsNetplay) {
    REQUIRE_OFFSCREEN_GL();
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "wait:1;quit"}});
    run_records r;
    EXPECT_EQ(r.run("game.sfc"), launcher_action_quit);
    EXPECT_EQ(read_test_file(r.ini_path),
              "# Launcher dimensions in logical UI units.\nlogical_width=1100\nlogical_height=880\n");
    EXPECT_EQ(r.settings->netplay_session.active, 0);
    EXPECT_EQ(r.settings->netplay_session.session_id, 0u);
    EXPECT_EQ(r.settings->volume, 77) << "the working copy came back";
    EXPECT_STREQ(r.out, "untouched") << "quit leaves the launch path alone";
}

TEST(RunWindow, StoredSizeOpensTheWindowAndShotsTakeItsPixels) {
    REQUIRE_OFFSCREEN_GL();
    run_records r;
    // The stored size uses CRLF line endings. It is still read, then written back with LF endings
    // and the comment header.
    write_test_file(r.ini_path, "logical_width=640\r\nlogical_height=480\r\n");
    const std::string shot = r.dir + "/shot.png";
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "shot:" + shot + ";quit"}});
    EXPECT_EQ(r.run(), launcher_action_quit);
    EXPECT_EQ(read_test_file(r.ini_path),
              "# Launcher dimensions in logical UI units.\nlogical_width=640\nlogical_height=480\n");
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(shot.c_str(), &w, &h, &n)) << "the shot is a PNG";
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // Three channels means the shot is saved as RGB without alpha.
    EXPECT_EQ(n, 3);
}

TEST(RunWindow, PlayHandsBackTheHintedFile) {
    REQUIRE_OFFSCREEN_GL();
    const std::string script = "wait:1;click:" + std::to_string(play_button_x) + "," + std::to_string(play_button_y) +
                               ";wait:3;quit";
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", script}});
    run_records r;
    const std::string game = r.dir + "/game.sfc";
    // The file is 0x8000 zero bytes, that is 32,768 bytes.
    write_test_file(game, std::string(0x8000, '\0'));  // PLAY needs a file that opens
    EXPECT_EQ(r.run(game.c_str()), launcher_action_play);
    EXPECT_EQ(std::string(r.out), game);
    // The session is cleared even though the run was a play, not a quit.
    EXPECT_EQ(r.settings->netplay_session.active, 0) << "a session from before the launcher is stale: only the lobby agrees one";
}

TEST(RunWindow, ClosingTheInGameLauncherResumesWithAnEmptyPath) {
    REQUIRE_OFFSCREEN_GL();
    const auto env = offscreen_launcher_env({{"QMT_SMOKE_FRAMES", "2"}});
    run_records r;
    r.config->in_game = 1;
    // The in-game flag is set process-wide and reset right after the run so that later tests do
    // not start in game.
    dvl_set_ingame(1);
    EXPECT_EQ(r.run(), launcher_action_play);
    dvl_set_ingame(0);
    // The two smoke frames end the run, and an in-game close answers play with an empty path.
    EXPECT_STREQ(r.out, "") << "play without a path or a hint";
    char record[64] = "x";
    EXPECT_EQ(dvl_take_launch_record(record, sizeof record), 0) << "only a restart leaves a record";
    EXPECT_STREQ(record, "x");
}

TEST(RunWindow, GarbageSwitchesAreIgnored) {
    REQUIRE_OFFSCREEN_GL();
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "wait:2;quit"},
                                             {"QMT_SMOKE_FRAMES", "lots"},
                                             {"QMT_FORCE_SCALE", "huge"},
                                             {"QMT_NAV_ALWAYS", "perhaps"},
                                             {"QMT_FORCE_USABLE_BOUNDS", "0x-5"}});
    run_records r;
    EXPECT_EQ(r.run(), launcher_action_quit);
    // The display's own bounds fit the window instead; a valid size is kept.
    int w = 0, h = 0;
    EXPECT_TRUE(window_size_read(r.ini_path.c_str(), &w, &h)) << read_test_file(r.ini_path);
    // With the forced bounds ignored, the saved size fits the display's bounds and is no wider
    // than 1,100.
    EXPECT_LE(w, 1100);
}

TEST(RunWindow, AnUnwritableShotSaysSoAndTheLauncherGoesOn) {
    REQUIRE_OFFSCREEN_GL();
    run_records r;
    const std::string bad = r.dir + "/no/such/folder/shot.png";
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "shot:" + bad + ";quit"}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.run(), launcher_action_quit);
    const std::string err = testing::internal::GetCapturedStderr();
    // A shot that cannot be written is reported on stderr with its path, and the run still ends
    // with quit.
    EXPECT_NE(err.find("[dbg] shot FAILED -> " + bad + "\n"), std::string::npos) << err;
}

// This disc callback sets stop and answers 1, which makes the run end as a closed disc.
int stop_disc_info(const char*, disc_info* info) {
    info->stop = 1;
    return 1;
}

TEST(RunWindow, ADiscCallbackStopAnswersFourAndWritesOnlyTheWindowSize) {
    REQUIRE_OFFSCREEN_GL();
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "wait:50;quit"}});
    run_records r;
    r.config->console_name = "PLAYSTATION";  // a disc system asks the host about its disc
    r.config->disc_info_fn = stop_disc_info;
    write_test_file(r.config_path, "[Audio]\nVolume = 5\n");
    const std::string disc = r.dir + "/game.cue";
    write_test_file(disc, "FILE \"game.bin\" BINARY\n");
    const launcher_settings before = *r.settings;
    // A stop from the disc callback answers disc_closed. It writes nothing back except the window
    // size.
    EXPECT_EQ(r.run(disc.c_str()), launcher_action_disc_closed);
    EXPECT_EQ(std::memcmp(&before, r.settings.get(), sizeof before), 0) << "settings not written back";
    EXPECT_EQ(r.settings->netplay_session.session_id, 1234u) << "the session is left alone";
    EXPECT_EQ(read_test_file(r.config_path), "[Audio]\nVolume = 5\n") << "config.ini not written";
    EXPECT_STREQ(r.out, "untouched");
    EXPECT_EQ(read_test_file(r.ini_path),
              "# Launcher dimensions in logical UI units.\nlogical_width=1100\nlogical_height=880\n")
        << "the window size is still saved";
}

// The end of a run with each action, on a model as the loop leaves it.
TEST(RunWindowHandBack, ResultsPathsAndTheLaunchRecord) {
    run_records r;
    auto model = std::make_unique<launcher_model>();
    // The model's settings start from the record's settings with only the volume changed. That
    // lets each hand-back show whether it copied them back.
    model->settings = *r.settings;
    model->settings.volume = 12;
    const launcher_settings baseline = model->settings;
    char record[600] = "";

    // Restart into the rebuilt program: the path as for play, the record once.
    std::snprintf(model->built_program_path, sizeof model->built_program_path, "%s", "/build/game-rebuilt");
    EXPECT_EQ(dvl_hand_back(model.get(), model_action_restart, r.settings.get(), &baseline, nullptr, "hint.sfc", r.out,
                            sizeof r.out),
              launcher_action_rebuild);
    EXPECT_STREQ(r.out, "hint.sfc");
    EXPECT_EQ(r.settings->volume, 12);
    EXPECT_EQ(r.settings->netplay_session.session_id, 1234u) << "a restart keeps the agreed session";
    // A restart with a built program leaves a launch record holding that path. It can be taken
    // once; a second take answers 0.
    EXPECT_EQ(dvl_take_launch_record(record, sizeof record), 1);
    EXPECT_STREQ(record, "/build/game-rebuilt");
    EXPECT_EQ(dvl_take_launch_record(record, sizeof record), 0) << "taken once";
    char small[8] = "";
    // Here the settings and output pointers are null. Only the launch record is produced.
    dvl_hand_back(model.get(), model_action_restart, nullptr, &baseline, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(dvl_take_launch_record(small, sizeof small), 1);
    // An 8-byte buffer holds the first 7 characters of the path plus the terminator, so "/build/"
    // comes back.
    EXPECT_STREQ(small, "/build/") << "cut to the buffer";
    EXPECT_EQ(dvl_take_launch_record(nullptr, 0), 0);

    // A restart without a built program leaves no record.
    model->built_program_path[0] = 0;
    EXPECT_EQ(dvl_hand_back(model.get(), model_action_restart, nullptr, &baseline, nullptr, nullptr, nullptr, 0),
              launcher_action_rebuild);
    EXPECT_EQ(dvl_take_launch_record(record, sizeof record), 0);

    // Play with neither a launch path nor a hint hands back "".
    EXPECT_EQ(dvl_hand_back(model.get(), model_action_play, nullptr, &baseline, nullptr, nullptr, r.out, sizeof r.out),
              launcher_action_play);
    // With no launch path and a null hint, play hands back an empty string.
    EXPECT_STREQ(r.out, "");

    // Quit clears the session; a disc stop writes nothing back at all.
    EXPECT_EQ(dvl_hand_back(model.get(), model_action_quit, r.settings.get(), &baseline, nullptr, nullptr, nullptr, 0),
              launcher_action_quit);
    EXPECT_EQ(r.settings->netplay_session.session_id, 0u);
    model->disc_info_stop = 1;
    model->settings.volume = 99;
    EXPECT_EQ(dvl_hand_back(model.get(), model_action_quit, r.settings.get(), &baseline, nullptr, nullptr, r.out,
                            sizeof r.out),
              launcher_action_disc_closed);
    // After a disc stop the volume stays at 12, not the model's 99, because nothing is written
    // back.
    EXPECT_EQ(r.settings->volume, 12);
}

}  // namespace
