// Pictures of the controller page from the real launcher window on the
// offscreen driver, for looking at; the test checks that each was taken.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/rom/launcher_records.h"
#include "launcher/core/files/last_selection.h"
#include "launcher/shell/window/launcher_window.h"
#include "mods/provider/mod_provider.h"
#include "tests/launcher/shell/launcher_run_fixture.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

namespace {

// Like the page test's stub, but it also names the feature "Voxel 3D" for the camera screenshot.
int32_t voxel_camera_feature_count(void*) { return 1; }
int32_t voxel_camera_feature_get(void*, int32_t, mod_feature_info* out) {
    std::strcpy(out->name, "Voxel 3D");
    out->enabled = 1;
    out->camera_controls = 1;
    return 1;
}

// script is inserted between "view:controller;wait:3;" and the shot step. For example,
// snes_listening clicks at 536,392 and waits 2 frames before the picture is taken.
struct shot_case {
    const char* name;
    const char* console;
    int players;
    int source;  // player 1's input source
    const char* script;
};

TEST(ControllerShots, pages_are_drawn_by_the_real_window) {
    REQUIRE_OFFSCREEN_GL();
    const shot_case cases[] = {
        {"snes_idle", "SUPER NINTENDO", 2, 1, ""},
        {"snes_listening", "SUPER NINTENDO", 2, 1, "click:536,392;wait:2;"},
        {"psx_pad_table", "PLAYSTATION", 2, 2, ""},
        {"psx_key_table", "PLAYSTATION", 2, 1, ""},
        {"n64_profile", "NINTENDO 64", 4, 2, ""},
        {"nes_camera", "NINTENDO ENTERTAINMENT SYSTEM", 2, 1, ""},
    };
    const std::string out_dir = test_output_dir() + "/controller_shots";
    std::filesystem::create_directories(out_dir);
    // Each case gets its own temp folder, working folder and executable-folder override, so files
    // written by one shot are not read by the next.
    for (const shot_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = test_temp_dir("controller_shots");
        temp_working_folder work{"controller_shots_work"};
        exe_dir_override(dir.c_str());
        const std::string config_path = dir + "/config.ini";
        const std::string keybinds = dir + "/keybinds.ini";
        if (!std::strcmp(c.console, "PLAYSTATION"))
            write_test_file(keybinds, "[player1]\ncross = X\nsquare = X\nls_up = I\n");
        auto settings = std::make_unique<launcher_settings>();
        auto config = std::make_unique<launcher_config>();
        mod_provider provider{};
        provider.provider_feature_count = voxel_camera_feature_count;
        provider.provider_feature_get = voxel_camera_feature_get;
        config->title = "Test Game";
        config->console_name = c.console;
        // config keeps only c_str pointers into these locals, which live until the end of the
        // iteration, past the window run.
        config->config_ini_path = config_path.c_str();
        config->keybinds_path = keybinds.c_str();
        config->player_count = c.players;
        // Only the NES camera case gets the camera mod provider and the zapper feature.
        if (!std::strcmp(c.name, "nes_camera")) {
            config->mods = &provider;
            config->zapper_feature = 1;
        }
        settings->input_source[0] = c.source;
        settings->input_source[1] = 1;
        settings->deadzone[0] = 25;
        // Gamepad cases get a concrete pad guid for player 1.
        if (c.source == 2) std::strcpy(settings->pad_guid[0], "030000005e0400008e02000010010000");
        const std::string shot = out_dir + "/" + c.name + ".png";
        const auto env =
            offscreen_launcher_env({{"QMT_SCRIPT", std::string("view:controller;wait:3;") + c.script + "shot:" + shot + ";quit"}});
        char out[1024] = "";
        testing::internal::CaptureStdout();
        dvl_run_window("Launcher test", settings.get(), config.get(), ".", nullptr, out, sizeof out);
        testing::internal::GetCapturedStdout();
        // The override is cleared after each run so the next case, or later tests, see no leftover
        // folder.
        exe_dir_override(nullptr);
        int w = 0, h = 0, n = 0;
        // stbi_info reads only the image header. It proves a readable picture was written, not
        // what it shows.
        EXPECT_TRUE(stbi_info(shot.c_str(), &w, &h, &n)) << shot;
    }
}

}  // namespace
