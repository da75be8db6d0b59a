/*
 * Draws the home page's game column: a cover (gallery on disc systems, one image otherwise), a
 * disc checklist or ROM status line, a file table, and the browse controls. It then adds optional
 * blocks for a BIOS note, a job error, an MSU-1 offer and the save panel. game_cover_height
 * reserves fixed heights for the same optional blocks that draw_game_section later draws, using
 * the same model tests. The cover then shrinks to leave them room, so a new block needs a matching
 * reserve. Translated texts come from dvl_tr, and colours come from the page theme.
 */
#include <imgui/imgui.h>

#include <cstdio>

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/disc/disc_set.h"
#include "launcher/core/identity/game_identity.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/patch/launcher_patch.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/pages/home/game_file_request.h"
#include "launcher/pages/home/home_page.h"
#include "launcher/pages/page_text.h"
#include "launcher/pages/saves/save_panel.h"
#include "launcher/shell/frame/frame_loop.h"
#include "launcher/shell/gallery/cover_gallery.h"
#include "launcher/shell/window/launcher_window.h"
#include "launcher/shell/browser/builtin_browser.h"
#include "launcher/shell/pickers/picker_request.h"
#include "launcher/shell/widgets.h"

namespace {

// The red for verdict colour 3; the other verdict colours come from the theme.
constexpr theme_colour failed_red{0.945f, 0.322f, 0.322f, 1.0f};
const char* const absent = "\xE2\x80\x94";

bool disc_system(const launcher_model* model) { return model->profile && model->profile->disc_system; }

const char* media_noun(const launcher_model* model) {
    return model->media_noun && model->media_noun[0] ? model->media_noun : "ROM";
}

bool has_text(const char* text) { return text && text[0]; }

bool password_feature(const launcher_model* model) {
    return model->password_text_path || model->password_save_path;
}

// The built-in browser is offered when the native dialog failed or no native picker is available.
bool picker_fallback_shown() { return picker_dialog_failed || !picker_native_available(); }

bool bios_note_shown(const launcher_model* model) {
    return model->bios_required_name && launcher_bios_missing(model);
}

// The active disc's number when the set has more than one disc, else 0.
int disc_number(const launcher_model* model) {
    // Single-disc sets give 0, so labels carry no number; a lookup below 1 also gives 0.
    if (launcher_disc_count(model) <= 1) return 0;
    const int number = launcher_disc_number(model, model->active_disc);
    return number >= 1 ? number : 0;
}

// Verdict picture 1..3 maps to ok/warn/bad, and any other value maps to the "none" picture.
const gl_texture& verdict_picture(int picture) {
    switch (picture) {
    case 1: return launcher_pics.verdict_ok;
    case 2: return launcher_pics.verdict_warn;
    case 3: return launcher_pics.verdict_bad;
    default: return launcher_pics.verdict_none;
    }
}

const theme_colour& verdict_colour(const launcher_theme* t, int colour) {
    switch (colour) {
    case 1: return t->good;
    case 2: return t->warn;
    case 3: return failed_red;
    default: return t->text_muted;
    }
}

// Centred on the font-size mark, a 6 px gap and the text: with w 300 and total 120, drawing starts
// 90 px in. When wider than w it starts at the left edge.
void draw_status_line(launcher_model* model, const launcher_theme* t, float w) {
    char status[64];
    launcher_status_text(model, status, sizeof status);
    const bool verified = launcher_rom_verified(model);
    const float total = ImGui::GetFontSize() + 6.0f + ImGui::CalcTextSize(status).x;
    const float start = ImGui::GetCursorPosX();
    ImGui::SetCursorPosX(start + (w - total > 0.0f ? (w - total) * 0.5f : 0.0f));
    draw_verdict_mark(verified, t);
    ImGui::SameLine(0.0f, 6.0f);
    page_text(verified ? t->good : t->warn, status);
    if (!has_text(model->identity_message)) return;
    page_gap(4.0f);
    page_text_wrapped(t->text_muted, model->identity_message, w);
    if (ImGui::SmallButton(dvl_tr("Copy details"))) {
        // The report lives in a static buffer, so it persists after the click.
        static char report[2048];
        launcher_identity_report(model, report, sizeof report);
        ImGui::SetClipboardText(report);
    }
    compat_set_item_tooltip(dvl_tr("Copy this file's checksums and the required ROM"));
}

void draw_meta(launcher_model* model, const launcher_theme* t) {
    page_gap(10.0f);
    if (!ImGui::BeginTable("meta", 2)) return;
    ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed, 76.0f);
    ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
    auto row = [&](const char* label, const char* value) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        page_text(t->text_muted, dvl_tr(label));
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(value ? value : "");
    };
    // Region is listed only on non-disc systems, since the disc checklist has its own region row.
    if (!disc_system(model) && has_text(model->region_label)) row("Region", model->region_label);
    row("File", model->file_name);
    ImGui::EndTable();
}

