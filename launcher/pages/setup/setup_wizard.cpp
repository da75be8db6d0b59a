/*
 * Draws the first-run setup modal once per frame. draw_setup_wizard polls the job runner and shows
 * the progress modal while a job is busy; otherwise it shows the inline file browser, the
 * toolchain step or the main step inside one popup. The main step stacks a heading, an optional
 * BIOS row, the game file row, an optional prepare step and the action buttons. Its texts are
 * chosen by a console kind derived from the console name. Buttons either change launcher_model
 * fields directly or dispatch picker requests whose completion lambdas capture the model pointer
 * and write the chosen path back later.
 */
#include "launcher/pages/setup/setup_wizard.h"

#include <imgui/imgui.h>

#include <cctype>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <utility>

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/disc/disc_set.h"
#include "launcher/core/jobs/launcher_jobs.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/play/launch_readiness.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/pages/setup/setup_links.h"
#include "launcher/pages/home/game_file_request.h"
#include "launcher/pages/home/home_page.h"
#include "launcher/pages/settings/settings_sections.h"
#include "launcher/shell/browser/builtin_browser.h"
#include "launcher/shell/pickers/picker_request.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/widgets.h"

namespace {

constexpr const char* wizard_popup = "First-run setup";

ImVec4 v4(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// A null text draws as an empty line, so callers may pass optional strings.
void coloured(const theme_colour& colour, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, v4(colour));
    ImGui::TextUnformatted(text ? text : "");
    ImGui::PopStyleColor();
}

// Wrapped at the right edge of the content region.
void coloured_wrapped(const theme_colour& colour, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, v4(colour));
    ImGui::PushTextWrapPos(0.0f);
    text_wrapped_at_spaces(text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void gap(float height) { ImGui::Dummy(ImVec2(0.0f, height)); }

// A null or empty model title falls back to generic wording in every sentence built from it.
const char* game_title(const launcher_model* model) {
    return model->title && model->title[0] ? model->title : "this game";
}

const char* media_noun(const launcher_model* model) {
    return model->media_noun && model->media_noun[0] ? model->media_noun : "ROM";
}

// Only the value 1 marks a disc system. A null profile counts as not a disc system.
bool is_disc_system(const launcher_model* model) { return model->profile && model->profile->disc_system == 1; }

// Either callback is enough to offer the prepare step, but main_step shows it only when generation
// is not offered.
bool prepare_callback(const launcher_model* model) { return model->prepare_fn || model->prepare_progress_fn; }

// The job information and error texts under a step.
void job_texts(const launcher_model* model, const launcher_theme* theme) {
    if (model->job_status[0]) {
        gap(8);
        coloured_wrapped(theme->good, model->job_status);
    }
    if (model->job_error[0]) {
        gap(6);
        coloured_wrapped(theme->warn, model->job_error);
    }
    // This trailing gap is added even when both texts are empty, so the buttons below keep a fixed
    // distance from the step.
    gap(14);
}

// "OK" or "Needed", then a path shortened from the left.
void status_row(const launcher_theme* theme, bool ok, const char* path, const char* placeholder, float width) {
    // Lines up the status text with the Browse button that callers place on the same line.
    ImGui::AlignTextToFramePadding();
    coloured(ok ? theme->good : theme->warn, ok ? "OK" : "Needed");
    ImGui::SameLine();
    char shortened[512];
    const bool set = path && path[0];
    coloured(set ? theme->text : theme->text_muted,
             ellipsize_left(set ? path : placeholder, width, shortened, sizeof shortened));
}

// A job started by this frame's button: the wizard gives way to the
// progress modal at once.
bool handed_to_progress(launcher_model* model, const launcher_theme* theme) {
    // Must be called between a successful BeginPopupModal and its EndPopup. It ends that popup
    // itself, so a true result tells the caller not to call EndPopup again this frame.
    if (!model->job_busy) return false;
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    draw_setup_progress(model, theme);
    return true;
}

// Returns true when the popup was ended for the progress modal.
bool toolchain_step(launcher_model* model, const launcher_theme* theme) {
    // The update wording applies only while a toolchain is already ready, a newer one is reported,
    // and toolchain_keep_current is zero.
    const bool update = model->toolchain_ready && model->toolchain_update_available && !model->toolchain_keep_current;
    coloured(theme->accent, update ? "Toolchain update" : "Build tools");
    char text[512];
    if (update)
        std::snprintf(text, sizeof text,
                      "%s found a newer portable cmake/clang pack. Update now (recommended), keep your current install "
                      "for this session, or install from an offline zip.",
                      game_title(model));
    else
        std::snprintf(text, sizeof text,
                      "%s builds game sources on your machine. Install the portable cmake/clang pack (cmake-clang-v1), "
                      "or provide a matching zip for offline setup.",
                      game_title(model));
    coloured_wrapped(theme->text_muted, text);
    gap(12);
    ImGui::TextUnformatted("1. Portable toolchain");
    // A non-null blocker disables the download checkbox, shows its text as a tooltip and beneath
    // the checkbox, adds the system-packages hint and switches the Next tooltip.
    const char* blocker = model->toolchain_download_blocker;
    coloured_wrapped(theme->text_muted,
                     blocker ? "Select a cmake-clang-v1 zip to install the portable pack, cached for reuse across "
                               "titles (grab a release asset from the repo below)."
                             : "Automatic download fetches the cmake-clang-v1 release this build names, checks it "
                               "against its pinned digest and caches it for reuse across titles. Uncheck to browse a "
                               "local zip instead (for offline machines, grab a release asset from the repo below).");
    // The version row appears when an update is offered or either version string is non-empty. An
    // empty version shows a placeholder instead of a blank.
    if (update || model->toolchain_installed_version[0] || model->toolchain_available_version[0]) {
        gap(4);
        std::snprintf(text, sizeof text, "Installed: %s   Latest: %s",
                      model->toolchain_installed_version[0] ? model->toolchain_installed_version : "\xE2\x80\x94",
                      model->toolchain_available_version[0] ? model->toolchain_available_version : "\xE2\x80\x94");
        coloured(update ? theme->warn : theme->good, text);
    }
    gap(4);
    coloured(theme->text_muted, "Source / manual download:");
    ImGui::SameLine();
    setup_link("cmake-clang toolchain project", setup_toolchain_project_url());
    gap(6);
    // ImGui::Checkbox needs a bool, while the model stores an int. Only a change made this frame
    // writes back, and turning download on clears job_error.
    bool automatic = model->toolchain_auto_download != 0;
    ImGui::BeginDisabled(blocker != nullptr);
    if (ImGui::Checkbox(update ? "Download toolchain update##tc" : "Download the portable toolchain##tc",
                        &automatic)) {
        model->toolchain_auto_download = automatic ? 1 : 0;
        if (automatic) model->job_error[0] = 0;
    }
    ImGui::EndDisabled();
    if (blocker) {
        compat_set_item_tooltip(blocker);
        coloured_wrapped(theme->text_muted, blocker);
    }
    // The manual zip row exists only while automatic download is off.
    if (!model->toolchain_auto_download) {
        gap(8);
        ImGui::TextUnformatted("Toolchain zip");
        coloured_wrapped(theme->text_muted,
                         "Download a cmake-clang-v1-*.zip asset from the toolchain project's releases and select it "
                         "here.");
        setup_link("Open halvex-toolchains releases", setup_toolchain_releases_url());
        gap(4);
        // The status is "OK" whenever a path string is set. It does not check that the file exists
        // or is a valid archive.
        status_row(theme, model->toolchain_zip_path[0] != 0, model->toolchain_zip_path, "(none selected)", 320.0f);
        ImGui::SameLine();
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12, 6));
        if (ImGui::Button("Browse zip\xE2\x80\xA6##tc", ImVec2(128, 32))) {
            picker_request request;
            request.mode = 0;
            request.title = "Select cmake-clang-v1 toolchain zip";
            request.patterns = {"*.zip"};
            request.description = "Toolchain zip archives";
            // Starts browsing at the current zip path, which may be empty.
            request.start_folder = model->toolchain_zip_path;
            request.is_inline = true;
            // A null path is a cancel and leaves the previous selection. %.511s plus the buffer
            // size cap the copy, and the lambda keeps a raw model pointer, so the model must
            // outlive the pending request.
            request.completion = [model](const char* path) {
                if (!path) return;
                std::snprintf(model->toolchain_zip_path, sizeof model->toolchain_zip_path, "%.511s", path);
                model->job_error[0] = 0;
            };
            picker_dispatch(model, std::move(request));
        }
        ImGui::PopStyleVar();
    }
    if (blocker) {
        gap(8);
        coloured_wrapped(theme->text,
                         "Or install CMake, Python 3 and a C/C++ compiler from your system's packages.");
    }
    job_texts(model, theme);

