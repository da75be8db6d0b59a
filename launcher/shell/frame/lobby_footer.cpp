/*
 * Draws the lobby browser's bottom action row and works out, each frame, what the automatch action
 * shows and whether it can be pressed. dvl_draw_lobby_footer first builds a snapshot of the
 * netplay provider's answers with dvl_automatch_view. It then hands that snapshot to either a wide
 * row of fixed-size buttons or a compact Actions popup, depending on the width. Both layouts call
 * the same netplay actions and set the same join_direct_open flag, so they differ only in
 * placement.
 */
#include "launcher/shell/frame/lobby_footer.h"

#include <imgui/imgui.h>

#include <cstdio>

#include "launcher/core/launcher_model.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/netplay/files/netplay_settings_file.h"
#include "launcher/netplay/modals/automatch.h"
#include "launcher/netplay/modals/host_join.h"
#include "launcher/netplay/session/netplay_state.h"
#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

constexpr float row_h = 46.0f;
constexpr float gap = 10.0f;
const char* const refresh_hover = "Reload server lobbies and rescan LAN/Direct IP";

// Zero stands in for every answer when there is no provider or the callback is unset, so a missing
// callback reads as unavailable, not queued, with nobody waiting.
int answer(const netplay_provider* np, int (*fn)(void*)) { return np && fn ? fn(np->user_data) : 0; }

// In browse mode 1, Join Direct takes the automatch action's place in both layouts.
bool lan_mode(const launcher_model* model) { return model->netplay_page.browse_mode == 1; }

void run_automatch(launcher_model* model, const automatch_view& a) {
    netplay_automatch_action(model->netplay, a.queued, model);
}

void draw_wide(launcher_model* model, const launcher_theme* theme, float x, float row_top, float width,
               const automatch_view& a) {
    ImGui::SetCursorPos(ImVec2(x, row_top));
    if (accent_button("##np_host", "Host Lobby", ImVec2(190.0f, row_h), true, false)) netplay_host_lobby_action(model);
    ImGui::SameLine(0.0f, gap);
    if (ImGui::Button(dvl_tr("Network Settings"), ImVec2(170.0f, row_h))) netplay_open_network_settings(model);
    ImGui::SameLine(0.0f, gap);
    if (ImGui::Button(dvl_tr("Refresh"), ImVec2(120.0f, row_h))) netplay_refresh_lobbies(model);
    compat_set_item_tooltip(dvl_tr(refresh_hover));

    const float right_x = x + width - 190.0f;
    ImGui::SetCursorPos(ImVec2(right_x, row_top));
    if (lan_mode(model)) {
        if (ImGui::Button(dvl_tr("Join Direct"), ImVec2(190.0f, row_h))) model->netplay_page.join_direct_open = 1;
        return;
    }
    if (accent_button("##np_automatch", a.label, ImVec2(190.0f, row_h), a.enabled, false)) run_automatch(model, a);
    compat_set_item_tooltip(dvl_tr(a.hover));
    if (!a.queued) return;
    char waiting[32];
    std::snprintf(waiting, sizeof waiting, "%d waiting", a.waiting);
    const float text_w = ImGui::CalcTextSize(waiting).x;
    // Centres the count under the 190-px button, 2 px below the row; text 70 px wide starts at
    // right_x + 60.
    ImGui::SetCursorPos(ImVec2(right_x + (190.0f - text_w) * 0.5f, row_top + row_h + 2.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(theme->text_muted.r, theme->text_muted.g, theme->text_muted.b,
                                                theme->text_muted.a));
    ImGui::TextUnformatted(waiting);
    ImGui::PopStyleColor();
}

void draw_compact(launcher_model* model, float x, float row_top, const automatch_view& a) {
    ImGui::SetCursorPos(ImVec2(x, row_top));
    if (ImGui::Button(dvl_tr("Actions##np_footer"), ImVec2(160.0f, row_h))) ImGui::OpenPopup("##netplay_footer_menu");
    // The popup stays closed until the Actions button opens it; a clicked Selectable closes it by
    // ImGui's default.
    if (!ImGui::BeginPopup("##netplay_footer_menu")) return;
    ImGui::BeginChild("##np_footer_scroll", ImVec2(220.0f, 168.0f), false);
    if (ImGui::Selectable(dvl_tr("Host Lobby"))) netplay_host_lobby_action(model);
    if (ImGui::Selectable(dvl_tr("Network Settings"))) netplay_open_network_settings(model);
    if (ImGui::Selectable(dvl_tr("Refresh"))) netplay_refresh_lobbies(model);
    compat_set_item_tooltip(dvl_tr(refresh_hover));
    if (lan_mode(model)) {
        if (ImGui::Selectable(dvl_tr("Join Direct"))) {
            model->netplay_page.join_direct_open = 1;
            ImGui::CloseCurrentPopup();
        }
    } else {
        // The id stays while the queue time in the label counts up.
        char item[112];
        std::snprintf(item, sizeof item, "%s###np_automatch", a.label);
        // A disabled entry still shows its hover text, because compat_set_item_tooltip also covers
        // disabled items.
        if (ImGui::Selectable(item, false, a.enabled ? 0 : ImGuiSelectableFlags_Disabled)) run_automatch(model, a);
        compat_set_item_tooltip(dvl_tr(a.hover));
    }
    ImGui::EndChild();
    ImGui::EndPopup();
}

}  // namespace

