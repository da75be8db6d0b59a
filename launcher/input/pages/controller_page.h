// The controller pages: the home section "controller" (player tabs and the
// player card) and the page-2 section "controller_config" (the full setup
// of the model's current player: source, controller profile, deadzone,
// mouse, bindings table with auto-map, Zapper).
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_controller_section(launcher_model* model, const launcher_theme* theme);
void draw_controller_config(launcher_model* model, const launcher_theme* theme);
// The controller view (page 2).
void draw_controller_page(launcher_model* model, const launcher_theme* theme);
