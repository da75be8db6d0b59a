// The room's "Lobby Mods" modal (the host picks, guests see the plan and
// download) and the "Mod files needed" modal.
#pragma once

struct launcher_model;
struct launcher_theme;
struct netplay_provider;

void draw_lobby_mods_modal(launcher_model* model, const launcher_theme* theme, const netplay_provider* np,
                           bool is_host);
void draw_mod_files_needed_modal(launcher_model* model, const launcher_theme* theme, const netplay_provider* np,
                                 bool is_host);
