/*
 * Provides the right-click menu on a player name, which ignores, blocks or reports them, and the
 * two modals it leads to. The menu only sets request flags and copies the message id and name into
 * the page state. draw_moderation_list_modal and draw_report_message_modal must be drawn each
 * frame to open and run those modals through np_begin_modal. Changes go through
 * netplay_moderation_set, whose kind is 0 to remove, 1 to ignore and 2 to block.
 * netplay_send_block_list pushes the blocked list to the connected provider when it differs from
 * the last one sent.
 */
#include "launcher/netplay/pages/player_menu.h"

#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/files/moderation.h"
#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/netplay_state.h"

namespace {

// Pairs the key sent to the server with the label shown in the combo.
struct report_reason {
    const char* key;
    const char* label;
};
// Seven entries; the report modal clamps page.report_reason to 0..6 to stay inside them.
constexpr report_reason reasons[] = {
    {"harassment", "Harassment"}, {"hate_speech", "Hate speech"},       {"threats", "Threats"},
    {"sexual_content", "Sexual content"}, {"spam", "Spam"}, {"cheating_claim", "Cheating claim"},
    {"other", "Something else"},
};

}  // namespace

void netplay_moderation_set(launcher_model* model, const char* account, const char* name, int kind) {
    // A nonzero result means the change was not saved. The reason text comes from the moderation
    // module and goes to the status line, in a buffer sized to fit it.
    if (moderation_set(account, name, kind) != 0) {
        char text[sizeof model->netplay_page.status_text];
        moderation_failure_text(text, sizeof text);
        netplay_set_status(model, text);
    }
}

void netplay_send_block_list(launcher_model* model) {
    const netplay_provider* np = netplay_table(model);
    if (!np || !np->np_set_block_list) return;
    netplay_page_state& page = model->netplay_page;
    // Built at the size of last_block_list, so the memcpy below copies the whole buffer,
    // terminator included.
    char list[sizeof page.last_block_list];
    moderation_blocked_list(list, sizeof list);
    if (np->np_is_connected && np->np_is_connected(np->user_data)) {
        // Sends once per connection and afterwards only on a change, so calling this every frame
        // costs one string compare.
        if (!page.block_list_sent || std::strcmp(list, page.last_block_list) != 0) {
            np->np_set_block_list(np->user_data, list);
            std::memcpy(page.last_block_list, list, sizeof list);
            page.block_list_sent = 1;
        }
    } else {
        // Forgetting the send while disconnected makes the next connection resend the list even if
        // it did not change.
        page.block_list_sent = 0;
    }
}

