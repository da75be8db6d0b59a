/*
 * Draws the netplay hub where the player picks LAN/Direct IP or online play, the Discord sign-in
 * screen, and the player-name modal with its sign-in panel. Sign-in state comes from the provider
 * as an int: 1 is handled as in progress, 2 as signed in, 3 as failed, and any other value falls
 * to the not-signed-in branches. The hub and sign-in screens poll the provider each frame and keep
 * start times in netplay_page_state, changing their text after 5 or 10 seconds. Every route into
 * play ends in enter_browser, which sets the browse mode (1 for LAN, 2 for online) and switches to
 * the lobby browser view.
 */
#include "launcher/netplay/pages/netplay_hub.h"

#include <algorithm>
#include <cstring>

#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/netplay/pages/netplay_view_size.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/netplay_state.h"

namespace {

constexpr const char* name_refused = "That name can't be used. Please pick another one.";

// Clearing browser_started lets the browser set itself up again for the new mode.
void enter_browser(launcher_model* model, int mode, const char* status) {
    netplay_page_state& page = model->netplay_page;
    page.browse_mode = mode;
    page.browser_started = 0;
    netplay_set_status(model, status);
    launcher_set_view(model, launcher_view_lobby_browser);
}

// Reads a string from an optional provider callback and cleans it into out; a null callback yields
// the cleaned empty string. Callers use the return value and out interchangeably.
const char* provider_text(const netplay_provider* np, const char* (*slot)(void*), char* out, size_t size) {
    return netplay_clean_remote(out, size, slot ? slot(np->user_data) : "");
}

}  // namespace

// Sign-in counts as offered only when the state, start and available callbacks all exist and
// available reports true.
bool netplay_signin_offered(const launcher_model* model) {
    const netplay_provider* np = netplay_table(model);
    return np && np->np_signin_state && np->np_signin_start && np->np_signin_available &&
           np->np_signin_available(np->user_data);
}

// Returns 0 when there is no provider or no state callback, which every caller treats as not
// signed in.
int netplay_signin_state(const launcher_model* model) {
    const netplay_provider* np = netplay_table(model);
    return np && np->np_signin_state ? np->np_signin_state(np->user_data) : 0;
}

// Seeds the edit box from the current name and clears any old error; draw_player_name_modal opens
// the popup when it sees name_modal_open set.
void netplay_open_player_name(launcher_model* model) {
    netplay_page_state& page = model->netplay_page;
    netplay_copy(page.name_edit, sizeof page.name_edit, netplay_player_name(model));
    page.name_error[0] = 0;
    page.name_modal_open = 1;
}

// Draws a 150 px tall card and returns true on the frame it is pressed. An InvisibleButton
// supplies hover, focus and clicks, and the card is painted on the window draw list over it;
// because the draw list does not move the layout cursor, the cursor is set 164 px below the card's
// top (a 14 px gap). Variant 0 uses the focus and text colours, any other value accent and
// highlight.
bool draw_netplay_choice_card(const launcher_theme* theme, const char* id, const char* title, const char* text,
                              float width, int variant) {
    ImGui::PushID(id);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const ImVec2 local = ImGui::GetCursorPos();
    const bool pressed = ImGui::InvisibleButton("##card", ImVec2(width, 150.0f));
    const bool hot = ImGui::IsItemHovered() || ImGui::IsItemFocused();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 bottom(top.x + width, top.y + 150.0f);
    list->AddRectFilled(top, bottom, ImGui::GetColorU32(np_colour(hot ? theme->panel_raised : theme->panel)), 10.0f);
    if (ImGui::IsItemHovered())
        list->AddRect(top, bottom, ImGui::GetColorU32(np_colour(variant == 0 ? theme->focus : theme->accent)), 10.0f,
                      0, 2.0f);
    else
        list->AddRect(top, bottom, ImGui::GetColorU32(np_colour(theme->border)), 10.0f, 0, 1.0f);
    list->AddText(ImVec2(top.x + 20.0f, top.y + 18.0f),
                  ImGui::GetColorU32(np_colour(variant == 0 ? theme->text : theme->highlight)), title);
    list->AddText(nullptr, 0.0f, ImVec2(top.x + 20.0f, top.y + 50.0f), ImGui::GetColorU32(np_colour(theme->text_muted)),
                  text, nullptr, width - 48.0f);
    ImGui::SetCursorPos(ImVec2(local.x, local.y + 164.0f));
    ImGui::PopID();
    return pressed;
}

