// The controller pages: the home section "controller" (player tabs and the
// player card) and the page-2 section "controller_config" (the full setup
// of the model's current player: source, controller profile, deadzone,
// mouse, bindings table with auto-map, Zapper).
#pragma once

struct gl_texture;
struct launcher_model;
struct launcher_theme;

void draw_controller_section(launcher_model* model, const launcher_theme* theme);
void draw_controller_config(launcher_model* model, const launcher_theme* theme);
// The pad picture on player p's card, from the pictures the frame loop
// loaded: the digital or analog pad when the profile has both, else the
// generic one (an empty texture when missing).
const gl_texture& player_card_picture(const launcher_model* model, int player);
// The controller view (page 2).
void draw_controller_page(launcher_model* model, const launcher_theme* theme);
