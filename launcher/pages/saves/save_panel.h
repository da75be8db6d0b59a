// The home page's saved-data panels: the game password and battery save
// (draw_save_panel), and one PlayStation memory card slot per panel
// (draw_memcard_slot).
#pragma once
#include <cstddef>

struct launcher_model;
struct launcher_theme;

void draw_save_panel(launcher_model* model, const launcher_theme* theme);
void draw_memcard_slot(launcher_model* model, const launcher_theme* theme, int slot);

// The text when it fits width; else the longest prefix of whole UTF-8
// characters that fits with "…" after it ("…" alone when none does).
const char* ellipsize_right(const char* text, float width, char* buffer, size_t size);
// The card's shown name: the file name of its path, or "Memory Card N".
void memcard_display_name(const launcher_model* model, int slot, char* out, size_t size);
// Used blocks of a 15-bit mask.
int memcard_used_blocks(unsigned mask);
