/*
 * Checks the built-in default config.ini text against golden files, and the two ways a game
 * descriptor changes it: alternative keys, or an override text. The file tests run in a fresh
 * folder from config_folder_test and capture standard output and standard error to check
 * generate_default_config's exact messages. They cover the case where a file already exists, the
 * fallback to the program's folder when the working folder cannot take the file, and the report of
 * every folder tried when none can. The last test writes the text and reads it back with
 * config_load, then checks that the settings and bindings equal the defaults.
 */
#include "host/config/config_default_text.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/config/config_read.h"
#include "host/input/key_pad_bindings.h"
#include "src/gen/game_descriptor.h"
#include "tests/host/golden.h"
#include "tests/host/config/config_folder_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(ConfigDefaultText, BuiltInTextIsByteExact) {
    std::string text = default_config_text(nullptr);
    // The size pins the text, so an edit shows both here and in the golden comparison. An all-zero
    // descriptor must give the same text as no descriptor.
    EXPECT_EQ(text.size(), 1983u);
    EXPECT_EQ(text, golden("default_config.ini"));
    game_descriptor d{};
    EXPECT_EQ(default_config_text(&d), text);
}

TEST(ConfigDefaultText, AlternativeKeysMoveTheBrowserToF7AndF8) {
    game_descriptor d{};
    d.alternative_keys = 1;
    std::string text = default_config_text(&d);
    EXPECT_EQ(text, golden("default_config_alternative_keys.ini"));
    // Only those lines change: the Save line and the rest stay.
    std::string builtin = default_config_text(nullptr);
    // Everything before the first changed line must match byte for byte. The tail is located
    // separately in each text because the changed lines may differ in length.
    size_t cut = builtin.find("SaveStateMenu = F11");
    EXPECT_EQ(text.substr(0, cut), builtin.substr(0, cut));
    size_t save = builtin.find("Save = Shift+F1");
    EXPECT_EQ(text.substr(text.find("Save = Shift+F1")), builtin.substr(save));
}

TEST(ConfigDefaultText, DescriptorTextWins) {
    game_descriptor d{};
    d.alternative_keys = 1;
    // The override is returned verbatim and wins even though alternative_keys is set.
    d.default_config_text_override = "[Sound]\nVolume = 5\n";
    EXPECT_EQ(default_config_text(&d), "[Sound]\nVolume = 5\n");
}

class DefaultConfigFile : public config_folder_test {
protected:
    void SetUp() override { enter_folder("default_config"); }
};

