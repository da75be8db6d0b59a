#include "host/config/config_default_text.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/config/config_read.h"
#include "host/input/key_pad_bindings.h"
#include "src/gen/game_descriptor.h"
#include "tests/host/golden.h"
#include "tests/host/config/config_folder_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(ConfigDefaultText, BuiltInTextIsByteExact) {
    std::string text = default_config_text(nullptr);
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
    size_t cut = builtin.find("SaveStateMenu = F11");
    EXPECT_EQ(text.substr(0, cut), builtin.substr(0, cut));
    size_t save = builtin.find("Save = Shift+F1");
    EXPECT_EQ(text.substr(text.find("Save = Shift+F1")), builtin.substr(save));
}

TEST(ConfigDefaultText, DescriptorTextWins) {
    game_descriptor d{};
    d.alternative_keys = 1;
    d.default_config_text_override = "[Sound]\nVolume = 5\n";
    EXPECT_EQ(default_config_text(&d), "[Sound]\nVolume = 5\n");
}

class DefaultConfigFile : public config_folder_test {
protected:
    void SetUp() override { enter_folder("default_config"); }
};

TEST_F(DefaultConfigFile, GeneratedOnceAndReadsBackCleanly) {
    testing::internal::CaptureStdout();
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
    EXPECT_EQ(generate_default_config((dir / "missing" / "mossel3").c_str(), nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: could not write default config.ini to " +
                  (dir / "missing" / "config.ini").string() + "\n");
    EXPECT_EQ(generate_default_config("mossel3", nullptr), 0);
}

TEST_F(DefaultConfigFile, DefaultTextParsesWithoutComplaint) {
    for (int alternative = 0; alternative < 2; alternative++) {
        SCOPED_TRACE(alternative);
        game_descriptor d{};
        d.alternative_keys = alternative;
        config_use_alternative_keys(alternative);
        fs::remove(dir / "config.ini");
        testing::internal::CaptureStdout();
        generate_default_config(nullptr, &d);
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStderr();
        config_load(nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(g_config.window_scale, 3);
        EXPECT_EQ(g_config.new_renderer, 1);
        EXPECT_EQ(g_config.no_sprite_limits, 1);
        EXPECT_EQ(g_config.audio_freq, 32000);
        EXPECT_EQ(key_binding_lookup(SDLK_UP, KMOD_LCTRL), 70);
        EXPECT_EQ(key_binding_lookup(SDLK_KP_PLUS, 0), 75);
        EXPECT_EQ(key_binding_lookup(SDLK_F10, KMOD_SHIFT), 54);
        EXPECT_EQ(key_binding_lookup(SDLK_F7, 0), alternative ? 77 : 31);
        EXPECT_EQ(key_binding_lookup(SDLK_F8, 0), alternative ? 78 : 32);
        EXPECT_EQ(key_binding_lookup(SDLK_F11, 0), alternative ? 31 : 77);
        EXPECT_EQ(key_binding_lookup(SDLK_F12, 0), alternative ? 32 : 78);
        EXPECT_EQ(config_volume_keys_migrated(), 0);
        // The written Controls rows give the same buttons as the defaults.
        EXPECT_EQ(pad_binding_lookup(6, 0), 6);
        EXPECT_EQ(pad_binding_lookup(pad_button_count + 10, 0), 24);
    }
}

}  // namespace
