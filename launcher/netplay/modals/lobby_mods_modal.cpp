/*
 * Draws the Lobby Mods modal and the Mod files needed modal for a netplay room. The host view
 * lists installed mod features with enable checkboxes and their options, and tells the provider
 * after each successful toggle. The guest view lists the lobby's mod plan from the provider with
 * install state, per-row and bulk downloads, and transfer errors. The files modal reopens whenever
 * the list of unselected resources grows. Both modals stay hidden while the built-in file browser
 * is open, unless they are already showing.
 */
#include "launcher/netplay/modals/lobby_mods_modal.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/mods_status.h"
#include "launcher/netplay/session/lobby_mods.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/pages/mods/mod_listing.h"
#include "launcher/pages/mods/mod_options.h"
#include "launcher/pages/mods/mod_page_services.h"
#include "launcher/shell/browser/builtin_browser.h"
#include "launcher/shell/widgets.h"
#include "mods/provider/mod_provider.h"

namespace {

// Messages written here appear under either modal on the next frame.
void mods_status(launcher_model* model, const char* text) {
    netplay_copy(model->mods_status, sizeof model->mods_status, text);
}

// Shows one row per listed feature. The loop limit is the provider's count passed through
// netplay_count with a ceiling of 4096, or 0 when the provider has no count callback.
void draw_host_list(launcher_model* model, const launcher_theme* theme, const netplay_provider* np) {
    const mod_provider* mods = model->mods;
    np_text_wrapped(theme->text_muted, "Everyone in this lobby runs the mods you pick here.");
    ImGui::BeginChild("##lobby_mod_list", ImVec2(520.0f, 300.0f), true);
    const int count = mods->provider_feature_count ? netplay_count(mods->provider_feature_count(mods->user_data), 4096)
                                                   : 0;
    int listed = 0;
    for (int i = 0; i < count; ++i) {
        mod_feature_info f;
        // Features that cannot be fetched or are not listed are skipped and do not count toward
        // listed.
        if (!mod_fetch_feature(mods, i, &f) || !mod_feature_listed(mods, &f)) continue;
        ++listed;
        // Builds the ImGui id from package and feature together, so two packages with the same
        // feature id do not collide.
        const std::string id = std::string(f.package_id) + "/" + f.feature_id;
        ImGui::PushID(id.c_str());
        bool on = f.enabled != 0;
        if (ImGui::Checkbox("##en", &on)) {
            // The lobby is notified only when the enable call succeeds. Turning a feature on also
            // asks for any resources it is missing, and a failed toggle sets the error status.
            if (mods->provider_feature_enable &&
                mods->provider_feature_enable(mods->user_data, f.package_id, f.feature_id, on ? 1 : 0)) {
                if (np->np_lobby_mods_changed) np->np_lobby_mods_changed(np->user_data);
                if (on) mod_services().pick_missing_resources(model, f.package_id, f.feature_id, 0);
            } else {
                mods_status_set_error(model);
            }
        }
        if (f.needs_attention) {
            ImGui::SameLine();
            np_text(theme->warn, "!");
            if (f.status[0]) np_tooltip(f.status);
        }
        ImGui::SameLine();
        ImGui::TextUnformatted(f.name[0] ? f.name : f.feature_id);
        if (f.package_name[0] || f.version[0]) {
            char text[200];
            netplay_format(text, sizeof text, "(%s %s)", f.package_name[0] ? f.package_name : f.package_id, f.version);
            ImGui::SameLine();
            np_text(theme->text_muted, text);
        }
        // Options are drawn only for enabled features, so disabling a feature hides its settings.
        if (f.enabled && f.option_count > 0) {
            ImGui::Indent(24.0f);
            mod_option_info option;
            for (int32_t k = 0; k < f.option_count && k < 256; ++k) {  // a broken count cannot stall the frame
                if (!mod_fetch_feature_option(mods, f, k, &option)) continue;
                ImGui::PushID(k);
                draw_mod_option(model, f, option);
                ImGui::PopID();
            }
            ImGui::Unindent(24.0f);
        }
        ImGui::Separator();
        ImGui::PopID();
    }
    // Two different empty cases: features exist but none are listed, or nothing is installed at
    // all.
    if (listed == 0) np_text(theme->text_muted, count > 0 ? "No mods enabled — vanilla match." : "No mod features installed.");
    ImGui::EndChild();
}

// Shows the host's mod plan as the guest sees it. Both counts have a ceiling of 256. A missing
// progress callback gives -1, meaning no bulk download is running. A missing support callback
// counts as downloads being offered.
void draw_guest_plan(launcher_model* model, const launcher_theme* theme, const netplay_provider* np) {
    void* user = np->user_data;
    np_text_wrapped(theme->text_muted,
                    "The host picks this lobby's mods. You will run this set when the match starts.");
    const int n = np->np_lobby_mod_count ? netplay_count(np->np_lobby_mod_count(user), 256) : 0;
    const int missing = np->np_lobby_mods_missing ? netplay_count(np->np_lobby_mods_missing(user), 256) : 0;
    const int progress = np->np_mod_download_progress ? np->np_mod_download_progress(user) : -1;
    const bool offered = !np->np_mod_download_supported || np->np_mod_download_supported(user);
    bool wrong_image = false;
    ImGui::BeginChild("##lobby_plan_list", ImVec2(520.0f, 260.0f), true);
    for (int i = 0; np->np_lobby_mod_get && i < n; ++i) {
        netplay_lobby_mod e{};
        if (!np->np_lobby_mod_get(user, i, &e)) continue;
        netplay_seal(&e);
        // Installed entries for packages the local mod provider does not offer are left out of the
        // list.
        if (e.installed && !mod_feature_offered(model->mods, e.package_id)) continue;
        char name[64], version[32], status[96];
        // Remote text is cleaned into fixed buffers before drawing, so longer values are cut to
        // those sizes.
        netplay_clean_remote(name, sizeof name, e.name);
        netplay_clean_remote(version, sizeof version, e.version);
        netplay_clean_remote(status, sizeof status, e.status);
        // A missing entry whose status mentions "image" sets the warning that downloading cannot
        // help.
        if (!e.installed && std::strstr(status, "image")) wrong_image = true;
        const int state = np->np_mod_download_state ? np->np_mod_download_state(user, i) : -1;
        ImGui::PushID(i);
        if (e.installed) np_text(theme->good, "OK");
        else np_text(theme->warn, "--");
        ImGui::SameLine();
        ImGui::TextUnformatted(name);
        // A state of -2 overrides the status with "download failed". An empty status on a missing
        // entry shows "not installed", and an installed entry with no status shows nothing after
        // the version.
        const char* shown = state == -2 ? "download failed" : status[0] ? status : !e.installed ? "not installed" : "";
        char line[256];
        netplay_format(line, sizeof line, "%s%s%s%s", version, shown[0] ? "  — " : "", shown,
                       e.built_in ? "  [built-in]" : "");
        ImGui::SameLine();
        np_text(theme->text_muted, line);
        const float square = ImGui::GetFontSize() + 4.0f;
        ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - square);
        // A state from 0 to 99 is an in-progress percentage and replaces the download button with
        // a small bar. For example, 40 fills it to 0.4.
        if (state >= 0 && state <= 99) {
            imgui_progress_bar(float(state) / 100.0f, ImVec2(square, square));
            netplay_format(line, sizeof line, "Downloading… %d%%", state);
            np_tooltip(line);
        } else {
            if (!offered) netplay_format(line, sizeof line, "%s %s cannot be downloaded from the host in this build", name, version);
            else if (e.installed)
                netplay_format(line, sizeof line,
                               "Get %s %s from the host again (replaces your copy — use this if the mod is not working)",
                               name, version);
            else netplay_format(line, sizeof line, "Download %s %s from the host", name, version);
            const bool pressed = download_icon_button("##get", square, offered, theme, line);
            if (pressed) {
                const int result = np->np_mod_download ? np->np_mod_download(user, i) : -1;
                // A result of -2 means another download is still running. Success clears any
                // earlier message.
                if (result == -2) netplay_format(model->mods_status, sizeof model->mods_status,
                                                 "Already downloading — let it finish, then get %s.", name);
                else if (result != 0) netplay_format(model->mods_status, sizeof model->mods_status,
                                                     "Could not start the download for %s.", name);
                else model->mods_status[0] = 0;
            }
        }
        // "host runs" lines, one per line of the entry.
        const char* runs = e.host_runs;
        // Splits host_runs on newlines and copies each piece into a string because it is not
        // terminated at the newline. "a\nb" prints "host runs: a" and "host runs: b", and a
        // trailing newline ends the loop without an empty line.
        while (*runs) {
            const char* end = std::strchr(runs, '\n');
            const int len = end ? int(end - runs) : int(std::strlen(runs));
            char clean[200];
            std::string part(runs, size_t(len));
            netplay_clean_remote(clean, sizeof clean, part.c_str());
            netplay_format(line, sizeof line, "host runs: %s", clean);
            ImGui::Indent(24.0f);
            np_text(theme->text_muted, line);
            ImGui::Unindent(24.0f);
            runs += len + (end ? 1 : 0);
        }
        ImGui::Separator();
        ImGui::PopID();
    }
    if (n == 0) np_text(theme->text_muted, "The host has not enabled any mods — vanilla match.");
    ImGui::EndChild();
    char text[400];
    if (missing > 0) {
        netplay_format(text, sizeof text, "%d mod(s) unavailable. The match cannot start until they are.", missing);
        np_text_wrapped(theme->warn, text, 520.0f);
        if (wrong_image)
            np_text_wrapped(theme->warn,
                            "One or more mods target a different dump of this game than yours. Downloading will not "
                            "help — the host and you need the same disc image.",
                            520.0f);
        if (offered) {
            netplay_format(text, sizeof text,
                           "Download All fetches the %d missing mod(s) one after another; the arrow beside a row "
                           "fetches just that one. Downloading runs the host's code on your machine — only accept "
                           "mods from a host you trust.",
                           missing);
            np_text_wrapped(theme->text_muted, text, 520.0f);
            // Outside 0..99 no bulk download is running, so the Download button is shown.
            // Otherwise the bar and Cancel replace it.
            if (progress < 0 || progress > 99) {
                if (ImGui::Button(missing > 1 ? "Download All" : "Download", ImVec2(200.0f, 0.0f))) {
                    if (!np->np_mod_download_all || np->np_mod_download_all(user) != 0)
                        mods_status(model, "The download did not start. Leave and re-join to be offered these mods, "
                                           "or install them yourself.");
                    else model->mods_status[0] = 0;
                }
            } else {
                imgui_progress_bar(float(progress) / 100.0f, ImVec2(320.0f, 0.0f));
                ImGui::SameLine();
                if (ImGui::Button("Cancel", ImVec2(100.0f, 0.0f)) && np->np_mod_download_cancel)
                    np->np_mod_download_cancel(user);
            }
        } else {
            np_text_wrapped(theme->text_muted,
                            "This build cannot download mods from the host yet. Install them yourself to play. You "
                            "can stay in the lobby — the match simply will not start until every player has them.",
                            520.0f);
        }
        char error[256] = {};
        // The error buffer is terminated again after the provider fills it, and it is shown only
        // if cleaning leaves text.
        if (np->np_mod_transfer_error && np->np_mod_transfer_error(user, error, sizeof error)) {
            error[sizeof error - 1] = 0;
            char clean[256];
            netplay_clean_remote(clean, sizeof clean, error);
            if (clean[0]) {
                netplay_format(text, sizeof text, "Transfer failed: %s", clean);
                np_text_wrapped(theme->warn, text, 520.0f);
            }
        }
    } else if (n > 0) {
        np_text(theme->good, "You have every mod this lobby needs.");
    }
}

}  // namespace

