// The modal shown instead of the pages while a launch preparation runs.
#pragma once

struct launcher_theme;

// Draws the modal of launcher_prep_job (nothing without one). The theme
// may be null: ImGui's own colours are used.
void draw_prepare_modal(const launcher_theme* theme);
