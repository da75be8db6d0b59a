// The settings sections besides video: audio, input, hotkeys, system (BIOS)
// and the cartridge solar sensor. Each draws inside the child its section
// row opened.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_audio_section(launcher_model* model, const launcher_theme* theme);
void draw_input_section(launcher_model* model, const launcher_theme* theme);
void draw_hotkeys_section(launcher_model* model, const launcher_theme* theme);
void draw_system_section(launcher_model* model, const launcher_theme* theme);
void draw_solar_section(launcher_model* model, const launcher_theme* theme);

// The BIOS row of a game that names its BIOS.
void draw_bios_row(launcher_model* model, const launcher_theme* theme);
// Asks for a BIOS file; the choice goes to launcher_bios_select.
void request_bios_file(launcher_model* model, const char* title, bool inline_browser);

// The hotkeys the section lists: bit i set shows hotkey i.
unsigned hotkeys_shown_mask(const launcher_model* model);
// Columns of the hotkey table for an available width: 1 to 3.
int hotkey_table_columns(float available_width);
