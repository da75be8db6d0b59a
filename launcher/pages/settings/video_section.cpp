/*
 * Draws the settings page's display rows with Dear ImGui every frame. It picks a long or a short
 * layout by whether any of eleven richer options is offered. Rows only read model->settings and
 * send user actions back through launcher_* setters, toggles and cycle functions. The render,
 * present and smooth-motion switches are the exception: they flip their settings fields directly.
 * Cycle rows size their button to the widest label the option can reach, found by walking its
 * choices through emit_width, so the button keeps one width as it cycles.
 */
#include "launcher/pages/settings/video_section.h"

#include <imgui/imgui.h>

#include <cstdio>

#include "launcher/core/launcher_model.h"
#include "launcher/core/options/option_rows.h"
#include "launcher/core/options/vsync_blocking_mod.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/pages/page_text.h"
#include "launcher/pages/shaders/shader_presets.h"
#include "launcher/shell/pickers/picker_request.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// Shared height of every button-style control here (cycle buttons, the disabled FMV placeholder,
// the aspect button, Browse), so those rows line up in height.
constexpr float row_button_height = 30.0f;

// Tooltip texts are stored untranslated and pass through dvl_tr inside tooltip() when shown.
const char* const frame_blend_tip =
    "Average each frame with the previous one.\nSteadies alternate-frame flicker transparency\n(thrusters, "
    "explosions) as a CRT would; costs a\nlittle motion ghosting.";
const char* const vsync_combo_tip =
    "On: the swap waits for the panel \xE2\x80\x94 no tearing.\nOff: swap immediately \xE2\x80\x94 lowest display "
    "latency, may tear.\nAdaptive: vsync while the game keeps up, immediate when it drops below the refresh "
    "rate.\n\nThe runtime still paces frames to the console's own rate either way, so Off does not run the game "
    "fast.";
// The switch variant leaves out Adaptive because the short layout's VSync control has only two
// states.
const char* const vsync_switch_tip =
    "On: the swap waits for the panel \xE2\x80\x94 no tearing.\nOff: swap immediately \xE2\x80\x94 lowest display "
    "latency, may tear.\n\nThe runtime still paces frames to the console's own rate either way, so Off does not "
    "run the game fast.";
const char* const internal_res_tip =
    "Renders the game at this height, not an upscale.\nCost grows with the square of the scale.\nMatch display "
    "uses your monitor's full resolution.\nApplies when the game starts.\nAuto renders at your monitor's "
    "resolution and steps down\nwhen the game would miss frames, then back up.\nNetplay: your view only; other "
    "players are unaffected.";
const char* const supersampling_tip =
    "Internal-resolution SSAA.\nOffline: full software/GL supersampling.\nNetplay (OpenGL): present quality via "
    "GPU FBO;\nCPU VRAM authority stays at 1x for snaps/digests.";
const char* const scanlines_tip =
    "Darkens the gaps between display lines for a CRT look.\nApplied at the console's own scanline pitch; "
    "cleanest when the\nwindow is at least twice the console's line count tall.";
const char* const rewind_tip =
    "Preview earlier moments and continue from one (see the Rewind\nhotkey). Turning rewind off clears the stored "
    "history.";
const char* const rewind_buffer_tip =
    "How many local rewind snapshots to keep (50 / 100 / 150 / 200).\nKeeping more history uses more "
    "memory.\nTakes effect on the next launch.";
const char* const rewind_interval_tip =
    "Frames between rewind snapshots (1 / 4 / 8 / 12 / 15 / 30).\nSmaller intervals give finer control when "
    "choosing a moment.\nTakes effect on the next launch.";
const char* const runahead_tip =
    "Emulate ahead and show a frame from the future, so\nthe game's own input lag is hidden. Each frame of "
    "depth\ncosts one extra emulated frame -- start at 1.\n\nLocal only: the runtime turns it off during "
    "netplay,\nwhere a peer's input cannot be predicted.";
const char* const render_thread_tip =
    "Draws on a separate thread so the game keeps running while a frame renders.\nTurn off if you see stutter or "
    "glitches. Applies at next launch.";