    // launcher_toolchain_step_ready decides whether Next can be pressed. This function does not
    // check the zip or the download flag itself.
    const bool ready = launcher_toolchain_step_ready(model);
    ImGui::BeginDisabled(!ready);
    const bool next = ImGui::Button(update ? "Update##tc_next" : "Next##tc_next", ImVec2(140, 34));
    ImGui::EndDisabled();
    // The tooltip is attached to the Next button as the last item, in both its enabled and
    // disabled states.
    compat_set_item_tooltip(blocker ? "Install the selected zip, or look again for installed build tools"
                                    : "Enable automatic download or select a toolchain zip");
    if (next) {
        launcher_toolchain_ensure(model);
        // If ensure started a job, the popup is already ended, so the Skip and Quit buttons are
        // not drawn this frame.
        if (handed_to_progress(model, theme)) return true;
    }
    if (update) {
        ImGui::SameLine();
        if (ImGui::Button("Skip for now##tc_skip", ImVec2(140, 34))) launcher_toolchain_keep_current(model);
        compat_set_item_tooltip("Keep the installed toolchain for this session.");
    }
    ImGui::SameLine();
    // Quit only records the action. The wizard keeps drawing until something else acts on
    // model->action.
    if (ImGui::Button("Quit", ImVec2(100, 34))) model->action = model_action_quit;
    return false;
}

