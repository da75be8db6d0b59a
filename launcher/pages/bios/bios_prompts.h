// The two BIOS questions: "Switch BIOS?" when a newly chosen BIOS needs a
// rebuild, and "BIOS not ready to Play" when PLAY meets such a BIOS. The
// model's flags open and close them; the buttons call its BIOS operations.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_switch_bios_modal(launcher_model* model, const launcher_theme* theme);
void draw_bios_not_ready_modal(launcher_model* model, const launcher_theme* theme);
