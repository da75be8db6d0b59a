// The home page's section rows: the game section with the page's
// fill-height flag, the ONLINE name field and the "save" section (memory
// card columns with Quick Mods, or the SAVES panel).
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_game_section_row(launcher_model* model, const launcher_theme* theme);
void draw_identity_section(launcher_model* model, const launcher_theme* theme);
void draw_save_section(launcher_model* model, const launcher_theme* theme);

// The memory-card layout for a width: columns in all and per row, and the
// column width.
struct memcard_columns {
    int columns;
    int per_row;
    float width;
};
memcard_columns memcard_column_layout(const launcher_model* model, float available_width, float gap);
