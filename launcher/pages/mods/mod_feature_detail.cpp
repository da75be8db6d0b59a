// The selected feature's detail: badges, origin, files, validation messages
// and options.
#include <imgui/imgui.h>

#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/mods_status.h"
#include "launcher/core/options/player_input.h"
#include "launcher/pages/mods/folder_url.h"
#include "launcher/pages/mods/mod_features_tab.h"
#include "launcher/pages/mods/mod_listing.h"
#include "launcher/pages/mods/mod_options.h"
#include "launcher/pages/mods/mod_page_services.h"
#include "launcher/pages/mods/mod_text.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// Used for the "HD texture pack" resource when it is ok. Other ok resources use the theme
// highlight.
constexpr theme_colour texture_pack_green{0.25f, 0.80f, 0.35f, 1.0f};

// Compares only strlen(prefix) bytes, so an empty prefix matches any text.
bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Either format name counts as a folder. That changes the button labels and adds the "Open folder"
// button.
bool is_folder(const mod_resource_info& r) {
    return std::strcmp(r.format, "directory") == 0 || std::strcmp(r.format, "folder") == 0;
}

// Returns a pointer into path just past the last '/' or '\', so "C:\\mods\\pack" gives "pack". A
// trailing separator gives an empty string.
const char* last_component(const char* path) {
    const char* last = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') last = p + 1;
    return last;
}

// Checked in this order: ok first, then the not-installed states or an optional resource with no
// path (muted), and everything else in warn.
const theme_colour& resource_status_colour(const launcher_theme* theme, const mod_resource_info& r) {
    if (r.ok) return std::strcmp(r.file_description, "HD texture pack") == 0 ? texture_pack_green : theme->highlight;
    if (starts_with(r.status, "Not installed") || starts_with(r.status, "No texture pack installed") ||
        (!r.required && !r.path[0]))
        return theme->text_muted;
    return theme->warn;
}

// The texture pack keeps its own label whether or not a path is set.
const char* resource_button_label(const mod_resource_info& r) {
    if (std::strcmp(r.file_description, "HD texture pack") == 0) return "Select Texture Pack Folder";
    if (r.path[0]) return is_folder(r) ? "Change folder" : "Change file";
    return is_folder(r) ? "Select folder" : "Select file";
}

// Each outcome leaves one status message: the path error, a success line, or the opener's error.
// When the opener gives no text, a fixed message is used instead.
void open_resource_folder(launcher_model* model, const mod_resource_info& r) {
    std::string url, error;
    if (!folder_open_url(r.path, &url, &error)) {
        mods_status_set(model, error.c_str());
        return;
    }
    if (mod_services().open_url(url.c_str(), &error)) {
        mods_status_set(model, (std::string(r.label) + " opened.").c_str());
        return;
    }
    mods_status_set(model, error.empty() ? "The system folder opener failed." : error.c_str());
}

void draw_quick_pin(launcher_model* model, const mod_feature_info& f) {
    const mod_provider* p = model->mods;
    // The checkbox is hidden when quick mods are off or the provider has no setter. It edits a
    // local copy, so the ticked state shown next frame comes from f.quick_pin again.
    if (!model->quick_mods || !p->provider_feature_set_quick) return;
    bool pinned = f.quick_pin != 0;
    if (ImGui::Checkbox(dvl_tr("Show in Quick Mods"), &pinned) &&
        !p->provider_feature_set_quick(p->user_data, f.package_id, f.feature_id, pinned ? 1 : 0))
        mods_status_set_error(model);
}

void draw_camera_note(launcher_model* model, const launcher_theme* theme, const mod_feature_info& f) {
    if (!f.camera_controls) return;
    ImGui::Separator();
    mod_heading("3D camera controls", theme);
    if (!f.enabled) {
        mod_text_wrapped("Enable this feature to expose its camera bindings on the Controller page.");
        return;
    }
    mod_text_wrapped(
        "This mod adds live camera input. Review the current right-stick and keyboard bindings before playing.");
    // Opens the player page for the first player, index 0.
    if (ImGui::Button(dvl_tr("Review Camera Bindings"))) launcher_open_player(model, 0);
}

void draw_files(launcher_model* model, const launcher_theme* theme, const mod_feature_info& f) {
    const mod_provider* p = model->mods;
    // All three callbacks are required because draw_mod_resource uses set_path for its Clear
    // button.
    if (!p->provider_feature_resource_count || !p->provider_feature_resource_get ||
        !p->provider_feature_resource_set_path)
        return;
    const int32_t count = p->provider_feature_resource_count(p->user_data, f.package_id, f.feature_id);
    if (count <= 0) return;
    ImGui::Separator();
    mod_heading("Files", theme);
    mod_resource_info resource;
    for (int32_t i = 0; i < count; ++i) {
        // A resource that fails to fetch is skipped. PushID(i) keeps the repeated button labels of
        // different resources apart.
        if (!mod_fetch_resource(p, f, i, &resource)) continue;
        ImGui::PushID(i);
        draw_mod_resource(model, theme, f, resource);
        ImGui::PopID();
    }
}

