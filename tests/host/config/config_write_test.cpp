/*
 * Checks that the config writer updates an existing config.ini text in place. It keeps unknown
 * lines, comments, line endings and broken headers, and appends whatever rows or sections are
 * missing. Each test starts from the fixture's empty load, changes fields of the global g_config
 * or the player count, and then inspects either config_write_text's output or the file
 * WriteConfigFile leaves on disk. Many tests then read that file back through config_load. The
 * player count, the rewind-offered flag and the injected replace failure are global state, so the
 * fixture and the loops reset them before each use.
 */
#include "host/config/config_write.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "host/config/config_read.h"
#include "platform/files/file_replace.h"
#include "tests/host/config/config_folder_fixture.h"
#include "tests/host/golden.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Fixture giving each test its own "config_write" folder with a config.ini that tests load and
// rewrite.
class ConfigWrite : public config_folder_test {
protected:
    // Alternative keys are off and rewind is offered, so the expected outputs include the [Rewind]
    // rows. Loading an empty file leaves g_config holding whatever the reader sets when it finds
    // no keys.
    void SetUp() override {
        enter_folder("config_write");
        config_use_alternative_keys(0);
        config_rewind_offered_set(1);
        load("");
    }
    // The failure step is a global in the replace code, so it is cleared here; a test that stops
    // mid-loop would otherwise make every later write fail.
    void TearDown() override {
        platform_replace_file_fail_at(platform_replace_step_none);
        config_folder_test::TearDown();
    }
    // Warnings printed while reading deliberately broken input are captured and thrown away, so
    // they do not clutter the test output.
    void load(const std::string& text) {
        write_test_file(dir / "config.ini", text);
        testing::internal::CaptureStderr();
        config_load(nullptr);
        testing::internal::GetCapturedStderr();
    }
};

// A file holding only a comment keeps that comment, and every section is appended after it,
// matched against a stored golden copy.
TEST_F(ConfigWrite, CommentOnlyFileGetsEverySectionAppended) {
    EXPECT_EQ(config_write_text("# only a comment\n"), golden("config_write_comments_only.ini"));
}