// Per-kind wording for the BIOS row. All four strings point to literals with static lifetime.
struct bios_step_texts {
    const char* title;
    const char* explanation;
    const char* placeholder;
    const char* picker_title;
};

// Kind 2 marks the BIOS as required and kind 1 as optional. Every other kind, including 3, gets
// the generic texts.
bios_step_texts bios_texts(int kind) {
    switch (kind) {
    case 2:
        return {"1. GBA BIOS (required)",
                "Browse for your gba_bios.bin dump (16 KB, SHA-1 300c20df\xE2\x80\xA6 \xE2\x80\x94 dumped from a Game "
                "Boy Advance). Setup packages do not ship a redistributable GBA BIOS.",
                "(none selected)", "Select GBA BIOS (gba_bios.bin)"};
    case 1:
        return {"1. PlayStation BIOS (optional)",
                "Optional \xE2\x80\x94 OpenBIOS is used unless you browse for a retail dump (exactly 512 KB).",
                "OpenBIOS", "Select PlayStation BIOS (SCPH1001.BIN)"};
    default:
        return {"1. BIOS", "Browse for a BIOS image required by this console.", "(none selected)", "Select BIOS file"};
    }
}

void bios_step(launcher_model* model, const launcher_theme* theme, int kind) {
    const bios_step_texts texts = bios_texts(kind);
    ImGui::TextUnformatted(texts.title);
    coloured_wrapped(theme->text_muted, texts.explanation);
    // "OK" follows bios_usable, not the path. For kind 1 an empty path shows the bundled-BIOS
    // placeholder, so a usable empty selection reads as OK plus that name.
    status_row(theme, model->bios_usable != 0, model->settings.bios_path, texts.placeholder, 300.0f);
    ImGui::SameLine();
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12, 6));
    if (ImGui::Button("Browse BIOS##setup", ImVec2(120, 32))) request_bios_file(model, texts.picker_title, true);
    // The bundled-BIOS button exists only for kind 1. It is enabled only while a BIOS path is set,
    // and it selects by passing an empty path.
    if (kind == 1) {
        ImGui::SameLine();
        const bool has_bios = model->settings.bios_path[0] != 0;
        ImGui::BeginDisabled(!has_bios);
        if (ImGui::Button("Use OpenBIOS##setup", ImVec2(128, 32))) launcher_bios_select(model, "");
        ImGui::EndDisabled();
        compat_set_item_tooltip(has_bios ? "Switch to bundled OpenBIOS (no rebuild)." : "OpenBIOS is already selected.");
    }
    ImGui::PopStyleVar();
    // The message turns to the warning colour when the BIOS is a retail dump or still needs
    // preparing.
    if (model->bios_message[0])
        coloured_wrapped(model->bios_retail || model->bios_needs_prepare ? theme->warn : theme->text_muted,
                         model->bios_message);
    gap(12);
}

