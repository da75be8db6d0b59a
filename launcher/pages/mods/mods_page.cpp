/*
 * Draws the mods page from the model's mod provider table. It shows the ROM patch block when a
 * patch feature exists, a banner of packages that failed to load and the reason installs are
 * unavailable, then either the features tab or the installed-packages tab. The choice of tab lives
 * in model->mods_show_packages, which is forced to packages when the provider has no features.
 */
#include "launcher/pages/mods/mods_page.h"

#include <imgui/imgui.h>

#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/pages/mods/mod_features_tab.h"
#include "launcher/pages/mods/mod_listing.h"
#include "launcher/pages/mods/mod_text.h"
#include "launcher/pages/mods/rom_patch_row.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

void draw_load_failures(const mod_provider* p, const launcher_theme* theme) {
    // Both provider functions are optional, and without either one the banner is skipped.
    if (!p->provider_load_failure_count || !p->provider_load_failure_get) return;
    const int32_t count = p->provider_load_failure_count(p->user_data);
    if (count <= 0) return;
    // The "###mod_load_failures" suffix fixes the header's ID, so its open state survives a change
    // in the count shown.
    const std::string title = std::to_string(count) +
                              (count == 1 ? " mod package could not be loaded" : " mod packages could not be loaded") +
                              "###mod_load_failures";
    if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        mod_text("These are not installed. Fix the manifest and restart, or run: varadu validate <path>",
                 theme->text_muted);
        mod_diagnostic_info failure;
        for (int32_t i = 0; i < count; ++i) {
            // A failure the provider cannot return is skipped rather than drawn empty.
            if (!mod_fetch_load_failure(p, i, &failure)) continue;
            mod_text_wrapped(failure.message, theme->warn);
            if (failure.key[0]) mod_text_wrapped(failure.key);
        }
    }
    // The separator is drawn whenever there are failures, whether the header is open or collapsed.
    ImGui::Separator();
}

// A table that cannot install (the host's while mods are unavailable) tells
// the player why; Install is then not offered.
void draw_unavailable_reason(const mod_provider* p, const launcher_theme* theme) {
    if (p->provider_install || !p->provider_error) return;
    const char* reason = p->provider_error(p->user_data);
    if (reason && reason[0]) mod_text_wrapped(reason, theme->warn);
}

}  // namespace

void draw_mods_page(launcher_model* model, const launcher_theme* theme) {
    const mod_provider* p = model->mods;
    if (!p) {
        // Without a provider the page is only the patch block, with no gap after it.
        if (model->patch_feature) draw_rom_patch_row(model, theme);
        return;
    }
    if (model->patch_feature) {
        draw_rom_patch_row(model, theme);
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
    }
    draw_load_failures(p, theme);
    draw_unavailable_reason(p, theme);
    if (mod_provider_has_features(p)) {
        if (ImGui::RadioButton(dvl_tr("Features"), !model->mods_show_packages)) model->mods_show_packages = 0;
        ImGui::SameLine();
        if (ImGui::RadioButton(dvl_tr("Installed packages"), model->mods_show_packages != 0))
            model->mods_show_packages = 1;
    } else {
        model->mods_show_packages = 1;
    }
    if (model->mods_show_packages)
        draw_mod_packages_tab(model, theme);
    else
        draw_mod_features_tab(model, theme);
}
