// Quick Mods until it lands (the mods-pages issue replaces this file): only
// its header.
#pragma once

struct launcher_model;

void draw_quick_mods(launcher_model* model);
