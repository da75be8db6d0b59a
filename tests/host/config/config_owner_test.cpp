#include "host/config/config_owner.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <filesystem>
#include <string>

#include "host/config/config_default_text.h"
#include "host/config/config_read.h"
#include "host/config/config_write.h"
#include "host/input/key_pad_bindings.h"
#include "src/gen/game_descriptor.h"
#include "tests/host/config/config_folder_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// A config.ini is this program's only when it holds one of the program's
// keys under its section; headers alone, comments and other programs' keys
// are not enough.
TEST(ConfigOwner, AKeyThisProgramWritesUnderItsSectionMakesTheFileItsOwn) {
    const struct {
        const char* text;
        bool own;
    } cases[] = {
        {"", false},
        {"\xEF\xBB\xBF", false},
        {"# settings\n; none yet\n", false},
        {"[General]\n", false},
        {"[General]\n[Graphics]\n[Sound]\n", false},
        {"[General]\nlanguage = fr\n", false},
        {"[database]\nVolume = 3\n", false},        // a key of ours, another section
        {"Volume = 3\n[Sound]\n", false},           // above every section
        {"[Sound]\n# Volume = 3\n", false},         // commented out
        {"[Sound]\nVolume\n", false},               // no "="
        {"[Sound\nVolume = 3\n", false},            // a broken header opens no section
        {"[Sound] x\nVolume = 3\n", false},
        {"[General]\nSkipLauncherX = 1\n", false},
        {"# [General]\nGeneral = 1\n", false},
        {"[Controller.Pad1]\nSourceP1 = 1\n", false},
        {"[Sound]\nVolume = 3\n", true},
        {"  [graphics] # note\r\n  windowscale\t=2\r\n", true},
        {"\xEF\xBB\xBF[KeyMap]\nVolumeUp = Keypad +\n", true},
        {"[General]\nlanguage = fr\nSkipLauncher = 1", true},
        {"[Rewind]\nEnabled = 0\n", true},
        {"[Netplay]\nPlayerName =\n", true},
        // Keys of the default text the program writes at its first start.
        {"[General]\nAutosave = 1\n", true},
        {"[KeyMap]\nPause = p\n", true},
        {"[GamepadMap]\nControls = A\n", true},
    };
    for (const auto& c : cases) EXPECT_EQ(config_text_is_programs_own(c.text, nullptr), c.own) << c.text;
}

// A file holding nothing but keys the program's launcher writes, or keys its
// reader takes that the settings writer never puts there, is its own too.
TEST(ConfigOwner, KeysTheLauncherWritesOrTheReaderTakesMakeTheFileItsOwn) {
    const char* const own[] = {
        "[KeyMap]\nOpenLauncher = Ctrl+l\n",
        "[KeyMap]\nTurboToggle = F9\n",
        "[KeyMap]\nScreenshot = F5\n",
        "[Controller]\nGuidP1 = 030000005e0400008e02000010010000\n",
        "[Controller]\nGuidP2 =\n",
        "[GamepadMap]\nDeadzone = 10\n",
        "[GamepadMap]\nDeadzoneP2 = 12\n",
        "[GamepadMap]\nControlsP3 = DpadUp\n",
        "[GamepadMap]\nControlsP8 = DpadUp\n",
        "[Emulation]\nRunAhead = 1\n",
        "[Video]\nVsync = adaptive\n",
        "[General]\nDisplayPerfInTitle = 1\n",
        "[Diagnostics]\nCoverageCapture = on\n",
        "[Sound]\nMsu1Enabled = 0\n",
        // The reader's include, its only content: the settings are in the named file.
        "!include config.main.ini\n",
        "  !include \"my settings.ini\"  # mine\n",
        "[General]\n!include config.main.ini\n",
    };
    for (const char* text : own) EXPECT_TRUE(config_text_is_programs_own(text, nullptr)) << text;

    // What the reader takes in no way, or reads past without a meaning.
    const char* const not_own[] = {
        "!Include config.main.ini\n",  // the reader's include is spelled in lower case
        "!include\n",                  // no file named
        "!include   # a comment\n",
        "# !include config.main.ini\n",
        "[Video]\nWidth = 640\n",
        "[Emulation]\nCore = other\n",
        "[Controller]\nType = joystick\n",
        "[Controller.030000005e0400008e02000010010000]\nControls = A\n",
        "[KeyMap]\nJump = Space\n",
        "[Features]\nAutosave = 1\n",
    };
    for (const char* text : not_own) EXPECT_FALSE(config_text_is_programs_own(text, nullptr)) << text;
}

// Whatever this program writes counts as its own: its default texts, and
// any file after the writer has been through it.
TEST(ConfigOwner, EveryFileThisProgramWritesIsItsOwn) {
    game_descriptor alternative{};
    alternative.alternative_keys = 1;
    game_descriptor custom{};
    custom.default_config_text_override = "[Video]\nFilter = crt\n";
    EXPECT_TRUE(config_text_is_programs_own(default_config_text(nullptr), nullptr));
    EXPECT_TRUE(config_text_is_programs_own(default_config_text(&alternative), &alternative));
    EXPECT_TRUE(config_text_is_programs_own(default_config_text(&custom), &custom));
    EXPECT_FALSE(config_text_is_programs_own(default_config_text(&custom), nullptr)) << "another game's default";
    for (const char* before : {"", "# mine\n", "[General]\nlanguage = fr\n", "[database]\nhost = x\n"})
        EXPECT_TRUE(config_text_is_programs_own(config_write_text(before), nullptr)) << before;
}

// With another program's config.ini in the working folder the settings are
// the defaults, and nothing reads or writes that file or config.local.ini.
class ConfigNotKept : public config_folder_test {
protected:
    void SetUp() override { enter_folder("config_not_kept"); }
    void TearDown() override {
        config_keep_reset();
        config_folder_test::TearDown();
    }
};

TEST_F(ConfigNotKept, NothingIsReadFromOrWrittenToTheFile) {
    const std::string foreign = "[Sound]\nVolume = 5\n[KeyMap]\nPause = j\n[GamepadMap]\nControls = A\n";
    const std::string local = "[Sound]\nVolume = 7\n";
    write_test_file(dir / "config.ini", foreign);
    write_test_file(dir / "config.local.ini", local);
    config_set_not_kept((dir / "config.ini").string());
    EXPECT_EQ(config_settings_kept(), 0);
    EXPECT_EQ(config_not_kept_path(), (dir / "config.ini").string());

    testing::internal::CaptureStderr();
    EXPECT_EQ(config_load(nullptr), 0);
    key_bindings_load(nullptr);
    pad_bindings_load(nullptr);
    g_config.volume = 40;
    EXPECT_EQ(WriteConfigFile(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read_test_file(dir / "config.ini"), foreign);
    EXPECT_EQ(read_test_file(dir / "config.local.ini"), local);
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) files += entry.exists() ? 1 : 0;
    EXPECT_EQ(files, 2u) << "no other file";
    EXPECT_EQ(key_binding_lookup(SDLK_j, 0), 0) << "the file's Pause key is not bound";

    // The defaults, as a load without any file gives them.
    const host_config loaded = g_config;
    config_keep_reset();
    fs::remove(dir / "config.ini");
    fs::remove(dir / "config.local.ini");
    testing::internal::CaptureStderr();
    config_load(nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded.volume, 40u) << "changed after the load";
    EXPECT_EQ(g_config.volume, 100u);
}

}  // namespace
