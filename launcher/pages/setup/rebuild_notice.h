// The notice at the launcher's start after a rebuild that failed once the
// launcher had ended: the rebuild ran unseen or in a window since closed.
#pragma once

struct launcher_model;
struct launcher_theme;

// Draws the notice while the model holds a failure text; "OK" clears it.
// True while it shows (the other modals wait).
bool draw_rebuild_failure_notice(launcher_model* model, const launcher_theme* theme);
