/*
 * Draws each launcher frame as one full-viewport ImGui window. It holds a header with the title
 * block on the left and view-dependent buttons on the right, a gradient rule, a body child that
 * dispatches on model->view, and a footer row with PLAY and view-specific controls, followed by
 * the modals. The model is the shared state: buttons change the view through launcher_set_view or
 * set model->action. Before anything is drawn, dvl_lobby_follow moves the view into or out of the
 * lobby room to match the netplay state. dvl_dashboard_buttons, dvl_lobby_mods_label and
 * dvl_play_tooltip build their labels and text apart from the drawing.
 */
#include "launcher/shell/frame/frame_draw.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <cstdio>
#include <cstring>

#include "launcher/core/disc/disc_set.h"
#include "launcher/core/identity/game_identity.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/options/option_rows.h"
#include "launcher/core/patch/launcher_patch.h"
#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/play/launch_prep.h"
#include "launcher/core/play/launch_readiness.h"
#include "launcher/input/pages/controller_page.h"
#include "launcher/netplay/pages/lobby_browser.h"
#include "launcher/netplay/pages/lobby_room.h"
#include "launcher/netplay/pages/netplay_hub.h"
#include "launcher/netplay/modals/netplay_modals.h"
#include "launcher/netplay/session/netplay_state.h"
#include "launcher/pages/assist/assist_tools_page.h"
#include "launcher/pages/home/home_page.h"
#include "launcher/pages/mods/mods_page.h"
#include "launcher/pages/settings/settings_page.h"
#include "launcher/shell/frame/frame_modals.h"
#include "launcher/shell/frame/lobby_footer.h"
#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/frame/frame_loop.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/shell/window/imgui_sdl_platform.h"
#include "launcher/shell/window/launcher_window.h"
#include "launcher/shell/widgets.h"

namespace {

// Header and footer measurements in unscaled ImGui units; the footer height covers the gradient
// line and one 46-unit button row.
constexpr float header_button_w = 110.0f;
constexpr float header_button_h = 34.0f;
constexpr float header_gap = 6.0f;
constexpr float title_scale = 1.55f;
constexpr float footer_height = 92.0f;
constexpr float footer_row = 46.0f;
constexpr float play_w = 210.0f;
constexpr float side_button_w = 170.0f;

ImVec4 v4(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// The word used in the "Select a ... first" texts; it falls back to ROM when the model gives none
// or an empty one.
const char* noun(const launcher_model* model) {
    return model->media_noun && model->media_noun[0] ? model->media_noun : "ROM";
}

void draw_header_left(launcher_model* model, const launcher_theme* theme) {
    const float font = ImGui::GetFontSize();
    const gl_texture& brand = launcher_pics.brand_mark;
    // A brand mark with no size is skipped, and the title then starts at the left edge.
    if (brand.width > 0 && brand.height > 0) {
        const bool own = model->profile && model->profile->brand_image && model->profile->brand_image[0];
        float box_w = 44.0f, box_h = 33.0f;
        // A profile's own brand image is fitted to a height of 32 and a width of at most 130:
        // 400x100 gives 128 wide, and 600x100 is capped at 130. Otherwise the box is 44x33.
        if (own) {
            box_h = 32.0f;
            const float fitted = float(brand.width) * 32.0f / float(brand.height);
            box_w = fitted < 130.0f ? fitted : 130.0f;
        }
        // The mark is centred on the text block, which is the scaled title line, the item spacing
        // and one normal line. The cursor then returns to y, so the group starts at the top.
        const float block = title_scale * font + ImGui::GetStyle().ItemSpacing.y + font;
        const float y = ImGui::GetCursorPosY();
        ImGui::SetCursorPosY(y + (block - box_h) * 0.5f);
        draw_fitted_texture(brand, box_w, box_h);
        ImGui::SameLine(0.0f, 12.0f);
        ImGui::SetCursorPosY(y);
    }
    ImGui::BeginGroup();
    // The title is drawn at 1.55 times the font size, and the scale is reset before the second
    // line.
    ImGui::SetWindowFontScale(title_scale);
    ImGui::TextUnformatted(dvl_tr(model->title ? model->title : "(null)"));
    ImGui::SetWindowFontScale(1.0f);
    const gl_texture& wordmark = launcher_pics.wordmark;
    // A loaded wordmark takes the place of the console name line.
    if (wordmark.id != 0) {
        ImGui::Dummy(ImVec2(0.0f, 2.0f));
        draw_fitted_texture(wordmark, 240.0f, 20.0f);
    } else if (model->console_name && model->console_name[0]) {
        ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->text_muted));
        ImGui::TextUnformatted(dvl_tr(model->console_name));
        ImGui::PopStyleColor();
    }
    ImGui::EndGroup();
}

