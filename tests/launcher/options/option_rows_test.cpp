/*
 * Checks the launcher's option-row functions against a model built fresh by make_test_model for
 * each case. The functions fall into four groups: cyclers that step a setting to its next allowed
 * value, labellers that turn a setting into display text, setters that clamp their input, and
 * toggles that act only when a model feature flag is set. Most tests are tables of rows driven by
 * one loop, with member pointers or small lambdas choosing which settings field to seed and read
 * back, so a new case is one more row. A gated call made without its feature flag is expected to
 * leave settings unchanged, and several functions are also called with a null model and must
 * return a default or do nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "launcher/core/launcher_model.h"
#include "launcher/core/options/option_rows.h"
#include "tests/launcher/model_fixture.h"

namespace {

using cycler = void (*)(launcher_model*);

// One cycler case: from[i] is written into the field through the member pointer, the cycler runs
// once, and to[i] is the value expected afterwards, so from and to must have the same length.
struct cycle_row {
    const char* name;
    cycler cycle;
    // Member pointer into launcher_settings, so one loop can seed and read back any int32_t
    // setting without a lambda per row.
    int32_t launcher_settings::*field;
    std::vector<int32_t> from;  // each value, cycled once
    std::vector<int32_t> to;
};

// Values missing from a cycler's list move to a fixed entry instead of failing. Sample rate 22050
// goes to 32000, window width 0 to 1280, antialiasing 3 to 0, and supersampling -5 to 2. The last
// listed value wraps, so sample rate 48000 goes back to 32040.
TEST(OptionRows, CyclersIncludingValuesNotInTheirList) {
    const cycle_row rows[] = {
        {"sample rate", launcher_cycle_sample_rate, &launcher_settings::sample_rate,
         {32040, 32000, 44100, 48000, 22050}, {32000, 44100, 48000, 32040, 32000}},
        {"window size", launcher_cycle_window_size, &launcher_settings::window_width,
         {960, 1920, 1024, 0}, {1280, 960, 1280, 1280}},
        {"presentation target", launcher_cycle_presentation_target, &launcher_settings::presentation_target,
         {0, 165, 240, 60}, {90, 240, 0, 90}},
        {"rewind depth", launcher_cycle_rewind_buffer, &launcher_settings::rewind_depth,
         {50, 200, 120}, {100, 50, 100}},
        {"rewind interval", launcher_cycle_rewind_interval, &launcher_settings::rewind_interval,
         {7, 30, 15}, {30, 1, 30}},
        {"antialiasing", launcher_cycle_antialiasing, &launcher_settings::antialiasing,
         {0, 2, 4, 8, 3}, {2, 4, 8, 0, 0}},
        {"supersampling", launcher_cycle_supersampling, &launcher_settings::supersampling,
         {1, 3, 4, 0, -5, 9}, {2, 4, 1, 2, 2, 1}},
        {"FMV filter", launcher_cycle_fmv_filter, &launcher_settings::fmv_filter,
         {1, 3, 4, 0, 9}, {2, 4, 1, 1, 1}},
        {"screen model (four defaults)", launcher_cycle_screen_model, &launcher_settings::screen_model,
         {0, 3, -2, 11}, {1, 0, 1, 0}},
    };
    // Each value is checked on its own so that a failure message names both the row and the
    // starting value.
    for (const cycle_row& r : rows) {
        for (size_t i = 0; i < r.from.size(); ++i) {
            // A fresh model for each value keeps one cycle's result from seeding the next case.
            auto m = make_test_model();
            // The rewind and FMV filter cyclers are gated on these flags, so both are raised to
            // let every row act. The off case is covered by
            // GatedCyclersDoNothingWithoutTheirFeature.
            m->rewind_feature = 1;
            m->fmv_filter_feature = 1;
            m->settings.*r.field = r.from[i];
            r.cycle(m.get());
            EXPECT_EQ(m->settings.*r.field, r.to[i]) << r.name << " from " << r.from[i];
        }
    }
}

// No feature flag is raised here, so each gated cycler must leave its seeded field alone. The
// screen layout and language cyclers run with no name list and must leave the checked fields alone
// as well.
TEST(OptionRows, GatedCyclersDoNothingWithoutTheirFeature) {
    auto m = make_test_model();
    m->settings.rewind_depth = 50;
    m->settings.rewind_interval = 4;
    m->settings.fmv_filter = 1;
    m->settings.linear_filter = 0;
    launcher_cycle_rewind_buffer(m.get());
    launcher_cycle_rewind_interval(m.get());
    launcher_cycle_fmv_filter(m.get());
    launcher_cycle_scaling_filter(m.get());
    launcher_cycle_screen_layout(m.get());
    launcher_cycle_language(m.get());
    EXPECT_EQ(m->settings.rewind_depth, 50);
    EXPECT_EQ(m->settings.rewind_interval, 4);
    EXPECT_EQ(m->settings.fmv_filter, 1);
    EXPECT_EQ(m->settings.linear_filter, 0);
    // A null model must be accepted without crashing; nothing is checked afterwards.
    launcher_cycle_sample_rate(nullptr);
}

TEST(OptionRows, AspectCycling) {
    struct row {
        uint32_t mask;
        int32_t from, to;
    };
    // aspect_mask picks which built-in indices join the cycle. With mask 6 the cycle runs 0, 1, 2
    // and back to 0, and with mask 4 it runs 0, 2, 0, so index 0 is in the cycle in each of these
    // cases. Out-of-range starts -3 and 7 land on 1 and 0, and mask 0 leaves index 1 where it is.
    const row builtin[] = {{4, 0, 2}, {4, 2, 0}, {6, 0, 1}, {6, 1, 2}, {2, 1, 0}, {6, -3, 1}, {6, 7, 0}, {0, 1, 1}};
    for (const row& r : builtin) {
        auto m = make_test_model();
        m->aspect_mask = r.mask;
        m->settings.aspect_index = r.from;
        launcher_cycle_aspect(m.get());
        EXPECT_EQ(m->settings.aspect_index, r.to) << "mask " << r.mask << " from " << r.from;
    }
    static const char* const names[] = {"Native", "Wide", "Tall"};
    // With a three-name list and the same mask, 0 steps to 1 and 2 wraps to 0. The out-of-range
    // starts -4 and 9 land on 1 and 0.
    const std::pair<int32_t, int32_t> listed[] = {{0, 1}, {2, 0}, {-4, 1}, {9, 0}};
    for (auto [from, to] : listed) {
        auto m = make_test_model();
        m->aspect_names = names;
        m->aspect_count = 3;
        m->aspect_mask = 6;
        m->settings.aspect_index = from;
        launcher_cycle_aspect(m.get());
        EXPECT_EQ(m->settings.aspect_index, to) << from;
    }
    auto m = make_test_model();
    m->aspect_mask = 6;
    // With the aspect lock feature on and the lock set, cycling while fullscreen keeps index 0.
    // Once fullscreen is off, the same call steps to 1.
    m->aspect_lock_feature = 1;
    m->settings.aspect_lock = 1;
    m->settings.fullscreen = 1;
    launcher_cycle_aspect(m.get());
    EXPECT_EQ(m->settings.aspect_index, 0) << "locked in fullscreen";
    m->settings.fullscreen = 0;
    launcher_cycle_aspect(m.get());
    EXPECT_EQ(m->settings.aspect_index, 1);
}

// Name-list cyclers wrap at the list end. The texture filter either flips or steps through its
// value list, and the scaling filter runs through three labels.
TEST(OptionRows, ListCyclersAndScalingFilter) {
    static const char* const layouts[] = {"Vertical", "Horizontal"};
    static const char* const languages[] = {"English", "Deutsch", "Francais"};
    static const int32_t filter_values[] = {3, 7, 9};
    auto m = make_test_model();
    m->screen_layout_names = layouts;
    m->screen_layout_count = 2;
    // Index 5 lies past the two-name list; it counts as the last entry, so the cycle wraps to 0.
    m->settings.screen_layout = 5;
    launcher_cycle_screen_layout(m.get());
    EXPECT_EQ(m->settings.screen_layout, 0) << "beyond the list counts as the last";
    m->language_names = languages;
    m->language_count = 3;
    // Index 2 is the last of three languages, so one cycle wraps it to 0.
    m->settings.language_index = 2;
    launcher_cycle_language(m.get());
    EXPECT_EQ(m->settings.language_index, 0);

    // Without a value list the texture filter only flips. The nonzero 4 counts as on and becomes
    // 0, and the next cycle gives 1.
    m->settings.texture_filter = 4;
    launcher_cycle_texture_filter(m.get());
    EXPECT_EQ(m->settings.texture_filter, 0) << "without values: flip";
    launcher_cycle_texture_filter(m.get());
    EXPECT_EQ(m->settings.texture_filter, 1);
    // Once a value list exists, the current 1 is not in it, so the cycle goes to the first value,
    // 3. It then steps 3 to 7, and the last value 9 wraps back to 3.
    m->texture_filter_values = filter_values;
    m->texture_filter_count = 3;
    launcher_cycle_texture_filter(m.get());
    EXPECT_EQ(m->settings.texture_filter, 3) << "not listed: the first";
    launcher_cycle_texture_filter(m.get());
    EXPECT_EQ(m->settings.texture_filter, 7);
    m->settings.texture_filter = 9;
    launcher_cycle_texture_filter(m.get());
    EXPECT_EQ(m->settings.texture_filter, 3);

    // With sharp scaling offered and both linear_filter and sharp_scaling set, the label starts at
    // 'Sharp fractional'. The loop checks the label before each cycle, so the order seen is 'Sharp
    // fractional', 'Nearest', 'Linear' and back.
    m->sharp_scaling_feature = 1;
    m->settings.linear_filter = 1;
    m->settings.sharp_scaling = 1;
    const char* const order[] = {"Sharp fractional", "Nearest", "Linear", "Sharp fractional"};
    for (const char* expected : order) {
        EXPECT_STREQ(launcher_scaling_filter_label(m.get()), expected);
        launcher_cycle_scaling_filter(m.get());
    }
}

using labeller = const char* (*)(const launcher_model*);

// given prepares a fresh model before label is called, so each row sets only the fields its case
// needs and leaves the rest at make_test_model's defaults.
struct label_row {
    labeller label;
    std::function<void(launcher_model&)> given;
    const char* text;
};

// Labels normalise values they cannot show. Rewind depth 120 reads '50', rewind interval 7 reads
// '15', supersampling 12 reads '4x' and -1 reads '1x', antialiasing 3 reads 'On', and fullscreen 5
// reads 'Exclusive'.
TEST(OptionRows, Labels) {
    static const char* const layouts[] = {"Vertical", "Horizontal"};
    static const char* const aspects[] = {"Native", "Wide"};
    static const char* const filters[] = {"Off", "Soft", "Sharp"};
    static const int32_t filter_values[] = {0, 5, 9};
    const label_row rows[] = {
        {launcher_sample_rate_label, [](auto& m) { m.settings.sample_rate = 32040; }, "32040 Hz"},
        {launcher_window_size_label, [](auto& m) { m.settings.window_width = 1280; }, "1280 \xC3\x97 960"},
        {launcher_window_size_label,
         [](auto& m) {
             // The window height in the label follows aspect_index. Width 1280 shows 960 at index
             // 0, 720 at index 1 and 548 at index 2, and a width of -4 falls back to the 960 by
             // 720 pair.
             m.settings.window_width = 1280;
             m.settings.aspect_index = 1;
         },
         "1280 \xC3\x97 720"},
        {launcher_window_size_label,
         [](auto& m) {
             m.settings.window_width = 1280;
             m.settings.aspect_index = 2;
         },
         "1280 \xC3\x97 548"},
        {launcher_window_size_label, [](auto& m) { m.settings.window_width = -4; }, "960 \xC3\x97 720"},
        {launcher_presentation_target_label, [](auto&) {}, "Display refresh"},
        {launcher_presentation_target_label, [](auto& m) { m.settings.presentation_target = 144; }, "144 fps"},
        {launcher_rewind_buffer_label, [](auto& m) { m.settings.rewind_depth = 120; }, "50"},
        {launcher_rewind_buffer_label, [](auto& m) { m.settings.rewind_depth = 200; }, "200"},
        {launcher_rewind_interval_label, [](auto& m) { m.settings.rewind_interval = 7; }, "15"},
        {launcher_rewind_interval_label, [](auto& m) { m.settings.rewind_interval = 30; }, "30"},
        {launcher_antialiasing_label, [](auto& m) { m.settings.antialiasing = 8; }, "8x"},
        {launcher_antialiasing_label, [](auto& m) { m.settings.antialiasing = 3; }, "On"},
        {launcher_supersampling_label, [](auto& m) { m.settings.supersampling = 3; }, "3x"},
        {launcher_supersampling_label, [](auto& m) { m.settings.supersampling = 12; }, "4x"},
        {launcher_supersampling_label, [](auto& m) { m.settings.supersampling = -1; }, "1x"},
        {launcher_fmv_filter_label, [](auto& m) { m.settings.fmv_filter = 2; }, "Bilinear"},
        {launcher_fmv_filter_label, [](auto& m) { m.settings.fmv_filter = 0; }, "Bicubic"},
        {launcher_fullscreen_label, [](auto& m) { m.settings.fullscreen = -1; }, "Off"},
        {launcher_fullscreen_label, [](auto& m) { m.settings.fullscreen = 1; }, "Borderless"},
        {launcher_fullscreen_label, [](auto& m) { m.settings.fullscreen = 5; }, "Exclusive"},
        {launcher_vsync_label, [](auto& m) { m.settings.vsync_mode = 3; }, "Adaptive"},
        {launcher_vsync_label, [](auto& m) { m.settings.vsync_mode = 2; }, "Off"},
        {launcher_vsync_label, [](auto& m) { m.settings.vsync_mode = 0; }, "On"},
        {launcher_aspect_label, [](auto& m) { m.settings.aspect_index = 7; }, "21:9 (Ultrawide)"},
        {launcher_aspect_label,
         [](auto& m) {
             m.aspect_names = aspects;
             m.aspect_count = 2;
             // An index of -1 with a two-name aspect list reads the first name.
             m.settings.aspect_index = -1;
         },
         "Native"},
        {launcher_screen_layout_label, [](auto&) {}, "Default"},
        {launcher_screen_layout_label,
         [](auto& m) {
             m.screen_layout_names = layouts;
             m.screen_layout_count = 2;
             // Layout index 9, beyond the two names, reads the last name, 'Horizontal'.
             m.settings.screen_layout = 9;
         },
         "Horizontal"},
        {launcher_screen_model_label, [](auto& m) { m.settings.screen_model = 3; }, "Trinitron"},
        {launcher_screen_model_label,
         [](auto& m) {
             // With the profile from system_profile_for(nullptr), the out-of-range screen model 40
             // reads the same label as model 3.
             m.profile = system_profile_for(nullptr);
             m.settings.screen_model = 40;
         },
         "Trinitron"},
        {launcher_language_label, [](auto&) {}, ""},
        {launcher_texture_filter_label, [](auto& m) { m.settings.texture_filter = 2; }, "Bilinear"},
        {launcher_texture_filter_label, [](auto&) {}, "Nearest"},
        {launcher_texture_filter_label,
         [](auto& m) {
             m.texture_filter_names = filters;
             m.texture_filter_values = filter_values;
             m.texture_filter_count = 3;
             // With names paired to the values {0, 5, 9}, the label is found by value and not by
             // index. Value 9 reads 'Sharp', and the unlisted 4 in the next row reads the first
             // name, 'Off'.
             m.settings.texture_filter = 9;
         },
         "Sharp"},
        {launcher_texture_filter_label,
         [](auto& m) {
             m.texture_filter_names = filters;
             m.texture_filter_values = filter_values;
             m.texture_filter_count = 3;
             m.settings.texture_filter = 4;
         },
         "Off"},
        {launcher_audio_device_label, [](auto&) {}, "(system default)"},
        {launcher_audio_device_label, [](auto& m) { std::strcpy(m.settings.audio_device, "USB DAC"); }, "USB DAC"},
    };
    // Each row gets its own model, so no earlier row's given can leak into a later label.
    for (const label_row& r : rows) {
        auto m = make_test_model();
        r.given(*m);
        EXPECT_STREQ(r.label(m.get()), r.text);
    }
    // A null model still yields each labeller's default text.
    EXPECT_STREQ(launcher_fmv_filter_label(nullptr), "Bicubic");
    EXPECT_STREQ(launcher_vsync_label(nullptr), "On");
    EXPECT_STREQ(launcher_scaling_filter_label(nullptr), "Nearest");
    EXPECT_STREQ(launcher_screen_layout_label(nullptr), "Default");
    // Hotkey names cover indices 0 to 17; 18 and -1 both give '?'.
    EXPECT_STREQ(launcher_hotkey_name(0), "Fullscreen");
    EXPECT_STREQ(launcher_hotkey_name(17), "Fast-forward toggle");
    EXPECT_STREQ(launcher_hotkey_name(18), "?");
    EXPECT_STREQ(launcher_hotkey_name(-1), "?");
}

TEST(OptionRows, RendererNamesAndInternalResolution) {
    static const char* const names[] = {"", "Vulkan"};
    static const char* const ids[] = {"soft", "vk"};
    auto m = make_test_model();
    // Without a renderer list, the count is 2 and index lookups still return built-in names,
    // including index 3.
    EXPECT_STREQ(launcher_renderer_name(m.get(), 0), "Software");
    EXPECT_STREQ(launcher_renderer_name(m.get(), 3), "OpenGL");
    EXPECT_EQ(launcher_renderer_count(m.get()), 2);
    m->renderer_names = names;
    m->renderer_count = 2;
    // With a list of two names, index 5 gives an empty name, while the label clamps renderer_index
    // 5 to the last entry.
    EXPECT_STREQ(launcher_renderer_name(m.get(), 5), "");
    m->settings.renderer_index = 5;
    EXPECT_STREQ(launcher_renderer_label(m.get()), "Vulkan") << "the label clamps";
    m->renderer_ids = ids;
    // Once ids are set, an empty name falls back to its id, and the label no longer clamps: an
    // index of 5 gives an empty string.
    EXPECT_STREQ(launcher_renderer_name(m.get(), 0), "soft") << "an empty name shows the id";
    EXPECT_STREQ(launcher_renderer_label(m.get()), "") << "out of range with ids";

    // launcher_set_renderer clamps 9 to the last index, 1, and copies that entry's id into
    // renderer_id.
    m->renderer_feature = 1;
    launcher_set_renderer(m.get(), 9);
    EXPECT_EQ(m->settings.renderer_index, 1);
    EXPECT_STREQ(m->settings.renderer_id, "vk");
    // With ids present but zero entries, no renderer is offered, and setting index 0 keeps the
    // previous index 1.
    m->renderer_count = 0;
    EXPECT_FALSE(launcher_renderer_offered(m.get())) << "ids without entries";
    launcher_set_renderer(m.get(), 0);
    EXPECT_EQ(m->settings.renderer_index, 1) << "nothing to choose";
    // Dropping the ids brings the count back to the built-in 2 seen at the start.
    m->renderer_ids = nullptr;
    EXPECT_EQ(launcher_renderer_count(m.get()), 2);

    static const char* const res_names[] = {"1x", "2x", "4x"};
    static const int32_t res_values[] = {1, 2, 4};
    m->internal_res_names = res_names;
    m->internal_res_values = res_values;
    m->internal_res_count = 3;
    m->internal_res_hint = "Renders above native.";
    // Internal resolution is not offered until supersampling_feature is set; until then it reports
    // index -1 and a null help text.
    EXPECT_FALSE(launcher_internal_res_offered(m.get()));
    EXPECT_EQ(launcher_internal_res_index(m.get()), -1);
    EXPECT_EQ(launcher_internal_res_help(m.get()), nullptr);
    m->supersampling_feature = 1;
    // Setting index 2 stores that entry's value, 4, and not the index. Index 3 is past the list
    // and leaves 4 in place.
    launcher_set_internal_resolution(m.get(), 2);
    EXPECT_EQ(m->settings.internal_res, 4);
    EXPECT_STREQ(launcher_internal_res_label(m.get()), "4x");
    EXPECT_EQ(launcher_internal_res_count(m.get()), 3);
    launcher_set_internal_resolution(m.get(), 3);
    EXPECT_EQ(m->settings.internal_res, 4);
    // A stored value of 3 matches no listed value, so the label is empty, while name lookup by
    // index still works.
    m->settings.internal_res = 3;
    EXPECT_STREQ(launcher_internal_res_label(m.get()), "");
    EXPECT_STREQ(launcher_internal_res_name(m.get(), 1), "2x");
    EXPECT_STREQ(launcher_internal_res_help(m.get()), "Renders above native.");
}

// act makes one setter call on the model and field picks the setting to check, so rows for
// different setters share one loop.
struct setter_row {
    const char* name;
    std::function<void(launcher_model*)> act;
    std::function<int32_t(const launcher_settings&)> field;
    int32_t expected;
};

TEST(OptionRows, SetterClamps) {
    const setter_row rows[] = {
        {"fullscreen 5", [](auto m) { launcher_set_fullscreen(m, 5); }, [](auto& s) { return s.fullscreen; }, 2},
        {"fullscreen -1", [](auto m) { launcher_set_fullscreen(m, -1); }, [](auto& s) { return s.fullscreen; }, 0},
        {"window scale 0", [](auto m) { launcher_set_window_scale(m, 0); }, [](auto& s) { return s.window_scale; }, 1},
        {"window scale 11", [](auto m) { launcher_set_window_scale(m, 11); }, [](auto& s) { return s.window_scale; },
         8},
        {"run-ahead 7", [](auto m) { launcher_set_runahead(m, 7); }, [](auto& s) { return s.run_ahead; }, 4},
        {"VSync 4 refused", [](auto m) { launcher_set_vsync(m, 4); }, [](auto& s) { return s.vsync_mode; }, 2},
        {"VSync 3", [](auto m) { launcher_set_vsync(m, 3); }, [](auto& s) { return s.vsync_mode; }, 3},
        {"scanlines 0", [](auto m) { launcher_set_scanline_strength(m, 0); },
         [](auto& s) { return s.scanline_strength; }, 1},
        {"scanlines 300", [](auto m) { launcher_set_scanline_strength(m, 300); },
         [](auto& s) { return s.scanline_strength; }, 100},
        {"volume +30 from 90", [](auto m) { launcher_adjust_volume(m, 30); }, [](auto& s) { return s.volume; }, 100},
        {"volume -200", [](auto m) { launcher_adjust_volume(m, -200); }, [](auto& s) { return s.volume; }, 0},
        {"solar level 9", [](auto m) { launcher_solar_set_level(m, 9); }, [](auto& s) { return s.solar_level; }, 8},
        {"solar irradiance 2000", [](auto m) { launcher_solar_set_irradiance(m, 2000); },
         [](auto& s) { return s.solar_irradiance; }, 1200},
        {"solar irradiance 10", [](auto m) { launcher_solar_set_irradiance(m, 10); },
         [](auto& s) { return s.solar_irradiance; }, 300},
        {"solar fixed 7", [](auto m) { launcher_solar_set_fixed(m, 7); }, [](auto& s) { return s.solar_fixed; }, 1},
    };
    // The setters tested here are gated, so the four feature flags they need are raised.
    // vsync_mode and volume are seeded so that the refused-VSync row and the volume-delta rows
    // start from a known value.
    for (const setter_row& r : rows) {
        auto m = make_test_model();
        m->run_ahead_feature = 1;
        m->vsync_feature = 1;
        m->scanlines_feature = 1;
        m->solar_feature = 1;
        m->settings.vsync_mode = 2;
        m->settings.volume = 90;
        r.act(m.get());
        EXPECT_EQ(r.field(m->settings), r.expected) << r.name;
    }
}

TEST(OptionRows, TextSettersAndShader) {
    auto m = make_test_model();
    m->solar_feature = 1;
    // Country codes are trimmed of spaces and tabs on both sides and then cut to 7 characters.
    launcher_solar_set_country(m.get(), "  \tjp \t");
    EXPECT_STREQ(m->settings.solar_country, "jp");
    launcher_solar_set_country(m.get(), "  Netherlands");
    EXPECT_STREQ(m->settings.solar_country, "Netherl") << "7 characters";
    // Postal codes keep their inner space after trimming; a null string clears the field.
    launcher_solar_set_postal_code(m.get(), " 1012 AB ");
    EXPECT_STREQ(m->settings.solar_postal_code, "1012 AB");
    launcher_solar_set_postal_code(m.get(), nullptr);
    EXPECT_STREQ(m->settings.solar_postal_code, "");
    // With the solar feature off, the country setter leaves the previous value in place.
    m->solar_feature = 0;
    launcher_solar_set_country(m.get(), "us");
    EXPECT_STREQ(m->settings.solar_country, "Netherl") << "without the solar feature";

    // A 300-character device name is cut to 127 characters, and a null name clears the field.
    launcher_set_audio_device(m.get(), std::string(300, 'a').c_str());
    EXPECT_EQ(std::strlen(m->settings.audio_device), 127u);
    launcher_set_audio_device(m.get(), nullptr);
    EXPECT_STREQ(m->settings.audio_device, "");
    launcher_set_msu1_dir(m.get(), "msu");
    launcher_set_hd_pack_dir(m.get(), "packs");
    EXPECT_STREQ(m->settings.msu1_dir, "msu");
    EXPECT_STREQ(m->settings.hd_pack_dir, "packs");

    // A shader path is stored only with shader_feature. Once it is stored, output_method becomes 2
    // and the renderer switches to index 1 with id 'gl'.
    static const char* const ids[] = {"soft", "gl"};
    m->renderer_ids = ids;
    m->renderer_count = 2;
    launcher_set_shader(m.get(), "crt.glslp");
    EXPECT_STREQ(m->settings.shader_path, "") << "shaders not offered";
    m->shader_feature = 1;
    launcher_set_shader(m.get(), "crt.glslp");
    EXPECT_STREQ(m->settings.shader_path, "crt.glslp");
    EXPECT_EQ(m->settings.output_method, 2);
    EXPECT_EQ(m->settings.renderer_index, 1);
    EXPECT_STREQ(m->settings.renderer_id, "gl");
    launcher_clear_shader(m.get());
    EXPECT_STREQ(m->settings.shader_path, "");
}

// gate names the model flag that must be set for toggle to act on field.
struct toggle_row {
    const char* name;
    cycler toggle;
    uint8_t launcher_model::*gate;  // null: always offered
    int32_t launcher_settings::*field;
};

TEST(OptionRows, TogglesWithTheirGates) {
    const toggle_row rows[] = {
        {"affine smoothing", launcher_toggle_affine_smoothing, &launcher_model::affine_smoothing_feature,
         &launcher_settings::affine_smoothing},
        {"frame blend", launcher_toggle_frame_blend, &launcher_model::frame_blend_feature,
         &launcher_settings::frame_blend},
        {"frame interpolation", launcher_toggle_frame_interpolation, nullptr,
         &launcher_settings::frame_interpolation},
        {"HD textures", launcher_toggle_hd_textures, &launcher_model::hd_textures_feature,
         &launcher_settings::hd_textures},
        {"integer scaling", launcher_toggle_integer_scaling, &launcher_model::integer_scaling_feature,
         &launcher_settings::integer_scaling},
        {"MSU-1", launcher_toggle_msu1, &launcher_model::msu1_feature, &launcher_settings::msu1_enabled},
        {"rewind", launcher_toggle_rewind, &launcher_model::rewind_feature, &launcher_settings::rewind_enabled},
        {"skip FMVs", launcher_toggle_skip_fmvs, nullptr, &launcher_settings::skip_fmvs},
        {"HQ SPU", launcher_toggle_hq_spu, nullptr, &launcher_settings::hq_spu},
        {"linear filtering", launcher_toggle_linear_filtering, nullptr, &launcher_settings::linear_filter},
    };
    for (const toggle_row& r : rows) {
        auto m = make_test_model();
        r.toggle(m.get());
        // The first call runs with the gate unset: a gated toggle must leave the field at 0, and
        // an ungated one must switch it on to 1.
        EXPECT_EQ(m->settings.*r.field, r.gate ? 0 : 1) << r.name << " without its feature";
        if (r.gate) m.get()->*r.gate = 1;
        // The field is reset to 0 so the flip check starts from a known value, whatever the first
        // call did.
        m->settings.*r.field = 0;
        r.toggle(m.get());
        EXPECT_EQ(m->settings.*r.field, 1) << r.name;
        r.toggle(m.get());
        EXPECT_EQ(m->settings.*r.field, 0) << r.name;
    }
}

TEST(OptionRows, TogglesWithTheirOwnRules) {
    auto m = make_test_model();
    m->sharp_scaling_feature = 1;
    m->settings.sharp_scaling = 1;
    // Turning linear filtering on also clears sharp_scaling.
    launcher_toggle_linear_filtering(m.get());
    EXPECT_EQ(m->settings.sharp_scaling, 0) << "linear on clears sharp";

    m->scanlines_feature = 1;
    // The first toggle that turns scanlines on uses strength 50. After an off toggle, a strength
    // of 30 set by hand survives the next toggle.
    launcher_toggle_scanlines(m.get());
    EXPECT_EQ(m->settings.scanline_strength, 50);
    launcher_toggle_scanlines(m.get());
    m->settings.scanline_strength = 30;
    launcher_toggle_scanlines(m.get());
    EXPECT_EQ(m->settings.scanline_strength, 30);

    m->vsync_feature = 1;
    // VSync toggles between 2 and 1; any other mode, such as 3 or 0, goes to 2.
    const std::pair<int32_t, int32_t> vsync[] = {{2, 1}, {1, 2}, {3, 2}, {0, 2}};
    for (auto [from, to] : vsync) {
        m->settings.vsync_mode = from;
        launcher_toggle_vsync(m.get());
        EXPECT_EQ(m->settings.vsync_mode, to) << from;
    }

    // Without the stylus feature the toggle does nothing and the stylus reads off. With the
    // feature, a stored 0 reads on, and toggling steps 0 to -1 and then to 1.
    m->settings.stylus = 0;
    launcher_toggle_stylus(m.get());
    EXPECT_EQ(m->settings.stylus, 0) << "no stylus feature";
    EXPECT_FALSE(launcher_stylus_on(m.get()));
    m->stylus_feature = 1;
    EXPECT_TRUE(launcher_stylus_on(m.get()));
    launcher_toggle_stylus(m.get());
    EXPECT_EQ(m->settings.stylus, -1);
    launcher_toggle_stylus(m.get());
    EXPECT_EQ(m->settings.stylus, 1);

    // Turning skip-launcher on goes through a prompt. The toggle only raises skip_launcher_prompt,
    // cancel lowers it, and confirm sets the setting. Turning it off needs no prompt.
    launcher_toggle_skip_launcher(m.get());
    EXPECT_EQ(m->settings.skip_launcher, 0);
    EXPECT_EQ(m->skip_launcher_prompt, 1);
    launcher_skip_launcher_cancel(m.get());
    EXPECT_EQ(m->skip_launcher_prompt, 0);
    launcher_toggle_skip_launcher(m.get());
    launcher_skip_launcher_confirm(m.get());
    EXPECT_EQ(m->settings.skip_launcher, 1);
    EXPECT_EQ(m->skip_launcher_prompt, 0);
    launcher_toggle_skip_launcher(m.get());
    EXPECT_EQ(m->settings.skip_launcher, 0) << "off at once";
    EXPECT_EQ(m->skip_launcher_prompt, 0);
}

TEST(OptionRows, MultitapAndRenderThreadPredicates) {
    struct row {
        const char* profile;
        int32_t players;
        uint8_t choice;
        int32_t default_variant;
        bool multitap, analog;
    };
    // In these rows, multitap is offered only for psx with 4 players. Analog multitap is offered
    // there when pad_variant_choice is set or default_pad_variant is 1.
    const row rows[] = {
        {"psx", 4, 0, 1, true, true},  {"psx", 4, 0, 2, true, false}, {"psx", 4, 1, 2, true, true},
        {"psx", 2, 1, 1, false, false}, {"snes", 4, 1, 1, false, false},
    };
    for (const row& r : rows) {
        auto m = make_test_model();
        // The profile is chosen by matching its id in system_profiles_all.
        for (const system_profile* p : system_profiles_all)
            if (std::strcmp(p->id, r.profile) == 0) m->profile = p;
        m->player_count = r.players;
        m->pad_variant_choice = r.choice;
        m->default_pad_variant = r.default_variant;
        EXPECT_EQ(launcher_multitap_offered(m.get()), r.multitap) << r.profile << r.players;
        EXPECT_EQ(launcher_multitap_analog_offered(m.get()), r.analog) << r.profile << r.players;
        // Each toggle turns its option on only where it is offered, so after one toggle the
        // on-state equals the offered flag.
        launcher_toggle_multitap(m.get());
        launcher_toggle_multitap_analog(m.get());
        EXPECT_EQ(launcher_multitap_on(m.get()), r.multitap);
        EXPECT_EQ(launcher_multitap_analog_on(m.get()), r.analog);
    }
    // Switching the multitap off leaves two players: the shown player follows.
    {
        auto m = make_test_model();
        for (const system_profile* p : system_profiles_all)
            if (std::strcmp(p->id, "psx") == 0) m->profile = p;
        m->player_count = 4;
        launcher_toggle_multitap(m.get());
        // Player 3 is shown while four players are active. Turning multitap off leaves two
        // players, so the shown player drops to index 1.
        m->player = 3;
        launcher_toggle_multitap(m.get());
        EXPECT_FALSE(launcher_multitap_on(m.get()));
        EXPECT_EQ(m->player, 1);
    }
    auto m = make_test_model();
    // In these checks, the render thread is offered only with its feature flag and a renderer
    // index other than 0, and render_thread_on follows the stored setting once it is offered.
    m->settings.render_thread = 1;
    m->settings.renderer_index = 1;
    EXPECT_FALSE(launcher_render_thread_offered(m.get()));
    m->render_thread_feature = 1;
    EXPECT_TRUE(launcher_render_thread_on(m.get()));
    m->settings.renderer_index = 0;
    EXPECT_FALSE(launcher_render_thread_offered(m.get()));
}

// Callback for launcher_option_choices: appends each label it receives to the vector passed as
// user.
void collect(const char* label, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(label); }

// Given a cycler and its labeller, launcher_option_choices reports each label and returns their
// count, leaving the model as it was. From antialiasing 0 it gives four labels. From the unlisted
// sample rate 22050 it gives five, with that value first. A null cycler or a null model yields 0.
TEST(OptionRows, ChoicesOfACycler) {
    auto m = make_test_model();
    m->settings.antialiasing = 0;
    std::vector<std::string> labels;
    EXPECT_EQ(launcher_option_choices(m.get(), launcher_cycle_antialiasing, launcher_antialiasing_label, collect,
                                      &labels),
              4);
    EXPECT_EQ(labels, (std::vector<std::string>{"Off", "2x", "4x", "8x"}));
    EXPECT_EQ(m->settings.antialiasing, 0) << "the model itself never changes";
    labels.clear();
    m->settings.sample_rate = 22050;
    EXPECT_EQ(launcher_option_choices(m.get(), launcher_cycle_sample_rate, launcher_sample_rate_label, collect,
                                      &labels),
              5)
        << "a value off the list is listed first";
    EXPECT_EQ(labels.front(), "22050 Hz");
    EXPECT_EQ(launcher_option_choices(m.get(), nullptr, launcher_sample_rate_label, collect, &labels), 0);
    EXPECT_EQ(launcher_option_choices(nullptr, launcher_cycle_sample_rate, launcher_sample_rate_label, collect,
                                      &labels),
              0);
}

}  // namespace
