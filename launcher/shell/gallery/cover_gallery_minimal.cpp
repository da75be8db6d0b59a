/*
 * Draws only the start-up cover art at the given size; the model is not read.
 */
#include "launcher/shell/gallery/cover_gallery_minimal.h"

#include "launcher/shell/frame_loop.h"
#include "launcher/shell/widgets.h"

void draw_cover_gallery(launcher_model*, float height, float width) {
    draw_cover_image(launcher_pics.cover, height, width);
}