constexpr const char* disc_set_note =
    "Games of the pelmar framework need a .cue + .bin dump, a .chd compressed dump or an official re-release image "
    "(.car, for example from the Steam Special Edition). A single-track .bin or .iso cannot be converted to "
    "multitrack. Redump-style dumps are the usual source; redumper can make one from your original disc. Always "
    "point Generate at the .cue when one exists.";

constexpr const char* single_disc_note =
    "NOTE: this game needs a .cue + .bin dump, a .chd compressed dump or an official re-release image (.car). "
    "Check how many tracks the game needs: multitrack discs are usually Redump-formatted dumps, which redumper can "
    "make from your original disc. A single-track .bin or .iso cannot be converted to multitrack.";

// A size text of "--" means no usable file yet. On disc systems, disc_status values 0 and 3 also
// keep the step from showing OK.
bool file_step_ok(const launcher_model* model) {
    if (!model->file_selected || std::strcmp(model->file_size_text, "--") == 0) return false;
    if (is_disc_system(model) && (model->disc_status == 0 || model->disc_status == 3)) return false;
    return true;
}

// The extension of a track image (".bin" or ".img", any case), or null.
const char* track_image_extension(const char* path) {
    // Uses the last dot, so "game.v1.BIN" yields ".BIN". A path with no dot yields null.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot) return nullptr;
    return strcasecmp(dot, ".bin") == 0 || strcasecmp(dot, ".img") == 0 ? dot : nullptr;
}

void game_file_patterns(const launcher_model* model, const char* const** patterns, int* count,
                        const char** description) {
    // The model's own patterns win only when non-null with a positive count. Otherwise the
    // profile's are used, and with neither the picker gets no patterns.
    if (model->game_file_patterns && model->game_file_pattern_count > 0) {
        *patterns = model->game_file_patterns;
        *count = model->game_file_pattern_count;
        *description = model->game_file_description;
    } else if (model->profile) {
        *patterns = model->profile->file_patterns;
        *count = model->profile->file_pattern_count;
        *description = model->profile->file_description;
    } else {
        *patterns = nullptr;
        *count = 0;
        *description = nullptr;
    }
}

