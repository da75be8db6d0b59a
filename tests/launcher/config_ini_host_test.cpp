// The launcher's config.ini keys and the host's own reading and writing of
// the same file agree: what the launcher exports, the host applies and
// keeps, and nothing else in the file changes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/config/config_read.h"
#include "host/config/host_config.h"
#include "host/rom/launcher_bridge.h"
#include "launcher/core/config_ini/config_ini.h"
#include "tests/support/test_paths.h"

namespace {

// SetUp binds a two-player descriptor that offers an aspect choice and rewind; TearDown unbinds it
// and resets g_config, so no test leaves host settings behind.
class ConfigIniHost : public testing::Test {
protected:
    std::string path = test_temp_dir("config_ini_host") + "/config.ini";
    game_descriptor descriptor{};
    std::unique_ptr<launcher_settings> settings = std::make_unique<launcher_settings>();
    std::unique_ptr<launcher_config> config = std::make_unique<launcher_config>();

    void SetUp() override {
        descriptor.display_name = "Mossel";
        descriptor.players = 2;
        descriptor.aspect_option = 1;
        descriptor.rewind_offered = 1;
        launcher_bridge_bind(&descriptor, nullptr, 0);
        config_set_player_count(2);
    }
    void TearDown() override {
        launcher_bridge_bind(nullptr, nullptr, 0);
        config_set_defaults();
    }
    // config_load's messages go to stderr; they are captured and discarded to keep the test output
    // quiet.
    void host_load() {
        testing::internal::CaptureStderr();
        config_load(path.c_str());
        testing::internal::GetCapturedStderr();
    }
};

// The round trip: the host loads the file, the launcher describes and imports it, five settings
// change, the export writes them against the baseline, and the host applies the result.
TEST_F(ConfigIniHost, ExportedChangesAreAppliedAndEverythingElseSurvives) {
    write_test_file(path,
                    "# My settings\n"
                    "[Graphics]\n"
                    "WindowScale = 2\n"
                    "VSync = 1\n"
                    "DisplayAspect = 4:3 ; a TV\n"
                    "[Sound]\n"
                    "Volume = 80\n"
                    "AudioFreq = 32000\n"
                    "[Rewind]\n"
                    "Depth = 120\n"
                    "[Custom]\n"
                    "Foo = bar\n");
    host_load();
    launcher_describe(settings.get(), config.get(), path.c_str(), 0);
    config_ini_import(settings.get(), config.get());
    EXPECT_EQ(settings->sample_rate, 32000);
    EXPECT_EQ(settings->rewind_depth, 120);
    // The baseline copy is taken after the import, so the export sees exactly the five fields
    // changed below as changes.
    const launcher_settings baseline = *settings;

    settings->window_scale = 4;
    // The launcher's code 3 becomes host value 2 in g_config and the word "adaptive" in the file,
    // so launcher and host do not number the VSync modes the same way.
    settings->vsync_mode = 3;
    // Index 1 replaces "4:3 ; a TV" with "8:7", and the line's trailing comment goes with the old
    // value.
    settings->aspect_index = 1;
    settings->volume = 55;
    // Changing player 2's source also writes EnableGamepad2 = true, as the text check below
    // expects.
    settings->input_source[1] = 2;
    ASSERT_TRUE(config_ini_export(settings.get(), &baseline, config.get()));
    testing::internal::CaptureStderr();
    launcher_settings_apply(settings.get(), path.c_str());
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(g_config.window_scale, 4);
    EXPECT_EQ(g_config.vsync, 2);
    EXPECT_EQ(g_config.display_aspect, 1);
    EXPECT_EQ(g_config.volume, 55u);
    EXPECT_EQ(g_config.source[1], 2);
    // AudioFreq and Depth were not changed, so the values loaded from the file must still be in
    // force.
    EXPECT_EQ(g_config.audio_freq, 32000);
    EXPECT_EQ(g_config.rewind_depth, 120);

    // Each expected line must appear somewhere; the user's comment and the [Custom] section must
    // survive the write.
    const std::string text = read_test_file(path);
    for (const char* kept : {"# My settings\n", "DisplayAspect = 8:7\n", "WindowScale = 4\n",
                             "VSync = adaptive\n", "Volume = 55\n", "AudioFreq = 32000\n", "Depth = 120\n",
                             "[Custom]\nFoo = bar\n", "SourceP2 = 2\n", "EnableGamepad2 = true\n"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n--- in ---\n" << text;

    // The file read afresh gives the same settings. The host writes its
    // output method and renderer from its own renderer choice when it
    // applies, so those two rows are its to settle.
    config_set_defaults();
    host_load();
    auto again = std::make_unique<launcher_settings>();
    launcher_describe(again.get(), config.get(), path.c_str(), 0);
    config_ini_import(again.get(), config.get());
    // Each row's field is compared as raw bytes at its offset and size; output_method and
    // renderer_id are skipped because the host writes them itself.
    for (const config_ini_row& row : config_ini_map) {
        if (row.settings_offset == offsetof(launcher_settings, output_method) ||
            row.settings_offset == offsetof(launcher_settings, renderer_id))
            continue;
        const uint8_t* want = reinterpret_cast<const uint8_t*>(settings.get()) + row.settings_offset;
        const uint8_t* got = reinterpret_cast<const uint8_t*>(again.get()) + row.settings_offset;
        EXPECT_EQ(std::memcmp(want, got, row.size), 0) << row.section << " " << row.key;
    }
}

}  // namespace
