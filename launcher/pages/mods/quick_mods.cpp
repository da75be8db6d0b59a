/*
 * Lists the mod features that are marked quick_pin and listed by the provider as checkboxes,
 * ordered by mod_feature_order. Each checkbox switches its feature through toggle_mod_feature. The
 * header is drawn even when the provider or its feature functions are missing or nothing is
 * pinned.
 */
#include "launcher/pages/mods/quick_mods.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <vector>

#include "launcher/core/disc/disc_set.h"
#include "launcher/core/launcher_model.h"
#include "launcher/pages/mods/mod_features_tab.h"
#include "launcher/pages/mods/mod_listing.h"
#include "launcher/pages/mods/mod_text.h"
#include "launcher/shell/widgets.h"

namespace {

struct quick_entry {
    int32_t index;
    mod_feature_info info;
};

// Shows the feature's own status when it needs attention, and otherwise the page-wide mods_status.
void hover_note(const launcher_model* model, const mod_feature_info& f) {
    if (f.needs_attention)
        mod_tooltip(f.status);
    else if (model->mods_status[0])
        mod_tooltip(model->mods_status);
}

}  // namespace

void draw_quick_mods(launcher_model* model) {
    section_header("Quick Mods");
    const mod_provider* p = model->mods;
    if (!p || !p->provider_feature_count || !p->provider_feature_get || !p->provider_feature_enable) return;
    std::vector<quick_entry> entries;
    quick_entry entry;
    const int32_t count = mod_feature_count(p);
    for (int32_t i = 0; i < count; ++i) {
        // entry is reused, and push_back stores a copy together with the provider index needed for
        // the ID and for toggling.
        if (!mod_fetch_feature(p, i, &entry.info) || !entry.info.quick_pin || !mod_feature_listed(p, &entry.info))
            continue;
        entry.index = i;
        entries.push_back(entry);
    }
    if (entries.empty()) return;
    // stable_sort keeps provider order among features that compare equal.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const quick_entry& a, const quick_entry& b) { return mod_feature_order(a.info, b.info); });
    const bool ready = launcher_disc_ready(model);
    ImGui::BeginDisabled(!ready);
    ImGui::BeginChild("##quick_mod_list", ImVec2(0.0f, 0.0f), false);
    for (const quick_entry& e : entries) {
        // The provider index, not the position after sorting, scopes the widget IDs.
        ImGui::PushID(e.index);
        bool enabled = e.info.enabled != 0;
        bool changed = ImGui::Checkbox("##enabled", &enabled);
        hover_note(model, e.info);
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        mod_text_wrapped(e.info.name);
        hover_note(model, e.info);
        // Clicking the name toggles as well, and the ready checks keep a click from acting while
        // the list is disabled.
        if (ready && ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
            enabled = !enabled;
            changed = true;
        }
        if (changed && ready) toggle_mod_feature(model, &e.info, enabled);
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::EndDisabled();
}
