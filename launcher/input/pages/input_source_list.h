// The list inside both input-source combos: None, Keyboard (or Keyboard +
// Mouse), then the gamepads a player can take.
#pragma once

struct launcher_model;

void draw_input_source_list(launcher_model* model, int player);
