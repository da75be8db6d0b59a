// Launcher view 0: the sections the console's profile lists for its home
// page, stacked on narrow windows and in two columns from 820 wide. The
// game section chooses the game file and shows whether it is the right one.
#pragma once

struct launcher_model;
struct launcher_theme;

// Page-level values (UI thread): the body's height this frame, whether the
// game section fills its column, and whether the save section is drawn in
// the layout for three or more players (it then fills the remaining height).
extern float home_body_height;
extern bool game_section_fills_column;
extern bool home_compact_save;

void draw_home_page(launcher_model* model, const launcher_theme* theme, float window_width);
void draw_game_section(launcher_model* model, const launcher_theme* theme, bool fills_column);
void draw_disc_verdict(launcher_model* model, const launcher_theme* theme, float width);
void verdict_row(const char* label, const char* value, const launcher_theme* theme, bool marked, bool ok);

// The cover's height for a body height and width; below 96 no cover shows.
float game_cover_height(const launcher_model* model, float body_height, float width);
// Height of the controller panel in the layout for three or more players.
float home_controller_height(float height_available, float column_gap);
// The verdict of the disc status: text and colour index (0 muted, 1 good,
// 2 warning, 3 red) and picture index (0 none, 1 ok, 2 warn, 3 bad).
struct disc_verdict_look {
    const char* text;
    int colour;
    int picture;
};
disc_verdict_look disc_verdict_for(const launcher_model* model);
