// Turns one emoji sequence into a colour bitmap of a given pixel height: a
// flag from the bundled sheet when it has one, else the installed colour
// emoji font through FreeType, shaped by HarfBuzz so that joined sequences,
// keycaps, skin tones and flags become the font's single ligature.
#pragma once
#include <cstddef>

#include "launcher/shell/fonts/emoji_bitmap.h"

bool emoji_rasterize(const char* sequence, size_t length, int pixel_height, emoji_bitmap* out);
// Probes once: the colour font opens and draws U+1F600.
void emoji_backend_probe();
bool emoji_backend_available();
// "freetype", or "none" when no colour emoji font could be used.
const char* emoji_backend_name();
// Uses that font file from now on ("" finds "Noto Color Emoji" as before)
// and probes again; the summary line is printed again for the new choice.
void emoji_backend_use_font(const char* path);
// Prints "[dvl] color emoji backend: ...; flags: ..." once per backend choice.
void emoji_backend_summary_once();