void file_step(launcher_model* model, const launcher_theme* theme, int kind) {
    // The step number shifts to 2 when the BIOS row is drawn above it.
    const char* number = model->bios_feature ? "2" : "1";
    char text[256];
    const int discs = launcher_disc_count(model);
    // With more than one disc, the per-disc list replaces the whole single-file row, and the
    // function returns before the Browse button and track warning.
    if (discs > 1) {
        std::snprintf(text, sizeof text, "%s. Disc images (%d)", number, discs);
        ImGui::TextUnformatted(text);
        static const char* const disc_patterns[] = {"*.cue", "*.bin", "*.img", "*.iso", "*.car", "*.chd"};
        draw_setup_discs(model, theme, disc_patterns, 6, "Disc image (.cue .bin .img .iso .car .chd)", disc_set_note);
        return;
    }
    std::snprintf(text, sizeof text, "%s. %s image", number, media_noun(model));
    ImGui::TextUnformatted(text);
    if (kind == 1) {
        coloured_wrapped(theme->text_muted, single_disc_note);
        setup_link("Open redumper", setup_disc_tool_url());
    } else {
        coloured_wrapped(theme->text_muted, kind == 2   ? "Select your verified Game Boy Advance ROM (.gba)."
                                            : kind == 3 ? "Select your Super Nintendo ROM (.sfc / .smc)."
                                                        : "Select your game ROM file.");
    }
    // The path is passed only when a file is selected. Otherwise the placeholder shows even if
    // file_path holds stale text.
    status_row(theme, file_step_ok(model), model->file_selected ? model->file_path : "", "(none selected)", 360.0f);
    ImGui::SameLine();
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12, 6));
    std::snprintf(text, sizeof text, "Browse %s##setup", media_noun(model));
    if (ImGui::Button(text, ImVec2(128, 32))) {
        // The title is bounded to 95 bytes, so a long media noun is truncated.
        char title[96];
        if (kind == 1) std::snprintf(title, sizeof title, "Select %s (.cue/.bin/.car/.chd)", media_noun(model));
        else std::snprintf(title, sizeof title, "Select %s", media_noun(model));
        const char* const* patterns;
        int count;
        const char* description;
        game_file_patterns(model, &patterns, &count, &description);
        request_game_file(model, title, patterns, count, description, true);
    }
    ImGui::PopStyleVar();
    // The verdict width is the space left after the row above, measured at this point.
    if (is_disc_system(model)) draw_disc_verdict(model, theme, ImGui::GetContentRegionAvail().x);
    // The track-image warning applies only to kind 1 with a selected file. For example, "disc
    // (Track 1).bin" shows ".bin" in the message.
    const char* track = kind == 1 && model->file_selected ? track_image_extension(model->file_path) : nullptr;
    if (track) {
        std::snprintf(text, sizeof text,
                      "You picked a track image (%s). Prefer the matching .cue in the same folder so multitrack discs "
                      "are handled correctly.",
                      track);
        coloured_wrapped(theme->warn, text);
    }
}

// Returns true when the popup was ended for the progress modal.
bool prepare_step(launcher_model* model, const launcher_theme* theme, int kind) {
    gap(12);
    char text[256];
    // Numbered 3 after the BIOS and file steps, or 2 without a BIOS row.
    const char* number = model->bios_feature ? "3" : "2";
    if (model->setup_generate_step_label && model->setup_generate_step_label[0])
        std::snprintf(text, sizeof text, "%s. %s", number, model->setup_generate_step_label);
    else
        std::snprintf(text, sizeof text, "%s. %s", number,
                      kind == 1 ? "Generate from disc" : "Convert raw dump (optional)");
    ImGui::TextUnformatted(text);
    // A non-empty model hint overrides both built-in texts.
    const char* hint =
        model->generate_hint && model->generate_hint[0] ? model->generate_hint
        : kind == 1 ? "Uses the selected disc image (.cue + track .bin files, or a single-file .bin/.car) with the local "
                      "SDK, then verifies digests against the game identity. Always point Generate at the .cue when "
                      "one exists."
                    : "If your disc image is a raw dump that this game cannot boot directly, convert it here. Output "
                      "is written next to the game.";
    coloured_wrapped(theme->text_muted, hint);
    // The label falls back in order: the model label, then the rebuild wording when chain_rebuild
    // is set and rebuild_fn exists, then the kind 1 or generic wording.
    const char* label = model->generate_label && model->generate_label[0] ? model->generate_label
                        : model->chain_rebuild && model->rebuild_fn     ? "Generate & rebuild\xE2\x80\xA6"
                        : kind == 1                                     ? "Prepare disc\xE2\x80\xA6"
                                                                        : "Convert raw dump\xE2\x80\xA6";
    // With setup_prepare_step zero the button asks for a disc through a picker. Otherwise it
    // prepares the already selected game file directly.
    if (!model->setup_prepare_step) {
        if (ImGui::Button(label, ImVec2(240, 32))) {
            picker_request request;
            request.mode = 0;
            if (kind == 1) {
                request.title = "Select disc (.cue/.bin/.car)";
                request.patterns = {"*.cue", "*.bin", "*.car"};
                request.description = "PlayStation disc (.cue/.bin/.car)";
            } else {
                request.title = "Select raw disc dump to convert";
                request.patterns = {"*.cue", "*.iso", "*.bin", "*.img", "*.car", "*.chd", "*.*"};
                request.description = "Disc dump";
            }
            request.is_inline = true;
            request.completion = [model](const char* path) {
                // A cancelled pick (null path) starts nothing.
                if (path) launcher_prepare_disc(model, path);
            };
            picker_dispatch(model, std::move(request));
        }
    } else {
        // Requires a selected, non-empty path with a known size. This is a looser rule than
        // file_step_ok, since it ignores disc_status.
        const bool ready = model->file_selected && model->file_path[0] && std::strcmp(model->file_size_text, "--") != 0;
        ImGui::BeginDisabled(!ready);
        const bool pressed = ImGui::Button(label, ImVec2(240, 32));
        ImGui::EndDisabled();
        if (!ready) {
            std::snprintf(text, sizeof text, "Select a verified %s first", media_noun(model));
            compat_set_item_tooltip(text);
        }
        if (pressed) {
            char path[512];
            // A local copy is passed, so the argument does not alias model->file_path.
            std::snprintf(path, sizeof path, "%s", model->file_path);
            launcher_prepare_disc(model, path);
        }
    }
    // The check runs whether or not a button was pressed this frame, so any busy job hands the
    // popup over here.
    return handed_to_progress(model, theme);
}

