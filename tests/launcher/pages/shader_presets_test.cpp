// Shader presets listed from a temporary "assets/shaders", their names, the
// stored paths and the row's labels.
#include "launcher/pages/shaders/shader_presets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/core/launcher_model.h"
#include "launcher/shell/window/launcher_window.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pages/page_fixture.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Builds "assets/shaders" under a test folder with presets, hidden files starting with "_" or ".",
// a text file, a preset in a subfolder and a folder named like a preset, then points the preset
// module at it; the destructor points it back at `asset_path("")`.
struct preset_folder {
    std::string base = test_temp_dir("shader_presets");
    std::string folder = base + "/assets/shaders";
    preset_folder() {
        fs::create_directories(folder + "/sub");
        fs::create_directories(folder + "/dir.glslp");
        for (const char* name : {"crt-easy_mode.glslp", "_base.glsl", ".hidden.glslp", "Warm.GLSLP", "notes.txt",
                                 "sub/inner.glslp", "aa.glsl"})
            write_test_file(folder + "/" + name, "shader");
        shader_presets_set_base(base);
    }
    ~preset_folder() { shader_presets_set_base(asset_path("")); }
};

// Names in the order the list holds them.
std::vector<std::string> preset_names(const std::vector<shader_preset_entry>& list) {
    std::vector<std::string> out;
    for (const shader_preset_entry& e : list) out.push_back(e.name);
    return out;
}

TEST(ShaderPresets, ListsPresetFilesOfTheFolderOnly) {
    preset_folder presets;
    const std::vector<shader_preset_entry>& list = shader_presets_refresh();
    // Only files directly in the folder with a preset extension and no hidden prefix are listed,
    // sorted by name; the file in the subfolder and the folder named like a preset are left out.
    EXPECT_EQ(preset_names(list), (std::vector<std::string>{"Aa", "Crt Easy Mode", "Warm"}));
    EXPECT_EQ(fs::path(list[1].path).filename(), "crt-easy_mode.glslp");
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(shader_presets_scan(presets.base + "/missing").empty());
}

// Dashes and underscores become spaces, each word is capitalised and the extension is dropped in
// any case; a subfolder becomes a leading word, two underscores give two spaces, and a bare
// ".glslp" is kept as it is.
TEST(ShaderPresets, NamesAndRules) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"crt-easy_mode.glslp", "Crt Easy Mode"}, {"Warm.GLSLP", "Warm"},
                 {".glslp", ".glslp"},                    {"sub/lcd-grid.glsl", "Sub Lcd Grid"},
                 {"two__blanks", "Two  Blanks"},           {"v1.2/x.glsl", "V1.2 X"}};
    for (const auto& c : cases) EXPECT_EQ(shader_preset_name(c.path), c.name) << c.path;
    EXPECT_TRUE(shader_is_preset_ext("a.GLSL"));
    EXPECT_TRUE(shader_is_preset_ext("a.glslp"));
    EXPECT_FALSE(shader_is_preset_ext("a.glslpx"));
    EXPECT_FALSE(shader_is_preset_ext("glsl"));
    // A file is hidden when its own name starts with "_" or ".", also inside a subfolder.
    EXPECT_TRUE(shader_path_hidden("_base.glsl"));
    EXPECT_TRUE(shader_path_hidden("sub/.x.glsl"));
    EXPECT_FALSE(shader_path_hidden("crt.glsl"));
}