TEST_F(DefaultConfigFile, GeneratedOnceAndReadsBackCleanly) {
    testing::internal::CaptureStdout();
    // Returns 1 when it writes. The working folder takes the file, even though a program path is
    // given.
    EXPECT_EQ(generate_default_config("/opt/game/mossel3", nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[config.ini] Generated config.ini in the anchored directory\n");
    std::string text;
    read_file_bytes((dir / "config.ini").string(), &text);
    EXPECT_EQ(text, default_config_text(nullptr));

    // An existing file is left alone.
    std::FILE* f = std::fopen("config.ini", "wb");
    std::fputs("[Sound]\n", f);
    std::fclose(f);
    testing::internal::CaptureStdout();
    EXPECT_EQ(generate_default_config(nullptr, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    read_file_bytes((dir / "config.ini").string(), &text);
    EXPECT_EQ(text, "[Sound]\n");
}

TEST_F(DefaultConfigFile, FallsBackToTheProgramFolder) {
    // A working folder that vanished cannot take the file.
    fs::create_directories(dir / "gone");
    // Entering a folder and then removing it leaves a working folder in which no temporary file
    // can be created. The call then writes beside the program path and moves the working folder
    // there, as the next checks show.
    fs::current_path(dir / "gone");
    fs::remove(dir / "gone");
    fs::create_directories(dir / "bin");
    const std::string program = (dir / "bin" / "mossel3").string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(generate_default_config(program.c_str(), nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[config.ini] Generated " + (dir / "bin" / "config.ini").string() + "\n");
    EXPECT_EQ(fs::current_path(), dir / "bin");
    EXPECT_TRUE(fs::exists(dir / "bin" / "config.ini"));

    fs::create_directories(dir / "gone2");
    fs::current_path(dir / "gone2");
    fs::remove(dir / "gone2");
    testing::internal::CaptureStderr();
    const std::string missing = (dir / "missing" / "config.ini").string();
    // Neither the vanished working folder nor the nonexistent program folder can take the file.
    // Each attempt is reported with ENOENT's text, in that order, and the call returns 0.
    EXPECT_EQ(generate_default_config((dir / "missing" / "mossel3").c_str(), nullptr), 0);
    const std::string no_such = std::strerror(ENOENT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not write config.ini (cannot create a temporary file for config.ini: " + no_such + ")\n" +
                  "Could not write " + missing + " (cannot create a temporary file for " + missing + ": " +
                  no_such + ")\n");
    // A bare program name gives no second folder to try, so this also returns 0.
    EXPECT_EQ(generate_default_config("mossel3", nullptr), 0);
}

// Each folder tried is named with the reason it could not take the file, and
// the working folder is tried once, whatever name the program was started by.
TEST_F(DefaultConfigFile, NoneWrittenIsToldWithTheReasonForEachFolderTried) {
    fs::create_directories(dir / "bin");
    const std::string beside = (dir / "bin" / "config.ini").string();
    // told lists the files named in standard error, in order. Bare names, "./" names and a program
    // inside the working folder itself all yield one attempt; only the bin path adds a second.
    const struct {
        std::string program;
        std::vector<std::string> told;  // the files named, in order
    } cases[] = {
        {"mossel3", {"config.ini"}},
        {"./mossel3", {"config.ini"}},
        {(dir / "mossel3").string(), {"config.ini"}},
        {(dir / "bin" / "mossel3").string(), {"config.ini", beside}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        std::string told;
        {
            // While this object lives, the writes fail with ENOSPC, as each reported line's ending
            // shows. The inner block ends it before any file checks.
            full_disk_for_replaced_files full;
            testing::internal::CaptureStderr();
            EXPECT_EQ(generate_default_config(c.program.c_str(), nullptr), 0);
            told = testing::internal::GetCapturedStderr();
        }
        std::vector<std::string> lines;
        // Splits the captured text on newlines. Text after the last newline would be dropped, but
        // the count check catches it.
        for (size_t start = 0, end; (end = told.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(told.substr(start, end - start));
        ASSERT_EQ(lines.size(), c.told.size()) << told;
        for (size_t i = 0; i < lines.size(); i++) {
            // An rfind starting at position 0 that returns 0 is a starts-with test.
            EXPECT_EQ(lines[i].rfind("Could not write " + c.told[i] + " (", 0), 0u) << told;
            EXPECT_TRUE(lines[i].ends_with(std::string(std::strerror(ENOSPC)) + ")")) << told;
        }
        // A failed fallback leaves the working folder unchanged and no file at either place.
        EXPECT_EQ(fs::current_path(), dir);
        EXPECT_FALSE(fs::exists(dir / "config.ini"));
        EXPECT_FALSE(fs::exists(beside));
    }
}

TEST_F(DefaultConfigFile, DefaultTextParsesWithoutComplaint) {
    for (int alternative = 0; alternative < 2; alternative++) {
        SCOPED_TRACE(alternative);
        game_descriptor d{};
        d.alternative_keys = alternative;
        // The reader's defaults must follow the same layout as the text being written, or the
        // F-key checks below would compare different tables.
        config_use_alternative_keys(alternative);
        fs::remove(dir / "config.ini");
        testing::internal::CaptureStdout();
        generate_default_config(nullptr, &d);
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStderr();
        // A null path reads config.ini from the working folder. An empty standard error means the
        // reader rejected no line of the default text.
        config_load(nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(g_config.window_scale, 3);
        EXPECT_EQ(g_config.new_renderer, 1);
        EXPECT_EQ(g_config.no_sprite_limits, 1);
        EXPECT_EQ(g_config.audio_freq, 32000);
        EXPECT_EQ(key_binding_lookup(SDLK_UP, KMOD_LCTRL), 70);
        EXPECT_EQ(key_binding_lookup(SDLK_KP_PLUS, 0), 75);
        EXPECT_EQ(key_binding_lookup(SDLK_F10, KMOD_SHIFT), 54);
        // The two layouts swap the commands between F7/F8 and F11/F12.
        EXPECT_EQ(key_binding_lookup(SDLK_F7, 0), alternative ? 77 : 31);
        EXPECT_EQ(key_binding_lookup(SDLK_F8, 0), alternative ? 78 : 32);
        EXPECT_EQ(key_binding_lookup(SDLK_F11, 0), alternative ? 31 : 77);
        EXPECT_EQ(key_binding_lookup(SDLK_F12, 0), alternative ? 32 : 78);
        // The default text must not trigger the volume-key migration.
        EXPECT_EQ(config_volume_keys_migrated(), 0);
        // The written Controls rows give the same buttons as the defaults.
        EXPECT_EQ(pad_binding_lookup(6, 0), 6);
        // Pad lookups index player * pad_button_count + button, so this is the second player's
        // button 10.
        EXPECT_EQ(pad_binding_lookup(pad_button_count + 10, 0), 24);
    }
}

}  // namespace
