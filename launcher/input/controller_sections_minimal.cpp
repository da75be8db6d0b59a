/*
 * Stands in for the controller sections: both draw functions do nothing.
 */
#include "launcher/input/controller_sections_minimal.h"

void draw_controller_section(launcher_model*, const launcher_theme*) {}
void draw_controller_config(launcher_model*, const launcher_theme*) {}