// Precedence is rebuild first, then the generate-offered confirmation, then the first-time
// wording. Both texts are bounded by their buffers (159 and 599 bytes).
void main_heading(launcher_model* model, const launcher_theme* theme, int kind, bool generate_offered,
                  bool rebuild_needed) {
    char heading[160];
    char text[600];
    const char* noun = media_noun(model);
    const char* title = game_title(model);
    if (rebuild_needed) {
        // When BIOS preparation is offered, the heading and text come from the BIOS module instead
        // of the fixed rebuild wording.
        if (launcher_bios_prepare_offered(model)) {
            std::snprintf(heading, sizeof heading, "%s", launcher_bios_prepare_title(model));
            std::snprintf(text, sizeof text, "%s", launcher_bios_prepare_hint(model));
        } else {
            std::snprintf(heading, sizeof heading, "%s", "Rebuild required for this BIOS");
            std::snprintf(text, sizeof text,
                          "%s was built against a different BIOS. Keep your selection below and choose Generate & "
                          "rebuild to compile this one in (you need a disc image for that), or switch back to OpenBIOS "
                          "to play now.",
                          title);
        }
    } else if (generate_offered) {
        if (model->bios_feature) std::snprintf(heading, sizeof heading, "Confirm BIOS and %s", noun);
        else std::snprintf(heading, sizeof heading, "Confirm %s", noun);
        if (kind == 1 && model->bios_feature)
            std::snprintf(text, sizeof text,
                          "This build is already generated. Select a PlayStation BIOS (or keep OpenBIOS) and a "
                          "Redump-style .cue with sibling .bin tracks so %s can launch. Your previous disc/BIOS picks "
                          "were cleared from settings.",
                          title);
        else if (model->bios_feature)
            std::snprintf(text, sizeof text,
                          "This build is already ready. Confirm a BIOS image and a playable %s below \xE2\x80\x94 "
                          "previous picks were cleared from settings.",
                          noun);
        else
            std::snprintf(text, sizeof text,
                          "This build is already ready. Confirm a playable %s below \xE2\x80\x94 the previous pick was "
                          "cleared from settings.",
                          noun);
    } else {
        std::snprintf(heading, sizeof heading, "%s", "Setup required");
        if (kind == 3)
            std::snprintf(text, sizeof text,
                          "%s needs a playable Super Nintendo %s before you can launch. Pick your file below (you must "
                          "legally own this dump).",
                          title, noun);
        else if (kind == 1 && model->bios_feature)
            std::snprintf(text, sizeof text, "%s needs a %s to launch. You must legally own the dumps.", title, noun);
        else if (kind == 2 && model->bios_feature)
            std::snprintf(text, sizeof text,
                          "%s needs a Game Boy Advance BIOS dump and a playable %s before you can launch. Pick both "
                          "below (you must legally own these dumps).",
                          title, noun);
        else if (kind == 0 && model->bios_feature)
            std::snprintf(text, sizeof text,
                          "%s needs a BIOS image and a playable %s before you can launch. Pick both below (you must "
                          "legally own these dumps).",
                          title, noun);
        else
            std::snprintf(text, sizeof text,
                          "%s needs a playable %s before you can launch. Pick your file below (you must legally own "
                          "this dump).",
                          title, noun);
    }
    coloured(theme->accent, heading);
    coloured_wrapped(theme->text_muted, text);
}