TEST_F(ConfigWrite, EditsInPlaceAndKeepsEverythingElse) {
    // Each case resets g_config and sets the player count to 2 before its setup runs. Only the
    // start of the output is compared, because the sections appended after it do not matter to the
    // case.
    struct edit_case {
        const char* name;
        std::function<void()> setup;
        std::string existing;
        std::string expected_start;  // the output begins with this
    };
    // A 5000-character line checks that the writer does not cut a line at some fixed buffer size.
    const std::string long_line = "# " + std::string(5000, 'z');
    const edit_case cases[] = {
        {"key case; MSU-1 lines dropped only in [Sound]",
         [] { g_config.volume = 30; },
         "[Sound]\n  volume\t= 50\nMsu1Enabled = 1\nMSU1DIR=msu\n[Other]\n"
         "Msu1Enabled = 1\n",
         "[Sound]\nVolume = 30\nEnableAudio = 1\nAudioFreq = 32040\n[Other]\nMsu1Enabled = 1\n"
         "\n[Graphics]\n"},
        {"only the first of duplicate keys is replaced", [] {},
         "[Graphics]\nFullscreen = 1\nFullscreen = 2\n",
         "[Graphics]\nFullscreen = 0\nFullscreen = 2\nMode7Enabled = 1\nMode7Scale = 8\n"},
        {"a repeated section gets the missing rows at its first appearance", [] {},
         "[Sound]\nVolume = 1\n[KeyMap]\nPause = p\n[Sound]\nAudioFreq = 1\n",
         "[Sound]\nVolume = 100\nEnableAudio = 1\nAudioFreq = 32040\n[KeyMap]\nPause = p\n"
         "[Sound]\nAudioFreq = 1\n\n[Graphics]\n"},
        {"lines before the first section and look-alike keys are copied", [] {},
         "Volume = 1\n[Sound]\nVolumeX = 5\nVolume2 = 5\n",
         "Volume = 1\n[Sound]\nVolumeX = 5\nVolume2 = 5\nEnableAudio = 1\nAudioFreq = 32040\n"
         "Volume = 100\n\n[Graphics]\n"},
        {"players beyond the count keep their lines and get none added",
         [] { g_config.enable_gamepad[2] = 0; },
         "[GamepadMap]\nEnableGamepad3 = true\n[Controller]\nSourceP3 = 2\n",
         "[GamepadMap]\nEnableGamepad3 = true\nEnableGamepad1 = true\nEnableGamepad2 = true\n"
         "GamepadDeadzone = 3277\n[Controller]\nSourceP3 = 2\nSourceP1 = 1\nSourceP2 = 0\n"},
        {"a third player's lines are written with the count at 3",
         [] {
             // With the count at 3, the existing EnableGamepad3 and SourceP3 lines are rewritten
             // from g_config instead of being copied unchanged as in the case before.
             config_set_player_count(3);
             g_config.source[2] = 2;
         },
         "[GamepadMap]\nEnableGamepad3 = true\n[Controller]\nSourceP3 = 1\n",
         "[GamepadMap]\nEnableGamepad3 = false\nEnableGamepad1 = true\nEnableGamepad2 = true\n"
         "GamepadDeadzone = 3277\n[Controller]\nSourceP3 = 2\nSourceP1 = 1\nSourceP2 = 0\n"},
        {"long lines are kept whole", [] {}, long_line + "\n[Rewind]\n",
         long_line + "\n[Rewind]\nEnabled = 1\nDepth = 60\nInterval = 6\n\n[Graphics]\n"},
        {"a last line without newline gets one", [] {}, "[Netplay]\nPlayerName = x",
         "[Netplay]\nPlayerName = \n\n[Graphics]\n"},
        {"an editor's UTF-8 byte-order mark is read past and left out", [] {},
         "\xEF\xBB\xBF[Netplay]\nPlayerName = x\n", "[Netplay]\nPlayerName = \n\n[Graphics]\n"},
        {"values as the host writes them",
         [] {
             // These fields are stored as numbers but written as names: vsync 2 becomes
             // "adaptive", output_method 1 becomes "SDL-Software" and display_aspect 7 becomes
             // "4:3", as the expected text shows.
             g_config.vsync = 2;
             g_config.output_method = 1;
             g_config.display_aspect = 7;
             g_config.window_scale = 4;
             config_set_shader("s/crt.glslp");
             std::snprintf(g_config.renderer, sizeof g_config.renderer, "opengl");
         },
         "[Graphics]\n",
         "[Graphics]\nMode7Enabled = 1\nMode7Scale = 8\nWindowScale = 4\nFullscreen = 0\n"
         "DisplayAspect = 4:3\nOutputMethod = SDL-Software\nLinearFiltering = 0\n"
         "Shader = s/crt.glslp\nWidescreen = 0\nFrameBlend = 0\nVSync = adaptive\n"
         "Renderer = opengl\n"},
    };
    // Reloading per case stops one case's setup from leaking into the next. The player count is
    // reset because one case raises it to 3.
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.name);
        load("");
        config_set_player_count(2);
        c.setup();
        std::string out = config_write_text(c.existing);
        // A prefix comparison, so rows appended after expected_start can change without breaking
        // these cases.
        EXPECT_EQ(out.substr(0, c.expected_start.size()), c.expected_start);
    }
}