void draw_netplay_hub(launcher_model* model, const launcher_theme* theme) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    draw_netplay_view_size(model);
    if (np->np_poll) np->np_poll(np->user_data);
    const float w = ImGui::GetContentRegionAvail().x;
    // Cards are 420 px wide once the region passes 900 px, otherwise they split it with a 30 px
    // gap; an 800 px region gives (800 - 30) / 2 = 385 px per card.
    const float card = w > 900.0f ? 420.0f : (w - 30.0f) / 2.0f;
    np_text(theme->highlight, "NETPLAY");
    np_text_wrapped(theme->text_muted, "How do you want to play? You can change this any time by coming back here.",
                    std::min(760.0f, w));
    ImGui::Dummy(ImVec2(0.0f, 18.0f));
    const ImVec2 cards_top = ImGui::GetCursorPos();
    if (draw_netplay_choice_card(theme, "lan", "LAN / Direct IP",
                                 "Play with someone on your network, or connect straight to an address they give "
                                 "you. No account, no lobby server.",
                                 card, 0)) {
        // Returning right after the view change stops the rest of the hub from drawing this frame.
        enter_browser(model, 1, "");
        return;
    }
    const bool offered = netplay_signin_offered(model);
    const int state = netplay_signin_state(model);
    const double now = netplay_now();
    // While the provider reports state 1, the online card stays disabled for 5 seconds from the
    // first frame that state was seen; any other state resets the timer. Started at 100.0, the
    // card is still disabled at 104.9 and enabled at 105.0.
    bool checking = false, check_done = false;
    if (offered && state == 1) {
        checking = true;
        if (page.hub_check_started == 0.0) page.hub_check_started = now;
        check_done = now - page.hub_check_started >= 5.0;
    } else {
        page.hub_check_started = 0.0;
    }
    // The first card moved the cursor down, so the second is placed back on the top row, 24 px to
    // its right.
    ImGui::SetCursorPos(ImVec2(cards_top.x + card + 24.0f, cards_top.y));
    const char* online_text =
        checking && !check_done ? "Checking your saved sign-in…"
        : offered ? "Find players on the lobby server. Sign in with Discord so your name is yours across sessions."
                  : "Find players on the lobby server. This server does not offer sign-in, so you will play as a "
                    "guest.";
    const bool disabled = checking && !check_done;
    if (disabled) ImGui::BeginDisabled();
    const bool online = draw_netplay_choice_card(theme, "online", "Online Netplay", online_text, card, 1);
    if (disabled) ImGui::EndDisabled();
    if (online && !disabled) {
        // When sign-in is offered and the player is not signed in, including after a check that
        // ran past 5 seconds, this goes to the sign-in screen; otherwise it goes straight to the
        // online browser.
        if (offered && state != 2) launcher_set_view(model, launcher_view_netplay_sign_in);
        else enter_browser(model, 2, "Connecting to lobby server…");
        return;
    }
    // The status text sits 190 px below the top of the cards, and nothing more is drawn when
    // sign-in is not offered.
    ImGui::SetCursorPos(ImVec2(cards_top.x, cards_top.y + 190.0f));
    if (!offered) return;
    if (state == 2) {
        char name[64];
        np_text(theme->text_muted, "Signed in as");
        np_text(theme->good, provider_text(np, np->np_account_name, name, sizeof name));
    } else if (checking) {
        np_text(theme->text_muted, check_done ? "Still checking your saved sign-in — you can continue as a guest."
                                              : "Checking your saved sign-in…");
    } else if (state == 3) {
        char error[256], line[320];
        provider_text(np, np->np_signin_error, error, sizeof error);
        // An error "timeout" gives "Not signed in — timeout"; an empty error gives just "Not
        // signed in".
        netplay_format(line, sizeof line, "Not signed in%s%s", error[0] ? " — " : "", error);
        np_text_wrapped(theme->warn, line, 760.0f);
    }
}

