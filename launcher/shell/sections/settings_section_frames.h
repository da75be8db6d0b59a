// The settings page's section rows: each opens its section's bordered child
// and draws the section inside it.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_video_frame(launcher_model* model, const launcher_theme* theme);
void draw_audio_frame(launcher_model* model, const launcher_theme* theme);
void draw_input_frame(launcher_model* model, const launcher_theme* theme);
void draw_system_frame(launcher_model* model, const launcher_theme* theme);
void draw_solar_frame(launcher_model* model, const launcher_theme* theme);
void draw_hotkeys_frame(launcher_model* model, const launcher_theme* theme);
