/*
 * Cyclers, labels, setters, toggles and predicates for the option rows, all working on
 * model->settings and reading feature flags and host-supplied lists from the model. Cyclers move a
 * value to the next choice and wrap, falling back to a fixed value when the current one is not a
 * choice. Labels turn the current value into text, clamping out-of-range indices; numeric labels
 * return a static buffer that the next call to the same label overwrites. Most setters and toggles
 * do nothing when their feature flag is off. launcher_option_choices pairs a cycler with its label
 * to list every distinct choice.
 */
#include "launcher/core/options/option_rows.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/media/removable_media.h"

namespace {

// Callers pass low <= high; next_index and clamped_entry are reached only with a count above zero.
int32_t clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// A linear search that returns the index of the first match, or -1.
template <size_t N>
int index_of(const int32_t (&list)[N], int32_t value) {
    for (size_t i = 0; i < N; ++i)
        if (list[i] == value) return static_cast<int>(i);
    return -1;
}

// The next entry of a fixed list, wrapping; a value not in the list moves to
// the given entry.
template <size_t N>
int32_t next_in(const int32_t (&list)[N], int32_t value, int32_t otherwise) {
    int at = index_of(list, value);
    // Example with sample_rates: 44100 sits at index 2, so it moves to 48000; 48000 wraps to
    // 32040; an unlisted 22050 goes to the fallback.
    return at < 0 ? otherwise : list[(static_cast<size_t>(at) + 1) % N];
}

// Index + 1 modulo the count; a negative index counts as the first entry
// and one beyond the list as the last.
int32_t next_index(int32_t index, int32_t count) {
    int32_t current = clamp(index, 0, count - 1);
    // Example with count 3: index 2 wraps to 0, index -5 becomes 1, and index 9 is treated as 2
    // and so becomes 0.
    return (current + 1) % count;
}

const char* clamped_entry(const char* const* list, int32_t count, int32_t index) {
    const char* text = list[clamp(index, 0, count - 1)];
    // Null list entries show as empty text.
    return text ? text : "";
}

// Each cycler below steps through one of these lists in order; a stored value not in its list is
// replaced by that cycler's fallback.
const int32_t sample_rates[] = {32040, 32000, 44100, 48000};
const int32_t window_widths[] = {960, 1280, 1600, 1920};
const int32_t presentation_targets[] = {0, 90, 120, 144, 165, 240};
const int32_t rewind_depths[] = {50, 100, 150, 200};
const int32_t rewind_intervals[] = {1, 4, 8, 12, 15, 30};
const int32_t antialiasing_levels[] = {0, 2, 4, 8};

// Used when the model has no aspect_names. Entries 1 and 2 are offered only when bits 1 and 2 of
// aspect_mask are set.
const char* const builtin_aspects[] = {"4:3 (Native)", "16:9 (Widescreen)", "21:9 (Ultrawide)"};
// The count of 4 in screen_models_of matches this list.
const char* const default_screen_models[] = {"Raw", "CRT", "Composite", "Trinitron"};
// launcher_hotkey_name indexes this list, with the bound taken from the array's own size.
const char* const hotkey_names[] = {"Fullscreen",       "Reset",           "Pause",          "Pause (dimmed)",
                                    "Fast-forward",     "Window bigger",   "Window smaller", "Volume up",
                                    "Volume down",      "FPS readout",     "Toggle renderer", "Solar level up",
                                    "Solar level down", "Resume live solar", "Rewind",       "Save states menu",
                                    "Open launcher",    "Fast-forward toggle"};

bool is_psx(const launcher_model* m) { return m->profile && m->profile->id && std::strcmp(m->profile->id, "psx") == 0; }

void screen_models_of(const launcher_model* m, const char* const** list, int32_t* count) {
    // A profile list with a positive count replaces the default models, for both cycling and
    // labels.
    if (m->profile && m->profile->screen_models && m->profile->screen_model_count > 0) {
        *list = m->profile->screen_models;
        *count = m->profile->screen_model_count;
    } else {
        *list = default_screen_models;
        *count = 4;
    }
}

bool has_internal_res(const launcher_model* m) {
    // An internal resolution needs both the names and the values lists and a positive count;
    // launcher_internal_res_offered adds the supersampling feature flag.
    return m->internal_res_names && m->internal_res_values && m->internal_res_count > 0;
}

// Blanks and tabs trimmed at both ends, cut to the field.
void copy_trimmed(char* field, size_t size, const char* text) {
    // Null text empties the field. size must be at least 1, since one byte is kept for the
    // terminator.
    if (!text) {
        field[0] = 0;
        return;
    }
    while (*text == ' ' || *text == '\t') ++text;
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
    // Example: "  12345 \t" trims to "12345"; in a 4-byte field it is stored as "123".
    if (length > size - 1) length = size - 1;
    std::memcpy(field, text, length);
    field[length] = 0;
}

// Any nonzero value becomes 0, so a toggle also turns a stray value such as 2 into off.
void flip(int32_t& value) { value = value ? 0 : 1; }

}  // namespace