void draw_player_menu(launcher_model* model, const launcher_theme* theme, const char* account, const char* name,
                      const char* message_id) {
    netplay_page_state& page = model->netplay_page;
    // Only browse mode 2 offers the menu; in other modes right-clicking a name does nothing.
    if (page.browse_mode != 2) return;
    // Attaches to the item drawn just before this call, so callers draw the name first.
    if (!ImGui::BeginPopupContextItem("##player_menu")) return;
    const netplay_provider* np = netplay_table(model);
    char shown[96], encoded[96];
    // The name is cleaned before emoji encoding, and the cleaned form is also what a report
    // stores. An empty or null name shows as Player.
    netplay_clean_remote(shown, sizeof shown, name && name[0] ? name : "Player");
    np_text(theme->text_muted, netplay_emoji_remote(encoded, sizeof encoded, shown));
    ImGui::Separator();
    if (account && account[0]) {
        const bool listed = moderation_is_listed(account), blocked = moderation_is_blocked(account);
        // Checked while ignored, and disabled while blocked, since a block already hides chat. A
        // click toggles between removing the entry and ignoring.
        if (ImGui::MenuItem("Ignore Player", nullptr, listed, !blocked))
            netplay_moderation_set(model, account, name, listed ? 0 : 1);
        np_tooltip(blocked ? "Already blocked, which includes this" : "Hide their chat. They can still be in your lobby.");
        // Toggles between removing the entry and setting kind 2; this works from the ignored state
        // too.
        if (ImGui::MenuItem("Block Player", nullptr, blocked))
            netplay_moderation_set(model, account, name, blocked ? 0 : 2);
        np_tooltip("Hide their chat, hide them from the lists, and ask the matchmaker not to pair you.");
        // Reporting needs a message id, so rows from the seat tables, which pass none, never show
        // it.
        if (message_id && message_id[0] && np && np->np_report_message) {
            ImGui::Separator();
            if (ImGui::MenuItem("Report Message...")) {
                // The modal's inputs are reset here, so a new report never carries the previous
                // reason, note or error.
                netplay_copy(page.report_message_id, sizeof page.report_message_id, message_id);
                netplay_copy(page.report_name, sizeof page.report_name, shown);
                page.report_note[0] = 0;
                page.report_error[0] = 0;
                page.report_reason = 0;
                page.report_modal_open = 1;
            }
            np_tooltip("Send this line to the server's moderation queue. The server records what IT relayed, not "
                       "text from here.");
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Moderation list...")) page.moderation_modal_open = 1;
    } else {
        // Without an account there is no key for the moderation list, so the menu only explains
        // that.
        ImGui::TextUnformatted("Signed-out players cannot be ignored:");
        np_text(theme->text_muted, "there is no account to remember.");
    }
    ImGui::EndPopup();
}

void draw_moderation_list_modal(launcher_model* model, const launcher_theme* theme) {
    netplay_page_state& page = model->netplay_page;
    // np_begin_modal returns false until the flag is set and the popup is open; when it returns
    // true, this function must end with EndPopup.
    if (!np_begin_modal("Ignored & Blocked", &page.moderation_modal_open, 520.0f)) return;
    // A nonempty save error is shown as a warning above the list.
    if (moderation_save_error()[0]) {
        char text[sizeof page.status_text];
        moderation_failure_text(text, sizeof text);
        np_text_wrapped(theme->warn, text);
    }
    if (moderation_count() > 0) {
        np_text_wrapped(theme->text_muted,
                        "Names are only labels -- the list follows the account, so renaming does not escape it.");
        if (ImGui::BeginTable("##mod_list", 3)) {
            ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch);
            ImGui::TableSetupColumn("State", ImGuiTableColumnFlags_WidthFixed, 90.0f);
            ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 90.0f);
            // moderation_count is re-read on each pass, and a failed entry fetch ends the rows
            // early.
            for (int i = 0; i < moderation_count(); ++i) {
                char id[40], name[64], shown[96];
                int32_t kind = 0;
                if (!moderation_entry_at(i, id, sizeof id, name, sizeof name, &kind)) break;
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(netplay_emoji_remote(shown, sizeof shown, name[0] ? name : "(unknown)"));
                ImGui::TableNextColumn();
                if (kind == 2) np_text(theme->warn, "Blocked");
                else np_text(theme->text_muted, "Ignored");
                ImGui::TableNextColumn();
                // Every row has the same Remove label, so the index keeps the buttons apart.
                ImGui::PushID(i);
                const bool remove = ImGui::Button("Remove", ImVec2(84.0f, 0.0f));
                ImGui::PopID();
                if (remove) {
                    netplay_moderation_set(model, id, "", 0);
                    // Removing shrinks the list while it is being walked, so the loop stops here
                    // and the remaining rows are drawn next frame.
                    break;
                }
            }
            ImGui::EndTable();
        }
    } else {
        ImGui::TextUnformatted("Nobody is ignored or blocked.");
        np_text(theme->text_muted, "Right-click a player's name to add one.");
    }
    // Closing clears the flag too; otherwise np_begin_modal would reopen the modal on the next
    // frame.
    if (ImGui::Button("Close", ImVec2(120.0f, 0.0f))) {
        page.moderation_modal_open = 0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void draw_report_message_modal(launcher_model* model, const launcher_theme* theme) {
    netplay_page_state& page = model->netplay_page;
    const netplay_provider* np = netplay_table(model);
    if (!np_begin_modal("Report Message", &page.report_modal_open, 520.0f)) return;
    np_text(theme->text_muted, "Reporting a message from");
    char reported[96];
    ImGui::TextUnformatted(netplay_emoji_remote(reported, sizeof reported, page.report_name));
    // Guards the array index in case the page state holds a value out of range.
    if (page.report_reason < 0 || page.report_reason > 6) page.report_reason = 0;
    np_text(theme->text_muted, "Reason");
    ImGui::SetNextItemWidth(260.0f);
    if (ImGui::BeginCombo("##report_reason", reasons[page.report_reason].label)) {
        for (int i = 0; i < 7; ++i)
            if (ImGui::Selectable(reasons[i].label, i == page.report_reason)) page.report_reason = i;
        ImGui::EndCombo();
    }
    np_text(theme->text_muted, "Anything to add (optional)");
    ImGui::SetNextItemWidth(460.0f);
    ImGui::InputTextWithHint("##report_note", "What happened, in a sentence", page.report_note,
                             sizeof page.report_note);
    np_text_wrapped(theme->text_muted,
                    "The server already has the message and records its own copy, along with a little of the "
                    "conversation around it. Nothing is sent from here except the reason and your note.",
                    460.0f);
    // An error from a failed send stays until the next report is opened from the menu.
    if (page.report_error[0]) np_text(theme->warn, page.report_error);
    // Cancel ends the popup itself and returns, so the EndPopup at the bottom is not reached
    // twice.
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
        page.report_modal_open = 0;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::SameLine();
    // Sending needs the provider, its report call and a captured message id; without them the
    // button is drawn disabled.
    const bool can_send = np && np->np_report_message && page.report_message_id[0];
    if (np_button("Send Report", 150.0f, can_send)) {
        // Only the stored id, the reason key and the note are passed. A nonzero result means
        // failure.
        if (np->np_report_message(np->user_data, page.report_message_id, 1, reasons[page.report_reason].key,
                                  page.report_note) != 0) {
            // On failure the modal stays open with the error, so the user can retry.
            netplay_copy(page.report_error, sizeof page.report_error,
                         "Could not send the report. Are you still connected?");
        } else {
            // Success clears the flag and closes the modal, and the status line confirms it.
            page.report_modal_open = 0;
            netplay_set_status(model, "Report sent to the moderation queue.");
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::EndPopup();
}
