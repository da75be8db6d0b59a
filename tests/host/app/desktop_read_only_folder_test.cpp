// The built program in a folder it cannot write: rom.cfg, keybinds.ini and
// the saves go to the working folder with config.ini, and the next start
// reads them from there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// A private copy of the program in a folder of its own that the program
// cannot write. Permissions do not stop root, so as root the program runs in
// a user namespace of its own where it is an ordinary user.
class DesktopReadOnlyFolder : public testing::Test {
protected:
    std::string base, program_folder, program, working, log;
    std::vector<std::string> wrapper;

    void SetUp() override {
        if (desktop_program_path().empty()) GTEST_SKIP() << "build the mossel3 target first";
        base = fs::canonical(test_temp_dir("read_only_program")).string();
        program_folder = base + "/program";
        working = base + "/work";
        log = base + "/log.txt";
        fs::create_directories(program_folder);
        fs::create_directories(working);
        program = desktop_program_copy_into(program_folder);
        ASSERT_FALSE(program.empty());
        // The test's own settings: no sound, no frame delay; and a config.ini
        // here keeps the start from looking for one further up.
        write_test_file(working + "/config.ini", "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n");
        if (geteuid() == 0) wrapper = {"unshare", "--user", "--map-user=1000", "--map-group=1000"};
    }
    void TearDown() override {
        if (!program_folder.empty()) chmod(program_folder.c_str(), 0755);
    }

    // Makes the folder read-only; false when the program could still write
    // it (or cannot be run as an ordinary user here).
    bool make_read_only() {
        if (chmod(program_folder.c_str(), 0555) != 0) return false;
        platform_start_options options;
        options.output = child_output::log_file;
        options.log_path = log;
        std::vector<std::string> runs = wrapper, touch = wrapper;
        runs.push_back("true");
        touch.insert(touch.end(), {"touch", program_folder + "/probe"});
        const bool wrapper_runs = platform_start(runs, options) == 0;
        const bool touch_failed = platform_start(touch, options) != 0;
        return wrapper_runs && touch_failed && !fs::exists(program_folder + "/probe");
    }

    // Runs the program headless for a few frames from the working folder;
    // returns the exit code, with standard output and error in *output.
    // env: NAME=value.
    int run(const std::vector<std::string>& args, std::string* output,
            const std::vector<std::string>& env = {"SDL_VIDEODRIVER=dummy"}) {
        std::vector<std::pair<std::string, std::string>> switches = {{"SDL_AUDIODRIVER", "dummy"},
                                                                     {"OSTREL_RUN_FRAMES", "3"}};
        for (const std::string& setting : env) {
            const size_t equals = setting.find('=');
            switches.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
        }
        const fs::path kept = fs::current_path();
        fs::current_path(working);
        const program_result r = desktop_program_run_behind(wrapper, program_folder, args, switches);
        fs::current_path(kept);
        *output = r.out + r.err;
        return r.exit_code;
    }

    // Starts from <base>/<top>/sub, with no config.ini there and the given
    // one in <base>/<top>.
    void start_below(const std::string& top, const std::string& config_above) {
        working = base + "/" + top + "/sub";
        fs::create_directories(working);
        write_test_file(base + "/" + top + "/config.ini", config_above);
    }