// Cyclers.

void launcher_cycle_sample_rate(launcher_model* m) {
    // An unlisted rate goes to 32000, and 48000 wraps to 32040.
    if (m) m->settings.sample_rate = next_in(sample_rates, m->settings.sample_rate, 32000);
}

void launcher_cycle_window_size(launcher_model* m) {
    if (m) m->settings.window_width = next_in(window_widths, m->settings.window_width, 1280);
}

void launcher_cycle_presentation_target(launcher_model* m) {
    if (m) m->settings.presentation_target = next_in(presentation_targets, m->settings.presentation_target, 90);
}

void launcher_cycle_rewind_buffer(launcher_model* m) {
    // The rewind cyclers do nothing without rewind_feature; unlisted values go to 100 frames of
    // depth and an interval of 30.
    if (m && m->rewind_feature) m->settings.rewind_depth = next_in(rewind_depths, m->settings.rewind_depth, 100);
}

void launcher_cycle_rewind_interval(launcher_model* m) {
    if (m && m->rewind_feature)
        m->settings.rewind_interval = next_in(rewind_intervals, m->settings.rewind_interval, 30);
}

void launcher_cycle_antialiasing(launcher_model* m) {
    if (m) m->settings.antialiasing = next_in(antialiasing_levels, m->settings.antialiasing, 0);
}

void launcher_cycle_supersampling(launcher_model* m) {
    if (!m) return;
    int32_t& level = m->settings.supersampling;
    // Cycles 2 → 3 → 4 → 1 → 2. Zero or negative becomes 2, and 4 or more becomes 1.
    level = level <= 0 ? 2 : level >= 4 ? 1 : level + 1;
}

void launcher_cycle_fmv_filter(launcher_model* m) {
    if (!m || !m->fmv_filter_feature) return;
    int32_t& filter = m->settings.fmv_filter;
    // Cycles 1 → 2 → 3 → 4 → 1, and any value outside 1..4 becomes 1.
    filter = filter < 1 || filter >= 4 ? 1 : filter + 1;
}

void launcher_cycle_scaling_filter(launcher_model* m) {
    if (!m || !m->sharp_scaling_feature) return;
    launcher_settings& s = m->settings;
    // Three states from two flags: nearest (both off) → linear → sharp → nearest. Leaving sharp
    // clears both flags, so the cycle returns to nearest.
    if (s.sharp_scaling) {
        s.sharp_scaling = 0;
        s.linear_filter = 0;
    } else if (s.linear_filter) {
        s.linear_filter = 0;
        s.sharp_scaling = 1;
    } else {
        s.linear_filter = 1;
    }
}

