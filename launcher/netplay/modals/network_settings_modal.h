// The "Network Settings" modal: the lobby server URL.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_network_settings_modal(launcher_model* model, const launcher_theme* theme);
