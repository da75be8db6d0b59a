// The controller sections until they land (the input-bindings issue
// replaces this file): they draw nothing.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_controller_section(launcher_model* model, const launcher_theme* theme);
void draw_controller_config(launcher_model* model, const launcher_theme* theme);
