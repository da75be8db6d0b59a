// The first-run setup wizard: build tools, BIOS, game file or disc set and
// generation, one modal step at a time, and the "Setup progress" modal that
// replaces it while a launcher job runs. It does no work itself: every step
// follows from the model's flags and every button calls a model operation,
// a picker or the built-in browser.
#pragma once
#include <cstddef>

struct launcher_model;
struct launcher_theme;

void draw_setup_wizard(launcher_model* model, const launcher_theme* theme);
void draw_setup_progress(launcher_model* model, const launcher_theme* theme);
void draw_setup_discs(launcher_model* model, const launcher_theme* theme, const char* const* patterns, int count,
                      const char* description, const char* note);
// 1 PlayStation, 2 Game Boy Advance, 3 Super Nintendo, 0 any other console
// (case-insensitive search of the console name, first match in that order).
int setup_console_kind(const char* console_name);
// The status cut to what fits `line_count` wrapped lines of `wrap_width`
// in the current font: the longest prefix that fits with "…" appended,
// cut before a UTF-8 lead byte; the whole text when it fits.
void setup_status_fit(const char* status, float wrap_width, int line_count, char* out, size_t size);
// Why the confirm button is disabled, or null.
const char* setup_confirm_tooltip(const launcher_model* model, char* buffer, size_t size);