void draw_options(launcher_model* model, const launcher_theme* theme, const mod_feature_info& feature) {
    if (feature.option_count <= 0) return;
    ImGui::Separator();
    const mod_provider* p = model->mods;
    mod_feature_info current = feature;
    std::string group;
    mod_option_info option;
    // The bound reads current.option_count, which is refreshed after each option.
    for (int32_t i = 0; i < current.option_count; ++i) {
        if (mod_fetch_feature_option(p, current, i, &option)) {
            // A heading appears whenever the group text differs from the previous option's.
            // Because group starts empty, options before the first non-empty group get no heading,
            // and "Configuration" shows only when an empty group follows a named one.
            if (group != option.group) {
                group = option.group;
                ImGui::Spacing();
                mod_heading(option.group[0] ? option.group : "Configuration", theme);
                ImGui::Separator();
            }
            ImGui::PushID(i);
            draw_mod_option(model, current, option);
            ImGui::PopID();
        }
        // A change may add or remove options: the count is read again.
        mod_feature_info again;
        // Stops when the selected feature can no longer be fetched, or when the selected index now
        // points at a different feature.
        if (!mod_fetch_feature(p, model->mods_selected_feature, &again) ||
            std::strcmp(again.feature_id, current.feature_id) != 0 ||
            std::strcmp(again.package_id, current.package_id) != 0)
            break;
        current = again;
    }
}

}  // namespace

void draw_mod_resource(launcher_model* model, const launcher_theme* theme, const mod_feature_info& f,
                       const mod_resource_info& r) {
    const mod_provider* p = model->mods;
    mod_text(r.label);
    if (!r.required) {
        ImGui::SameLine();
        mod_text("(optional)");
    }
    if (r.description[0]) mod_text_wrapped(r.description);
    // An empty status shows "Not selected", coloured by the resource's state.
    mod_text(r.status[0] ? r.status : "Not selected", resource_status_colour(theme, r));
    if (r.path[0]) {
        mod_text(last_component(r.path), theme->text_muted);
        mod_tooltip(r.path);
    }
    if (ImGui::Button(dvl_tr(resource_button_label(r)))) mod_services().pick_resource(model, f.package_id, f.feature_id, r);
    // Clearing is offered only for optional resources that have a path, and it sets the path to an
    // empty string.
    if (!r.required && r.path[0]) {
        ImGui::SameLine();
        if (ImGui::Button(dvl_tr("Clear selection"))) {
            if (p->provider_feature_resource_set_path(p->user_data, f.package_id, f.feature_id, r.id, ""))
                mods_status_set(model, (std::string(r.label) + " selection cleared. Changes apply on PLAY.").c_str());
            else
                mods_status_set_error(model);
        }
    }
    if (is_folder(r) && r.path[0]) {
        ImGui::SameLine();
        if (ImGui::Button(dvl_tr("Open folder"))) open_resource_folder(model, r);
    }
    ImGui::Spacing();
}

void draw_mod_diagnostics(launcher_model* model, const launcher_theme* theme, const mod_feature_info& f) {
    if (f.status[0]) {
        ImGui::Spacing();
        mod_text_wrapped(f.status, f.needs_attention ? theme->warn : theme->text_muted);
    }
    const mod_provider* p = model->mods;
    if (!p->provider_diagnostic_count || !p->provider_diagnostic_get) return;
    const int32_t count = p->provider_diagnostic_count(p->user_data, f.package_id, f.feature_id);
    if (count <= 0) return;
    ImGui::Spacing();
    mod_heading("Validation", theme);
    ImGui::Separator();
    mod_diagnostic_info d;
    for (int32_t i = 0; i < count; ++i) {
        if (!mod_fetch_diagnostic(p, f, i, &d)) continue;
        // Severity 2 is shown in warn; every other severity is muted.
        mod_text_wrapped(d.message, d.severity == 2 ? theme->warn : theme->text_muted);
        if (d.key[0]) mod_text_wrapped((std::string("Resource: ") + d.key).c_str(), theme->text_muted);
        // The line appears only when related_b is set, and related_a is joined with " / " only
        // when it is non-empty. For example, "x" and "y" give "Also involved: x / y".
        if (d.related_b[0]) {
            const std::string also = std::string("Also involved: ") + d.related_a + (d.related_a[0] ? " / " : "") +
                                     d.related_b;
            mod_text_wrapped(also.c_str(), theme->text_muted);
        }
    }
}

// Draws the name, tag, group, origin, author, source and description, then the camera note, files,
// diagnostics and options. Each of those last four parts returns early when it has nothing to
// show.
void draw_mod_feature_detail(launcher_model* model, const launcher_theme* theme, const mod_feature_info& f) {
    mod_text(f.name, theme->highlight);
    draw_quick_pin(model, f);
    if (f.tag == 1 || f.tag == 2) {
        ImGui::SameLine();
        mod_text(f.tag == 1 ? "EXPERIMENTAL" : "DEVELOPER", f.tag == 1 ? theme->warn : theme->highlight);
    }
    if (f.group[0]) {
        ImGui::SameLine();
        mod_text(f.group, theme->text_muted);
    }
    // Falls back to the package id when the package has no name.
    std::string from = std::string("From ") + (f.package_name[0] ? f.package_name : f.package_id);
    if (f.version[0]) from += std::string(" ") + f.version;
    mod_text(from.c_str(), theme->text_muted);
    if (f.author[0]) draw_author_line(f.author, f.author_links, f.author_link_count, theme);
    draw_source_line(f.source_label, f.source_url);
    if (f.tag == 1 || f.tag == 2)
        mod_text_wrapped(mod_tag_explanation(f.tag), f.tag == 1 ? theme->warn : theme->highlight);
    if (f.description[0]) mod_text_wrapped(f.description);
    ImGui::Spacing();
    draw_camera_note(model, theme, f);
    draw_files(model, theme, f);
    draw_mod_diagnostics(model, theme, f);
    draw_options(model, theme, f);
}
