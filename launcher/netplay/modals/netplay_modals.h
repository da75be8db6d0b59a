// The netplay modals the launcher frame draws every frame, in its order.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_netplay_modals(launcher_model* model, const launcher_theme* theme);
