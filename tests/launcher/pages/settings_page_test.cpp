// The settings page: its two-column test, column sizes and section places,
// and the DISPLAY section's rows in both layouts.
#include "launcher/pages/settings/settings_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "launcher/core/launcher_model.h"
#include "launcher/pages/settings/video_section.h"
#include "mods/provider/mod_provider.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pages/page_fixture.h"

namespace {

// The draw lambda captures this, so a fixture must stay where it was built: a copy's draw would
// still draw the original's model. model->profile points at the profile member, so reassigning
// profile switches consoles in place.
struct settings_page_fixture {
    imgui_page_driver driver{1100.0f, 880.0f};
    std::unique_ptr<launcher_model> model = make_test_model();
    system_profile profile = profile_copy("snes");
    std::function<void()> draw = [this] { draw_settings_page(model.get(), &driver.theme); };
    settings_page_fixture() { model->profile = &profile; }
    // show runs 4 frames by default, giving child windows time to take their final sizes before a
    // test reads them.
    void show(int frames = 4) { driver.frames(frames, draw); }
};

TEST(SettingsPage, TwoColumnsFromTheWidthOfTheLongestLabel) {
    settings_page_fixture f;
    f.show(1);
    // The two-column width is derived from the longest label. need = label width + 150 + 3g, where
    // g is layout_size[2], and the threshold is 2 * need + g. For a 200-wide label and g = 8: need
    // = 374, threshold = 756, and 755 gives one column.
    const float g = f.driver.theme.layout_size[2];
    const float need = ImGui::CalcTextSize("Affine background smoothing").x + 150.0f + 3.0f * g;
    const float threshold = 2.0f * need + g;
    EXPECT_TRUE(settings_fit_two_columns(threshold, &f.driver.theme));
    EXPECT_FALSE(settings_fit_two_columns(threshold - 1.0f, &f.driver.theme));
}

TEST(SettingsPage, BasicPanelsAre240HighInTwoColumnsAndStackInOne) {
    settings_page_fixture f;
    f.show();
    // settings_two_columns is written by draw_settings_page, so it reflects the most recent draw,
    // here at 1100 units.
    EXPECT_TRUE(settings_two_columns);
    ImGuiWindow* left = f.driver.window("set_l");
    ImGuiWindow* right = f.driver.window("set_r");
    ASSERT_TRUE(left && right);
    // In two columns both panels are fixed at 240 high and share a top edge. The full-width
    // hotkeys window must start below them.
    EXPECT_EQ(left->Size.y, 240.0f);
    EXPECT_EQ(right->Size.y, 240.0f);
    EXPECT_EQ(left->Pos.y, right->Pos.y);
    EXPECT_TRUE(f.driver.shows("DISPLAY"));
    EXPECT_TRUE(f.driver.shows("AUDIO"));
    EXPECT_TRUE(f.driver.shows("HOTKEYS"));
    ImGuiWindow* hotkeys = f.driver.window("hotkeys");
    ASSERT_TRUE(hotkeys);
    EXPECT_GT(hotkeys->Pos.y, left->Pos.y + 240.0f) << "hotkeys span the page below both columns";

    // A second driver at 560 units redraws the same model. The page switches to one column, panels
    // size to their content, and audio stacks under video.
    imgui_page_driver narrow(560.0f, 880.0f);
    const auto draw = [&] { draw_settings_page(f.model.get(), &narrow.theme); };
    narrow.frames(3, draw);
    EXPECT_FALSE(settings_two_columns);
    left = narrow.window("set_l");
    right = narrow.window("set_r");
    ASSERT_TRUE(left && right);
    EXPECT_LT(left->Size.y, 240.0f) << "sized to its content";
    EXPECT_GT(right->Pos.y, left->Pos.y + left->Size.y) << "audio below video";
}

TEST(SettingsPage, ChangesNoteLeadsThePage) {
    settings_page_fixture f;
    f.show(1);
    EXPECT_FALSE(f.driver.shows("Changes are saved"));
    // changes_note picks the leading text: 0 shows none, 1 the saved-on-Play note, and 2 the
    // not-kept note in its place.
    f.model->changes_note = 1;
    f.show(1);
    EXPECT_TRUE(f.driver.shows("Changes are saved when you press Play or close the launcher."));
    f.model->changes_note = 2;
    f.show(1);
    EXPECT_FALSE(f.driver.shows("Changes are saved"));
    EXPECT_TRUE(f.driver.shows("Changes are not kept:"));
}

TEST(SettingsPage, PlayStationHotkeysJoinTheRightColumn) {
    settings_page_fixture f;
    // With the "psx" profile the hotkeys draw as child "set_r_hotkeys", left-aligned with the
    // right column. With "snes" that child is absent, but HOTKEYS is still drawn once, in the
    // full-width area.
    f.profile = profile_copy("psx");
    f.show();
    ASSERT_NE(f.driver.window("set_r_hotkeys"), nullptr) << f.driver.texts;
    ImGuiWindow* right = f.driver.window("set_r");
    EXPECT_EQ(f.driver.window("set_r_hotkeys")->Pos.x, right->Pos.x);
    EXPECT_EQ(f.driver.count("HOTKEYS"), 1);

    f.profile = profile_copy("snes");
    f.show();
    EXPECT_EQ(f.driver.window("set_r_hotkeys"), nullptr);
    EXPECT_EQ(f.driver.count("HOTKEYS"), 1);
}

TEST(SettingsPage, WithoutAudioTheRightSectionsDrawInPlace) {
    settings_page_fixture f;
    // Without "audio" in the list, solar is drawn in its own "solar" window rather than as child
    // "set_r_solar" of the right column.
    const char* list[] = {"video", "solar", "hotkeys", nullptr};
    f.profile.settings_sections = list;
    f.model->solar_feature = 1;
    f.show();
    EXPECT_TRUE(f.driver.shows("SOLAR SENSOR"));
    EXPECT_EQ(f.driver.window("set_r_solar"), nullptr);
    EXPECT_NE(f.driver.window("solar"), nullptr);
}

// offer sets whatever model state makes the labelled row appear, so expect_rows can check the
// row's absence before and its presence after.
struct row_case {
    const char* label;
    std::function<void(launcher_model&)> offer;
};

// Each capability flag shows its row, and only with the flag.
void expect_rows(bool extended, const std::vector<row_case>& cases) {
    // A fresh fixture per case keeps one case's flags from showing another's row. skip_fmv_feature
    // alone decides the extended layout. hide_linear_filter starts set so "Linear filtering" is
    // hidden until its case clears it.
    for (const row_case& c : cases) {
        settings_page_fixture f;
        if (extended) f.model->skip_fmv_feature = 1;
        f.model->hide_linear_filter = 1;
        f.show();
        ASSERT_EQ(video_has_extended_options(f.model.get()), extended);
        EXPECT_FALSE(f.driver.shows(c.label)) << c.label << " without its flag";
        c.offer(*f.model);
        // offer must not switch the layout, or the case would test the other layout's rows.
        ASSERT_EQ(video_has_extended_options(f.model.get()), extended) << c.label;
        f.show();
        EXPECT_TRUE(f.driver.shows(c.label)) << c.label << (extended ? " (extended)" : " (basic)") << "\n"
                                             << f.driver.texts;
    }
}

TEST(VideoSection, ExtendedRowsFollowTheirFlags) {
    static const char* layouts[] = {"Single", "Stacked"};
    static const char* renderers[] = {"Software", "OpenGL"};
    expect_rows(true, {
        {"Window size", [](launcher_model& m) { m.window_size_feature = 1; }},
        {"Integer scaling", [](launcher_model& m) { m.integer_scaling_feature = 1; }},
        {"Renderer", [](launcher_model& m) { m.renderer_feature = 1; m.renderer_names = renderers; m.renderer_count = 2; }},
        {"Supersampling", [](launcher_model& m) { m.supersampling_feature = 1; }},
        {"Screen layout", [](launcher_model& m) { m.screen_layout_names = layouts; m.screen_layout_count = 2; }},
        {"Aspect ratio", [](launcher_model& m) { m.aspect_mask = 3; }},
        {"Scaling filter", [](launcher_model& m) { m.sharp_scaling_feature = 1; }},
        {"Texture filtering", [](launcher_model& m) { m.texture_filter_feature = 1; }},
        {"Linear filtering", [](launcher_model& m) { m.hide_linear_filter = 0; }},
        {"Frame blending", [](launcher_model& m) { m.frame_blend_feature = 1; }},
        {"Antialiasing", [](launcher_model& m) { m.antialiasing_feature = 1; }},
        {"FMV filtering", [](launcher_model& m) { m.fmv_filter_feature = 1; }},
        {"Affine background smoothing", [](launcher_model& m) { m.affine_smoothing_feature = 1; }},
        {"Shader", [](launcher_model& m) { m.shader_feature = 1; }},
        {"Screen model", [](launcher_model& m) { m.screen_model_feature = 1; }},
        {"Scanlines", [](launcher_model& m) { m.scanlines_feature = 1; }},
        {"Scanline strength", [](launcher_model& m) { m.scanlines_feature = 1; m.settings.scanlines = 1; }},
        {"Frame interpolation", [](launcher_model& m) { m.presentation_target_feature = 1; m.settings.renderer_index = 1; }},
        {"Presentation target", [](launcher_model& m) {
             // "Presentation target" needs the feature, renderer index 1 and frame interpolation
             // on. "Frame interpolation" itself needs only the first two.
             m.presentation_target_feature = 1; m.settings.renderer_index = 1; m.settings.frame_interpolation = 1; }},
        {"VSync", [](launcher_model& m) { m.vsync_feature = 1; }},
        {"Rewind interval", [](launcher_model& m) { m.rewind_feature = 1; }},
        {"Run-ahead", [](launcher_model& m) { m.run_ahead_feature = 1; }},
        {"HD textures", [](launcher_model& m) { m.hd_textures_feature = 1; }},
    });
}

TEST(VideoSection, BasicRowsFollowTheirFlags) {
    expect_rows(false, {
        {"Render thread", [](launcher_model& m) { m.render_thread_feature = 1; m.settings.renderer_index = 1; }},
        {"Integer scaling", [](launcher_model& m) { m.integer_scaling_feature = 1; }},
        {"Scaling filter", [](launcher_model& m) { m.sharp_scaling_feature = 1; }},
        {"Linear filtering", [](launcher_model& m) { m.hide_linear_filter = 0; }},
        {"Aspect ratio", [](launcher_model& m) { m.aspect_mask = 3; }},
        {"Affine background smoothing", [](launcher_model& m) { m.affine_smoothing_feature = 1; }},
        {"Frame blending", [](launcher_model& m) { m.frame_blend_feature = 1; }},
        {"Run-ahead", [](launcher_model& m) { m.run_ahead_feature = 1; }},
        {"VSync", [](launcher_model& m) { m.vsync_feature = 1; }},
        {"Shader", [](launcher_model& m) { m.shader_feature = 1; }},
        {"HD texture pack", [](launcher_model& m) { m.hd_textures_feature = 1; }},
    });
}

TEST(VideoSection, FrameInterpolationHiddenWithTheFirstRenderer) {
    settings_page_fixture f;
    // With renderer_index left at 0, neither row shows, even with the feature and interpolation
    // on.
    f.model->presentation_target_feature = 1;
    f.model->settings.frame_interpolation = 1;
    f.show();
    EXPECT_FALSE(f.driver.shows("Frame interpolation"));
    EXPECT_FALSE(f.driver.shows("Presentation target"));
}

TEST(VideoSection, FmvFilteringWithAntialiasingOffIsADisabledNearest) {
    settings_page_fixture f;
    f.model->antialiasing_feature = 1;
    f.model->fmv_filter_feature = 1;
    f.model->settings.antialiasing = 0;
    // With antialiasing off, a stored fmv_filter of 3 still displays as a disabled "Nearest".
    // Clicking leaves 3 in place, and hovering explains why.
    f.model->settings.fmv_filter = 3;
    f.show();
    EXPECT_TRUE(f.driver.shows("Nearest")) << f.driver.texts;
    ASSERT_TRUE(f.driver.click_in({"fmv_filter", "Nearest"}, f.draw, "disp"));
    f.show(1);
    EXPECT_EQ(f.model->settings.fmv_filter, 3) << "disabled: nothing cycles";
    ASSERT_TRUE(f.driver.hover("Nearest", f.draw));
    EXPECT_TRUE(f.driver.shows("Antialiasing is off, so video is presented with hard pixels."));
}

TEST(VideoSection, RowsChangeTheModel) {
    settings_page_fixture f;
    f.model->skip_fmv_feature = 1;
    f.model->rewind_feature = 1;
    f.show();
    // Each click both lands on the checkbox in "disp" and writes the new value into settings on
    // the same frame.
    ASSERT_TRUE(f.driver.click("##skipfmv", f.draw, "disp"));
    EXPECT_EQ(f.model->settings.skip_fmvs, 1);
    ASSERT_TRUE(f.driver.click("##rewind_enabled", f.draw, "disp"));
    EXPECT_EQ(f.model->settings.rewind_enabled, 1);
}

// The provider reports one feature. blocking_get fills that single feature as enabled with
// forces_vsync_off set and returns 1.
int32_t blocking_count(void*) { return 1; }
int32_t blocking_get(void*, int32_t, mod_feature_info* out) {
    std::strcpy(out->feature_id, "smooth");
    std::strcpy(out->name, "Smooth Scroll");
    out->enabled = 1;
    out->forces_vsync_off = 1;
    return 1;
}

TEST(VideoSection, VsyncForcedOffByAModInBothLayouts) {
    mod_provider provider{};
    provider.provider_feature_count = blocking_count;
    provider.provider_feature_get = blocking_get;
    // The note names the mod in both layouts, and the VSync row stays drawn. Clearing model->mods
    // removes only the note.
    for (const bool extended : {false, true}) {
        settings_page_fixture f;
        f.model->vsync_feature = 1;
        f.model->skip_fmv_feature = extended;
        f.model->mods = &provider;
        f.show();
        EXPECT_TRUE(f.driver.shows("Off while this mod is on: Smooth Scroll")) << f.driver.texts;
        EXPECT_TRUE(f.driver.shows("VSync"));
        f.model->mods = nullptr;
        f.show();
        EXPECT_FALSE(f.driver.shows("Off while this mod is on"));
        EXPECT_TRUE(f.driver.shows("VSync"));
    }
}

TEST(SettingsPage, BadInputDrawsWithoutACrash) {
    settings_page_fixture f;
    // A null profile draws no sections.
    f.model->profile = nullptr;
    f.show();
    EXPECT_FALSE(f.driver.shows("DISPLAY"));
    f.model->profile = &f.profile;
    // An empty aspect label, a null renderer hint and a device count without names must still
    // draw. The aspect row stays, but the device row is dropped.
    f.model->aspect_label = "";
    f.model->aspect_mask = 1;
    f.model->renderer_feature = 1;
    f.model->renderer_hint = nullptr;
    f.model->audio_device_count = 3;
    f.model->audio_device_names = nullptr;
    f.show();
    EXPECT_TRUE(f.driver.shows("Aspect ratio"));
    EXPECT_FALSE(f.driver.shows("Output device"));
}

}  // namespace
