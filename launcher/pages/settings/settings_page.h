// Launcher view 1: the settings sections of the console's profile in a left
// column, a right column and a full-width block below.
#pragma once

struct launcher_model;
struct launcher_theme;

// Whether the page used two columns this frame (the section frames read it:
// in one column the video and audio panels size to their content).
extern bool settings_two_columns;

void draw_settings_page(launcher_model* model, const launcher_theme* theme);
// Whether the page has room for two columns in width.
bool settings_fit_two_columns(float width, const launcher_theme* theme);
// The video section has optional rows (it then sizes to its content).
bool video_is_tall(const launcher_model* model);
// The audio section has optional rows.
bool audio_is_tall(const launcher_model* model);
