// The launcher's own prompts drawn after the page and footer of a frame:
// the failed-rebuild notice (alone while it shows), FMV training and timing,
// skipping the launcher on boot, restoring the default settings.
#pragma once

struct launcher_model;
struct launcher_theme;

// Every modal in its order; the frame skips them while a launch
// preparation runs (a PLAY in this frame may just have armed one).
void dvl_draw_modals(launcher_model* model, const launcher_theme* theme);
