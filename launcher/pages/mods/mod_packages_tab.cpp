// The "Installed packages" tab: the package list and the selected package's
// detail, with package-level switches and options for providers that have
// no features.
#include <imgui/imgui.h>

#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/mods_status.h"
#include "launcher/pages/mods/mod_install_button.h"
#include "launcher/pages/mods/mod_listing.h"
#include "launcher/pages/mods/mod_options.h"
#include "launcher/pages/mods/mod_text.h"
#include "launcher/pages/mods/mods_page.h"
#include "launcher/shell/fonts/private_use.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// Lists offered packages and keeps the selection valid. A selection the provider hides is replaced
// by the first offered package. A selection that is only filtered out by the search stays
// selected.
void draw_package_list(launcher_model* model, const launcher_theme* theme, bool feature_mode) {
    const mod_provider* p = model->mods;
    ImGui::BeginChild("##mod_list", ImVec2(300.0f, 0.0f), true);
    // The count slot is called directly, so a negative answer just skips the loop.
    const int32_t count = p->provider_package_count(p->user_data);
    int32_t first_passed = -1;
    bool selection_passed = false;
    int drawn = 0;
    mod_package_info package;
    for (int32_t i = 0; i < count; ++i) {
        // A package whose id matches only engine features is skipped before the selection check,
        // so it can't stay selected.
        if (!mod_fetch_package(p, i, &package) || !mod_feature_offered(p, package.id)) continue;
        if (first_passed < 0) first_passed = i;
        if (i == model->mods_selected_package) selection_passed = true;
        if (!mod_package_matches(model->mods_search, package)) continue;
        ++drawn;
        std::string second = package.version;
        // Without features, each package's own enabled state is shown next to its version.
        if (!feature_mode) second += package.enabled ? "  [enabled]" : "  [disabled]";
        ImGui::PushID(i);
        // The pushed ID is the index, so two packages with the same name remain separate items.
        if (mod_selectable(package.name, second.c_str(), i == model->mods_selected_package, 52.0f, &theme->text_muted))
            model->mods_selected_package = i;
        if (package.needs_attention) mod_text_wrapped(package.status, theme->warn);
        ImGui::PopID();
    }
    if (drawn == 0) mod_text("No matching packages.", theme->text_muted);
    // When no package is offered, the selection is left as it is and the detail pane shows its
    // placeholder.
    if (!selection_passed && first_passed >= 0) model->mods_selected_package = first_passed;
    ImGui::EndChild();
}

