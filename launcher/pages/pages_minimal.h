// The launcher's pages until they land (they replace this file): each draws
// only its title, so a view change shows.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_lobby_browser(launcher_model* model, const launcher_theme* theme);
void draw_lobby_room(launcher_model* model, const launcher_theme* theme);
void draw_netplay_hub(launcher_model* model, const launcher_theme* theme);
void draw_netplay_signin(launcher_model* model, const launcher_theme* theme);