bool header_button(const char* label) { return ImGui::Button(dvl_tr(label), ImVec2(header_button_w, header_button_h)); }

void draw_header_right(launcher_model* model, const launcher_theme* theme, float top) {
    const float right = ImGui::GetWindowContentRegionMax().x;
    ImGui::SetCursorPosY(top + 6.0f);
    if (model->view == launcher_view_home) {
        const char* labels[4];
        // n is the last index, not the count. The row is right-aligned by its full width, so three
        // buttons take 3*110 + 2*6 = 342 units left of the content edge.
        const int n = dvl_dashboard_buttons(model, labels, 4) - 1;
        ImGui::SetCursorPosX(right - (float(n + 1) * header_button_w + float(n) * header_gap));
        for (int i = 0; i <= n; ++i) {
            if (i > 0) ImGui::SameLine(0.0f, header_gap);
            const char* label = labels[i];
            // Labels are compared as untranslated text, so these strings must match those in
            // dvl_dashboard_buttons exactly. Mods stays disabled, with a tooltip, until a valid
            // disc is ready.
            if (std::strcmp(label, "Mods") == 0) {
                const bool ready = launcher_disc_ready(model);
                if (!ready) ImGui::BeginDisabled();
                if (header_button(label)) launcher_set_view(model, launcher_view_mods);
                if (!ready) {
                    ImGui::EndDisabled();
                    compat_set_item_tooltip(dvl_tr("Please select a valid game disc first."));
                }
            } else if (header_button(label)) {
                // Any label other than Settings or Assist Tools that gets here is Credits, the
                // only other label dvl_dashboard_buttons adds.
                if (std::strcmp(label, "Settings") == 0) launcher_set_view(model, launcher_view_settings);
                else if (std::strcmp(label, "Assist Tools") == 0) launcher_set_view(model, launcher_view_assist_tools);
                else launcher_set_view(model, launcher_view_credits);
            }
        }
        return;
    }
    // In the lobby room, the mods summary replaces the Back button. It is right-aligned and
    // centred vertically on the button row.
    if (model->view == launcher_view_lobby_room) {
        char text[192];
        dvl_lobby_mods_label(model, text, sizeof text);
        const char* label = dvl_tr(text);
        const ImVec2 size = ImGui::CalcTextSize(label);
        ImGui::SetCursorPos(ImVec2(right - size.x, top + 6.0f + (header_button_h - size.y) * 0.5f));
        ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->highlight));
        ImGui::TextUnformatted(label);
        ImGui::PopStyleColor();
        return;
    }
    // With netplay on, the browser and the hub also show a player name button: 170 wide, and 286 =
    // 170 + 6 + 110 puts it one header gap before the Back button.
    if ((model->view == launcher_view_lobby_browser || model->view == launcher_view_netplay_hub) &&
        model->netplay_on) {
        const char* player = netplay_player_name(model);
        const char* name = player[0] ? player : "Set player name";
        ImGui::SetCursorPosX(right - 286.0f);
        ImGui::PushID("player_name");
        char label[96];
        // The translated name goes through emoji_encode_text before it becomes the label, within
        // 96 bytes.
        emoji_encode_text(dvl_tr(name), label, sizeof label);
        if (ImGui::Button(label, ImVec2(170.0f, header_button_h))) netplay_open_player_name(model);
        ImGui::PopID();
        ImGui::SameLine();
        ImGui::SetCursorPosY(top + 6.0f);
    }
    ImGui::SetCursorPosX(right - header_button_w);
    // Back leads to the netplay hub from the lobby browser or the sign-in page, and to home from
    // anywhere else.
    if (header_button("< Back")) launcher_set_view(model, dvl_back_target(model->view));
}

// Draws a 2-unit line that fades from a strong highlight on the left to a faint one on the right,
// over a soft glow on its left half. The Dummy items reserve the line and leave a 12-unit gap
// below it after item spacing.
void draw_rule(const launcher_theme* theme) {
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImU32 left = theme_color_u32(theme->highlight, 0.9f);
    const ImU32 right = theme_color_u32(theme->highlight, 0.15f);
    soft_shadow(list, pos, ImVec2(pos.x + width * 0.5f, pos.y + 2.0f), 0.0f, theme_color_u32(theme->highlight, 1.0f),
                0.5f, 3);
    list->AddRectFilledMultiColor(pos, ImVec2(pos.x + width, pos.y + 2.0f), left, right, right, left);
    ImGui::Dummy(ImVec2(width, 2.0f));
    ImGui::Dummy(ImVec2(0.0f, 12.0f - ImGui::GetStyle().ItemSpacing.y));
}