void launcher_cycle_aspect(launcher_model* m) {
    if (!m) return;
    launcher_settings& s = m->settings;
    // With the aspect-lock feature, a locked aspect cannot change while fullscreen is nonzero.
    if (m->aspect_lock_feature && s.aspect_lock && s.fullscreen) return;
    if (m->aspect_names && m->aspect_count > 0) {
        // A host list, when present, is a plain wrap over aspect_count, and aspect_mask is
        // ignored.
        s.aspect_index = next_index(s.aspect_index, m->aspect_count);
        return;
    }
    // With no host list and a zero mask, the index stays where it is.
    if (!m->aspect_mask) return;
    int32_t choice = clamp(s.aspect_index, 0, 2);
    for (int step = 0; step < 3; ++step) {
        choice = (choice + 1) % 3;
        // Choice 0 is always accepted, so within three steps some choice is taken. Example: with
        // mask 4 and index 0, choice 1 is skipped and 2 is taken; the next press gives 0.
        if (choice == 0 || (m->aspect_mask & (1u << choice))) {
            s.aspect_index = choice;
            return;
        }
    }
}

void launcher_cycle_screen_layout(launcher_model* m) {
    if (m && m->screen_layout_names && m->screen_layout_count > 0)
        m->settings.screen_layout = next_index(m->settings.screen_layout, m->screen_layout_count);
}

void launcher_cycle_screen_model(launcher_model* m) {
    if (!m) return;
    const char* const* list;
    int32_t count;
    screen_models_of(m, &list, &count);
    // Cycles over the profile's models or the four default ones, via next_index.
    m->settings.screen_model = next_index(m->settings.screen_model, count);
}

void launcher_cycle_language(launcher_model* m) {
    if (m && m->language_names && m->language_count > 0)
        m->settings.language_index = next_index(m->settings.language_index, m->language_count);
}

void launcher_cycle_texture_filter(launcher_model* m) {
    if (!m) return;
    int32_t& filter = m->settings.texture_filter;
    if (!m->texture_filter_values || m->texture_filter_count <= 0) {
        // Without a host value list, the filter is a two-state switch.
        filter = filter ? 0 : 1;
        return;
    }
    for (int32_t i = 0; i < m->texture_filter_count; ++i) {
        if (m->texture_filter_values[i] == filter) {
            // Moves to the value after the current one and wraps. Example: values {0, 1, 5} with
            // the filter at 5 gives 0.
            filter = m->texture_filter_values[(i + 1) % m->texture_filter_count];
            return;
        }
    }
    // A value not in the host list goes to the first entry.
    filter = m->texture_filter_values[0];
}

// Labels.

const char* launcher_sample_rate_label(const launcher_model* m) {
    // Each numeric label has its own static buffer, overwritten by the next call to that label. A
    // null model shows "0 Hz".
    static char text[32];
    std::snprintf(text, sizeof text, "%d Hz", m ? m->settings.sample_rate : 0);
    return text;
}

const char* launcher_window_size_label(const launcher_model* m) {
    static char text[48];
    // A missing model or a non-positive width shows as 960.
    int32_t width = m && m->settings.window_width > 0 ? m->settings.window_width : 960;
    int32_t aspect = m ? m->settings.aspect_index : 0;
    // The height comes from the width and the built-in aspect index: 0 or less is 4:3, 1 is 16:9,
    // and anything else is 21:9. Example: 1280 at index 1 gives 720, and 1920 at index 2 gives
    // 822. The 64-bit product keeps large widths from overflowing.
    int64_t height = aspect <= 0 ? int64_t{width} * 3 / 4 : aspect == 1 ? int64_t{width} * 9 / 16 : int64_t{width} * 9 / 21;
    std::snprintf(text, sizeof text, "%d \xC3\x97 %lld", width, static_cast<long long>(height));
    return text;
}

const char* launcher_presentation_target_label(const launcher_model* m) {
    static char text[32];
    int32_t target = m ? m->settings.presentation_target : 0;
    // A target of zero follows the display's refresh, and a null model shows that too.
    if (target == 0) return "Display refresh";
    std::snprintf(text, sizeof text, "%d fps", target);
    return text;
}