automatch_view dvl_automatch_view(const launcher_model* model) {
    automatch_view a{};
    const netplay_provider* np = model->netplay_on ? model->netplay : nullptr;
    // offered_fn is true only when netplay is on and the provider sets np_automatch_available; it
    // decides which of the two unavailable messages the hover shows.
    a.offered_fn = np && np->np_automatch_available;
    a.available = answer(np, np ? np->np_automatch_available : nullptr) != 0;
    // State 1 counts as queued, and states 2 and 3 as a pending offer; any other value, including
    // a missing callback's zero, leaves both false.
    const int state = answer(np, np ? np->np_automatch_state : nullptr);
    a.queued = state == 1;
    a.offer_pending = state == 2 || state == 3;
    a.waiting = answer(np, np ? np->np_queue_waiting : nullptr);
    a.seconds = answer(np, np ? np->np_queue_seconds : nullptr);
    if (a.seconds < 0) a.seconds = 0;
    // The action is disabled while an offer is pending, whatever the queue state.
    a.enabled = a.available && !a.offer_pending;
    char label[sizeof a.label];
    // Queued time reads minutes:seconds with two-digit seconds, so 125 seconds gives 2:05; the
    // text is built locally and then passed through emoji_encode_text into a.label.
    if (a.queued)
        std::snprintf(label, sizeof label, "\xe2\x9a\xa1 %s %d:%02d", "Queued", a.seconds / 60, a.seconds % 60);
    else
        std::snprintf(label, sizeof label, "\xe2\x9a\xa1 %s", "Automatch");
    emoji_encode_text(label, a.label, sizeof a.label);
    // With automatch available, a pending offer outranks queued, and queued splits on whether
    // anyone else waits; otherwise the text says whether the server or the build lacks automatch.
    if (a.offered_fn && a.available) {
        a.hover = a.offer_pending ? "Answer the match offer to continue"
                  : a.queued      ? (a.waiting > 0 ? "Others are waiting in this queue - click to leave"
                                                   : "Nobody else is waiting yet - click to leave")
                                  : "Queue for a match against anyone else waiting";
    } else {
        a.hover = a.offered_fn ? "This lobby server does not offer automatch"
                               : "This build has no automatch support yet";
    }
    return a;
}

void dvl_draw_lobby_footer(launcher_model* model, const launcher_theme* theme, float x, float row_top, float width) {
    const automatch_view a = dvl_automatch_view(model);
    // At 708 px or more the wide row fits: 190 + 170 + 120 plus two 10-px gaps is 500, and the
    // 190-px right button brings it to 690.
    if (width >= lobby_footer_compact_below) draw_wide(model, theme, x, row_top, width, a);
    else draw_compact(model, x, row_top, a);
}