void draw_credits(launcher_model* model, const launcher_theme* theme) {
    compat_begin_child_auto("credits_page", 0.0f, true);
    section_header("CREDITS");
    ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->text));
    ImGui::PushTextWrapPos(0.0f);
    const bool has = model->credits_text && model->credits_text[0];
    // Supplied credits are shown as given; only the fallback message is translated.
    ImGui::TextUnformatted(has ? model->credits_text : dvl_tr("Credits have not been supplied for this title."));
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    compat_end_child_auto();
}

// A view with no case draws an empty body; width reaches only the home page.
void draw_body(launcher_model* model, const launcher_theme* theme, float width) {
    switch (model->view) {
    case launcher_view_home: draw_home_page(model, theme, width); break;
    case launcher_view_settings: draw_settings_page(model, theme); break;
    case launcher_view_controller: draw_controller_page(model, theme); break;
    case launcher_view_lobby_browser: draw_lobby_browser(model, theme); break;
    case launcher_view_mods: draw_mods_page(model, theme); break;
    case launcher_view_assist_tools: draw_assist_tools_page(model, theme); break;
    case launcher_view_credits: draw_credits(model, theme); break;
    case launcher_view_lobby_room: draw_lobby_room(model, theme); break;
    case launcher_view_netplay_hub: draw_netplay_hub(model, theme); break;
    case launcher_view_netplay_sign_in: draw_netplay_signin(model, theme); break;
    default: break;
    }
}

// Order matters: a needed BIOS preparation prompts first. Otherwise play commits only when
// launcher_apply_patch succeeds, and when it fails with the patch feature and setting both on, the
// mods page opens.
void press_play(launcher_model* model) {
    if (launcher_bios_prepare_needed(model)) {
        launcher_bios_prepare_prompt(model);
    } else if (launcher_apply_patch(model)) {
        dvl_play_commit(model);
    } else if (model->patch_feature && model->settings.patch_enabled) {
        launcher_set_view(model, launcher_view_mods);  // the patch row lives on the mods page
    }
}

}  // namespace

int dvl_back_target(int view) {
    return view == launcher_view_lobby_browser || view == launcher_view_netplay_sign_in ? launcher_view_netplay_hub
                                                                                        : launcher_view_home;
}

// Returns the full count even when it is larger than capacity, writing only the first capacity
// labels. Settings always comes first: mods and credits without assist mode give Settings, Mods,
// Credits and a count of 3.
int dvl_dashboard_buttons(const launcher_model* model, const char** labels, int capacity) {
    int n = 0;
    auto add = [&](const char* label) {
        if (n < capacity) labels[n] = label;
        ++n;
    };
    add("Settings");
    if (model->mods) add("Mods");
    if (model->assist_mode) add("Assist Tools");
    if (model->credits_text && model->credits_text[0]) add("Credits");
    return n;
}

// Keeps the view in step with lobby membership. The provider's np_in_lobby is asked when it has
// one, otherwise the page's in_lan_room flag is used; with no provider the model counts as
// outside. Entering resets match_settings_pulled, and leaving also closes the room panels and
// restarts the browser.
void dvl_lobby_follow(launcher_model* model) {
    if (!model->netplay_on) return;
    const netplay_provider* np = model->netplay;
    netplay_page_state& page = model->netplay_page;
    bool in_lobby = false;
    if (np) in_lobby = np->np_in_lobby ? np->np_in_lobby(np->user_data) != 0 : page.in_lan_room != 0;
    if (in_lobby && model->view != launcher_view_lobby_room) {
        model->view = launcher_view_lobby_room;
        page.match_settings_pulled = 0;
    } else if (!in_lobby && model->view == launcher_view_lobby_room) {
        page.match_settings_pulled = 0;
        page.in_lan_room = 0;
        page.room_settings_open = 0;
        page.room_mods_open = 0;
        model->view = launcher_view_lobby_browser;
        page.browser_started = 0;
    }
}

