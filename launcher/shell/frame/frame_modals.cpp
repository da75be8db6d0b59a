/*
 * Draws the launcher's modal dialogs for one frame, each driven by a flag on the model.
 * dvl_draw_modals calls them in a fixed order, and a rebuild-failure notice that shows suppresses
 * every other modal for that frame. The local prompts share begin_prompt: it opens the popup on a
 * frame where its flag is set and closes it once the flag is clear. Their buttons call model
 * functions and close the popup. Every label and body text passes through dvl_tr before drawing.
 */
#include "launcher/shell/frame/frame_modals.h"

#include <imgui/imgui.h>

#include "launcher/core/jobs/launcher_jobs.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/options/option_rows.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/netplay/modals/netplay_modals.h"
#include "launcher/pages/bios/bios_prompts.h"
#include "launcher/pages/setup/rebuild_notice.h"
#include "launcher/pages/setup/setup_wizard.h"
#include "launcher/shell/browser/builtin_browser.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

ImVec4 v4(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// A centred, auto-resizing modal, opened on a frame where its flag is set
// and closed once the flag is clear. True while it shows (pair with EndPopup).
bool begin_prompt(const char* title, bool flag) {
    // Opens only when the popup is not already open, so a flag that stays set does not reopen it
    // every frame.
    if (flag && !ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
    // Centred only when the window appears, so it stays where it was moved afterwards.
    ImGui::SetNextWindowPos(imgui_viewport_center(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return false;
    // A flag cleared elsewhere closes an open prompt on its next frame, and that frame draws
    // nothing of it.
    if (!flag) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return false;
    }
    return true;
}

void wrapped(const char* text, float width) {
    // The wrap position is relative to the current cursor X, so width is the text's width from
    // where it starts.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    text_wrapped_at_spaces(dvl_tr(text));
    ImGui::PopTextWrapPos();
}

void wrapped_in(const theme_colour& colour, const char* text, float width) {
    ImGui::PushStyleColor(ImGuiCol_Text, v4(colour));
    wrapped(text, width);
    ImGui::PopStyleColor();
}

bool button(const char* label, float width, float height = 0.0f) {
    return ImGui::Button(dvl_tr(label), ImVec2(width, height));
}

// The two FMV passes share one shape: what happens, how long, what the
// peers must agree on, then start or cancel.
struct fmv_prompt {
    const char* title;
    const char* what;
    const char* how_long;
    const char* peers;
    const char* start;
    float start_width;
    void (*start_fn)(launcher_model*);
    void (*cancel_fn)(launcher_model*);
};

void draw_fmv_prompt(launcher_model* model, const launcher_theme* theme, const fmv_prompt& p, bool flag) {
    if (!begin_prompt(p.title, flag)) return;
    wrapped(p.what, 460.0f);
    wrapped_in(theme->warn, p.how_long, 460.0f);
    wrapped_in(theme->text_muted, p.peers, 460.0f);
    // Both buttons are 32 high, and Cancel is fixed at 100 wide.
    if (button(p.start, p.start_width, 32.0f)) {
        p.start_fn(model);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (button("Cancel", 100.0f, 32.0f)) {
        p.cancel_fn(model);
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void draw_skip_launcher_prompt(launcher_model* model) {
    if (!begin_prompt("Skip the launcher on boot?", model->skip_launcher_prompt)) return;
    wrapped("The launcher will no longer appear - the game boots straight in. Run with \"--launcher\" or set "
            "\"SkipLauncher = 0\" in config.ini to bring it back.",
            460.0f);
    ImGui::Spacing();
    if (button("Cancel", 120.0f)) {
        launcher_skip_launcher_cancel(model);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (button("Skip on Boot", 140.0f)) {
        launcher_skip_launcher_confirm(model);
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void draw_restore_defaults_prompt(launcher_model* model) {
    if (!begin_prompt("Restore default settings?", model->restore_defaults_prompt)) return;
    wrapped("This resets display, audio, controller, and launcher choices. Your selected ROM, SRAM, and save states "
            "are not changed.",
            460.0f);
    if (button("Cancel", 120.0f)) {
        launcher_restore_defaults_cancel(model);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (button("Restore Defaults", 150.0f)) {
        launcher_restore_defaults(model);
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// The PGO training pass; its start button is 160 wide.
const fmv_prompt optimize_prompt = {
    "Optimize FMV Playback?",
    "This will rebuild an instrumented binary, run the intro FMV in PGO training mode (video window open \xe2\x80\x94 "
    "do not close or interact with it), then rebuild the game with those profiles. Existing generated C is reused; "
    "the setup wizard is not run.",
    "Expect several minutes. Keep this launcher open until training finishes, then the optimized binary relaunches.",
    "Each peer may run this independently for rollback netplay. Digests must still match.",
    "Start training",
    160.0f,
    launcher_start_fmv_optimize,
    launcher_fmv_optimize_cancel,
};

// The generate-and-rebuild pass; its start button is 180 wide.
const fmv_prompt timing_prompt = {
    "Apply FMV Timing Opt?",
    "This regenerates game C from game.toml (including load_charge_batch for VLC leaves), then rebuilds. It does "
    "not disable load-delay and does not run PGO training.",
    "Expect a few minutes for generate + rebuild. The launcher will relaunch the new binary when done.",
    "Both peers need the same load_charge_batch setting for matching rollback digests.",
    "Generate & rebuild",
    180.0f,
    launcher_start_fmv_timing,
    launcher_fmv_timing_cancel,
};

}  // namespace

void dvl_draw_modals(launcher_model* model, const launcher_theme* theme) {
    // A rebuild failure notice that returns true takes the frame alone.
    if (draw_rebuild_failure_notice(model, theme)) return;
    draw_setup_wizard(model, theme);
    draw_switch_bios_modal(model, theme);
    draw_bios_not_ready_modal(model, theme);
    // The two FMV prompts differ only in their texts, widths and callbacks, and each is driven by
    // its own model flag.
    draw_fmv_prompt(model, theme, optimize_prompt, model->fmv_optimize_prompt);
    draw_fmv_prompt(model, theme, timing_prompt, model->fmv_timing_prompt);
    draw_builtin_picker_modal(theme);
    draw_skip_launcher_prompt(model);
    draw_netplay_modals(model, theme);
    draw_restore_defaults_prompt(model);
}
