/*
 * Draws a chat log with an edit line and a Send button, reading and sending through a
 * netplay_chat_ops table of callbacks so the same panel can show either the provider's lobby chat
 * or its server chat. Each frame it counts and fetches every message, hides lines from listed
 * accounts, and scrolls to the bottom when the newest fetched serial differs from the one the
 * caller keeps in last_serial. The caller owns the input buffer, last_serial and the focus flag
 * across frames; pressing Enter sets focus so the next frame puts keyboard focus back in the edit
 * box.
 */
#include "launcher/netplay/pages/netplay_chat.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/files/moderation.h"
#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/netplay/pages/player_menu.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/netplay_state.h"
#include "launcher/shell/fonts/emoji_glyph_cache.h"

namespace {

// Cap given to netplay_count together with the provider's count, bounding how many lines are
// fetched each frame.
constexpr int chat_line_limit = 4096;

// Returns a copy with leading and trailing spaces and tabs removed, or an empty string when
// nothing else is present; "  hi\t" gives "hi", while newlines and other whitespace are kept.
std::string trimmed(const char* text) {
    std::string s = text;
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace

// Any of the provider's callbacks may be null; draw_chat_panel checks each one before calling it.
netplay_chat_ops netplay_lobby_chat_ops(const netplay_provider* np) {
    return {np->user_data, np->np_lobby_chat_send, np->np_lobby_chat_count, np->np_lobby_chat_get};
}

netplay_chat_ops netplay_server_chat_ops(const netplay_provider* np) {
    return {np->user_data, np->np_server_chat_send, np->np_server_chat_count, np->np_server_chat_get};
}

void draw_chat_panel(launcher_model* model, const launcher_theme* theme, const netplay_chat_ops& ops,
                     const netplay_chat_texts& texts, char* input, size_t input_size, int32_t* last_serial,
                     uint8_t* focus) {
    ImGui::PushID(texts.id);
    np_text(theme->highlight, texts.title);
    // The log takes the remaining height minus one input row and a 10 px gap, but never less than
    // 80 px.
    const float log_h = std::max(80.0f, ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeight() - 10.0f);
    ImGui::BeginChild("##chat_log", ImVec2(0.0f, log_h), true);
    ImGui::PushTextWrapPos(0.0f);
    // A missing count callback shows the panel as empty.
    const int count = ops.count ? netplay_count(ops.count(ops.user_data), chat_line_limit) : 0;
    // serial ends as the serial of the last line fetched successfully, including system lines and
    // lines hidden by moderation.
    int serial = *last_serial;
    bool any = false;
    // Only the visible lines are drawn; every line is still fetched so the
    // last serial is known.
    for (int i = 0; ops.get && i < count; ++i) {
        netplay_chat_message line{};
        // A line the provider fails to return is skipped and leaves serial unchanged.
        if (!ops.get(ops.user_data, i, &line)) continue;
        netplay_seal(&line);
        serial = line.serial;
        any = true;
        char text[640];
        netplay_emoji_remote(text, sizeof text, line.text);
        if (line.system) {
            np_text_wrapped(theme->text_muted, text);
            continue;
        }
        // Lines from accounts on the moderation list are hidden unless they are the local player's
        // own.
        if (!line.mine && moderation_is_listed(line.account)) continue;
        // The menu gets the plain name (it encodes for itself and stores it
        // as a label); the line shows it with its emoji.
        char name[128], shown[128];
        netplay_clean_remote(name, sizeof name, line.name);
        netplay_emoji_remote(shown, sizeof shown, name);
        // Pushing the index gives each line's player-menu widgets distinct IDs even when two lines
        // share a name.
        ImGui::PushID(i);
        np_text(line.mine ? theme->good : theme->accent, shown[0] ? shown : "?");
        if (!line.mine) draw_player_menu(model, theme, line.account, name, line.message_id);
        ImGui::SameLine(0.0f, 6.0f);
        ImGui::TextUnformatted(text);
        ImGui::PopID();
    }
    if (!any) np_text(theme->text_muted, texts.empty);
    // Auto-scroll happens only when a new last line arrived, so the user's scroll position is
    // otherwise kept; with last_serial 12 and a newest line of 13, it scrolls and stores 13.
    if (any && serial != *last_serial) {
        ImGui::SetScrollHereY(1.0f);
        *last_serial = serial;
    }
    ImGui::PopTextWrapPos();
    ImGui::EndChild();

    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 80.0f);
    // The focus flag is a one-shot request, cleared as soon as it is used.
    if (*focus) {
        ImGui::SetKeyboardFocusHere();
        *focus = 0;
    }
    const bool enter = ImGui::InputTextWithHint("##chat_edit", texts.hint, input, input_size,
                                                ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackEdit,
                                                emoji_input_callback);
    if (enter) *focus = 1;
    ImGui::SameLine(0.0f, 8.0f);
    const bool send = ImGui::Button("Send", ImVec2(72.0f, 0.0f));
    if (send || enter) {
        // Input that is empty or only spaces and tabs is not sent and stays in the box.
        const std::string text = trimmed(input);
        if (!text.empty()) {
            char plain[1024];
            emoji_decode_text(text.c_str(), plain, sizeof plain);
            // The box is cleared only when send returns 0; a missing send callback or a non-zero
            // result keeps the text and shows send_failed as the status.
            if (!ops.send || ops.send(ops.user_data, plain) != 0) netplay_set_status(model, texts.send_failed);
            else input[0] = 0;
        }
    }
    ImGui::PopID();
}