const char* launcher_rewind_buffer_label(const launcher_model* m) {
    static char text[16];
    int32_t depth = m ? m->settings.rewind_depth : 50;
    // A depth not in rewind_depths shows as 50.
    std::snprintf(text, sizeof text, "%d", index_of(rewind_depths, depth) < 0 ? 50 : depth);
    return text;
}

const char* launcher_rewind_interval_label(const launcher_model* m) {
    static char text[16];
    int32_t interval = m ? m->settings.rewind_interval : 15;
    // An interval not in rewind_intervals shows as 15.
    std::snprintf(text, sizeof text, "%d", index_of(rewind_intervals, interval) < 0 ? 15 : interval);
    return text;
}

const char* launcher_antialiasing_label(const launcher_model* m) {
    switch (m ? m->settings.antialiasing : 0) {
        case 0: return "Off";
        case 2: return "2x";
        case 4: return "4x";
        case 8: return "8x";
        // Any unlisted nonzero level shows as "On".
        default: return "On";
    }
}

const char* launcher_supersampling_label(const launcher_model* m) {
    switch (m ? m->settings.supersampling : 1) {
        case 2: return "2x";
        case 3: return "3x";
        case 4: return "4x";
        // 1, zero, negative values and a null model show "1x"; values above 4 show "4x". Example:
        // 7 gives "4x".
        default: return m && m->settings.supersampling > 4 ? "4x" : "1x";
    }
}

const char* launcher_fmv_filter_label(const launcher_model* m) {
    switch (m ? m->settings.fmv_filter : 4) {
        case 1: return "Nearest";
        case 2: return "Bilinear";
        case 3: return "Sharp";
        // 4, any unlisted value and a null model all show "Bicubic".
        default: return "Bicubic";
    }
}

const char* launcher_fullscreen_label(const launcher_model* m) {
    int32_t mode = m ? m->settings.fullscreen : 0;
    // Matches launcher_set_fullscreen's range: 0 or less is Off, 1 is Borderless, and 2 or more is
    // Exclusive.
    return mode <= 0 ? "Off" : mode == 1 ? "Borderless" : "Exclusive";
}

const char* launcher_vsync_label(const launcher_model* m) {
    int32_t mode = m ? m->settings.vsync_mode : 1;
    // Only 2 and 3 have their own text; 1, 0, any other value and a null model read "On".
    return mode == 2 ? "Off" : mode == 3 ? "Adaptive" : "On";
}

const char* launcher_scaling_filter_label(const launcher_model* m) {
    if (!m) return "Nearest";
    if (m->settings.sharp_scaling) return "Sharp fractional";
    return m->settings.linear_filter ? "Linear" : "Nearest";
}

const char* launcher_aspect_label(const launcher_model* m) {
    if (!m) return builtin_aspects[0];
    if (m->aspect_names && m->aspect_count > 0)
        return clamped_entry(m->aspect_names, m->aspect_count, m->settings.aspect_index);
    // The built-in index is clamped to 0..2, the same range launcher_cycle_aspect keeps.
    return builtin_aspects[clamp(m->settings.aspect_index, 0, 2)];
}

const char* launcher_screen_layout_label(const launcher_model* m) {
    if (!m || !m->screen_layout_names || m->screen_layout_count <= 0) return "Default";
    return clamped_entry(m->screen_layout_names, m->screen_layout_count, m->settings.screen_layout);
}

const char* launcher_screen_model_label(const launcher_model* m) {
    if (!m) return default_screen_models[0];
    const char* const* list;
    int32_t count;
    screen_models_of(m, &list, &count);
    return clamped_entry(list, count, m->settings.screen_model);
}

const char* launcher_language_label(const launcher_model* m) {
    if (!m || !m->language_names || m->language_count <= 0) return "";
    return clamped_entry(m->language_names, m->language_count, m->settings.language_index);
}

