/*
 * Drives automatch from the netplay page. The action button leaves or joins a queue, the queue
 * picker modal lists the server's queues, and the match-found modal shows the offer and sends back
 * the player's answer. Provider slots are checked for null before they are called. The only state
 * kept from frame to frame is in the page: automatch_open for the picker, and match_found_shown,
 * which opens the offer popup once per offer.
 */
#include "launcher/netplay/modals/automatch.h"

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/netplay/pages/netplay_view_size.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/netplay_state.h"
#include "launcher/shell/widgets.h"

namespace {

// An absent slot reads as 0.
int ask(const netplay_provider* np, int (*slot)(void*)) { return slot ? slot(np->user_data) : 0; }

void join_queue(launcher_model* model, const netplay_provider* np, const char* id) {
    // A nonzero result is a failure. The provider's reason is cleaned and shown, or a generic line
    // when it is empty; on success the status line is cleared.
    if (np->np_queue_join(np->user_data, id) != 0) {
        char reason[200];
        netplay_clean_remote(reason, sizeof reason, np->np_automatch_error ? np->np_automatch_error(np->user_data) : "");
        netplay_set_status(model, reason[0] ? reason : "Could not join the automatch queue.");
    } else {
        model->netplay_page.status_text[0] = 0;
    }
}

}  // namespace

void netplay_automatch_action(const netplay_provider* np, bool queued, launcher_model* model) {
    if (!np) return;
    if (queued) {
        if (np->np_queue_leave) np->np_queue_leave(np->user_data);
        return;
    }
    // With more than one queue the picker opens. With one queue, none, or no count slot, the queue
    // is joined with an empty id.
    if (ask(np, np->np_queue_count) > 1) {
        model->netplay_page.automatch_open = 1;
        return;
    }
    if (np->np_queue_join) join_queue(model, np, "");
}

void draw_automatch_modals(launcher_model* model, const launcher_theme* theme) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    void* user = np->user_data;
    if (np_begin_modal("Automatch", &page.automatch_open, 0.0f)) {
        np_text_wrapped(theme->text,
                        "Pick a queue. The server owns these settings for the whole match -- both players agreed to "
                        "them by queueing here, so neither side can change them once a pair is found.",
                        460.0f);
        // The raw count is -1 without a count slot, so the "no queues" warning below shows only
        // when the server reports 0.
        const int raw = np->np_queue_count ? np->np_queue_count(user) : -1;
        const int count = netplay_count(raw, 64);
        for (int i = 0; np->np_queue_get && i < count; ++i) {
            netplay_queue_info q{};
            // An entry that cannot be fetched is skipped and the loop moves to the next index.
            if (!np->np_queue_get(user, i, &q)) continue;
            netplay_seal(&q);
            char label[64];
            netplay_clean_remote(label, sizeof label, q.label[0] ? q.label : q.queue_id);
            // The per-index id keeps buttons with the same label apart.
            ImGui::PushID(i);
            if (ImGui::Button(label, ImVec2(280.0f, 34.0f)) && np->np_queue_join) {
                join_queue(model, np, q.queue_id);
                page.automatch_open = 0;
                ImGui::CloseCurrentPopup();
            }
            ImGui::PopID();
            char text[140];
            if (q.description[0]) np_text(theme->text_muted, netplay_clean_remote(text, sizeof text, q.description));
            if (q.release[0]) {
                char release[64];
                netplay_clean_remote(release, sizeof release, q.release);
                netplay_format(text, sizeof text, "Release %s", release);
                np_text(theme->text_muted, text);
            }
        }
        if (raw == 0) np_text(theme->warn, "This server has no automatch queues.");
        if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
            page.automatch_open = 0;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }

    const int state = np->np_automatch_state ? np->np_automatch_state(user) : 0;
    // States 2 and 3 both keep the match-found popup; state 3 shows a waiting line in place of the
    // buttons.
    const bool offer_state = state == 2 || state == 3;
    uint8_t want = 0;
    // OpenPopup is called only on the frame the offer state begins. Clearing the flag on leaving
    // that state lets the next offer open the popup again.
    if (offer_state && !page.match_found_shown) {
        page.match_found_shown = 1;
        want = 1;
    } else if (!offer_state) {
        page.match_found_shown = 0;
    }
    if (want) ImGui::OpenPopup("Match found");
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // The popup is centred on the viewport only when it appears, so it is not moved on later
    // frames.
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal("Match found", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    // A popup still open after the offer has ended is closed here. EndPopup is still needed
    // because BeginPopupModal returned true.
    if (!offer_state) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    netplay_match_offer offer{};
    const bool have = np->np_match_offer_get && np->np_match_offer_get(user, &offer);
    char name[64] = "";
    char text[160];
    if (have) {
        netplay_seal(&offer);
        netplay_clean_remote(name, sizeof name, offer.name);
        draw_flag(theme, offer.country);
        ImGui::TextUnformatted(name[0] ? name : "Opponent");
        char handle[64];
        netplay_clean_remote(handle, sizeof handle, offer.handle);
        if (handle[0]) {
            ImGui::SameLine();
            netplay_format(text, sizeof text, "@%s", handle);
            np_text(theme->text_muted, text);
        }
        char queue[64];
        netplay_clean_remote(queue, sizeof queue, offer.queue_name);
        if (queue[0]) {
            netplay_format(text, sizeof text, "Queue: %s", queue);
            np_text(theme->text_muted, text);
        }
        // A negative latency is shown as unknown.
        if (offer.latency_ms < 0) netplay_format(text, sizeof text, "%s", "Estimated latency: unknown");
        else netplay_format(text, sizeof text, "Estimated latency: ~%d ms", offer.latency_ms);
        np_text(theme->text_muted, text);
    } else {
        ImGui::TextUnformatted("An opponent is ready.");
    }
    if (state == 3) {
        netplay_format(text, sizeof text, "Waiting for %s to accept...", name[0] ? name : "the other player");
        np_text(theme->highlight, text);
        np_text(theme->text_muted, "If they decline you go back to the front of the queue, not the back.");
    } else {
        if (have) {
            netplay_format(text, sizeof text, "Auto-declines in %ds", offer.auto_decline_s);
            // The countdown switches to the warning colour at 5 seconds or less.
            np_text(offer.auto_decline_s > 5 ? theme->text : theme->warn, text);
        }
        // The answer is 1 to accept and 0 to decline. The popup stays open until the state leaves
        // 2 and 3.
        if (ImGui::Button("Accept", ImVec2(140.0f, 34.0f)) && np->np_match_offer_answer)
            np->np_match_offer_answer(user, 1);
        ImGui::SameLine();
        if (ImGui::Button("Decline", ImVec2(140.0f, 34.0f)) && np->np_match_offer_answer)
            np->np_match_offer_answer(user, 0);
        np_text(theme->text_muted, "Declining or letting this lapse puts you on a short queue cooldown.");
    }
    ImGui::EndPopup();
}
