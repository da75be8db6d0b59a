// The mods page: the ROM patch block, the load-failure banner and the two
// tabs. Everything goes through the model's mod provider table.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_mods_page(launcher_model* model, const launcher_theme* theme);
void draw_mod_packages_tab(launcher_model* model, const launcher_theme* theme);
