// Stand-ins for the netplay pages' actions and modals that the frame and
// its footer call; the netplay lobby issue (41) replaces them. Each does
// nothing.
#pragma once

struct launcher_model;
struct launcher_theme;
struct netplay_provider;

void netplay_open_player_name(launcher_model* model);
void netplay_host_lobby_action(launcher_model* model);
void netplay_open_network_settings(launcher_model* model);
void netplay_refresh_lobbies(launcher_model* model);
void netplay_automatch_action(const netplay_provider* table, bool queued, launcher_model* model);
// The lobby room's footer row (view 7), at screen position (x, y).
void draw_lobby_room_bar(launcher_model* model, const launcher_theme* theme, float x, float y, float height,
                         float width);