void draw_file_button(launcher_model* model, float w) {
    const int number = disc_number(model);
    const char* noun = dvl_tr(media_noun(model));
    // " / SBI" joins the label when the model has an SBI function; a 48-byte label cuts longer
    // text.
    const char* sbi = model->sbi_fn ? " / SBI" : "";
    char label[48];
    if (number) std::snprintf(label, sizeof label, "%s %s %d%s", dvl_tr("Browse For"), noun, number, sbi);
    else std::snprintf(label, sizeof label, "%s %s%s", dvl_tr("Browse For"), noun, sbi);
    if (!ImGui::Button(label, ImVec2(w, 34.0f))) return;
    char title[64];
    // A multi-disc title names the disc and drops the SBI suffix.
    if (number) std::snprintf(title, sizeof title, "Select %s %d", media_noun(model), number);
    else std::snprintf(title, sizeof title, "Select %s%s", media_noun(model), sbi);
    const game_file_filter filter = game_file_filter_for(model);
    request_game_file(model, title, filter.patterns, filter.count, filter.description, false);
}

void draw_picker_fallback(launcher_model* model, const launcher_theme* t, float w) {
    page_text_wrapped(t->text_muted, dvl_tr(picker_dialog_failed ? "The desktop file picker could not run."
                                                                  : "No desktop file picker (zenity/kdialog) found."));
    char label[96];
    std::snprintf(label, sizeof label, "%s %s (built-in)", dvl_tr("Browse For"), dvl_tr(media_noun(model)));
    if (!ImGui::Button(label, ImVec2(w, 28.0f))) return;
    char title[64];
    std::snprintf(title, sizeof title, "Select %s", media_noun(model));
    const game_file_filter filter = game_file_filter_for(model);
    picker_request request;
    game_file_request_init(&request, model, title, filter.patterns, filter.count, filter.description, false);
    request.completion = [model](const char* path) { game_file_chosen(model, path); };
    // Opens the built-in browser directly, not through picker_dispatch, with the same request and
    // completion as the main button.
    builtin_picker_open(model, std::move(request));
}

void draw_bios_note(launcher_model* model, const launcher_theme* t, float w) {
    page_gap(10.0f);
    char line[320];
    std::snprintf(line, sizeof line, "%s %s", model->bios_required_name, dvl_tr("required"));
    page_text_wrapped(t->warn, line, w);
    if (model->bios_message[0]) page_text_wrapped(t->text_muted, model->bios_message, w);
    page_text_wrapped(t->text_muted, dvl_tr("Select it in Settings > System."), w);
}

void draw_msu1_offer(launcher_model* model, const launcher_theme* t, float w) {
    page_gap(10.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, page_colour(t->panel));
    ImGui::PushStyleColor(ImGuiCol_Border, page_colour(t->warn));
    compat_begin_child_auto("msu1_patch_block", w, true);
    // Both colours are popped right after the child begins, so only the block's own background and
    // border use them.
    ImGui::PopStyleColor(2);
    page_text(t->warn, dvl_tr("MSU-1 patch available"));
    page_text_wrapped(t->text_muted,
                      has_text(model->msu1_patch_text)
                          ? model->msu1_patch_text
                          : dvl_tr("An MSU-1 patch exists for this game. Patch a copy beside your ROM (the original "
                                   "is never modified)?"));
    page_gap(8.0f);
    if (ImGui::Button(dvl_tr("Patch ROM"), ImVec2(-1.0f, 32.0f))) launcher_write_msu1_rom(model);
    page_gap(tiny_gap(t));
    if (ImGui::Button(dvl_tr("Skip (Play Unpatched)"), ImVec2(-1.0f, 32.0f))) launcher_msu1_patch_skip(model);
    compat_end_child_auto();
}

}  // namespace

