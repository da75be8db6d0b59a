// The ROM patch block at the top of the mods page: the IPS, IPS32 or BPS
// patch applied to the game file before it starts.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_rom_patch_row(launcher_model* model, const launcher_theme* theme);
