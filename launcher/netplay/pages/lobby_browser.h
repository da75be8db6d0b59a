// The lobby browser (view 3): the lobby list, PLAYERS ONLINE and the server
// chat, and its footer actions.
#pragma once

struct launcher_model;
struct launcher_theme;
struct netplay_provider;

void draw_lobby_browser(launcher_model* model, const launcher_theme* theme);
void draw_players_online(launcher_model* model, const launcher_theme* theme, const netplay_provider* np);
