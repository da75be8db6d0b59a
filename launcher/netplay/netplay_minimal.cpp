/*
 * Every function here has an empty body and ignores its arguments, so a call has no effect.
 */
#include "launcher/netplay/netplay_minimal.h"

void netplay_open_player_name(launcher_model*) {}
void netplay_host_lobby_action(launcher_model*) {}
void netplay_open_network_settings(launcher_model*) {}
void netplay_refresh_lobbies(launcher_model*) {}
void netplay_automatch_action(const netplay_provider*, bool, launcher_model*) {}
void draw_lobby_room_bar(launcher_model*, const launcher_theme*, float, float, float, float) {}
