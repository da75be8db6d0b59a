/*
 * Each launcher page draws only its section header, so a change of view still shows. The model,
 * theme and window width are ignored.
 */
#include "launcher/pages/pages_minimal.h"

#include "launcher/shell/widgets.h"

void draw_home_page(launcher_model*, const launcher_theme*, float) { section_header("GAME"); }
void draw_settings_page(launcher_model*, const launcher_theme*) { section_header("SETTINGS"); }
void draw_controller_page(launcher_model*, const launcher_theme*) { section_header("CONTROLLER"); }
void draw_mods_page(launcher_model*, const launcher_theme*) { section_header("MODS"); }
void draw_assist_tools_page(launcher_model*, const launcher_theme*) { section_header("ASSIST TOOLS"); }