// Draws the Lobby Mods modal in its host or guest form. Nothing is drawn without a mod provider
// and a netplay provider.
void draw_lobby_mods_modal(launcher_model* model, const launcher_theme* theme, const netplay_provider* np,
                           bool is_host) {
    if (!model->mods || !np) return;
    netplay_page_state& page = model->netplay_page;
    // Not opened over the built-in file browser; it comes back when that closes.
    if (builtin_picker.open && !ImGui::IsPopupOpen("Lobby Mods")) return;
    if (!np_begin_modal("Lobby Mods", &page.room_mods_open, 0.0f)) return;
    if (is_host) draw_host_list(model, theme, np);
    else draw_guest_plan(model, theme, np);
    if (model->mods_status[0]) np_text_wrapped(theme->warn, model->mods_status, 520.0f);
    if (ImGui::Button("Close", ImVec2(120.0f, 0.0f))) {
        page.room_mods_open = 0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void draw_mod_files_needed_modal(launcher_model* model, const launcher_theme* theme, const netplay_provider* np,
                                 bool is_host) {
    if (!model->mods || !np) return;
    netplay_page_state& page = model->netplay_page;
    const std::vector<lobby_mod_requirement> list = lobby_mod_requirements(model, np);
    const std::string key = lobby_mod_files_key(list);
    // Reopens the modal only when the requirement key changes and grows longer than the stored
    // one. A list that shrinks as files get selected therefore never pops it up again. The stored
    // key is updated each frame either way.
    if (key != page.mod_files_key && key.size() > std::strlen(page.mod_files_key)) page.mod_files_open = 1;
    netplay_copy(page.mod_files_key, sizeof page.mod_files_key, key.c_str());
    // An empty list always closes the modal, even after a reopen was triggered above.
    if (list.empty()) page.mod_files_open = 0;
    // Not opened over the built-in file browser; it comes back when that closes.
    if (builtin_picker.open && !ImGui::IsPopupOpen("Mod files needed")) return;
    if (!np_begin_modal("Mod files needed", &page.mod_files_open, 0.0f)) return;
    np_text_wrapped(theme->text,
                    is_host ? "Mods enabled for this lobby use files from your own copy of other games. Select them "
                              "before you start the match."
                            : "The host enabled mods that use files from your own copy of other games. Select them so "
                              "the match can start.",
                    520.0f);
    for (const lobby_mod_requirement& r : list) {
        // Package, feature and resource ids together make the row id unique.
        const std::string id = r.package_id + "/" + r.feature_id + "/" + r.resource.id;
        ImGui::PushID(id.c_str());
        ImGui::Separator();
        ImGui::TextUnformatted(r.resource.label);
        ImGui::SameLine();
        char text[200];
        netplay_format(text, sizeof text, "(%s)", r.mod_name.c_str());
        np_text(theme->text_muted, text);
        if (r.resource.description[0]) np_text_wrapped(theme->text_muted, r.resource.description, 520.0f);
        np_text(theme->warn, r.resource.status[0] ? r.resource.status : "Not selected");
        // The button reads Change file when a path is already set, and Select file otherwise.
        if (ImGui::Button(r.resource.path[0] ? "Change file" : "Select file"))
            mod_services().pick_resource(model, r.package_id.c_str(), r.feature_id.c_str(), r.resource);
        ImGui::PopID();
    }
    ImGui::Separator();
    // Later only closes the modal. It comes back when the requirement key next grows.
    if (ImGui::Button("Later", ImVec2(120.0f, 0.0f))) {
        page.mod_files_open = 0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
