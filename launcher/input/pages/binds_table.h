// The bindings block of the controller page: the PlayStation pad table, or
// the table of every other profile with one or two key slots and a pad
// column, its "Auto Map All" sequence and the capture status lines.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_binds_block(launcher_model* model, const launcher_theme* theme, int player);
// Test seam: stops a running auto-map.
void binds_auto_map_reset();