    std::set<std::string> names_in(const std::string& folder) {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(DesktopReadOnlyFolder, SettingsAndTheRomChoiceStickInTheWorkingFolder) {
    const std::string rom = test_rom_path("lorom", "frame_irq");
    ASSERT_TRUE(fs::exists(rom)) << rom;
    if (!make_read_only()) GTEST_SKIP() << "no way to keep the program from writing its folder here";

    std::string output;
    ASSERT_EQ(run({"--no-launcher", rom}, &output), 0) << output;
    EXPECT_NE(output.find("[Keybinds] Wrote " + working + "/keybinds.ini\n"), std::string::npos) << output;
    EXPECT_EQ(read_test_file(working + "/rom.cfg"), rom + "\n");
    EXPECT_TRUE(fs::is_directory(working + "/saves"));
    EXPECT_EQ(names_in(program_folder), std::set<std::string>{"mossel3"}) << "nothing is written beside it";

    // The next start without a ROM takes the remembered one, and the keys.
    write_test_file(working + "/keybinds.ini", "[player1]\na = Q\n");
    ASSERT_EQ(run({"--no-launcher"}, &output), 0) << output;
    EXPECT_NE(output.find("[Launcher] ROM: " + rom + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[Keybinds] Loaded " + working + "/keybinds.ini\n"), std::string::npos) << output;
    EXPECT_EQ(read_test_file(working + "/keybinds.ini"), "[player1]\na = Q\n") << "read, not rewritten";
}

// A keybinds.ini the read-only folder already holds keeps serving until the
// working folder has one of its own.
TEST_F(DesktopReadOnlyFolder, BindingsBesideTheProgramAreStillRead) {
    write_test_file(program_folder + "/keybinds.ini", "[player1]\na = Q\n");
    if (!make_read_only()) GTEST_SKIP() << "no way to keep the program from writing its folder here";
    std::string output;
    ASSERT_EQ(run({"--no-launcher", test_rom_path("lorom", "frame_irq")}, &output), 0) << output;
    EXPECT_NE(output.find("[Keybinds] Loaded " + program_folder + "/keybinds.ini\n"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(working + "/keybinds.ini"));
}

// Two folders up from where it starts, the program takes a config.ini only
// when it is its own (it holds a key of the program's); another program's
// file is left as it is and the program keeps its files where it was
// started.
TEST_F(DesktopReadOnlyFolder, AConfigIniAboveIsTakenOnlyWhenItIsThisPrograms) {
    if (!make_read_only()) GTEST_SKIP() << "no way to keep the program from writing its folder here";
    const struct {
        const char* top;
        const char* config_above;
        bool taken;
    } cases[] = {
        {"foreign", "[database]\nhost = db.example\n", false},
        {"language", "[General]\nlanguage = fr\n", false},
        {"own", "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n", true},
        // Keys only the launcher writes, or only the reader takes.
        {"launcher_key", "[KeyMap]\nOpenLauncher = Ctrl+l\n", true},
        {"pad_profile", "[Controller]\nGuidP1 = 030000005e0400008e02000010010000\n", true},
        {"video", "[Video]\nVsync = 0\n", true},
        {"include", "!include settings.ini\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        start_below(c.top, c.config_above);
        const std::string above = base + "/" + c.top;
        const std::string files_folder = c.taken ? above : working;
        std::string output;
        ASSERT_EQ(run({"--no-launcher", test_rom_path("lorom", "frame_irq")}, &output), 0) << output;
        EXPECT_NE(output.find("[Launcher] Config and saves are in '" + files_folder + "'.\n"), std::string::npos)
            << output;
        for (const char* name : {"keybinds.ini", "rom.cfg", "saves"})
            EXPECT_TRUE(fs::exists(files_folder + "/" + name)) << name;
        if (c.taken) {
            EXPECT_NE(output.find("Found config.ini in " + above + "\n"), std::string::npos) << output;
            EXPECT_EQ(names_in(working), std::set<std::string>{});
        } else {
            EXPECT_NE(output.find("[Launcher] Not taking " + above +
                                  "/config.ini: it holds none of this program's settings.\n"),
                      std::string::npos)
                << output;
            EXPECT_EQ(read_test_file(above + "/config.ini"), c.config_above);
            EXPECT_EQ(names_in(above), (std::set<std::string>{"config.ini", "sub"})) << "nothing is written there";
            EXPECT_TRUE(fs::exists(working + "/config.ini")) << "the defaults are written where the program started";
        }
    }
}

// Started in a folder whose config.ini is another program's, the program
// runs on its default settings and writes nothing into that file: not for a
// setting changed in play, not when the launcher closes. Its other files
// still go to that folder.
TEST_F(DesktopReadOnlyFolder, AnotherProgramsConfigIniWhereItStartsIsLeftAsItIs) {
    if (!make_read_only()) GTEST_SKIP() << "no way to keep the program from writing its folder here";
    const std::string rom = test_rom_path("lorom", "frame_irq");
    const std::string not_taken = "[Launcher] Not taking " + working +
                                  "/config.ini: it holds none of this program's settings. It is left as it is; "
                                  "this run uses the default settings and keeps no changes to them.\n";
    for (const std::string foreign : {"[database]\r\nhost = db.example\r\n", "", "# nothing here yet\n"}) {
        SCOPED_TRACE(foreign);
        write_test_file(working + "/config.ini", foreign);
        std::string output;
        // The volume demo turns the volume down in play, as the key would.
        ASSERT_EQ(run({"--no-launcher", rom}, &output, {"SDL_VIDEODRIVER=dummy", "OSTREL_VOLUME_DEMO=1"}), 0)
            << output;
        EXPECT_NE(output.find(not_taken), std::string::npos) << output;
        EXPECT_NE(output.find("[config.ini] Settings changed in play hold for this run only: " + working +
                              "/config.ini is another program's and is left as it is.\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(read_test_file(working + "/config.ini"), foreign);
        EXPECT_FALSE(fs::exists(working + "/config.local.ini"));
        for (const char* name : {"keybinds.ini", "rom.cfg", "saves"})
            EXPECT_TRUE(fs::exists(working + "/" + name)) << name;

        // The launcher opens on the defaults and closes without writing it.
        write_test_file(working + "/config.ini", foreign);
        ASSERT_EQ(run({}, &output,
                      {"SDL_VIDEODRIVER=offscreen", "QMT_TEST_HIDDEN=1", "QMT_FORCE_USABLE_BOUNDS=4000x4000",
                       "QMT_SCRIPT=wait:3;view:settings;wait:3;quit",
                       "ASAN_OPTIONS=" + desktop_program_asan_options_without_leak_check()}),
                  0)
            << output;
        EXPECT_NE(output.find(not_taken), std::string::npos) << output;
        EXPECT_NE(output.find("[Launcher] The settings hold for this run only: " + working +
                              "/config.ini is another program's and is left as it is.\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(read_test_file(working + "/config.ini"), foreign);
    }
}

}  // namespace
