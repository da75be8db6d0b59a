// The accessory pak of one player's cartridge slot: its kind combo on the
// player card and the controller page, and its panel (a header naming the
// player and the pak, then what the pak table row draws).
#pragma once

struct launcher_model;
struct launcher_theme;

// Whether player p has a cartridge slot (below launcher_pak_count).
bool player_has_pak_slot(const launcher_model* model, int player);
void draw_pak_kind_combo(launcher_model* model, int player, float width);
// Nothing when the slot's pak row draws nothing.
void draw_pak_panel(launcher_model* model, const launcher_theme* theme, int player, float width);
// "PLAYER n - LABEL" upper-cased (ASCII letters only) into out.
void pak_panel_title(int player, const char* label, char* out, int size);