void draw_netplay_signin(launcher_model* model, const launcher_theme* theme) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    if (np->np_poll) np->np_poll(np->user_data);
    const int state = netplay_signin_state(model);
    // The screen moves on to the online browser as soon as the state reaches 2, so finishing in
    // the browser advances without any input here.
    if (state == 2) {
        enter_browser(model, 2, "Connecting to lobby server…");
        return;
    }
    np_text(theme->highlight, "SIGN IN");
    np_text_wrapped(theme->text,
                    "Signing in with Discord gives you a name that is yours across sessions and devices, on this "
                    "server and any other that uses it.",
                    640.0f);
    np_text_wrapped(theme->text_muted,
                    "Online play on this server needs an account. LAN and Direct IP do not — go back and pick those "
                    "to play without signing in.",
                    640.0f);
    ImGui::Dummy(ImVec2(0.0f, 16.0f));
    if (state == 1) {
        const double now = netplay_now();
        // The wait timer starts on the first frame in state 1; after 10 seconds a Retry button
        // appears, and pressing it restarts the timer and calls start again.
        if (page.signin_wait_started == 0.0) page.signin_wait_started = now;
        np_text(theme->highlight, "Waiting for Discord…");
        np_text_wrapped(theme->text_muted,
                        "Finish signing in on the page that opened in your browser. This screen will move on by "
                        "itself.",
                        640.0f);
        if (now - page.signin_wait_started >= 10.0) {
            np_text_wrapped(theme->text_muted,
                            "Still waiting. If the browser never opened, or you closed the page, start again:");
            if (ImGui::Button("Retry Discord Sign In", ImVec2(240.0f, 36.0f))) {
                page.signin_wait_started = now;
                if (np->np_signin_start) np->np_signin_start(np->user_data);
            }
        }
    } else {
        // Any state other than 1 resets the timer, so the next wait counts from zero.
        page.signin_wait_started = 0.0;
        if (ImGui::Button("Sign in with Discord", ImVec2(240.0f, 40.0f)) && np->np_signin_start)
            np->np_signin_start(np->user_data);
        if (state == 3) {
            char error[256];
            provider_text(np, np->np_signin_error, error, sizeof error);
            if (error[0]) np_text_wrapped(theme->warn, error, 640.0f);
        }
    }
    ImGui::Dummy(ImVec2(0.0f, 20.0f));
    if (ImGui::Button("Back", ImVec2(120.0f, 34.0f))) launcher_set_view(model, launcher_view_netplay_hub);
}

// Draws the sign-in part of the player-name modal and returns true only in state 2; with no
// sign-in on offer it draws nothing and returns false. A failure to start sign-in is written into
// name_error, which the modal shows under the name field.
bool draw_signin_panel(launcher_model* model, const launcher_theme* theme) {
    const netplay_provider* np = netplay_table(model);
    if (!np || !np->np_signin_state || !np->np_signin_available || !np->np_signin_available(np->user_data))
        return false;
    netplay_page_state& page = model->netplay_page;
    const int state = np->np_signin_state(np->user_data);
    if (state == 2) {
        char name[64], handle[64], at[80];
        np_text(theme->text_muted, "Signed in as");
        provider_text(np, np->np_account_name, name, sizeof name);
        np_text(theme->good, name[0] ? name : "Signed in");
        provider_text(np, np->np_account_handle, handle, sizeof handle);
        if (handle[0]) {
            netplay_format(at, sizeof at, "@%s", handle);
            np_text(theme->text_muted, at);
        }
        if (ImGui::Button("Sign out", ImVec2(120.0f, 0.0f))) {
            if (np->np_signout) np->np_signout(np->user_data);
            page.name_error[0] = 0;
        }
    } else if (state == 1) {
        np_text(theme->highlight, "Waiting for Discord…");
        np_text_wrapped(theme->text_muted,
                        "Finish signing in on the page that opened in your browser, then come back here.", 360.0f);
    } else {
        np_text_wrapped(theme->text_muted,
                        "Sign in with Discord so your name is yours across sessions. Optional — you can play as a "
                        "guest.",
                        360.0f);
        if (ImGui::Button("Sign in with Discord", ImVec2(200.0f, 0.0f))) {
            // A missing start callback or a non-zero result counts as failure; the provider's
            // error text is used when it has one, else a fixed message.
            if (!np->np_signin_start || np->np_signin_start(np->user_data) != 0) {
                char error[128];
                provider_text(np, np->np_signin_error, error, sizeof error);
                netplay_copy(page.name_error, sizeof page.name_error, error[0] ? error : "Could not start the sign-in.");
            } else {
                page.name_error[0] = 0;
            }
        }
        if (state == 3) {
            char error[256];
            provider_text(np, np->np_signin_error, error, sizeof error);
            if (error[0]) np_text_wrapped(theme->warn, error, 360.0f);
        }
    }
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    return state == 2;
}

