// The bundled sheet of country flags: 26 x 26 cells, row = first letter,
// column = second letter, used in place of the emoji font's flags.
#pragma once
#include <cstddef>

#include "launcher/shell/fonts/emoji_bitmap.h"

// Loads a PNG whose sides are multiples of 26 (at least 26); false leaves no sheet.
bool flag_sheet_load(const char* path);
bool flag_sheet_loaded();
// Drops the sheet.
void flag_sheet_unload();
// Exactly two regional indicators (8 bytes): their letters A..Z.
bool flag_pair_decode(const char* sequence, size_t length, char* first, char* second);
// Whether the sheet's cell for the pair has any visible pixel.
bool flag_sheet_has(char first, char second);
// The pair's cell scaled to height h (area average, alpha weighted).
bool flag_sheet_rasterize(char first, char second, int h, emoji_bitmap* out);