void draw_version_combo(launcher_model* model, const mod_package_info& package) {
    const mod_provider* p = model->mods;
    if (!p->provider_version_count || !p->provider_version_get || !p->provider_select) return;
    const int32_t count = p->provider_version_count(p->user_data, package.id);
    // The combo appears only when there are at least two versions to choose from.
    if (count <= 1) return;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(170.0f);
    const std::string preview = strip_private_use(package.version);
    if (ImGui::BeginCombo("##mod_version", preview.c_str())) {
        mod_version_info version;
        for (int32_t i = 0; i < count; ++i) {
            if (!mod_fetch_version(p, package.id, i, &version)) continue;
            ImGui::PushID(i);
            // Clicking a version calls provider_select, even for the version that is already
            // active; a refusal sets the error status.
            if (mod_selectable(version.version, nullptr, version.active != 0, 0.0f) &&
                !p->provider_select(p->user_data, package.id, version.version))
                mods_status_set_error(model);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    mod_tooltip("Select an installed version (rollback)");
}

void draw_remove(launcher_model* model, const mod_package_info& package) {
    if (!package.removable) return;
    const mod_provider* p = model->mods;
    ImGui::SameLine();
    // The button and the modal use the same title string, which is the popup's ID, so the two must
    // stay equal.
    if (ImGui::Button(dvl_tr("Remove"))) ImGui::OpenPopup("Remove mod package?");
    if (!ImGui::BeginPopupModal("Remove mod package?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    const std::string question = std::string("Remove ") + package.name + " " + package.version + " from this installation?";
    mod_text(question.c_str());
    if (ImGui::Button(dvl_tr("Cancel"), ImVec2(110.0f, 0.0f))) ImGui::CloseCurrentPopup();
    ImGui::SameLine();
    if (ImGui::Button(dvl_tr("Remove"), ImVec2(110.0f, 0.0f))) {
        if (p->provider_remove && p->provider_remove(p->user_data, package.id, package.version)) {
            // After a removal the selection moves back one to stay inside the shorter list; at 0
            // it stays 0. draw_package_list resets it if the index is no longer offered.
            if (model->mods_selected_package > 0) --model->mods_selected_package;
        } else {
            mods_status_set_error(model);
        }
        // The popup closes whether the removal worked or not.
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void draw_package_options(launcher_model* model, const launcher_theme* theme, const mod_package_info& package) {
    const mod_provider* p = model->mods;
    std::string group;
    mod_option_info option;
    for (int32_t i = 0; i < package.option_count; ++i) {
        if (!mod_fetch_package_option(p, package.id, i, &option)) continue;
        // With a search, each option's label, description and group are packed into a copy of the
        // package record, and the package matcher is reused. The copy keeps the package's id and
        // author, so searching for those shows all of its options.
        if (model->mods_search[0]) {
            mod_package_info probe = package;
            text_copy(probe.name, sizeof probe.name, option.label);
            text_copy(probe.description, sizeof probe.description,
                      (std::string(option.description) + " " + option.group).c_str());
            if (!mod_package_matches(model->mods_search, probe)) continue;
        }
        // A heading is drawn whenever the group differs from the previous shown option, so a group
        // whose options are not adjacent gets more than one heading.
        if (group != option.group) {
            group = option.group;
            ImGui::Spacing();
            // An empty group is titled General.
            mod_heading(option.group[0] ? option.group : "General", theme);
            ImGui::Separator();
        }
        ImGui::PushID(i);
        draw_mod_package_option(model, package, option);
        ImGui::PopID();
    }
}

void draw_package_detail(launcher_model* model, const launcher_theme* theme, bool feature_mode) {
    const mod_provider* p = model->mods;
    ImGui::BeginChild("##mod_detail", ImVec2(0.0f, 0.0f), true);
    mod_package_info package;
    // The same offer test as the list, so a package hidden there never shows a detail.
    if (!mod_fetch_package(p, model->mods_selected_package, &package) || !mod_feature_offered(p, package.id)) {
        mod_text("Install or select a package to configure it.", theme->text_muted);
        ImGui::EndChild();
        return;
    }
    mod_text(package.name, theme->highlight);
    ImGui::SameLine();
    mod_text(package.version, theme->text_muted);
    if (package.author[0]) draw_author_line(package.author, package.author_links, package.author_link_count, theme);
    if (package.description[0]) mod_text_wrapped(package.description);
    draw_source_line(package.source_label, package.source_url);
    if (package.license[0]) mod_text((std::string("License: ") + package.license).c_str(), theme->text_muted);
    if (!feature_mode) {
        // Toggling calls provider_enable with 1 or 0, then mods_recheck_bios even when the call
        // fails.
        bool enabled = package.enabled != 0;
        if (ImGui::Checkbox(dvl_tr("Enabled"), &enabled)) {
            if (!p->provider_enable || !p->provider_enable(p->user_data, package.id, enabled ? 1 : 0))
                mods_status_set_error(model);
            mods_recheck_bios(model);
        }
    } else {
        // The empty item gives the SameLine calls of the version combo and Remove button an anchor
        // after the description lines in both modes.
        ImGui::Dummy(ImVec2(0.0f, 0.0f));
    }
    draw_version_combo(model, package);
    draw_remove(model, package);
    ImGui::Separator();
    // Package options appear only for providers without features.
    if (!feature_mode) draw_package_options(model, theme, package);
    ImGui::EndChild();
}

}  // namespace

void draw_mod_packages_tab(launcher_model* model, const launcher_theme* theme) {
    const mod_provider* p = model->mods;
    // Without a provider or its package count and get slots, the tab draws nothing, not even the
    // install button.
    if (!p || !p->provider_package_count || !p->provider_package_get) return;
    // feature_mode turns off the package switches and options in both panes.
    const bool feature_mode = mod_provider_has_features(p);
    draw_mod_install_button(model);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(300.0f);
    // The search text lives in the model, so it persists across frames and filters both the list
    // and the options.
    ImGui::InputTextWithHint("##mod_search", dvl_tr("Search mods and options..."), model->mods_search,
                             sizeof model->mods_search);
    // A pending status message, success or error, is shown beside the search box.
    if (model->mods_status[0]) {
        ImGui::SameLine();
        mod_text(model->mods_status, theme->warn);
    }
    draw_package_list(model, theme, feature_mode);
    ImGui::SameLine();
    draw_package_detail(model, theme, feature_mode);
}