// A rewrite keeps the file's line ending and the comment after a value it
// replaces.
TEST_F(ConfigWrite, KeepsLineEndingsAndTrailingComments) {
    // Every case sets Volume to 30, so the rewritten line shows where the new value and the kept
    // comment meet.
    struct ending_case {
        const char* name;
        std::string existing;
        std::string expected;  // the whole output up to the appended [Graphics]
    };
    const ending_case cases[] = {
        {"CRLF everywhere, appended lines too", "[Sound]\r\nVolume = 50\r\n",
         "[Sound]\r\nVolume = 30\r\nEnableAudio = 1\r\nAudioFreq = 32040\r\n\r\n[Graphics]\r\n"},
        {"LF stays LF", "[Sound]\nVolume = 50\n",
         "[Sound]\nVolume = 30\nEnableAudio = 1\nAudioFreq = 32040\n\n[Graphics]\n"},
        {"a comment after blanks", "[Sound]\nVolume = 50   # loud enough\n",
         "[Sound]\nVolume = 30   # loud enough\nEnableAudio = 1\nAudioFreq = 32040\n\n[Graphics]\n"},
        {"a comment right after the value", "[Sound]\nVolume=50#x\n",
         "[Sound]\nVolume = 30#x\nEnableAudio = 1\nAudioFreq = 32040\n\n[Graphics]\n"},
        {"a comment after a tab, with CRLF", "[Sound]\r\nvolume = 50\t# t\r\n",
         "[Sound]\r\nVolume = 30\t# t\r\nEnableAudio = 1\r\nAudioFreq = 32040\r\n\r\n[Graphics]\r\n"},
        {"an empty value keeps one blank before its comment", "[Netplay]\nPlayerName = # later\n",
         "[Netplay]\nPlayerName = # later\n\n[Graphics]\n"},
        {"the first line decides", "[Sound]\r\nVolume = 50\nEnableAudio = 1\n",
         "[Sound]\r\nVolume = 30\r\nEnableAudio = 1\r\nAudioFreq = 32040\r\n\r\n[Graphics]\r\n"},
    };
    for (const ending_case& c : cases) {
        SCOPED_TRACE(c.name);
        load("");
        g_config.volume = 30;
        std::string out = config_write_text(c.existing);
        EXPECT_EQ(out.substr(0, c.expected.size()), c.expected);
        // Beyond the compared prefix, every LF in the whole output, including the appended
        // sections, must follow a CR when the file uses CRLF. An LF file must contain no CR at
        // all.
        if (c.expected.find('\r') != std::string::npos) {
            for (size_t i = out.find('\n'); i != std::string::npos; i = out.find('\n', i + 1))
                EXPECT_EQ(out[i - 1], '\r') << "a lone LF at " << i;
        } else {
            EXPECT_EQ(out.find('\r'), std::string::npos);
        }
    }
}

// With rewind not offered, an empty file gets no [Rewind] section, yet an existing one is copied
// as it stands.
TEST_F(ConfigWrite, RewindRowsOnlyWhenOffered) {
    config_rewind_offered_set(0);
    std::string out = config_write_text("");
    EXPECT_EQ(out.find("[Rewind]"), std::string::npos);
    // The 22 characters are "[Rewind]\n" (9) plus "Enabled = 0\n" (12) plus the blank line (1),
    // which shows that no rewind rows were added inside it.
    EXPECT_EQ(config_write_text("[Rewind]\nEnabled = 0\n").substr(0, 22), "[Rewind]\nEnabled = 0\n\n");
}

// Loading "Shift+=" volume keys and a deadzone of 10000 flags both as migrated. Writing must store
// the new forms, "Keypad +" and 3277, so that the next load finds nothing left to migrate.
TEST_F(ConfigWrite, MigrationsAreWrittenBack) {
    load("[KeyMap]\nVolumeUp = Shift+=\nVolumeDown = Shift+-\nPause = p\n"
         "[GamepadMap]\nGamepadDeadzone = 10000\n");
    ASSERT_TRUE(config_volume_keys_migrated());
    ASSERT_TRUE(config_deadzone_migrated());
    ASSERT_EQ(WriteConfigFile(nullptr), 1);
    std::string text = read_test_file(dir / "config.ini");
    const std::string start =
        "[KeyMap]\nVolumeUp = Keypad +\nVolumeDown = Keypad -\nPause = p\n"
        "[GamepadMap]\nGamepadDeadzone = 3277\nEnableGamepad1 = true\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    // Read back, nothing is left to migrate.
    load(text);
    EXPECT_FALSE(config_volume_keys_migrated());
    EXPECT_FALSE(config_deadzone_migrated());
}