// Base reserve is 372 px on disc systems and 198 px otherwise. Example: body 900 with 8 px padding
// and only the base ROM reserve gives 900 − 16 − 198 = 686, which is capped at 368. The caller
// skips the cover below 96 px.
float game_cover_height(const launcher_model* model, float body_height, float w) {
    const bool disc = disc_system(model);
    float reserve = disc ? 372.0f : 198.0f;
    if (launcher_disc_count(model) > 1) reserve += 62.0f;
    // The Save row and two lines' room below it for its result line, kept
    // whether or not a line shows: the line then moves nothing.
    if (model->has_save_path) reserve += 104.0f;
    if (password_feature(model)) reserve += 96.0f;
    if (bios_note_shown(model)) reserve += 110.0f;
    if (model->msu1_patch_offer) reserve += 198.0f;
    if (picker_fallback_shown()) reserve += 84.0f;
    // Wrapped error and identity texts are measured at width w so the reserve matches their drawn
    // height.
    if (model->job_error[0]) reserve += text_wrapped_height(model->job_error, w) + ImGui::GetStyle().ItemSpacing.y;
    if (!disc && model->identity_message[0]) reserve += text_wrapped_height(model->identity_message, w) + 40.0f;
    const float height = body_height - 2.0f * ImGui::GetStyle().WindowPadding.y - reserve;
    return height < 368.0f ? height : 368.0f;
}

// Returns text, picture and colour; an unknown status gets the warn picture with a muted colour,
// and no file gets neither.
disc_verdict_look disc_verdict_for(const launcher_model* model) {
    if (!model->file_selected) return {"No disc selected", 0, 0};
    switch (model->disc_status) {
    case 1: return {"Disc verified", 1, 1};
    case 2: return {"Disc verified (warnings)", 2, 2};
    case 3: return {"Disc verification failed", 3, 3};
    default: return {"Disc not recognized", 2, 0};
    }
}

// The third column's mark is drawn only when marked, with ok choosing its look.
void verdict_row(const char* label, const char* value, const launcher_theme* theme, bool marked, bool ok) {
    const launcher_theme* t = page_theme(theme);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    page_text(t->text_muted, dvl_tr(label));
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(value ? value : "");
    ImGui::TableNextColumn();
    if (marked) draw_verdict_mark(ok, t);
}