const char* const present_thread_tip =
    "Shows finished frames from another thread so waiting for the display never stalls drawing.\nNeeds Render "
    "thread. Applies at next launch.";
const char* const smooth_motion_tip =
    "Adds extra in-between frames up to your display's refresh rate, made from the camera.\nAdds up to one frame "
    "of delay. Needs Render thread. Applies at next launch.";

// Attaches the translated text to the last submitted ImGui item, so each call must come right
// after the control it describes.
void tooltip(const char* text) { compat_set_item_tooltip(dvl_tr(text)); }

// Scale combo used when the window-size option is absent. A stored scale below 1 is shown as 1x.
// For example, a stored 0 displays 1x; picking 1x then equals current, so no set call runs and the
// stored 0 stays until another scale is chosen.
void draw_window_scale_row(launcher_model* model, const launcher_theme* t) {
    static const settings_enum_item scales[] = {{1, "1x"}, {2, "2x"}, {3, "3x"}, {4, "4x"},
                                                {5, "5x"}, {6, "6x"}, {7, "7x"}, {8, "8x"}};
    const int current = model->settings.window_scale < 1 ? 1 : model->settings.window_scale;
    const int chosen = settings_enum_combo("Window scale", t, "##window_scale", scales, 8, current);
    if (chosen != current) launcher_set_window_scale(model, chosen);
}

