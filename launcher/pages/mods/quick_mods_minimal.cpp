/*
 * Draws only the Quick Mods section header and ignores the model.
 */
#include "launcher/pages/mods/quick_mods_minimal.h"

#include "launcher/shell/widgets.h"

void draw_quick_mods(launcher_model*) { section_header("Quick Mods"); }
