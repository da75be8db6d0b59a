/*
 * Tests config_load and the key and pad binding loaders by writing texts as config.ini in a fresh
 * folder. The checks cover defaults, value parsing with the exact standard-error line each bad
 * line gives, includes (depth, cycles, file kinds and size), the config.local.ini override,
 * binding tables with duplicates, chords and migrations, and the deadzone arithmetic. The
 * ConfigRead fixture's load writes the text, loads it with a null path and returns the captured
 * standard error, so each case checks messages and g_config together. Player count, key layout and
 * settings are restored by config_folder_test's TearDown, so no case depends on the one before.
 */
#include "host/config/config_read.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/config/config_text.h"
#include "host/input/key_pad_bindings.h"
#include "tests/host/config/config_folder_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

class ConfigRead : public config_folder_test {
protected:
    void SetUp() override {
        enter_folder("config_read");
        // Forces the normal key layout, so the default-key expectations hold whatever layout was
        // set before.
        config_use_alternative_keys(0);
    }

    // Loads the text as config.ini; returns what went to standard error.
    std::string load(const std::string& text) {
        // Overwrites config.ini each time. A config.local.ini left in the folder would also be
        // read by the load.
        write_test_file(dir / "config.ini", text);
        testing::internal::CaptureStderr();
        config_load(nullptr);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(ConfigRead, MissingFileGivesDefaultsAndAWarning) {
    testing::internal::CaptureStderr();
    // An unreadable file is not fatal: the load returns 0 and every setting keeps its default.
    EXPECT_EQ(config_load("absent.ini"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Unable to read config file absent.ini\n");
    const host_config& c = g_config;
    // A window width of 0 is the automatic size, which the WindowSize cases fall back to.
    EXPECT_EQ(c.window_width, 0u);
    EXPECT_EQ(c.enable_audio, 1);
    EXPECT_EQ(c.mode7_enabled, 1);
    EXPECT_EQ(c.mode7_scale, 8u);
    EXPECT_EQ(c.audio_freq, 32040);
    EXPECT_EQ(c.audio_channels, 2);
    EXPECT_EQ(c.audio_samples, 512);
    EXPECT_EQ(c.coverage_capture, -1);
    EXPECT_EQ(c.vsync, 1);
    EXPECT_EQ(c.rewind_enabled, 1);
    EXPECT_EQ(c.rewind_depth, 60);
    EXPECT_EQ(c.rewind_interval, 6);
    EXPECT_EQ(c.volume, 100u);
    EXPECT_EQ(c.reference_oracle, 1);
    EXPECT_EQ(c.shader, nullptr);
    EXPECT_EQ(c.gamepad_deadzone, 3277);
    // By default only the first two pads are enabled, and only player 1 has source 1.
    const uint8_t pads[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    const int32_t sources[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    for (int p = 0; p < 8; p++) {
        EXPECT_EQ(c.enable_gamepad[p], pads[p]);
        EXPECT_EQ(c.source[p], sources[p]);
    }
}

struct value_case {
    const char* text;           // config.ini text
    const char* err;            // expected standard error
    // A captureless lambda in each case converts to this function pointer.
    bool (*check)(const host_config&);
};

TEST_F(ConfigRead, ParsesValuesAndReportsBadLines) {
    const value_case cases[] = {
        {"[Graphics]\nWindowSize = 800x600\n", "",
         [](const host_config& c) { return c.window_width == 800 && c.window_height == 600; }},
        {"[Graphics]\nWindowSize = 800x600\nWindowSize = Auto\n", "",
         [](const host_config& c) { return c.window_width == 0 && c.window_height == 0; }},
        {"[Graphics]\nWindowSize = 800\n", "config.ini:2: Can't parse 'WindowSize'\n",
         [](const host_config& c) { return c.window_width == 0; }},
        // A side below one pixel falls back to the automatic size.
        {"[Graphics]\nWindowSize = 800x600\nWindowSize = -5x-5\n", "config.ini:3: Can't parse 'WindowSize'\n",
         [](const host_config& c) { return c.window_width == 0 && c.window_height == 0; }},
        {"[Graphics]\nWindowSize = 0x600\nWindowSize = 640x-1\n",
         "config.ini:2: Can't parse 'WindowSize'\nconfig.ini:3: Can't parse 'WindowSize'\n",
         [](const host_config& c) { return c.window_width == 0 && c.window_height == 0; }},
        {"[Graphics]\nWindowSize = 1x1\n", "",
         [](const host_config& c) { return c.window_width == 1 && c.window_height == 1; }},
        {"[graphics]\nmode7scale = 64\n", "", [](const host_config& c) { return c.mode7_scale == 64; }},
        {"[Graphics]\nMode7Scale = 65\nMode7Scale = 0\nMode7Scale = 4x\n",
         "config.ini:2: Can't parse 'Mode7Scale'\nconfig.ini:3: Can't parse 'Mode7Scale'\n"
         "config.ini:4: Can't parse 'Mode7Scale'\n",
         [](const host_config& c) { return c.mode7_scale == 8; }},
        {"[Graphics]\nDisplayAspect = squarepixels\n", "",
         [](const host_config& c) { return c.display_aspect == 1; }},
        {"[Graphics]\nDisplayAspect = 16:9\n", "config.ini:2: Can't parse 'DisplayAspect'\n",
         [](const host_config& c) { return c.display_aspect == 0; }},
        {"[Graphics]\nOutputMethod = OpenGL\nVSync = adaptive\nShader = a b.glslp\n", "",
         [](const host_config& c) {
             // OpenGL gives output_method 2 and adaptive gives vsync 2. The shader value keeps its
             // inner space.
             return c.output_method == 2 && c.vsync == 2 && std::string(c.shader) == "a b.glslp";
         }},
        {"[Graphics]\nOutputMethod = Vulkan\nFrameBlend = yes\nRenderer = "
         "abcdefghijklmnopqrstuvwxyz0123456789\n",
         "", [](const host_config& c) {
             // An unknown method leaves 0 without a message. The 36-character Renderer is cut to
             // its first 31 characters: 26 letters and "01234".
             return c.output_method == 0 && c.frame_blend == 1 &&
                    std::string(c.renderer) == "abcdefghijklmnopqrstuvwxyz01234";
         }},
        {"[Graphics]\nFrameBlend = maybe\n", "config.ini:2: Can't parse 'FrameBlend'\n",
         [](const host_config& c) { return c.frame_blend == 0; }},
        {"[Sound]\nVolume = 150\nAudioFreq = 48000\n", "",
         [](const host_config& c) { return c.volume == 100 && c.audio_freq == 48000; }},
        {"[Sound]\nVolume = -5\n", "", [](const host_config& c) { return c.volume == 0; }},
        {"[General]\nAutosave = 7\nRunAhead = 2\nSkipLauncher = on\n", "",
         [](const host_config& c) { return c.autosave == 1 && c.run_ahead == 2 && c.skip_launcher == 1; }},
        {"[Video]\nVsync = 0\nLinearFilter = true\nUnknown = 1\n", "",
         [](const host_config& c) { return c.vsync == 0 && c.linear_filtering == 1; }},
        {"[Emulation]\nRunAhead = 3\n", "", [](const host_config& c) { return c.run_ahead == 3; }},
        {"[Rewind]\nEnabled = 0\nDepth = 30\nInterval = 2\nWhatever = 1\n", "",
         [](const host_config& c) {
             // Unknown keys under [Rewind], [Video] and [Controller] pass without a message,
             // unlike [Diagnostics] and [Features].
             return c.rewind_enabled == 0 && c.rewind_depth == 30 && c.rewind_interval == 2;
         }},
        {"[Controller]\nSourceP3 = 2\nSourceP9 = 2\nSourceP1 = 5\nAnything = x\n",
         "config.ini:4: Can't parse 'SourceP1'\n",
         [](const host_config& c) {
             // SourceP9 is silently ignored, while SourceP1 = 5 is refused and leaves source 1.
             // Only the accepted SourceP3 marks player 3's source as explicit.
             return c.source[2] == 2 && c.source[0] == 1 && config_source_explicit(2) &&
                    !config_source_explicit(0);
         }},
        {"[Controller.Pad1]\nAnything = x\n[Netplay]\nPlayerName = Ada\n", "",
         [](const host_config& c) { return std::string(c.player_name) == "Ada"; }},
        {"[Diagnostics]\nExposeCoverageMod = 1\nCoverageCapture = off\nOther = 1\nExposeCoverageMod = 2\n",
         "config.ini:4: Can't parse 'Other'\nconfig.ini:5: Can't parse 'ExposeCoverageMod'\n",
         [](const host_config& c) { return c.expose_coverage_mod == 1 && c.coverage_capture == 0; }},
        {"[GamepadMap]\nEnableGamepad3 = true\nEnableGamepad9 = true\nGamepadDeadzone = 10000\n",
         "config.ini:3: Can't parse 'EnableGamepad9'\n",
         [](const host_config& c) {
             // A deadzone of 10000 is replaced by the default 3277 and flagged as migrated, while
             // 5000 is kept unflagged. EnableGamepad9, past the eighth player, is reported.
             return c.enable_gamepad[2] == 1 && c.gamepad_deadzone == 3277 &&
                    config_deadzone_migrated();
         }},
        {"[GamepadMap]\nGamepadDeadzone = 5000\n", "",
         [](const host_config& c) { return c.gamepad_deadzone == 5000 && !config_deadzone_migrated(); }},
        {"[Features]\nAnything = 1\n", "config.ini:2: Can't parse 'Anything'\n",
         [](const host_config&) { return true; }},
        {"Volume = 5\n[Bogus]\nVolume = 5\nno equals here\n[Sound]\nno equals\n",
         "config.ini:1: Expecting [section]\nconfig.ini:2: Invalid .ini section [Bogus]\n"
         "config.ini:6: Expecting 'key=value'\n",
         [](const host_config& c) { return c.volume == 100; }},
        {"# comment\n\n  [Sound]   # trailing\r\n\tVolume=40 # note\r\n", "",
         [](const host_config& c) { return c.volume == 40; }},
        // Some editors start the file with a UTF-8 byte-order mark.
        {"\xEF\xBB\xBF[Sound]\nVolume = 30\n", "", [](const host_config& c) { return c.volume == 30; }},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(load(c.text), c.err);
        EXPECT_TRUE(c.check(g_config));
    }
}

TEST_F(ConfigRead, FolderInPlaceOfTheFileReadsAsMissing) {
    fs::create_directories(dir / "folder.ini");
    testing::internal::CaptureStderr();
    EXPECT_EQ(config_load("folder.ini"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Unable to read config file folder.ini\n");
    EXPECT_EQ(g_config.volume, 100u);
}

TEST_F(ConfigRead, ReadFileKeepsEveryByte) {
    std::string bytes(10000, 'a');
    bytes[5] = 0;
    bytes[9999] = '\n';
    write_test_file(dir / "big.bin", bytes);
    size_t length = 0;
    // The buffer holds every byte, including the embedded NUL, and has a NUL after length. The
    // caller frees it. An absent file returns null without ending the process.
    char* text = read_file_or_die((dir / "big.bin").c_str(), &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, bytes.size());
    EXPECT_EQ(std::string(text, length), bytes);
    EXPECT_EQ(text[length], 0);
    std::free(text);
    EXPECT_EQ(read_file_or_die((dir / "absent").c_str(), nullptr), nullptr);
}

// A settings file that opens but whose read fails (this process's memory
// file opens as a regular file and reads back an I/O error at its start)
// ends the start naming the file and the reason.
TEST(ConfigReadDeathTest, AReadErrorAfterTheOpenNamesTheFileAndTheReason) {
    // EXPECT_EXIT runs the call in a child process and matches the message as a regular expression
    // against its standard error.
    EXPECT_EXIT(read_file_or_die("/proc/self/mem", nullptr), ::testing::ExitedWithCode(1),
                "Error: Unable to read /proc/self/mem: Input/output error\n");
    EXPECT_EXIT(config_load("/proc/self/mem"), ::testing::ExitedWithCode(1),
                "Error: Unable to read /proc/self/mem: Input/output error\n");
}

TEST_F(ConfigRead, LocalFileOverridesTheMainFile) {
    write_test_file(dir / "config.local.ini", "[Sound]\nVolume = 20\n");
    // The local file overrides only the keys it holds: its Volume wins, and the main file's
    // AudioFreq stays.
    load("[Sound]\nVolume = 70\nAudioFreq = 44100\n");
    EXPECT_EQ(g_config.volume, 20u);
    EXPECT_EQ(g_config.audio_freq, 44100);
}

TEST_F(ConfigRead, IncludesStopAtDepthTen) {
    // f0 includes f1 ... each sets Depth to its own number.
    for (int i = 0; i < 13; i++) {
        // Each file sets Depth, includes the next, then sets Interval. After each include returns,
        // the includer's Interval line runs, so f0's value 0 is written last.
        write_test_file(dir / ("f" + std::to_string(i) + ".ini"),
                   "[Rewind]\nDepth = " + std::to_string(i) + "\n!include \"f" +
                       std::to_string(i + 1) + ".ini\"\nInterval = " + std::to_string(i) + "\n");
    }
    testing::internal::CaptureStderr();
    config_load((dir / "f0.ini").c_str());
    std::string err = testing::internal::GetCapturedStderr();
    // The twelfth file (nesting depth 11) may not include any more.
    EXPECT_EQ(err, "Warning: Unable to read " + (dir / "f12.ini").string() + "\n");
    // f0 opens at depth 0, so f11 is the deepest file read and its Depth 11 is the last one set.
    EXPECT_EQ(g_config.rewind_depth, 11);
    // The including file's section is kept after the include.
    EXPECT_EQ(g_config.rewind_interval, 0);
}

TEST_F(ConfigRead, IncludedFileStartsWithoutSection) {
    write_test_file(dir / "inc.ini", "Volume = 10\n[Sound]\nAudioFreq = 22050\n");
    std::string err = load("[Sound]\n!include inc.ini\nVolume = 30\n!Include inc.ini\n");
    EXPECT_EQ(err, "inc.ini:1: Expecting [section]\nconfig.ini:4: Expecting 'key=value'\n");
    EXPECT_EQ(g_config.audio_freq, 22050);
    EXPECT_EQ(g_config.volume, 30u);
}

TEST_F(ConfigRead, IncludeCyclesAreRefused) {
    write_test_file(dir / "self.ini", "[Sound]\nVolume = 11\n!include self.ini\n");
    write_test_file(dir / "a.ini", "!include b.ini\n[Sound]\nAudioFreq = 11025\n");
    write_test_file(dir / "b.ini", "!include ./a.ini\n[Sound]\nVolume = 12\n");
    testing::internal::CaptureStderr();
    config_load((dir / "self.ini").c_str());
    // The self-include is refused with a warning, and the Volume read before it stays.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Unable to read " + (dir / "self.ini").string() + " (it includes itself)\n");
    EXPECT_EQ(g_config.volume, 11u);
    testing::internal::CaptureStderr();
    config_load((dir / "a.ini").c_str());
    // The warning names the target as written, "./a.ini", resolved against the folder. Values on
    // both sides of the refused include are still read: b's Volume 12 and a's AudioFreq.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Unable to read " + (dir / "./a.ini").string() + " (it includes itself)\n");
    EXPECT_EQ(g_config.volume, 12u);
    EXPECT_EQ(g_config.audio_freq, 11025);
}

struct sound_value_case {
    const char* line;
    bool accepted;
    uint16_t freq, samples;
    uint8_t channels;
};

// Out-of-range sound values are refused like any other bad value: the line
// is reported and the default stays.
TEST_F(ConfigRead, SoundValuesOutOfRangeAreRefused) {
    // Accepted here: AudioFreq 11025 to 48000, AudioSamples 2048 and 32768, and one channel. Every
    // refusal leaves all three defaults (32040, 512, 2).
    const sound_value_case cases[] = {
        {"AudioFreq = -1", false, 32040, 512, 2},
        {"AudioFreq = 65535", false, 32040, 512, 2},
        {"AudioFreq = 11024", false, 32040, 512, 2},
        {"AudioFreq = 48001", false, 32040, 512, 2},
        {"AudioFreq = 44100Hz", false, 32040, 512, 2},
        {"AudioFreq = fast", false, 32040, 512, 2},
        {"AudioFreq = 11025", true, 11025, 512, 2},
        {"AudioFreq = 48000", true, 48000, 512, 2},
        {"AudioSamples = 0", false, 32040, 512, 2},
        {"AudioSamples = 1000", false, 32040, 512, 2},
        {"AudioSamples = 65536", false, 32040, 512, 2},
        {"AudioSamples = -512", false, 32040, 512, 2},
        {"AudioSamples = 2048", true, 32040, 2048, 2},
        {"AudioSamples = 32768", true, 32040, 32768, 2},
        {"AudioChannels = 0", false, 32040, 512, 2},
        {"AudioChannels = 258", false, 32040, 512, 2},
        {"AudioChannels = 1", true, 32040, 512, 1},
    };
    for (const sound_value_case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string err = load(std::string("[Sound]\n") + c.line + "\n");
        // The key is the text before the first space, and it appears in the expected message.
        const std::string key = std::string(c.line).substr(0, std::string(c.line).find(' '));
        EXPECT_EQ(err, c.accepted ? "" : "config.ini:2: Can't parse '" + key + "'\n");
        EXPECT_EQ(g_config.audio_freq, c.freq);
        EXPECT_EQ(g_config.audio_samples, c.samples);
        EXPECT_EQ(g_config.audio_channels, c.channels);
    }
}

struct include_case {
    const char* what;
    const char* name;     // the !include target, beside config.ini
    const char* refusal;  // the warning's reason; null when the file is read
};

// Only regular files of at most 1 MiB are included: a device or a FIFO could
// never be read to its end.
TEST_F(ConfigRead, IncludesOnlyBoundedRegularFiles) {
    const std::string setting = "[Sound]\nVolume = 7\n";
    write_test_file(dir / "plain.ini", setting);
    fs::create_symlink(dir / "plain.ini", dir / "linked.ini");
    // Padded with comment lines to exactly the limit, and one byte over it.
    const std::string padding = "#" + std::string((1u << 20) - setting.size() - 2, 'x') + "\n";
    write_test_file(dir / "at_limit.ini", padding + setting);
    write_test_file(dir / "over_limit.ini", padding + "#" + setting);
    fs::create_directory(dir / "folder.ini");
    // A FIFO with no writer would block a read, so the include must refuse it by its file type.
    ASSERT_EQ(mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    const include_case cases[] = {
        {"a regular file", "plain.ini", nullptr},
        {"a link to a regular file", "linked.ini", nullptr},
        {"exactly 1 MiB", "at_limit.ini", nullptr},
        {"one byte over 1 MiB", "over_limit.ini", "larger than 1 MiB"},
        {"a folder", "folder.ini", "not a regular file"},
        {"a FIFO", "fifo.ini", "not a regular file"},
        {"a device", "/dev/zero", "not a regular file"},
    };
    for (const include_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Guards the padding arithmetic above, so the "exactly 1 MiB" case really sits at the
        // limit.
        ASSERT_EQ(fs::file_size(dir / "at_limit.ini"), 1u << 20);
        const std::string err = load(std::string("[Sound]\nVolume = 50\n!include \"") + c.name + "\"\n");
        if (c.refusal == nullptr) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(g_config.volume, 7u);
        } else {
            EXPECT_EQ(err, std::string("Warning: Unable to read ") + c.name + " (" + c.refusal + ")\n");
            // A refused include leaves the Volume 50 set on the line before it.
            EXPECT_EQ(g_config.volume, 50u);
        }
    }
}

struct key_case {
    int32_t key;
    uint16_t modifiers;
    uint16_t command;
};

void expect_keys(const std::vector<key_case>& cases) {
    for (const key_case& k : cases) {
        // A command of 0 means the key with these modifiers has no binding.
        EXPECT_EQ(key_binding_lookup(k.key, k.modifiers), k.command)
            << "key " << k.key << " mods " << k.modifiers;
    }
}

TEST_F(ConfigRead, DefaultKeysWithoutAFile) {
    // An empty config.ini gives the built-in key table. Ctrl+L stays unbound here because the
    // launcher key is not offered.
    load("");
    expect_keys({
        {SDLK_UP, 0, 1},           {SDLK_RSHIFT, KMOD_RSHIFT, 5}, {SDLK_RETURN, 0, 6},
        {SDLK_x, 0, 7},            {SDLK_v, 0, 12},               {SDLK_F1, 0, 25},
        {SDLK_F10, 0, 34},         {SDLK_F1, KMOD_LSHIFT, 45},    {SDLK_F10, KMOD_RSHIFT, 54},
        {SDLK_RETURN, KMOD_LALT, 65}, {SDLK_r, KMOD_RCTRL, 66},   {SDLK_p, KMOD_SHIFT, 67},
        {SDLK_p, 0, 68},           {SDLK_TAB, 0, 69},             {SDLK_f, 0, 72},
        {SDLK_r, 0, 73},           {SDLK_w, KMOD_LALT, 74},       {SDLK_KP_PLUS, 0, 75},
        {SDLK_KP_MINUS, 0, 76},    {SDLK_F11, 0, 77},             {SDLK_F12, 0, 78},
        {SDLK_l, KMOD_CTRL, 0},    {SDLK_F1, KMOD_CTRL, 0},       {SDLK_LCTRL, KMOD_LCTRL, 0},
        {SDLK_KP_PLUS, KMOD_NUM, 75},  // lock keys are not modifiers
        {0x12345, 0, 0},           // outside the representable key codes
    });
}

TEST_F(ConfigRead, AlternativeAndLauncherDefaults) {
    config_use_alternative_keys(1);
    config_offer_launcher_key(1);
    load("");
    // The alternative layout swaps the F7/F8 and F11/F12 commands. Offering the launcher key binds
    // Ctrl+L, and F1 is unaffected.
    expect_keys({{SDLK_F7, 0, 77}, {SDLK_F8, 0, 78}, {SDLK_F11, 0, 31}, {SDLK_F12, 0, 32},
                 {SDLK_l, KMOD_LCTRL, 80}, {SDLK_F1, 0, 25}});
    // An old Load row with F7/F8 in slots 6 and 7 follows the moved keys.
    load("[KeyMap]\nLoad = F1,F2,F3,F4,F5,F6,F7,F8,F9,F10\nSaveStateMenu = F7\nRewind = F8\n");
    expect_keys({{SDLK_F7, 0, 77}, {SDLK_F8, 0, 78}, {SDLK_F11, 0, 31}, {SDLK_F12, 0, 32}});
}

TEST_F(ConfigRead, KeyMapRowsDuplicatesAndMigrations) {
    struct row_case {
        const char* keymap;
        const char* err;
        std::vector<key_case> keys;
        bool migrated;
    };
    // Pause = F9 then Reset = F9 keeps the first binding and reports the duplicate, while Load and
    // SaveStateMenu sharing F11 give 77 in either order without a message. Null = q takes q, so
    // Pause gets nothing. An unknown entry is reported whole and the rest of its row still binds.
    // Shift+= and Shift+- are migrated to the keypad keys, but Ctrl+Shift+= is taken as written.
    const row_case cases[] = {
        // An empty row counts as bound: no default comes back.
        {"Pause =\n", "", {{SDLK_p, KMOD_SHIFT, 0}}, false},
        {"Pause = F9\nReset = F9\n", "Duplicate key: 'F9'\n", {{SDLK_F9, 0, 67}}, false},
        {"Load = F11\nSaveStateMenu = F11\n", "", {{SDLK_F11, 0, 77}}, false},
        {"SaveStateMenu = F11\nLoad = F11\n", "", {{SDLK_F11, 0, 77}}, false},
        {"Load = None, (unbound), , F5\n", "", {{SDLK_F5, 0, 28}, {SDLK_F1, 0, 0}}, false},
        {"Save = ctrl+ALT+shift+a\n", "", {{SDLK_a, KMOD_CTRL | KMOD_ALT | KMOD_SHIFT, 45}}, false},
        {"Pause = Shift+NoSuchKey, q\n", "Unknown key: 'Shift+NoSuchKey'\n",
         {{SDLK_q, 0, 67}}, false},
        {"Null = q\nPause = q\n", "Duplicate key: 'q'\n", {{SDLK_q, 0, 0}}, false},
        {"VolumeUp = Shift+=\nVolumeDown = Shift+-\n", "",
         {{SDLK_KP_PLUS, 0, 75}, {SDLK_KP_MINUS, 0, 76}, {SDLK_EQUALS, KMOD_SHIFT, 0}}, true},
        {"VolumeUp = Ctrl+Shift+=\n", "", {{SDLK_EQUALS, KMOD_SHIFT | KMOD_CTRL, 75}}, false},
        {"Controls = w, s\n", "", {{SDLK_w, 0, 1}, {SDLK_s, 0, 2}, {SDLK_UP, 0, 0}}, false},
        {"Turbo = Tab, q\n", "", {{SDLK_TAB, 0, 69}, {SDLK_q, 0, 69}}, false},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(c.keymap);
        EXPECT_EQ(load(std::string("[KeyMap]\n") + c.keymap), c.err);
        expect_keys(c.keys);
        EXPECT_EQ(config_volume_keys_migrated() != 0, c.migrated);
    }
}

TEST_F(ConfigRead, KeyBindingsReloadOnlyTheKeyMap) {
    // key_bindings_load rereads only [KeyMap]: Pause moves from q to e, other defaults stay, and
    // Volume keeps the 50 from the full load.
    load("[KeyMap]\nPause = q\n[Sound]\nVolume = 50\n");
    write_test_file(dir / "config.ini", "[KeyMap]\nPause = e\n[Sound]\nVolume = 10\n");
    key_bindings_load(nullptr);
    expect_keys({{SDLK_e, 0, 67}, {SDLK_q, 0, 0}, {SDLK_F1, 0, 25}});
    EXPECT_EQ(g_config.volume, 50u);
}

// For example, chain(2, 11) is 2 * pad_button_count + 11, the third player's button 11.
int chain(int player, int button) { return player * pad_button_count + button; }

TEST_F(ConfigRead, PadDefaultsAndChords) {
    struct pad_case {
        const char* gamepad_map;
        int players;
        std::vector<std::vector<int>> lookups;  // {chain, held mask, command}
    };
    // Button 4 is Back in the default row, so this held mask means Back is down. Bit 9 is button
    // 9, the Lb entry.
    const int back = 1 << 4;
    const pad_case cases[] = {
        // No file rows: each player below the count gets the default buttons.
        {"", 3,
         {{chain(0, 11), 0, 1}, {chain(0, 4), 0, 5}, {chain(0, 1), 0, 7}, {chain(0, 0), 0, 8},
          {chain(1, 10), 0, 24}, {chain(2, 11), 0, 81}, {chain(2, 10), 0, 92},
          {chain(3, 11), 0, 0}}},
        // The default text's row reproduces the default mapping.
        {"Controls = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb\n", 2,
         {{chain(0, 11), 0, 1}, {chain(0, 14), 0, 4}, {chain(0, 4), 0, 5}, {chain(0, 6), 0, 6},
          {chain(0, 1), 0, 7}, {chain(0, 0), 0, 8}, {chain(0, 3), 0, 9}, {chain(0, 2), 0, 10},
          {chain(0, 9), 0, 11}, {chain(0, 10), 0, 12}}},
        // A chord wins over the plain button while its buttons are held.
        {"Pause = Back + Start\n", 2,
         {{chain(0, 6), back, 67}, {chain(0, 6), 0, 6}, {chain(0, 6), back | (1 << 9), 67}}},
        {"Reset = Back+L1+Start\nPause = Back+Start\n", 2,
         {{chain(0, 6), back | (1 << 9), 66}, {chain(0, 6), back, 67}}},
        // Own rows of player 2 leave it without defaults.
        {"ControlsP2 = , dpaddown\n", 2, {{chain(1, 12), 0, 14}, {chain(1, 11), 0, 0}}},
        {"Controls = Banana, Back+, A B\nLoad = R2, L2\n", 2,
         {{chain(0, 16), 0, 25}, {chain(0, 15), 0, 26}, {chain(0, 11), 0, 0}}},
    };
    for (const pad_case& c : cases) {
        SCOPED_TRACE(c.gamepad_map);
        config_set_player_count(c.players);
        std::string err = load(std::string("[GamepadMap]\n") + c.gamepad_map);
        // Only the Banana case has unknown buttons. Each bad entry is reported, and R2 and L2 on
        // Load still bind.
        if (std::string(c.gamepad_map).find("Banana") != std::string::npos) {
            EXPECT_EQ(err, "Unknown gamepad button: 'Banana'\nUnknown gamepad button: 'Back+'\n"
                           "Unknown gamepad button: 'A B'\n");
        } else {
            EXPECT_EQ(err, "");
        }
        for (const std::vector<int>& l : c.lookups) {
            EXPECT_EQ(pad_binding_lookup(l[0], (uint32_t)l[1]), l[2])
                << "chain " << l[0] << " held " << l[1];
        }
    }
}

TEST_F(ConfigRead, PadBindingsReloadSkipsTheLauncherOwnedKeys) {
    // Buttons 5, 6 and 11 are Guide, Start and DpadUp, going by the lookups that follow.
    load("[GamepadMap]\nEnableGamepad1 = false\nGamepadDeadzone = 1000\nPause = Guide\n");
    EXPECT_EQ(g_config.enable_gamepad[0], 0);
    g_config.enable_gamepad[0] = 1;
    g_config.gamepad_deadzone = 3277;
    write_test_file(dir / "config.ini",
               "[GamepadMap]\nEnableGamepad1 = false\nGamepadDeadzone = 1000\nReset = Guide\n");
    // pad_bindings_load rereads the button rows but skips EnableGamepad and the deadzone, so the
    // values set by hand survive. Guide now gives Reset's 66, and the default DpadUp stays.
    pad_bindings_load(nullptr);
    EXPECT_EQ(g_config.enable_gamepad[0], 1);
    EXPECT_EQ(g_config.gamepad_deadzone, 3277);
    EXPECT_EQ(pad_binding_lookup(chain(0, 5), 0), 66);
    EXPECT_EQ(pad_binding_lookup(chain(0, 11), 0), 1);
}

TEST(PadDeadzone, FullDiagonalDoesNotWrapAround) {
    struct zone_case {
        int32_t x, y, deadzone;
        bool inside;
    };
    // Inside means x*x + y*y < d*d, computed without 32-bit wrap. 3276 is in and 3277 is out. For
    // 2318 each way the sum is 10746248, above 3277² = 10738729; 2316 gives 10727712, below it.
    // For -32768 twice the sum is 2147483648: 46340² = 2147395600 is below it, so the point is
    // out, and 46341² = 2147488281 is above it, so the point is in. A zero deadzone admits
    // nothing, not even (0, 0).
    const zone_case cases[] = {
        {0, 0, 3277, true},           {100, -100, 3277, true},
        {3276, 0, 3277, true},        {3277, 0, 3277, false},
        {2318, 2318, 3277, false},    {2316, -2316, 3277, true},
        {-32768, -32768, 32767, false},  // 2^31: wraps negative in 32 bits
        {32767, 32767, 32767, false},    {-32768, -32768, 46340, false},
        {-32768, -32768, 46341, true},   {0, 0, 0, false},
    };
    for (const zone_case& c : cases) {
        EXPECT_EQ(pad_stick_in_deadzone(c.x, c.y, c.deadzone), c.inside)
            << c.x << "," << c.y << " d " << c.deadzone;
    }
}

}  // namespace