const char* launcher_texture_filter_label(const launcher_model* m) {
    if (!m) return "Nearest";
    if (m->texture_filter_names && m->texture_filter_count > 0) {
        // With host names, the name whose value matches the setting is shown.
        for (int32_t i = 0; m->texture_filter_values && i < m->texture_filter_count; ++i)
            if (m->texture_filter_values[i] == m->settings.texture_filter)
                return m->texture_filter_names[i] ? m->texture_filter_names[i] : "";
        // A value not found, or a missing values list, shows the first name.
        return m->texture_filter_names[0] ? m->texture_filter_names[0] : "";
    }
    // Without host names, any nonzero filter reads "Bilinear".
    return m->settings.texture_filter ? "Bilinear" : "Nearest";
}

const char* launcher_audio_device_label(const launcher_model* m) {
    return m && m->settings.audio_device[0] ? m->settings.audio_device : "(system default)";
}

const char* launcher_hotkey_name(int index) {
    // Indices outside the hotkey list give "?".
    return index >= 0 && index < static_cast<int>(sizeof hotkey_names / sizeof hotkey_names[0]) ? hotkey_names[index]
                                                                                              : "?";
}

namespace {

// Tries four sources in order: host renderer_ids (name preferred, id as fallback, "" when out of
// range), host names alone, the profile's two names, then the built-in pair. clamp_names makes the
// label clamp into the names list, while lookup by index returns "" outside it.
const char* renderer_text(const launcher_model* m, int index, bool clamp_names) {
    if (m->renderer_ids) {
        if (index < 0 || index >= m->renderer_count) return "";
        const char* name = m->renderer_names && m->renderer_count > 0 ? m->renderer_names[index] : nullptr;
        if (name && name[0]) return name;
        return m->renderer_ids[index] ? m->renderer_ids[index] : "";
    }
    if (m->renderer_names && m->renderer_count > 0) {
        if (clamp_names) return clamped_entry(m->renderer_names, m->renderer_count, index);
        if (index < 0 || index >= m->renderer_count) return "";
        return m->renderer_names[index] ? m->renderer_names[index] : "";
    }
    if (m->profile && m->profile->renderer_names) {
        // For the profile and built-in pairs, any nonzero index reads as the second entry.
        const char* name = m->profile->renderer_names[index != 0 ? 1 : 0];
        return name ? name : "";
    }
    return index != 0 ? "OpenGL" : "Software";
}

}  // namespace

const char* launcher_renderer_label(const launcher_model* m) {
    return m ? renderer_text(m, m->settings.renderer_index, true) : "";
}

const char* launcher_renderer_name(const launcher_model* m, int index) {
    return m ? renderer_text(m, index, false) : "";
}

const char* launcher_internal_res_label(const launcher_model* m) {
    if (!launcher_internal_res_offered(m)) return "";
    // The index is -1 when the stored resolution is not in the host list, which gives an empty
    // label.
    int at = launcher_internal_res_index(m);
    return at >= 0 && m->internal_res_names[at] ? m->internal_res_names[at] : "";
}

const char* launcher_internal_res_name(const launcher_model* m, int index) {
    if (!launcher_internal_res_offered(m) || index < 0 || index >= m->internal_res_count) return "";
    return m->internal_res_names[index] ? m->internal_res_names[index] : "";
}

const char* launcher_internal_res_help(const launcher_model* m) {
    // Returns null, not "", when resolutions are not offered.
    return launcher_internal_res_offered(m) ? m->internal_res_hint : nullptr;
}

int launcher_scanline_strength(const launcher_model* m) {
    int32_t strength = m ? m->settings.scanline_strength : 0;
    // Values outside 1..100, including 0, show as 50; the setter keeps stored values inside that
    // range.
    return strength >= 1 && strength <= 100 ? strength : 50;
}

// Setters.

void launcher_set_fullscreen(launcher_model* m, int mode) {
    if (m) m->settings.fullscreen = clamp(mode, 0, 2);
}