// Sets every written field, writes the file, reloads it and compares field by field. The count of
// 4 makes all four players' rows get written, and a shader path with a space checks that blanks
// inside a value survive.
TEST_F(ConfigWrite, WrittenSettingsReadBackTheSame) {
    config_set_player_count(4);
    host_config& c = g_config;
    c.mode7_enabled = 0;
    c.mode7_scale = 17;
    c.window_scale = 5;
    c.fullscreen = 2;
    c.display_aspect = 2;
    c.output_method = 2;
    c.linear_filtering = 1;
    config_set_shader("shaders/a b.glslp");
    c.widescreen = 1;
    c.enable_audio = 0;
    c.audio_freq = 44100;
    c.enable_gamepad[1] = 0;
    c.enable_gamepad[3] = 1;
    c.skip_launcher = 1;
    c.gamepad_deadzone = 6554;
    std::snprintf(c.player_name, sizeof c.player_name, "Ada L");
    c.frame_blend = 1;
    c.vsync = 2;
    std::snprintf(c.renderer, sizeof c.renderer, "software");
    c.run_ahead = 3;
    c.volume = 35;
    c.source[1] = 2;
    c.source[3] = 1;
    c.rewind_enabled = 0;
    c.rewind_depth = 120;
    c.rewind_interval = 3;
    // config_load overwrites g_config, so a copy is kept for comparison. The shader is copied as a
    // std::string because c.shader is a pointer that the load may replace.
    const host_config before = c;
    const std::string shader = c.shader;
    ASSERT_EQ(WriteConfigFile(nullptr), 1);
    config_load(nullptr);
    EXPECT_EQ(c.mode7_enabled, before.mode7_enabled);
    EXPECT_EQ(c.mode7_scale, before.mode7_scale);
    EXPECT_EQ(c.window_scale, before.window_scale);
    EXPECT_EQ(c.fullscreen, before.fullscreen);
    EXPECT_EQ(c.display_aspect, before.display_aspect);
    EXPECT_EQ(c.output_method, before.output_method);
    EXPECT_EQ(c.linear_filtering, before.linear_filtering);
    EXPECT_EQ(std::string(c.shader ? c.shader : ""), shader);
    EXPECT_EQ(c.widescreen, before.widescreen);
    EXPECT_EQ(c.enable_audio, before.enable_audio);
    EXPECT_EQ(c.audio_freq, before.audio_freq);
    EXPECT_EQ(c.skip_launcher, before.skip_launcher);
    EXPECT_EQ(c.gamepad_deadzone, before.gamepad_deadzone);
    EXPECT_STREQ(c.player_name, before.player_name);
    EXPECT_EQ(c.frame_blend, before.frame_blend);
    EXPECT_EQ(c.vsync, before.vsync);
    EXPECT_STREQ(c.renderer, before.renderer);
    EXPECT_EQ(c.run_ahead, before.run_ahead);
    EXPECT_EQ(c.volume, before.volume);
    for (int p = 0; p < 4; p++) {
        EXPECT_EQ(c.enable_gamepad[p], before.enable_gamepad[p]) << p;
        EXPECT_EQ(c.source[p], before.source[p]) << p;
        // Each player's source was written out, so after reloading it counts as set by the file.
        EXPECT_TRUE(config_source_explicit(p));
    }
    EXPECT_EQ(c.rewind_enabled, before.rewind_enabled);
    EXPECT_EQ(c.rewind_depth, before.rewind_depth);
    EXPECT_EQ(c.rewind_interval, before.rewind_interval);
}

// What the writer takes for a section header is what the reader does: the
// window scale set in the launcher is the one the next start reads, and a
// broken header stays reported with the lines below it kept.
TEST_F(ConfigWrite, SettingsGoWhereTheNextStartReadsThem) {
    // The first four headers are malformed, so the reader opens no [Graphics] there. The last two
    // show that a trailing comment, leading blanks, lowercase and a stray CR are still read as the
    // header.
    struct header_case {
        const char* header;
        bool read;  // the reader opens [Graphics] at this line
    };
    const header_case cases[] = {
        {"[Graphics", false},         {"[Graphics]x", false},          {"[Graphics]]", false},
        {"[Gra#phics]", false},       {"[Graphics] # the picture", true}, {"  [graphics]\r", true},
    };
    for (const header_case& c : cases) {
        SCOPED_TRACE(c.header);
        const std::string existing = std::string(c.header) + "\nWindowScale = 2\n[Sound]\nVolume = 40\n";
        load(existing);
        // Confirms the reader's view first. When the header is not read, WindowScale keeps the 0
        // left by the empty load.
        ASSERT_EQ(g_config.window_scale, c.read ? 2 : 0);
        g_config.window_scale = 5;  // as the launcher's apply leaves it
        ASSERT_EQ(WriteConfigFile(nullptr), 1);
        testing::internal::CaptureStderr();
        config_load(nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_config.window_scale, 5) << read_test_file(dir / "config.ini");
        EXPECT_EQ(g_config.volume, 40u);
        const std::string text = read_test_file(dir / "config.ini");
        if (c.read) {
            EXPECT_EQ(text.find("WindowScale = 2"), std::string::npos) << text;
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(text.rfind(std::string(c.header) + "\nWindowScale = 2\n", 0), 0u) << text;
            EXPECT_NE(err.find(":1: Invalid .ini section"), std::string::npos) << err;
        }
    }
}

