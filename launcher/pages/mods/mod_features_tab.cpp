/*
 * Draws the mod features tab: a toolbar with install, "Disable all" and search, a grouped and
 * sorted feature list on the left, and the selected feature's detail on the right. The selection
 * is a provider index in model->mods_selected_feature. Each frame it is clamped to the feature
 * count and moved to a listed feature if it points at one that is not listed. Enable and disable
 * go through provider callbacks and report failures in the shared mods status.
 * disable_all_mod_features reads every record before changing anything, and if a disable fails it
 * re-enables the ones it already turned off.
 */
#include "launcher/pages/mods/mod_features_tab.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/core/disc/disc_set.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/mods_status.h"
#include "launcher/pages/mods/mod_install_button.h"
#include "launcher/pages/mods/mod_listing.h"
#include "launcher/pages/mods/mod_page_services.h"
#include "launcher/pages/mods/mod_text.h"
#include "launcher/shell/fonts/private_use.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// The provider index travels with the record because sorting reorders the entries.
struct feature_entry {
    int32_t index;
    mod_feature_info info;
};

// A collapsing header whose identity is the group text (or "##general")
// and whose label is drawn as written.
bool group_header(const char* group, bool force_open) {
    // Using the group text as the ID keeps each group's open or closed state separate. An empty
    // group uses "##general".
    ImGui::PushID(group[0] ? group : "##general");
    // While a search is active each header is forced open every frame, so every match can be seen.
    if (force_open) ImGui::SetNextItemOpen(true);
    const bool open = ImGui::CollapsingHeader("##group", ImGuiTreeNodeFlags_DefaultOpen);
    ImGui::PopID();
    const std::string label = strip_private_use(group[0] ? group : dvl_tr("General"));
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const ImGuiStyle& style = ImGui::GetStyle();
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(min, max, true);
    // Offset past the arrow by twice the frame padding plus one font size, and clipped to the
    // header's rectangle.
    list->AddText(ImVec2(min.x + style.FramePadding.x * 2 + ImGui::GetFontSize(), min.y + style.FramePadding.y),
                  ImGui::GetColorU32(ImGuiCol_Text), label.c_str(), label.c_str() + label.size());
    list->PopClipRect();
    return open;
}

void draw_entry(launcher_model* model, const launcher_theme* theme, const feature_entry& entry) {
    const mod_feature_info& f = entry.info;
    ImGui::PushID(entry.index);
    bool enabled = f.enabled != 0;
    if (ImGui::Checkbox("##enabled", &enabled)) toggle_mod_feature(model, &f, enabled);
    // Built from the value after any click this frame, so the tooltip offers the opposite action.
    std::string hover = std::string(enabled ? "Disable" : "Enable") + " " + f.name + "\n" + f.description;
    if (f.status[0]) hover += std::string("\n") + f.status;
    mod_tooltip(hover.c_str(), 420.0f);
    if (f.needs_attention) {
        ImGui::SameLine();
        mod_text("!", theme->warn);
        mod_tooltip(f.status);
    }
    if (f.tag == 1 || f.tag == 2) {
        ImGui::SameLine();
        mod_text(f.tag == 1 ? "EXP" : "DEV", f.tag == 1 ? theme->warn : theme->highlight);
        const std::string why = std::string(f.tag == 1 ? "EXPERIMENTAL" : "DEVELOPER") + "\n" + mod_tag_explanation(f.tag);
        mod_tooltip(why.c_str(), 420.0f);
    }
    ImGui::SameLine();
    std::string second = f.package_name[0] ? f.package_name : f.package_id;
    if (f.version[0]) second += std::string("  ") + f.version;
    // Rows are 44 high, and clicking a row stores its provider index as the selection.
    if (mod_selectable(f.name, second.c_str(), entry.index == model->mods_selected_feature, 44.0f,
                       &theme->text_muted))
        model->mods_selected_feature = entry.index;
    ImGui::PopID();
}

}  // namespace

const char* mod_tag_explanation(int32_t tag) {
    return tag == 1 ? "Works, but has not been validated on this game. Expect rough edges, and turn it off if "
                      "something looks wrong."
                    : "A work-in-progress instrument rather than a player feature. Released builds do not include "
                      "it -- you are seeing it because this is a local build.";
}

bool toggle_mod_feature(launcher_model* model, const mod_feature_info* record, bool enable) {
    const mod_provider* p = model->mods;
    // Short-circuits, so provider_feature_enable runs only when the disc is ready and the feature
    // is listed. Any false step sets the status error.
    const bool ok = record && p && p->provider_feature_enable && launcher_disc_ready(model) &&
                    mod_feature_listed(p, record) &&
                    p->provider_feature_enable(p->user_data, record->package_id, record->feature_id, enable ? 1 : 0);
    if (!ok) {
        mods_status_set_error(model);
    } else if (enable) {
        // Only a successful enable goes on to prompt for the feature's missing resources.
        mod_services().pick_missing_resources(model, record->package_id, record->feature_id, 0);
    }
    // Runs whether or not the toggle succeeded.
    mods_recheck_bios(model);
    return ok;
}

