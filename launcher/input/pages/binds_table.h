// The bindings block of the controller page: the PlayStation pad table, or
// the table of every other profile with one or two key slots and a pad
// column, its "Auto Map All" sequence and the capture status lines.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_binds_block(launcher_model* model, const launcher_theme* theme, int player);
// Test seam: stops a running auto-map.
void binds_auto_map_reset();
// Whether the page's "Auto Map All" sequence runs (pad navigation stays off).
bool binds_auto_map_running();

// "Input Profile Saved!" for 2.5 seconds after a save, per variant.
enum { saved_profile = 0, saved_psx_pad = 1, saved_psx_keys = 2 };
void binds_saved_message_show(int which);
void binds_saved_message_draw(int which);
