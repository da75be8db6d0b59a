/*
 * Draws the netplay modal windows in one fixed sequence each time it is called, passing the same
 * model and theme to every drawer, so the order here is the order the popups are submitted.
 */
#include "launcher/netplay/modals/netplay_modals.h"

#include "launcher/netplay/modals/automatch.h"
#include "launcher/netplay/modals/host_join.h"
#include "launcher/netplay/modals/network_settings_modal.h"
#include "launcher/netplay/pages/netplay_hub.h"
#include "launcher/netplay/pages/player_menu.h"

void draw_netplay_modals(launcher_model* model, const launcher_theme* theme) {
    draw_player_name_modal(model, theme);
    draw_network_settings_modal(model, theme);
    draw_host_lobby_modal(model, theme);
    draw_join_lobby_modal(model, theme);
    draw_join_direct_modal(model, theme);
    draw_automatch_modals(model, theme);
    draw_moderation_list_modal(model, theme);
    draw_report_message_modal(model, theme);
}