// Returns -1 with "LOBBY" when there is no mod provider, else the number of listed features; three
// enabled features give "Mods: <first> +2 more".
int dvl_lobby_mods_label(const launcher_model* model, char* text, size_t size) {
    const mod_provider* p = model->mods;
    if (!p) {
        std::snprintf(text, size, "%s", "LOBBY");
        return -1;
    }
    int count = 0;
    char first[128] = "";
    const int32_t total = p->provider_feature_count ? p->provider_feature_count(p->user_data) : 0;
    // A provider without a getter lists nothing, which leaves count 0 and the vanilla text.
    for (int32_t i = 0; i < total && p->provider_feature_get; ++i) {
        mod_feature_info info{};
        if (!p->provider_feature_get(p->user_data, i, &info) || !info.enabled) continue;
        // An enabled engine feature is listed unless the provider hides them.
        if (info.engine_feature && p->hide_engine_features) continue;
        if (count++ == 0) {
            // The name is forced to end inside its array before it is copied, in case the provider
            // filled the array completely.
            info.name[sizeof info.name - 1] = 0;
            std::snprintf(first, sizeof first, "%s", info.name);
        }
    }
    if (count == 0) std::snprintf(text, size, "%s", "Mods: vanilla match");
    else if (count == 1) std::snprintf(text, size, "Mods: %s", first);
    else std::snprintf(text, size, "Mods: %s +%d more", first, count - 1);
    return count;
}

// Checks run in a fixed order, and the first that applies sets the text and the kind: a named
// missing BIOS, then an unusable BIOS. Only with a file selected whose size text is not "--" come
// an unverified disc, a busy job and an identity message. Anything else falls back to asking for a
// valid file.
play_tooltip_kind dvl_play_tooltip(const launcher_model* model, char* text, size_t size) {
    if (model->bios_required_name && model->bios_required_name[0] && launcher_bios_missing(model)) {
        std::snprintf(text, size, "Select the %s first", model->bios_required_name);
        return play_tooltip_bios_named;
    }
    if (model->bios_feature && !model->bios_usable) {
        std::snprintf(text, size, "%s", "Select a valid BIOS first (or Use OpenBIOS when this build allows it).");
        return play_tooltip_bios_usable;
    }
    if (model->file_selected && std::strcmp(model->file_size_text, "--") != 0) {
        // For disc-based profiles, disc_status values 0 and 3 take the unverified text.
        if (model->profile && model->profile->disc_system && (model->disc_status == 0 || model->disc_status == 3)) {
            std::snprintf(text, size, "Select a verified %s first", noun(model));
            return play_tooltip_disc_unverified;
        }
        if (model->job_busy) {
            std::snprintf(text, size, "%s", "Wait for the current setup job to finish");
            return play_tooltip_job_busy;
        }
        if (model->identity_message[0]) {
            char status[64];
            launcher_status_text(model, status, sizeof status);
            std::snprintf(text, size, "%s\n%s", status, model->identity_message);
            return play_tooltip_identity;
        }
    }
    std::snprintf(text, size, "Select a valid %s first", noun(model));
    return play_tooltip_select;
}