// Fails each replace step in turn, from creating the temporary file to syncing the folder. After
// each attempt the file must hold either the old text or the new, never a mix.
TEST_F(ConfigWrite, InterruptedWriteLeavesTheOldOrTheNewFile) {
    const std::string old_text = "# mine\n[Sound]\nVolume = 70\n";
    g_config.volume = 25;
    const std::string new_text = config_write_text(old_text);
    for (int step = platform_replace_step_create_temp; step <= platform_replace_step_sync_folder;
         step++) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        write_test_file(dir / "config.ini", old_text);
        platform_replace_file_fail_at(step);
        testing::internal::CaptureStderr();
        int ok = WriteConfigFile(nullptr);
        std::string err = testing::internal::GetCapturedStderr();
        platform_replace_file_fail_at(platform_replace_step_none);
        std::string now = read_test_file(dir / "config.ini");
        EXPECT_TRUE(now == old_text || now == new_text) << now;
        // A write that reports success must have left the new text and printed nothing.
        if (ok) {
            EXPECT_EQ(now, new_text);
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err, "Warning: unable to write config file config.ini\n");
        }
        // A failure before the rename must fail the write and keep the old text. A failure at the
        // backup step is excluded, because it is not required to fail the write.
        if (step < platform_replace_step_rename && step != platform_replace_step_backup) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(now, old_text);
        }
        // Whatever the outcome, no temporary or backup file may be left beside config.ini.
        int files = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            files++;
            EXPECT_EQ(e.path().filename(), "config.ini") << "left behind";
        }
        EXPECT_EQ(files, 1);
    }
    // Once the injected failure is cleared, a normal write succeeds and stores the same new text.
    ASSERT_EQ(WriteConfigFile(nullptr), 1);
    EXPECT_EQ(read_test_file(dir / "config.ini"), new_text);
}

// A config.ini kept elsewhere behind a link is updated there; the link stays,
// and a temporary left by an earlier killed write goes.
TEST_F(ConfigWrite, ALinkedFileIsUpdatedThroughTheLink) {
    fs::create_directory(dir / "kept");
    write_test_file(dir / "kept" / "mine.ini", "[Sound]\nVolume = 70\n");
    // A truncated file named like a writer's temporary and dated five minutes back stands for one
    // left behind by a killed write. The write must remove it.
    write_test_file(dir / "kept" / "mine.ini.tmp.Ab12Cd", "[Sound]\nVol");
    fs::last_write_time(dir / "kept" / "mine.ini.tmp.Ab12Cd",
                        fs::file_time_type::clock::now() - std::chrono::minutes(5));
    fs::remove(dir / "config.ini");
    // A relative link, so the writer must resolve it against the folder holding config.ini to
    // reach kept/mine.ini.
    fs::create_symlink("kept/mine.ini", dir / "config.ini");
    g_config.volume = 25;
    ASSERT_EQ(WriteConfigFile(nullptr), 1);
    EXPECT_TRUE(fs::is_symlink(dir / "config.ini"));
    // The value lands in the link's target, starting from the text that was already there.
    EXPECT_EQ(read_test_file(dir / "kept" / "mine.ini").rfind("[Sound]\nVolume = 25\n", 0), 0u);
    EXPECT_FALSE(fs::exists(dir / "kept" / "mine.ini.tmp.Ab12Cd"));
}

TEST_F(ConfigWrite, UnwritableFolderIsReported) {
    testing::internal::CaptureStderr();
    // A missing parent folder makes the write return 0 and print the warning, which names the path
    // as given.
    EXPECT_EQ(WriteConfigFile("no/such/folder/config.ini"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: unable to write config file no/such/folder/config.ini\n");
}

TEST_F(ConfigWrite, UnreadableFileIsNotReplaced) {
    // A folder in place of the file reads as an error, not as an empty file.
    fs::create_directories(dir / "folder.ini");
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteConfigFile("folder.ini"), 0);
    // The read failure is reported first; the write is then refused with its own warning.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Unable to read config file folder.ini\n"
              "Warning: unable to write config file folder.ini\n");
    // The folder is left in place rather than being replaced by a fresh file.
    EXPECT_TRUE(fs::is_directory(dir / "folder.ini"));
}

}  // namespace