// Returns true when the popup was ended (confirmed, or handed to progress).
bool main_step(launcher_model* model, const launcher_theme* theme) {
    // Kinds are 1, 2, 3 or 0, per setup_console_kind. They steer wording and the extra BIOS and
    // disc controls.
    const int kind = setup_console_kind(model->console_name);
    const bool generate_offered = launcher_generate_offered(model);
    const bool rebuild_needed = launcher_bios_needs_rebuild(model);
    // The prepare step and the generate-offered confirmation never appear together.
    const bool prepare_shown = !generate_offered && prepare_callback(model);
    main_heading(model, theme, kind, generate_offered, rebuild_needed);
    gap(10);
    if (model->bios_feature) bios_step(model, theme, kind);
    file_step(model, theme, kind);
    // After a hand-off the job texts and buttons are skipped, because the popup has already ended.
    if (prepare_shown && prepare_step(model, theme, kind)) return true;
    job_texts(model, theme);

    // Back clears toolchain_settled, so draw_setup_wizard shows the toolchain step again from the
    // next frame. It also clears keep_current, so an available update is offered again.
    if (model->toolchain_feature) {
        if (ImGui::Button("Back", ImVec2(100, 34))) {
            model->toolchain_settled = 0;
            model->toolchain_keep_current = 0;
            model->job_error[0] = 0;
            model->job_status[0] = 0;
        }
        ImGui::SameLine();
    }
    // When a rebuild is needed and no prepare step is shown, the rebuild and bundled-BIOS buttons
    // replace the confirm button.
    if (rebuild_needed && !prepare_shown) {
        const char* blocker = launcher_generate_blocker(model);
        const char* label =
            launcher_bios_prepare_offered(model) ? launcher_bios_prepare_label(model) : "Generate & rebuild";
        // The rebuild button stays disabled while launcher_generate_blocker returns a reason, and
        // that reason becomes its tooltip.
        ImGui::BeginDisabled(blocker != nullptr);
        const bool rebuild = ImGui::Button(label, ImVec2(220, 34));
        ImGui::EndDisabled();
        if (blocker) compat_set_item_tooltip(blocker);
        if (rebuild) {
            launcher_bios_rebuild(model);
            if (handed_to_progress(model, theme)) return true;
        }
        ImGui::SameLine();
        if (ImGui::Button("Use OpenBIOS", ImVec2(130, 34))) launcher_bios_select(model, "");
        compat_set_item_tooltip("Play now with the bundled OpenBIOS (no rebuild).");
        ImGui::SameLine();
    } else if (!model->generation_required) {
        char label[64];
        if (generate_offered && model->bios_feature)
            std::snprintf(label, sizeof label, "Confirm BIOS and %s", media_noun(model));
        else if (generate_offered)
            std::snprintf(label, sizeof label, "Confirm %s", media_noun(model));
        else
            std::snprintf(label, sizeof label, "%s", "Continue to launcher");
        const bool can = launcher_can_confirm(model);
        ImGui::BeginDisabled(!can);
        const bool confirm = ImGui::Button(label, ImVec2(220, 34));
        ImGui::EndDisabled();
        char why[128];
        // why is written only for the missing-file reason. Other reasons are string literals
        // returned directly.
        if (!can) compat_set_item_tooltip(setup_confirm_tooltip(model, why, sizeof why));
        ImGui::SameLine();
        if (confirm) {
            launcher_confirm_selection(model);
            ImGui::CloseCurrentPopup();
        }
    } else if (launcher_can_confirm(model) && model->action != model_action_restart) {
        launcher_confirm_selection(model);
        ImGui::CloseCurrentPopup();
    }
    if (ImGui::Button("Quit", ImVec2(100, 34))) model->action = model_action_quit;
    return false;
}