void launcher_set_window_scale(launcher_model* m, int scale) {
    if (m) m->settings.window_scale = clamp(scale, 1, 8);
}

void launcher_set_runahead(launcher_model* m, int frames) {
    // Run-ahead is kept to 0..4 frames, and only with the feature present.
    if (m && m->run_ahead_feature) m->settings.run_ahead = clamp(frames, 0, 4);
}

void launcher_set_vsync(launcher_model* m, int mode) {
    // Modes outside 1..3 are ignored rather than clamped.
    if (m && m->vsync_feature && mode >= 1 && mode <= 3) m->settings.vsync_mode = mode;
}

void launcher_set_scanline_strength(launcher_model* m, int strength) {
    if (m && m->scanlines_feature) m->settings.scanline_strength = clamp(strength, 1, 100);
}

void launcher_adjust_volume(launcher_model* m, int delta) {
    if (!m) return;
    // The sum is taken in 64 bits so a large delta cannot overflow before the clamp. Example: 95 +
    // 10 gives 100.
    int64_t volume = int64_t{m->settings.volume} + delta;
    m->settings.volume = volume < 0 ? 0 : volume > 100 ? 100 : static_cast<int32_t>(volume);
}

void launcher_set_audio_device(launcher_model* m, const char* name) {
    if (m) text_copy(m->settings.audio_device, sizeof m->settings.audio_device, name);
}

void launcher_set_hd_pack_dir(launcher_model* m, const char* path) {
    if (m) text_copy(m->settings.hd_pack_dir, sizeof m->settings.hd_pack_dir, path);
}

void launcher_set_msu1_dir(launcher_model* m, const char* path) {
    if (m) text_copy(m->settings.msu1_dir, sizeof m->settings.msu1_dir, path);
}

void launcher_set_shader(launcher_model* m, const char* path) {
    if (!m || !m->shader_feature) return;
    text_copy(m->settings.shader_path, sizeof m->settings.shader_path, path);
    // An empty path only clears the shader and leaves the renderer as it was.
    if (!m->settings.shader_path[0]) return;
    // Shaders run only on the OpenGL renderer.
    m->settings.output_method = 2;
    m->settings.renderer_index = 1;
    // renderer_id must follow renderer_index after every index change.
    launcher_sync_renderer_id(m);
}

void launcher_clear_shader(launcher_model* m) {
    if (m && m->shader_feature) m->settings.shader_path[0] = 0;
}

void launcher_set_internal_resolution(launcher_model* m, int index) {
    // Stores the host value at that index, not the index itself; out-of-range indices are ignored.
    if (launcher_internal_res_offered(m) && index >= 0 && index < m->internal_res_count)
        m->settings.internal_res = m->internal_res_values[index];
}

void launcher_set_renderer(launcher_model* m, int index) {
    if (!m || !m->renderer_feature) return;
    int count = launcher_renderer_count(m);
    // With no renderers nothing changes; otherwise the index is clamped into the list.
    if (count <= 0) return;
    m->settings.renderer_index = clamp(index, 0, count - 1);
    launcher_sync_renderer_id(m);
}

void launcher_sync_renderer_id(launcher_model* m) {
    if (!m) return;
    int32_t index = m->settings.renderer_index;
    // Without host ids, or with an index out of range, the id is emptied.
    const char* id = m->renderer_ids && index >= 0 && index < m->renderer_count ? m->renderer_ids[index] : "";
    text_copy(m->settings.renderer_id, sizeof m->settings.renderer_id, id);
}

void launcher_solar_set_postal_code(launcher_model* m, const char* text) {
    // Postal code and country are stored with blanks and tabs trimmed from both ends.
    if (m && m->solar_feature) copy_trimmed(m->settings.solar_postal_code, sizeof m->settings.solar_postal_code, text);
}

void launcher_solar_set_country(launcher_model* m, const char* text) {
    if (m && m->solar_feature) copy_trimmed(m->settings.solar_country, sizeof m->settings.solar_country, text);
}

