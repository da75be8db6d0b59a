// Launcher view 5 and the shortcut tables: the assist mode switch, the
// fast-forward speed and the host shortcuts the player binds to a key and a
// controller button or chord (binding itself is the capture's; the buttons
// here only arm it).
#pragma once

struct launcher_model;
struct launcher_theme;
struct assist_pad;

void draw_assist_tools_page(launcher_model* model, const launcher_theme* theme);
void draw_assist_binds(launcher_model* model, const launcher_theme* theme, const char* table_id, int row_limit,
                       bool show_reset);
// The compact twin with the fast-forward block, for the controller page.
void draw_assist_shortcuts(launcher_model* model, const launcher_theme* theme);
void draw_fast_forward(launcher_model* model);
// A typed or dragged speed (times normal): clamped to the range and stored
// as the nearest whole step; NaN and infinity are ignored.
void fast_forward_set(launcher_model* model, float speed);
bool controller_shortcuts_available(const launcher_model* model);
// The same over an explicit list of connected pads.
bool controller_shortcuts_available_with(const launcher_model* model, const assist_pad* pads, int count);
void draw_select_chord_hint(const launcher_model* model, const launcher_theme* theme);
