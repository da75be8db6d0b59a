// Quick Mods: the pinned mod features with one switch each, beside the
// memory cards of the home page.
#pragma once

struct launcher_model;

void draw_quick_mods(launcher_model* model);