void draw_disc_verdict(launcher_model* model, const launcher_theme* theme, float w) {
    const launcher_theme* t = page_theme(theme);
    const disc_verdict_look look = disc_verdict_for(model);
    const bool selected = model->file_selected != 0;

    const gl_texture& picture = verdict_picture(look.picture);
    // A picture counts as loaded only with an id and positive size. Its width keeps the aspect
    // ratio: a 64×32 picture at icon height 18 is 36 wide.
    const bool loaded = picture.id != 0 && picture.width > 0 && picture.height > 0;
    const float icon_h = ImGui::GetFontSize() * 1.35f;
    const float icon_w = loaded ? float(picture.width) / float(picture.height) * icon_h : icon_h;
    const char* status = dvl_tr(look.text);
    const float total = icon_w + 6.0f + ImGui::CalcTextSize(status).x;
    const float start = ImGui::GetCursorPosX();
    ImGui::SetCursorPosX(start + (w - total > 0.0f ? (w - total) * 0.5f : 0.0f));
    // Without a picture, an empty space keeps the centring when no file is chosen; with a file,
    // the plain mark shows ok only for status 1.
    if (loaded) draw_fitted_texture(picture, icon_w, icon_h);
    else if (!selected) ImGui::Dummy(ImVec2(icon_w, icon_h));
    else draw_verdict_mark(model->disc_status == 1, t);
    ImGui::SameLine(0.0f, 6.0f);
    page_text(verdict_colour(t, look.colour), status);
    page_gap(8.0f);

    const int discs = launcher_disc_count(model);
    // A disc combo appears only for an unfixed set of two or more; a negative active index gives
    // an empty preview.
    if (!model->selection_fixed && discs > 1) {
        page_text(t->text_muted, dvl_tr("Disc Selection"));
        page_gap(4.0f);
        ImGui::SetNextItemWidth(-1.0f);
        const int active = launcher_active_disc(model);
        const char* preview = active >= 0 ? launcher_disc_label(model, active) : "";
        if (ImGui::BeginCombo("##disc_selection", preview)) {
            for (int i = 0; i < discs; ++i) {
                ImGui::PushID(i);
                if (ImGui::Selectable(launcher_disc_label(model, i), i == active)) launcher_disc_switch(model, i);
                if (i == active) ImGui::SetItemDefaultFocus();
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        page_gap(10.0f);
    }

    if (ImGui::BeginTable("verdict_checklist", 3)) {
        // The key column fits the translated "ISO header" plus 18 px, and is never under 96 px.
        float key_w = ImGui::CalcTextSize(dvl_tr("ISO header")).x + 18.0f;
        if (key_w < 96.0f) key_w = 96.0f;
        ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed, key_w);
        ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("m", ImGuiTableColumnFlags_WidthFixed, 28.0f);
        verdict_row("Serial", model->disc_serial[0] ? model->disc_serial : absent, t, selected,
                    model->disc_serial[0] != 0);
        verdict_row("Region", model->disc_region[0] ? model->disc_region : absent, t, selected,
                    model->disc_region[0] != 0);
        verdict_row("ISO header", !selected ? absent : model->disc_header_ok ? dvl_tr("OK") : dvl_tr("Mismatch"), t,
                    selected, model->disc_header_ok != 0);
        const int sbi = model->disc_sbi_status;
        // SBI status 2 reads OK and 1 reads Missing; other values read N/A and get no mark.
        const char* sbi_text = !selected ? absent : sbi == 2 ? dvl_tr("OK") : sbi == 1 ? dvl_tr("Missing") : "N/A";
        verdict_row("SBI File", sbi_text, t, selected && sbi != 0, sbi == 2);
        // The Tracks row appears only during netplay with a file chosen and a track count or a TOC
        // note.
        if (model->netplay_on && selected && (model->disc_tracks > 0 || model->disc_toc_note[0])) {
            char tracks[16];
            std::snprintf(tracks, sizeof tracks, "%d", model->disc_tracks);
            verdict_row("Tracks", model->disc_tracks > 0 ? tracks : absent, t, true, model->disc_toc_ok != 0);
        }
        ImGui::EndTable();
    }
    // The TOC note is a warning only when the TOC check did not pass.
    if (model->netplay_on && selected && model->disc_toc_note[0] && !model->disc_toc_ok) {
        page_gap(4.0f);
        page_text_wrapped(t->warn, model->disc_toc_note, w);
    }
}

void draw_game_section(launcher_model* model, const launcher_theme* theme, bool fills_column) {
    if (!model) return;
    const launcher_theme* t = page_theme(theme);
    // Size zero makes the child fill the column; otherwise it auto-sizes. The matching End call at
    // the bottom must use the same branch.
    if (fills_column) ImGui::BeginChild("game", ImVec2(0.0f, 0.0f), true);
    else compat_begin_child_auto("game", 0.0f, true);
    const float w = ImGui::GetContentRegionAvail().x;
    const bool disc = disc_system(model);

    // The available height comes from home_body_height, which the home page sets.
    const float cover = game_cover_height(model, home_body_height, w);
    if (cover >= 96.0f) {
        if (disc) draw_cover_gallery(model, cover, w);
        else draw_cover_image(launcher_pics.cover, cover, w);
        page_gap(10.0f);
    }
    if (disc) draw_disc_verdict(model, t, w);
    else draw_status_line(model, t, w);
    draw_meta(model, t);

    page_gap(12.0f);
    // A fixed selection replaces the browse controls with a note.
    if (model->selection_fixed) {
        page_text_wrapped(t->text_muted,
                          dvl_tr("This disc was chosen before the game started. To change it, quit and start again."),
                          w);
    } else {
        draw_file_button(model, w);
        if (picker_fallback_shown()) draw_picker_fallback(model, t, w);
    }
    if (bios_note_shown(model)) draw_bios_note(model, t, w);
    // This error line wraps at the window edge, not at w, unlike the reserve measured for it.
    if (model->job_error[0]) page_text_wrapped(t->warn, model->job_error);
    if (model->msu1_patch_offer) draw_msu1_offer(model, t, w);
    // The save panel follows a separator when a save path or a password feature exists.
    if (model->has_save_path || password_feature(model)) {
        page_gap(8.0f);
        ImGui::PushStyleColor(ImGuiCol_Separator, page_colour(t->border));
        ImGui::Separator();
        ImGui::PopStyleColor();
        page_gap(6.0f);
        draw_save_panel(model, t);
    }
    if (fills_column) ImGui::EndChild();
    else compat_end_child_auto();
}
