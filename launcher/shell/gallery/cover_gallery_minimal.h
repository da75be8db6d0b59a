// The cover gallery until it lands (the fonts, pickers and gallery issue
// replaces this file): the start-up cover art, or the drawn placeholder.
#pragma once

struct launcher_model;

void draw_cover_gallery(launcher_model* model, float height, float width);