TEST(ShaderPresets, StoredPathIsRelativeToThePresetFolderOrTheWorkingFolder) {
    preset_folder presets;
    const std::string crt = presets.folder + "/crt-easy_mode.glslp";
    // From the default working folder, a preset is stored relative to it as "assets/shaders/...".
    EXPECT_EQ(shader_preset_stored_path(crt, "SUPER NINTENDO"), "assets/shaders/crt-easy_mode.glslp");
    {
        temp_working_folder cwd("shader_cwd");
        // After moving into "assets", the stored path is relative to the new working folder; the
        // console name does not change the result in either case.
        fs::current_path(presets.base + "/assets");
        EXPECT_EQ(shader_preset_stored_path(crt, "PLAYSTATION"), "shaders/crt-easy_mode.glslp");
        EXPECT_EQ(shader_preset_stored_path(crt, "Super Nintendo"), "shaders/crt-easy_mode.glslp")
            << "the console name is compared exactly";
    }
    // A preset matches both its stored relative path and its full path, but not an empty setting
    // or another preset's path.
    EXPECT_TRUE(shader_preset_matches(crt, "assets/shaders/crt-easy_mode.glslp"));
    EXPECT_TRUE(shader_preset_matches(crt, crt.c_str()));
    EXPECT_FALSE(shader_preset_matches(crt, ""));
    EXPECT_FALSE(shader_preset_matches(crt, "assets/shaders/Warm.GLSLP"));
}

// Draws the shader row inside a 700 × 300 body with the shader feature on. Members are set up in
// order, so the driver and the model exist before the `draw` lambda that uses them through `this`.
struct row_fixture {
    imgui_page_driver driver;
    std::unique_ptr<launcher_model> model = make_test_model();
    std::function<void()> draw = in_body(700.0f, 300.0f, [this] { draw_shader_row(model.get(), &driver.theme, 0.0f); });
    row_fixture() { model->shader_feature = 1; }
    void show(int frames = 2) { driver.frames(frames, draw); }
    void open_combo() {
        ASSERT_TRUE(driver.click("##shader_preset", draw, "body"));
        // One more frame after the click so the open popup's entries are drawn and can be checked.
        driver.frame(draw);
    }
    void close_combo() { driver.key(ImGuiKey_Escape, draw); }
};

TEST(ShaderRow, LabelsAndTheCustomEntry) {
    preset_folder presets;
    row_fixture f;
    f.show();
    EXPECT_TRUE(f.driver.shows("Shader"));
    EXPECT_TRUE(f.driver.shows("None"));
    f.open_combo();
    EXPECT_TRUE(f.driver.shows("Crt Easy Mode")) << f.driver.texts;
    EXPECT_TRUE(f.driver.shows("Warm"));
    EXPECT_FALSE(f.driver.shows("Custom"));
    EXPECT_FALSE(f.driver.shows("Base"));
    EXPECT_FALSE(f.driver.shows("Inner"));
    f.close_combo();

    std::strcpy(f.model->settings.shader_path, "assets/shaders/Warm.GLSLP");
    f.show();
    // A stored path that matches a preset shows that preset's name instead of "Custom".
    EXPECT_TRUE(f.driver.shows("Warm")) << "a stored preset shows its name";

    std::strcpy(f.model->settings.shader_path, "/elsewhere/film.glsl");
    f.show();
    EXPECT_TRUE(f.driver.shows("Custom"));

    f.open_combo();
    // A path outside the preset folder shows "Custom" both in the preview and as the last,
    // disabled entry of the list.
    EXPECT_EQ(f.driver.count("Custom"), 2) << "the preview and the last, disabled entry\n" << f.driver.texts;
    f.close_combo();
    ASSERT_TRUE(f.driver.click_in({"shader_buttons", "Clear"}, f.draw, "body"));
    // Clear empties the stored path to an empty string.
    EXPECT_EQ(f.model->settings.shader_path[0], 0);
}

TEST(ShaderRow, MissingFolderOffersNoneOnly) {
    preset_folder presets;
    // Set after the folder object is built, so the row looks in a folder that does not exist; the
    // folder object's destructor still restores the default.
    shader_presets_set_base(presets.base + "/nowhere");
    row_fixture f;
    f.show();
    f.open_combo();
    // "None" appears twice, as the preview and as the only entry.
    EXPECT_EQ(f.driver.count("None"), 2) << f.driver.texts;
    EXPECT_FALSE(f.driver.shows("Warm"));
    f.close_combo();
    ASSERT_TRUE(f.driver.click_in({"shader_buttons", "Clear"}, f.draw, "body"));
    EXPECT_EQ(f.model->settings.shader_path[0], 0) << "disabled while empty, nothing happens";
}

}  // namespace