// Width is measured over every renderer name, including empty ones that the list then skips.
// PushID(i) keeps entries distinct even if two names match.
void draw_renderer_row(launcher_model* model, const launcher_theme* t) {
    float widest = 0.0f;
    const int count = launcher_renderer_count(model);
    for (int i = 0; i < count; ++i) measure_label_width(launcher_renderer_name(model, i), &widest);
    const float width = settings_control_width("Renderer", t, widest, true);
    settings_label_help("Renderer", t, width);
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo("##renderer", launcher_renderer_label(model))) {
        for (int i = 0; i < count; ++i) {
            const char* name = launcher_renderer_name(model, i);
            if (!name || !name[0]) continue;
            ImGui::PushID(i);
            const bool selected = model->settings.renderer_index == i;
            if (ImGui::Selectable(name, selected)) launcher_set_renderer(model, i);
            if (selected) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // The current renderer label is repeated as the tooltip without dvl_tr, and an optional model
    // hint follows in muted text.
    compat_set_item_tooltip(launcher_renderer_label(model));
    if (model->renderer_hint && model->renderer_hint[0]) page_text_wrapped(t->text_muted, model->renderer_hint);
}

// Same pattern as the renderer combo, but the selected index comes from
// launcher_internal_res_index rather than a settings field, and no entry is skipped.
void draw_internal_res_row(launcher_model* model, const launcher_theme* t) {
    float widest = 0.0f;
    const int count = launcher_internal_res_count(model);
    for (int i = 0; i < count; ++i) measure_label_width(launcher_internal_res_name(model, i), &widest);
    const float width = settings_control_width("Internal resolution", t, widest, true);
    settings_label_help("Internal resolution", t, width);
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo("##internal_resolution", launcher_internal_res_label(model))) {
        // Read once before any click this frame, so a new choice is highlighted from the next
        // frame on.
        const int current = launcher_internal_res_index(model);
        for (int i = 0; i < count; ++i) {
            ImGui::PushID(i);
            if (ImGui::Selectable(launcher_internal_res_name(model, i), i == current))
                launcher_set_internal_resolution(model, i);
            if (i == current) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    tooltip(internal_res_tip);
    const char* help = launcher_internal_res_help(model);
    if (help && help[0]) page_text_wrapped(t->text_muted, help);
}

// Draws at most one filter row, chosen by precedence: scaling filter first, then texture filtering
// (only when the caller offers it and the feature exists; the short layout passes false), then the
// linear switch unless hidden. For example, a model with both sharp_scaling_feature and
// texture_filter_feature shows only "Scaling filter".
void draw_filter_rows(launcher_model* model, const launcher_theme* t, bool texture_filter_offered) {
    if (model->sharp_scaling_feature) {
        draw_cycle_row(model, t, "Scaling filter", nullptr, launcher_cycle_scaling_filter,
                       launcher_scaling_filter_label);
    } else if (texture_filter_offered && model->texture_filter_feature) {
        draw_cycle_row(model, t, "Texture filtering", nullptr, launcher_cycle_texture_filter,
                       launcher_texture_filter_label);
    } else if (!model->hide_linear_filter) {
        if (draw_switch_row(t, "Linear filtering", "##filter", model->settings.linear_filter != 0))
            launcher_toggle_linear_filtering(model);
    }
}

void draw_frame_blend_row(launcher_model* model, const launcher_theme* t) {
    if (!model->frame_blend_feature) return;
    if (draw_switch_row(t, "Frame blending", "##frame_blend", model->settings.frame_blend != 0))
        launcher_toggle_frame_blend(model);
    tooltip(frame_blend_tip);
}

void draw_affine_row(launcher_model* model, const launcher_theme* t) {
    if (!model->affine_smoothing_feature) return;
    if (draw_switch_row(t, "Affine background smoothing", "##affine_filter", model->settings.affine_smoothing != 0))
        launcher_toggle_affine_smoothing(model);
}

// With antialiasing offered and set to 0, FMV filtering is pinned. Instead of the cycle button, a
// disabled "Nearest" button is drawn at the same computed width and height and under the same
// "fmv_filter" ID scope, so it takes the live row's place.
void draw_fmv_filter_row(launcher_model* model, const launcher_theme* t) {
    const bool forced_nearest = model->antialiasing_feature && model->settings.antialiasing == 0;
    if (!forced_nearest) {
        draw_cycle_row(model, t, "FMV filtering", "fmv_filter", launcher_cycle_fmv_filter, launcher_fmv_filter_label);
        return;
    }
    const float width = settings_control_width(
        "FMV filtering", t, cycle_choices_width(model, launcher_cycle_fmv_filter, launcher_fmv_filter_label), false);
    settings_label_help("FMV filtering", t, width);
    ImGui::PushID("fmv_filter");
    ImGui::BeginDisabled();
    ImGui::Button(dvl_tr("Nearest"), ImVec2(width, row_button_height));
    ImGui::EndDisabled();
    ImGui::PopID();
    tooltip("Antialiasing is off, so video is presented with hard pixels.");
}

// Scanlines use a plain checkbox with no reserved control width. The strength row reads
// settings.scanlines after the toggle call. The slider is limited to 1..100 and shown as a
// percentage, such as "40%".
void draw_scanline_rows(launcher_model* model, const launcher_theme* t) {
    if (!model->scanlines_feature) return;
    settings_label("Scanlines", t, 0.0f);
    bool on = model->settings.scanlines != 0;
    if (ImGui::Checkbox("##scanlines", &on)) launcher_toggle_scanlines(model);
    tooltip(scanlines_tip);
    if (!model->settings.scanlines) return;
    settings_label("Scanline strength", t, 0.0f);
    ImGui::PushID("scanline_strength");
    int strength = launcher_scanline_strength(model);
    ImGui::SetNextItemWidth(150.0f);
    if (ImGui::SliderInt("##scanline_strength", &strength, 1, 100, "%d%%")) launcher_set_scanline_strength(model, strength);
    ImGui::PopID();
}

// Stored VSync values are 2 for Off, 1 for On and 3 for Adaptive, listed so Off comes first. The
// preview label comes from the model and is translated here.
void draw_vsync_combo(launcher_model* model, const launcher_theme* t) {
    const float width = vsync_combo_width(t);
    settings_label_help("VSync", t, width);
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo("##vsync_mode", dvl_tr(launcher_vsync_label(model)))) {
        static const settings_enum_item modes[] = {{2, "Off"}, {1, "On"}, {3, "Adaptive"}};
        for (const settings_enum_item& mode : modes) {
            const bool selected = model->settings.vsync_mode == mode.value;
            if (ImGui::Selectable(dvl_tr(mode.label), selected)) launcher_set_vsync(model, mode.value);
            if (selected) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    tooltip(vsync_combo_tip);
}

// Buffer and interval cycles are drawn disabled while rewind is off. on is read before the toggle,
// so after a click those rows switch state on the next frame.
void draw_rewind_rows(launcher_model* model, const launcher_theme* t) {
    if (!model->rewind_feature) return;
    const bool on = model->settings.rewind_enabled != 0;
    if (draw_switch_row(t, "Rewind", "##rewind_enabled", on)) launcher_toggle_rewind(model);
    tooltip(rewind_tip);
    draw_cycle_row(model, t, "Rewind buffer", nullptr, launcher_cycle_rewind_buffer, launcher_rewind_buffer_label,
                   on);
    tooltip(rewind_buffer_tip);
    draw_cycle_row(model, t, "Rewind interval", nullptr, launcher_cycle_rewind_interval,
                   launcher_rewind_interval_label, on);
    tooltip(rewind_interval_tip);
}

// Shows only the folder's file name, or a placeholder, ellipsized from the left into the remaining
// width, with the full path as tooltip when one is set. hd_pack_dir is read without a null check,
// so it must always point to a string.
void draw_hd_textures_extended(launcher_model* model, const launcher_theme* t) {
    bool on = model->settings.hd_textures != 0;
    if (ImGui::Checkbox(dvl_tr("HD textures"), &on)) launcher_toggle_hd_textures(model);
    ImGui::SameLine(0.0f, 14.0f);
    const char* dir = model->settings.hd_pack_dir;
    const char* last = dir[0] ? page_file_name(dir) : dvl_tr("(none selected)");
    char shortened[191];
    ImGui::AlignTextToFramePadding();
    page_text(t->text_muted, ellipsize_left(last, ImGui::GetContentRegionAvail().x, shortened, sizeof shortened));
    if (dir[0]) compat_set_item_tooltip(dir);
}

// Short-layout HD texture row with the full path and a Browse button. room leaves 78 px for the
// button plus small_gap, with a floor of 50. For example, 300 px available and a gap of 6 gives
// 216 px of path text.
void draw_hd_textures_basic(launcher_model* model, const launcher_theme* t) {
    bool on = model->settings.hd_textures != 0;
    if (ImGui::Checkbox(dvl_tr("HD texture pack"), &on)) launcher_toggle_hd_textures(model);
    ImGui::SameLine(0.0f, 14.0f);
    const char* dir = model->settings.hd_pack_dir;
    float room = ImGui::GetContentRegionAvail().x - 78.0f - small_gap(t);
    if (room < 50.0f) room = 50.0f;
    char shortened[512];
    ImGui::AlignTextToFramePadding();
    page_text(t->text_muted, ellipsize_left(dir[0] ? dir : dvl_tr("(not set)"), room, shortened, sizeof shortened));
    ImGui::SameLine();
    // Moves the cursor so the 78-px button ends at the region's right edge.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - 78.0f);
    if (ImGui::Button(dvl_tr("Browse"), ImVec2(78.0f, row_button_height)))
        request_select_folder(model, "Select HD pack folder (contains hires.txt)", [model](const char* path) {
            if (path) launcher_set_hd_pack_dir(model, path);
        });
}

// Long layout in a fixed top-to-bottom order. The window-size cycle replaces the scale combo when
// offered.
void draw_extended(launcher_model* model, const launcher_theme* t) {
    if (model->window_size_feature)
        draw_cycle_row(model, t, "Window size", nullptr, launcher_cycle_window_size, launcher_window_size_label);
    else
        draw_window_scale_row(model, t);
    // The && short-circuit both hides the switch when the feature is absent and toggles only on a
    // click.
    if (model->integer_scaling_feature &&
        draw_switch_row(t, "Integer scaling", "##intscale", model->settings.integer_scaling != 0))
        launcher_toggle_integer_scaling(model);
    if (launcher_renderer_offered(model)) draw_renderer_row(model, t);
    // Internal resolution takes precedence, so it and supersampling never show together.
    if (launcher_internal_res_offered(model)) {
        draw_internal_res_row(model, t);
    } else if (model->supersampling_feature) {
        draw_cycle_row(model, t, "Supersampling", "supersampling", launcher_cycle_supersampling,
                       launcher_supersampling_label);
        tooltip(supersampling_tip);
    }
    draw_fullscreen_row(model, t);
    if (model->screen_layout_count > 0)
        draw_cycle_row(model, t, "Screen layout", "screen_layout", launcher_cycle_screen_layout,
                       launcher_screen_layout_label);
    draw_aspect_row(model, t);
    draw_filter_rows(model, t, true);
    draw_frame_blend_row(model, t);
    if (model->antialiasing_feature)
        draw_cycle_row(model, t, "Antialiasing", "antialiasing", launcher_cycle_antialiasing,
                       launcher_antialiasing_label);
    if (model->fmv_filter_feature) draw_fmv_filter_row(model, t);
    draw_affine_row(model, t);
    if (model->shader_feature) draw_shader_row(model, t, 0.0f);
    if (model->screen_model_feature)
        draw_cycle_row(model, t, "Screen model", nullptr, launcher_cycle_screen_model, launcher_screen_model_label);
    draw_scanline_rows(model, t);
    // Frame interpolation is offered only for a renderer index other than 0, and its presentation
    // target only while interpolation is on.
    if (model->presentation_target_feature && model->settings.renderer_index != 0) {
        if (draw_switch_row(t, "Frame interpolation", "##fi", model->settings.frame_interpolation != 0))
            launcher_toggle_frame_interpolation(model);
        if (model->settings.frame_interpolation)
            draw_cycle_row(model, t, "Presentation target", nullptr, launcher_cycle_presentation_target,
                           launcher_presentation_target_label);
    }
    // When a mod blocks VSync, the override row is drawn and returns true, which suppresses the
    // live combo.
    if (model->vsync_feature && !draw_vsync_override_row(model, t)) draw_vsync_combo(model, t);
    if (model->skip_fmv_feature && draw_switch_row(t, "Skip FMVs", "##skipfmv", model->settings.skip_fmvs != 0))
        launcher_toggle_skip_fmvs(model);
    draw_rewind_rows(model, t);
    if (model->run_ahead_feature) draw_runahead_row(model, t);
    if (model->hd_textures_feature) draw_hd_textures_extended(model, t);
}

// Short layout: render-thread switches take the place of renderer and resolution, the filter rows
// never include texture filtering, and VSync is a two-state switch.
void draw_basic(launcher_model* model, const launcher_theme* t) {
    draw_window_scale_row(model, t);
    if (launcher_render_thread_offered(model)) {
        bool render = model->settings.render_thread != 0;
        // draw_switch_row only reports the click, so the stored 0/1 is flipped here. The 150-px
        // control width goes to the label layout for this row.
        if (draw_switch_row(t, "Render thread", "##render_thread", render, true, 150.0f))
            model->settings.render_thread = render ? 0 : 1;
        tooltip(render_thread_tip);
        // Present thread and smooth motion are drawn disabled, not hidden, unless the model
        // reports the render thread on. Like the render switch, they change without any model
        // call.
        const bool threads = launcher_render_thread_on(model);
        if (draw_switch_row(t, "Present thread", "##present_thread", model->settings.present_thread != 0, threads))
            model->settings.present_thread = model->settings.present_thread ? 0 : 1;
        tooltip(present_thread_tip);
        if (draw_switch_row(t, "Smooth motion", "##frame_generation", model->settings.smooth_motion != 0, threads))
            model->settings.smooth_motion = model->settings.smooth_motion ? 0 : 1;
        tooltip(smooth_motion_tip);
    }
    draw_fullscreen_row(model, t);
    if (model->screen_layout_count > 0)
        draw_cycle_row(model, t, "Screen layout", "screen_layout", launcher_cycle_screen_layout,
                       launcher_screen_layout_label);
    draw_aspect_row(model, t);
    if (model->integer_scaling_feature &&
        draw_switch_row(t, "Integer scaling", "##intscale", model->settings.integer_scaling != 0))
        launcher_toggle_integer_scaling(model);
    draw_filter_rows(model, t, false);
    draw_affine_row(model, t);
    draw_frame_blend_row(model, t);
    if (model->run_ahead_feature) draw_runahead_row(model, t);
    if (model->vsync_feature && !draw_vsync_override_row(model, t)) {
        // The switch reads on for any mode except 2 (Off), so both On (1) and Adaptive (3) show as
        // on; launcher_toggle_vsync chooses the new mode.
        if (draw_switch_row(t, "VSync", "##vsync", model->settings.vsync_mode != 2)) launcher_toggle_vsync(model);
        tooltip(vsync_switch_tip);
    }
    if (model->shader_feature) draw_shader_row(model, t, 0.0f);
    if (model->hd_textures_feature) draw_hd_textures_basic(model, t);
}

// Callback for launcher_option_choices; user carries the float accumulator that
// cycle_choices_width passes in.
void emit_width(const char* label, void* user) { measure_label_width(label, static_cast<float*>(user)); }

}  // namespace

// Starts at 0 and lets launcher_option_choices feed each choice label through emit_width into
// widest. If no label is emitted, the result stays 0.
float cycle_choices_width(const launcher_model* model, cycle_advance_fn advance, cycle_label_fn label) {
    float widest = 0.0f;
    launcher_option_choices(model, advance, label, emit_width, &widest);
    return widest;
}

// Label and button share the width derived from all choices. The ID scope defaults to the label,
// so callers pass scope where that label could clash. advance runs after PopID and only for an
// enabled press, which is also the return value.
bool draw_cycle_row(launcher_model* model, const launcher_theme* theme, const char* label, const char* scope,
                    cycle_advance_fn advance, cycle_label_fn value, bool enabled) {
    const launcher_theme* t = page_theme(theme);
    const float width = settings_control_width(label, t, cycle_choices_width(model, advance, value), false);
    settings_label_help(label, t, width);
    ImGui::PushID(scope ? scope : label);
    if (!enabled) ImGui::BeginDisabled();
    const bool pressed = ImGui::Button(dvl_tr(value(model)), ImVec2(width, row_button_height));
    if (!enabled) ImGui::EndDisabled();
    ImGui::PopID();
    if (pressed && enabled) advance(model);
    return pressed && enabled;
}

// The checkbox edits a local copy of on, so nothing is stored here; the caller applies the change
// when this returns true. A control_width of 0 lays the label out for a frame-height checkbox.
bool draw_switch_row(const launcher_theme* theme, const char* label, const char* id, bool on, bool enabled,
                     float control_width) {
    const launcher_theme* t = page_theme(theme);
    settings_label_help(label, t, control_width > 0.0f ? control_width : ImGui::GetFrameHeight());
    if (!enabled) ImGui::BeginDisabled();
    bool value = on;
    const bool clicked = ImGui::Checkbox(id, &value);
    if (!enabled) ImGui::EndDisabled();
    return clicked && enabled;
}

// Any one of these eleven flags selects the long layout. Rows such as integer scaling, aspect,
// shader, run-ahead and HD textures appear in both layouts and do not decide it.
bool video_has_extended_options(const launcher_model* model) {
    return model->window_size_feature || launcher_renderer_offered(model) || model->supersampling_feature ||
           model->antialiasing_feature || model->texture_filter_feature || model->screen_model_feature ||
           model->scanlines_feature || model->fmv_filter_feature || model->presentation_target_feature ||
           model->skip_fmv_feature || model->rewind_feature;
}

// Resolves the theme once and hands it to whichever layout runs.
void draw_video_section(launcher_model* model, const launcher_theme* theme) {
    const launcher_theme* t = page_theme(theme);
    section_header("DISPLAY");
    if (video_has_extended_options(model)) draw_extended(model, t);
    else draw_basic(model, t);
}

// Fixed values: 0 Off, 1 Borderless, 2 Exclusive. The width is measured over the three labels as
// written.
void draw_fullscreen_row(launcher_model* model, const launcher_theme* theme) {
    static const settings_enum_item modes[] = {{0, "Off"}, {1, "Borderless"}, {2, "Exclusive"}};
    const launcher_theme* t = page_theme(theme);
    float widest = 0.0f;
    for (const settings_enum_item& mode : modes) measure_label_width(mode.label, &widest);
    const float width = settings_control_width("Fullscreen", t, widest, true);
    settings_label_help("Fullscreen", t, width);
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo("##fullscreen", dvl_tr(launcher_fullscreen_label(model)))) {
        for (const settings_enum_item& mode : modes) {
            const bool selected = model->settings.fullscreen == mode.value;
            if (ImGui::Selectable(dvl_tr(mode.label), selected)) launcher_set_fullscreen(model, mode.value);
            if (selected) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
}

// Hidden when the model has neither a name list nor any bit in aspect_mask, and the label falls
// back to "Aspect ratio". With the experimental flag, the reserved width adds the badge text and
// its 8-px gap. For example, a 120-px button and a 90-px badge reserve 218 px.
void draw_aspect_row(launcher_model* model, const launcher_theme* theme) {
    const bool listed = model->aspect_names && model->aspect_count >= 1;
    if (!listed && model->aspect_mask == 0) return;
    const launcher_theme* t = page_theme(theme);
    const char* label = model->aspect_label && model->aspect_label[0] ? model->aspect_label : "Aspect ratio";
    const float width = settings_control_width(
        label, t, cycle_choices_width(model, launcher_cycle_aspect, launcher_aspect_label), false);
    const bool experimental = model->aspect_experimental != 0;
    const float placed = experimental ? width + ImGui::CalcTextSize(dvl_tr("EXPERIMENTAL")).x + 8.0f : width;
    settings_label_help(label, t, placed);
    ImGui::PushID("aspect_ratio");
    if (ImGui::Button(dvl_tr(launcher_aspect_label(model)), ImVec2(width, row_button_height)))
        launcher_cycle_aspect(model);
    if (experimental) {
        ImGui::SameLine(0.0f, 8.0f);
        ImGui::AlignTextToFramePadding();
        page_text(t->warn, dvl_tr("EXPERIMENTAL"));
    }
    ImGui::PopID();
    if (model->aspect_hint && model->aspect_hint[0]) compat_set_item_tooltip(model->aspect_hint);
}

// Depths run from 0 to 4 frames. The tooltip attaches to the combo, and the setter runs only when
// the choice differs from the stored value.
void draw_runahead_row(launcher_model* model, const launcher_theme* theme) {
    static const settings_enum_item depths[] = {
        {0, "Off"}, {1, "1 frame"}, {2, "2 frames"}, {3, "3 frames"}, {4, "4 frames"}};
    const int current = model->settings.run_ahead;
    const int chosen = settings_enum_combo("Run-ahead", page_theme(theme), "##run_ahead", depths, 5, current);
    tooltip(runahead_tip);
    if (chosen != current) launcher_set_runahead(model, chosen);
}

// Returns false and draws nothing when no VSync-blocking mod is reported. Otherwise it draws a
// disabled combo previewing Off at the live combo's width, plus a note naming the mod, cut by
// snprintf to 319 characters.
bool draw_vsync_override_row(launcher_model* model, const launcher_theme* theme) {
    const char* feature = launcher_vsync_blocking_mod(model);
    if (!feature) return false;
    const launcher_theme* t = page_theme(theme);
    const float width = vsync_combo_width(t);
    settings_label_help("VSync", t, width);
    ImGui::SetNextItemWidth(width);
    ImGui::BeginDisabled();
    if (ImGui::BeginCombo("##vsync_overridden", dvl_tr("Off"))) ImGui::EndCombo();
    ImGui::EndDisabled();
    char note[320];
    std::snprintf(note, sizeof note, "%s %s", dvl_tr("Off while this mod is on:"), feature);
    page_text_wrapped(t->text_muted, note);
    return true;
}

// Shared by the live combo and the override row, so the VSync control keeps its width when a mod
// starts or stops blocking it.
float vsync_combo_width(const launcher_theme* theme) {
    float widest = 0.0f;
    for (const char* label : {"Off", "On", "Adaptive"}) measure_label_width(label, &widest);
    return settings_control_width("VSync", page_theme(theme), widest, true);
}