namespace {

// Applies the edited name; any rejection sets name_error and returns with the modal still open. A
// guest name is stored in settings and passed to the provider, while a signed-in name must first
// be accepted by set_account_name and leaves settings unchanged. On success it closes the current
// popup, so it must run inside the modal's popup.
void save_player_name(launcher_model* model, const netplay_provider* np, bool signed_in) {
    netplay_page_state& page = model->netplay_page;
    launcher_settings& s = model->settings;
    void* user = np->user_data;
    if (np->np_name_rejected && np->np_name_rejected(user, page.name_edit)) {
        netplay_copy(page.name_error, sizeof page.name_error, name_refused);
        return;
    }
    if (!signed_in) {
        char old_default[96];
        // The default lobby name is rebuilt from the old player name so a lobby name the user
        // typed survives a rename: with old name "Ann", "Ann's Lobby" counts as default and
        // becomes "Bob's Lobby" after renaming to Bob, while "Speedruns" is kept.
        netplay_format(old_default, sizeof old_default, "%s's Lobby", s.player_name);
        const bool custom = page.host_lobby_name[0] && std::strcmp(page.host_lobby_name, old_default) != 0;
        netplay_copy(s.player_name, sizeof s.player_name, page.name_edit);
        if (!custom) {
            char account[64] = "";
            // The new default lobby name prefers the signed-in account name over the player name.
            if (netplay_signin_state(model) == 2 && np->np_account_name)
                netplay_clean_remote(account, sizeof account, np->np_account_name(user));
            netplay_format(page.host_lobby_name, sizeof page.host_lobby_name, "%s's Lobby",
                           account[0] ? account : s.player_name);
        }
        if (np->np_set_player_name) np->np_set_player_name(user, s.player_name);
    } else {
        if (np->np_set_account_name && np->np_set_account_name(user, page.name_edit) != 0) {
            netplay_copy(page.name_error, sizeof page.name_error, name_refused);
            return;
        }
        if (np->np_set_player_name) np->np_set_player_name(user, page.name_edit);
    }
    page.name_modal_open = 0;
    page.name_error[0] = 0;
    ImGui::CloseCurrentPopup();
}

}  // namespace

void draw_player_name_modal(launcher_model* model, const launcher_theme* theme) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    // When the modal is not open this returns without EndPopup, since no popup was begun.
    if (!np_begin_modal("Player Name", &page.name_modal_open, 0.0f)) return;
    const bool signed_in = draw_signin_panel(model, theme);
    np_text(theme->text_muted, signed_in ? "Display name (other players see this)" : "Player name");
    ImGui::SetNextItemWidth(320.0f);
    const bool enter = ImGui::InputText("##player_name", page.name_edit, sizeof page.name_edit,
                                        ImGuiInputTextFlags_EnterReturnsTrue);
    if (ImGui::IsItemEdited()) page.name_error[0] = 0;
    if (page.name_error[0]) np_text_wrapped(theme->warn, page.name_error, 320.0f);
    // Cancel restores the saved name; if there is none, name_prompted is cleared and the player
    // goes back home. EndPopup must run before the early return because the popup is open.
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
        netplay_copy(page.name_edit, sizeof page.name_edit, netplay_player_name(model));
        page.name_modal_open = 0;
        page.name_error[0] = 0;
        if (!page.name_edit[0]) {
            page.name_prompted = 0;
            launcher_set_view(model, launcher_view_home);
        }
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::SameLine();
    // Save is disabled while the name is empty, and the check below also ignores Enter on an empty
    // name.
    const bool save = np_button("Save", 120.0f, page.name_edit[0] != 0);
    if ((save || enter) && page.name_edit[0]) save_player_name(model, np, signed_in);
    ImGui::EndPopup();
}