bool disable_all_mod_features(launcher_model* model) {
    const mod_provider* p = model->mods;
    if (!p || !p->provider_feature_count || !p->provider_feature_get || !p->provider_feature_enable) {
        mods_status_set_error(model);
        return false;
    }
    const int32_t count = mod_feature_count(p);
    // Every record is fetched first, so a failed fetch returns before any feature has been
    // changed.
    std::vector<mod_feature_info> records{size_t(count)};
    for (int32_t i = 0; i < count; ++i) {
        if (!mod_fetch_feature(p, i, &records[size_t(i)])) {
            mods_status_set_error(model);
            return false;
        }
    }
    std::vector<int32_t> disabled;
    for (int32_t i = 0; i < count; ++i) {
        const mod_feature_info& f = records[size_t(i)];
        // Hidden and already-disabled features are skipped. Only the ones this call turned off are
        // recorded for rollback.
        if (mod_feature_hidden(p, &f) || !f.enabled) continue;
        if (p->provider_feature_enable(p->user_data, f.package_id, f.feature_id, 0)) {
            disabled.push_back(i);
            continue;
        }
        const char* error = p->provider_error ? p->provider_error(p->user_data) : nullptr;
        // The provider's error text is copied before the rollback calls, so later provider calls
        // cannot change the message shown.
        const std::string saved = error ? error : "";
        // Rolls back in reverse order and ignores the results of the re-enable calls.
        for (auto j = disabled.rbegin(); j != disabled.rend(); ++j) {
            const mod_feature_info& back = records[size_t(*j)];
            p->provider_feature_enable(p->user_data, back.package_id, back.feature_id, 1);
        }
        if (saved.empty())
            mods_status_set_error(model);
        else
            mods_status_set(model, saved.c_str());
        return false;
    }
    mods_recheck_bios(model);
    mods_status_set(model, "All mod features disabled. Changes apply on PLAY.");
    return true;
}

void draw_mod_features_tab(launcher_model* model, const launcher_theme* theme) {
    const mod_provider* p = model->mods;
    if (!mod_provider_has_features(p)) return;

    draw_mod_install_button(model);
    ImGui::SameLine();
    if (ImGui::Button(dvl_tr("Disable all"))) disable_all_mod_features(model);
    mod_tooltip("Disable every installed mod feature");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(300.0f);
    ImGui::InputTextWithHint("##mod_search", dvl_tr("Search features, groups, packages..."), model->mods_search,
                             sizeof model->mods_search);
    if (model->mods_status[0]) mod_text_wrapped(model->mods_status, theme->warn);

    const int32_t count = p->provider_feature_count(p->user_data);
    // A count of 0 or a negative selection gives 0. With 5 features a selection of 7 becomes 4.
    if (count <= 0 || model->mods_selected_feature < 0)
        model->mods_selected_feature = 0;
    else if (model->mods_selected_feature >= count)
        model->mods_selected_feature = count - 1;

    int listed = 0;
    int32_t first_listed = -1;
    bool selection_listed = false;
    std::vector<feature_entry> shown;
    feature_entry entry;
    for (int32_t i = 0; i < count; ++i) {
        // Features that fail to fetch or are not listed count nowhere. listed counts every listed
        // feature, while shown holds only those that match the search.
        if (!mod_fetch_feature(p, i, &entry.info) || !mod_feature_listed(p, &entry.info)) continue;
        ++listed;
        if (first_listed < 0) first_listed = i;
        if (i == model->mods_selected_feature) selection_listed = true;
        entry.index = i;
        if (mod_feature_matches(model->mods_search, entry.info)) shown.push_back(entry);
    }
    // A stable sort keeps provider order among entries that compare equal.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const feature_entry& a, const feature_entry& b) { return mod_feature_order(a.info, b.info); });
    // Reselects only when the selection is not listed: first the first shown entry, otherwise the
    // first listed one. A listed selection hidden by the search stays selected.
    if (!selection_listed && listed > 0) model->mods_selected_feature = shown.empty() ? first_listed : shown[0].index;

    ImGui::BeginChild("##mod_feature_list", ImVec2(330.0f, 0.0f), true);
    const bool searching = model->mods_search[0] != 0;
    // Walks runs of adjacent entries with the same group text, giving one header per run.
    for (size_t run = 0; run < shown.size();) {
        size_t end = run;
        while (end < shown.size() && std::string(shown[end].info.group) == shown[run].info.group) ++end;
        if (group_header(shown[run].info.group, searching))
            for (size_t k = run; k < end; ++k) draw_entry(model, theme, shown[k]);
        run = end;
    }
    if (shown.empty()) mod_text(listed > 0 ? "No matching features." : "No mod features installed.", theme->text_muted);
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("##mod_feature_detail", ImVec2(0.0f, 0.0f), true);
    mod_feature_info selected;
    // The detail is fetched again by index, so it reflects any change made in the list this frame.
    if (listed == 0 || !mod_fetch_feature(p, model->mods_selected_feature, &selected) ||
        !mod_feature_listed(p, &selected))
        mod_text("Install or select a feature to configure it.", theme->text_muted);
    else
        draw_mod_feature_detail(model, theme, selected);
    ImGui::EndChild();
}