void launcher_solar_set_fixed(launcher_model* m, int fixed) {
    if (m && m->solar_feature) m->settings.solar_fixed = fixed != 0;
}

void launcher_solar_set_level(launcher_model* m, int level) {
    // The level is kept to 0..8 and the irradiance to 300..1200 watts.
    if (m && m->solar_feature) m->settings.solar_level = clamp(level, 0, 8);
}

void launcher_solar_set_irradiance(launcher_model* m, int watts) {
    if (m && m->solar_feature) m->settings.solar_irradiance = clamp(watts, 300, 1200);
}

// Toggles.

void launcher_toggle_linear_filtering(launcher_model* m) {
    if (!m) return;
    flip(m->settings.linear_filter);
    // Turning linear on clears sharp when the sharp feature exists, so that
    // launcher_cycle_scaling_filter's three states stay distinct.
    if (m->settings.linear_filter && m->sharp_scaling_feature) m->settings.sharp_scaling = 0;
}

void launcher_toggle_affine_smoothing(launcher_model* m) {
    if (m && m->affine_smoothing_feature) flip(m->settings.affine_smoothing);
}

void launcher_toggle_frame_blend(launcher_model* m) {
    if (m && m->frame_blend_feature) flip(m->settings.frame_blend);
}

void launcher_toggle_frame_interpolation(launcher_model* m) {
    if (m) flip(m->settings.frame_interpolation);
}

void launcher_toggle_hd_textures(launcher_model* m) {
    if (m && m->hd_textures_feature) flip(m->settings.hd_textures);
}

void launcher_toggle_integer_scaling(launcher_model* m) {
    if (m && m->integer_scaling_feature) flip(m->settings.integer_scaling);
}

void launcher_toggle_msu1(launcher_model* m) {
    if (m && m->msu1_feature) flip(m->settings.msu1_enabled);
}

void launcher_toggle_rewind(launcher_model* m) {
    if (m && m->rewind_feature) flip(m->settings.rewind_enabled);
}

void launcher_toggle_scanlines(launcher_model* m) {
    if (!m || !m->scanlines_feature) return;
    flip(m->settings.scanlines);
    // Turning scanlines on with a strength of 0 sets the strength to 50, the label's fallback.
    if (m->settings.scanlines && m->settings.scanline_strength == 0) m->settings.scanline_strength = 50;
}

void launcher_toggle_skip_fmvs(launcher_model* m) {
    if (m) flip(m->settings.skip_fmvs);
}

void launcher_toggle_hq_spu(launcher_model* m) {
    if (m) flip(m->settings.hq_spu);
}

void launcher_toggle_vsync(launcher_model* m) {
    // 2 (Off) goes to 1 (On); every other mode, including 3, goes to 2.
    if (m && m->vsync_feature) m->settings.vsync_mode = m->settings.vsync_mode == 2 ? 1 : 2;
}

void launcher_toggle_stylus(launcher_model* m) {
    // The sign is the switch: launcher_stylus_on treats 0 or more as on, and toggling writes 1 or
    // -1.
    if (m && m->stylus_feature) m->settings.stylus = m->settings.stylus < 0 ? 1 : -1;
}

void launcher_toggle_multitap(launcher_model* m) {
    // Offered only on the "psx" profile with more than two players.
    if (!launcher_multitap_offered(m)) return;
    flip(m->settings.psx_multitap);
    // Without the multitap only two players remain.
    if (m->player >= launcher_player_count(m)) m->player = launcher_player_count(m) - 1;
}

void launcher_toggle_multitap_analog(launcher_model* m) {
    if (launcher_multitap_analog_offered(m)) flip(m->settings.psx_multitap_analog);
}

void launcher_toggle_skip_launcher(launcher_model* m) {
    if (!m) return;
    // Turning skip-launcher off is immediate, while turning it on only raises a prompt that
    // launcher_skip_launcher_confirm must accept.
    if (m->settings.skip_launcher) m->settings.skip_launcher = 0;
    else m->skip_launcher_prompt = 1;
}

