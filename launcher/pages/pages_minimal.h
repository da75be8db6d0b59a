// The launcher's pages until they land (they replace this file): each draws
// only its title, so a view change shows.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_home_page(launcher_model* model, const launcher_theme* theme, float window_width);
void draw_settings_page(launcher_model* model, const launcher_theme* theme);
void draw_controller_page(launcher_model* model, const launcher_theme* theme);
void draw_mods_page(launcher_model* model, const launcher_theme* theme);
void draw_assist_tools_page(launcher_model* model, const launcher_theme* theme);