// Case-insensitive substring search. An empty text never matches.
bool contains_ignoring_case(const char* text, const char* word) {
    const size_t n = std::strlen(word);
    for (const char* p = text; *p; ++p)
        if (strncasecmp(p, word, n) == 0) return true;
    return false;
}

}  // namespace

// Returns 0 for a null name or one containing none of the words. The first listed word found wins.
// For example, "Sony PlayStation" gives 1, "Game Boy Advance" gives 2 and "Super Nintendo
// Entertainment System" gives 3.
int setup_console_kind(const char* console_name) {
    if (!console_name) return 0;
    static const struct {
        const char* word;
        int kind;
    } words[] = {{"PLAYSTATION", 1}, {"PSX", 1},          {"PS1", 1},  {"GAME BOY ADVANCE", 2},
                 {"GBA", 2},         {"SUPER NINTENDO", 3}, {"SNES", 3}};
    for (const auto& w : words)
        if (contains_ignoring_case(console_name, w.word)) return w.kind;
    return 0;
}

// Returns the first applicable reason in this order: missing file, busy job, BIOS preparation,
// unusable BIOS, then netplay disc layout. It returns null when none applies. Only the first
// reason uses buffer.
const char* setup_confirm_tooltip(const launcher_model* model, char* buffer, size_t size) {
    if (!model->file_selected || !model->file_path[0]) {
        std::snprintf(buffer, size, "Select a %s first", media_noun(model));
        return buffer;
    }
    if (model->job_busy) return "Wait for the current job to finish";
    if (model->bios_feature) {
        if (model->bios_needs_prepare)
            return launcher_bios_prepare_offered(model) ? "Prepare this BIOS first, or switch to OpenBIOS"
                                                        : "Generate & rebuild with this BIOS first, or switch to OpenBIOS";
        if (!model->bios_usable) return "BIOS check required";
    }
    // The disc layout check applies only with netplay on and a disc system.
    if (model->netplay_on && is_disc_system(model) && !model->disc_toc_ok) return "Disc mount / track layout not accepted";
    return nullptr;
}

void draw_setup_wizard(launcher_model* model, const launcher_theme* theme) {
    // Nothing is drawn unless jobs exist and either setup is open or a job is busy. This lets the
    // progress modal outlive a closed wizard.
    if (!model || !theme || !model->jobs_present || !(model->setup_open || model->job_busy)) return;
    // Job state is refreshed before the busy check, so a job that finished since the last frame
    // shows the wizard again at once.
    launcher_job_poll(model);
    if (model->job_busy) {
        draw_setup_progress(model, theme);
        return;
    }
    // The inline browser replaces the step contents and widens the window to 720 px.
    const bool browser_inline = builtin_picker.open && builtin_picker.is_inline;
    ImGui::SetNextWindowPos(imgui_viewport_center(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The minimum width is 520 px, and the height is capped at 92% of the viewport work area so
    // long steps stay on screen.
    ImGui::SetNextWindowSizeConstraints(ImVec2(520.0f, 0.0f), ImVec2(FLT_MAX, viewport->WorkSize.y * 0.92f));
    ImGui::SetNextWindowSize(ImVec2(browser_inline ? 720.0f : 640.0f, 0.0f));
    // ImGui needs OpenPopup before BeginPopupModal can show the modal, so the popup is opened on
    // any frame it is missing.
    if (!ImGui::IsPopupOpen(wizard_popup)) ImGui::OpenPopup(wizard_popup);
    if (ImGui::BeginPopupModal(wizard_popup, nullptr,
                               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings)) {
        bool ended = false;
        if (browser_inline) draw_builtin_browser(theme, false);
        else if (model->toolchain_feature && !model->toolchain_settled) ended = toolchain_step(model, theme);
        else ended = main_step(model, theme);
        // EndPopup runs only when BeginPopupModal succeeded and no step ended the popup itself,
        // keeping Begin and End paired.
        if (!ended) ImGui::EndPopup();
    }
    // If a step closed the popup this frame while setup_open is still set and no job runs, the
    // popup is queued to open again.
    if (model->setup_open && !model->job_busy && !ImGui::IsPopupOpen(wizard_popup)) ImGui::OpenPopup(wizard_popup);
}