void launcher_skip_launcher_confirm(launcher_model* m) {
    if (!m) return;
    m->settings.skip_launcher = 1;
    m->skip_launcher_prompt = 0;
}

void launcher_skip_launcher_cancel(launcher_model* m) {
    // Cancelling drops the prompt and leaves the setting off.
    if (m) m->skip_launcher_prompt = 0;
}

// Predicates.

bool launcher_internal_res_offered(const launcher_model* m) { return m && m->supersampling_feature && has_internal_res(m); }

int launcher_internal_res_count(const launcher_model* m) {
    return launcher_internal_res_offered(m) ? m->internal_res_count : 0;
}

int launcher_internal_res_index(const launcher_model* m) {
    // Returns -1 when not offered or when the stored value is not in the host list.
    if (!launcher_internal_res_offered(m)) return -1;
    for (int32_t i = 0; i < m->internal_res_count; ++i)
        if (m->internal_res_values[i] == m->settings.internal_res) return i;
    return -1;
}

bool launcher_renderer_offered(const launcher_model* m) {
    // With host ids, the renderer choice is offered only with a positive count; without them, the
    // built-in pair is offered.
    return m && m->renderer_feature && (!m->renderer_ids || m->renderer_count > 0);
}

int launcher_renderer_count(const launcher_model* m) {
    if (!m) return 0;
    // Host ids count as listed, or as 0 when the count is not positive. Host names alone with a
    // non-positive count, and no lists at all, give 2.
    if (m->renderer_ids) return m->renderer_count > 0 ? m->renderer_count : 0;
    if (m->renderer_names) return m->renderer_count > 0 ? m->renderer_count : 2;
    return 2;
}

bool launcher_render_thread_offered(const launcher_model* m) {
    // Render-thread capture applies only while renderer index 1 is selected.
    return m && m->render_thread_feature && m->settings.renderer_index == 1;
}

bool launcher_render_thread_on(const launcher_model* m) {
    return launcher_render_thread_offered(m) && m->settings.render_thread;
}

bool launcher_multitap_offered(const launcher_model* m) { return m && m->player_count > 2 && is_psx(m); }

bool launcher_multitap_on(const launcher_model* m) { return launcher_multitap_offered(m) && m->settings.psx_multitap; }

bool launcher_multitap_analog_offered(const launcher_model* m) {
    return launcher_multitap_offered(m) && (m->pad_variant_choice || m->default_pad_variant != 2);
}

bool launcher_multitap_analog_on(const launcher_model* m) {
    return launcher_multitap_analog_offered(m) && m->settings.psx_multitap_analog;
}

bool launcher_stylus_offered(const launcher_model* m) { return m && m->stylus_feature; }

bool launcher_stylus_on(const launcher_model* m) { return launcher_stylus_offered(m) && m->settings.stylus >= 0; }

int launcher_option_choices(const launcher_model* model, option_advance_fn advance, option_label_fn label,
                            option_emit_fn emit, void* user) {
    if (!model || !advance || !label || !emit) return 0;
    static launcher_model scratch;
    static char taken[64][64];
    // Works on a static copy of the model, so advancing never touches the caller's settings.
    scratch = *model;
    int count = 0;
    while (count < 64) {
        char text[64];
        text_copy(text, sizeof text, label(&scratch));
        for (int i = 0; i < count; ++i)
            if (std::strcmp(taken[i], text) == 0) return count;
        std::memcpy(taken[count], text, sizeof text);
        // Each emitted text lives in the static table, so the pointers stay valid until the next
        // call. Labels are cut to 63 characters.
        emit(taken[count], user);
        ++count;
        // A cycler that does nothing, such as rewind depth without rewind_feature, repeats the
        // first label and yields one choice.
        advance(&scratch);
    }
    return count;
}
