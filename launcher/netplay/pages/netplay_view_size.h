// Pieces every netplay page draws: the "Your display" choice and a country
// flag.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_netplay_view_size(launcher_model* model);
// Two ASCII letters drawn as "[XX]" in the muted colour (no colour-emoji back
// end is built in), followed by a gap of 6; anything else draws nothing.
void draw_flag(const launcher_theme* theme, const char* code);
