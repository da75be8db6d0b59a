// The "tpak" section: one panel per cartridge slot whose pak state has a
// drawn row, side by side as the width allows; the Transfer Pak panel shows
// the slot's cartridge and battery save and asks for new ones.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_pak_panels(launcher_model* model, const launcher_theme* theme);
void draw_transfer_pak_panel(launcher_model* model, const launcher_theme* theme, int slot);

// Which cartridge picture the slot shows: 1..4 the probed colour, 0 the
// empty cartridge.
int transfer_pak_cart_icon(const launcher_model* model, int slot);
// Panels per row for count panels in width w with gap between them.
int pak_panel_columns(int count, float width, float gap);