// Draws a 1.5-unit gradient line that is strongest in the middle, then one button row centred in
// the rest of h. With h at 92, the row top is 1.5 + (92 - 1.5 - 46)/2 = 23.75 below the line.
void dvl_draw_footer(launcher_model* model, const launcher_theme* theme, float h) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImU32 end = theme_color_u32(theme->border, 0.2f);
    const ImU32 mid = theme_color_u32(theme->highlight, 0.7f);
    const float half = width * 0.5f;
    list->AddRectFilledMultiColor(origin, ImVec2(origin.x + half, origin.y + 1.5f), end, mid, mid, end);
    list->AddRectFilledMultiColor(ImVec2(origin.x + half, origin.y), ImVec2(origin.x + width, origin.y + 1.5f), mid,
                                  end, end, mid);
    const float row_top = ImGui::GetCursorPosY() + 1.5f + (h - 1.5f - footer_row) * 0.5f;
    const float left = ImGui::GetCursorPosX();
    const float right = left + width;

    if (model->view == launcher_view_home) {
        ImGui::SetCursorPos(ImVec2(left, row_top + (footer_row - ImGui::GetFrameHeight()) * 0.5f));
        bool skip = model->settings.skip_launcher != 0;
        if (ImGui::Checkbox(dvl_tr("Skip launcher on boot"), &skip)) launcher_toggle_skip_launcher(model);
    } else if (model->view == launcher_view_settings && launcher_has_defaults(model)) {
        ImGui::SetCursorPos(ImVec2(left, row_top + 6.0f));
        if (ImGui::Button(dvl_tr("Restore Defaults"), ImVec2(150.0f, 34.0f))) launcher_restore_defaults_prompt(model);
    }
    // The lobby room and the lobby browser draw their own bars and never reach the play button.
    if (model->view == launcher_view_lobby_room) {
        draw_lobby_room_bar(model, theme, left, row_top, footer_row, width);
        return;
    }
    if (model->view == launcher_view_lobby_browser) {
        dvl_draw_lobby_footer(model, theme, left, row_top, width);
        return;
    }

    // Backspace, the pad's start or its right face button moves focus to the
    // first footer button.
    const bool focus_footer = !ImGui::GetIO().WantTextInput && !ImGui::IsAnyItemActive() &&
                              !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel) &&
                              (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace), false) ||
                               imgui_sdl_pad_pressed(SDL_CONTROLLER_BUTTON_START) ||
                               imgui_sdl_pad_pressed(SDL_CONTROLLER_BUTTON_B));
    // The focus request goes to the first footer button drawn: the side button when there is one,
    // otherwise PLAY, and PLAY takes it only when enabled.
    bool focus_pending = focus_footer;

    // PLAY sits at the right edge, and a side button sits 12 units to its left.
    float x = right - play_w;
    if (model->in_game) {
        ImGui::SetCursorPos(ImVec2(x - 12.0f - side_button_w, row_top));
        const bool pressed = ImGui::Button(dvl_tr("QUIT GAME"), ImVec2(side_button_w, footer_row));
        if (focus_pending) compat_focus_last_item();
        focus_pending = false;
        if (pressed) model->action = model_action_quit;
    } else if (model->netplay_on && model->view <= launcher_view_controller) {
        ImGui::SetCursorPos(ImVec2(x - 12.0f - side_button_w, row_top));
        const bool pressed = ImGui::Button(dvl_tr("NETPLAY"), ImVec2(side_button_w, footer_row));
        if (focus_pending) compat_focus_last_item();
        focus_pending = false;
        if (pressed) launcher_set_view(model, launcher_view_netplay_hub);
    }
    // The hub keeps its side button but shows no PLAY.
    if (model->view == launcher_view_netplay_hub) return;
    // PLAY is also enabled when a BIOS preparation is needed, because pressing it then opens that
    // prompt.
    const bool enabled = launcher_can_play(model) || launcher_bios_prepare_needed(model);
    ImGui::SetCursorPos(ImVec2(x, row_top));
    const bool play = accent_button("##play", model->in_game ? "RESUME" : "PLAY", ImVec2(play_w, footer_row), enabled,
                                    true);
    if (focus_pending && enabled) compat_focus_last_item();
    if (play) press_play(model);
    if (enabled) {
        // When enabled, PLAY is the default focus. When disabled, hovering shows why, and identity
        // messages wrap at 32 font sizes.
        ImGui::SetItemDefaultFocus();
    } else if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        char text[1200];
        const play_tooltip_kind kind = dvl_play_tooltip(model, text, sizeof text);
        ImGui::BeginTooltip();
        if (kind == play_tooltip_identity) {
            ImGui::PushTextWrapPos(32.0f * ImGui::GetFontSize());
            text_wrapped_at_spaces(text);
            ImGui::PopTextWrapPos();
        } else {
            ImGui::TextUnformatted(text);
        }
        ImGui::EndTooltip();
    }
}

void dvl_draw_frame(launcher_model* model, const launcher_theme* theme, float width, float height) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    draw_window_background(viewport->Pos, viewport->Size);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::Begin("##launcher", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleColor();

    // This runs before the header, so the header, body and footer all draw the view that the lobby
    // state implies.
    dvl_lobby_follow(model);
    const float top = ImGui::GetCursorPosY();
    draw_header_left(model, theme);
    // The left block and the right buttons start at the same top, and the cursor continues below
    // whichever ends lower.
    const float after_left = ImGui::GetCursorPosY();
    draw_header_right(model, theme, top);
    float below = ImGui::GetCursorPosY();
    if (after_left > below) ImGui::SetCursorPosY(after_left);
    draw_rule(theme);

    // The body takes what remains above the footer, but never less than 80 units.
    float body = ImGui::GetContentRegionAvail().y - footer_height;
    if (body < 80.0f) body = 80.0f;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    ImGui::BeginChild("body", ImVec2(0.0f, body), false);
    draw_body(model, theme, width);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    dvl_draw_footer(model, theme, footer_height);
    // A PLAY in this frame may just have armed a preparation: its modal
    // takes the next frame, and no other modal may open under it.
    if (!launcher_prep_job || !launcher_prep_job->running) dvl_draw_modals(model, theme);
    ImGui::End();
    (void)height;
}
