// The settings page's DISPLAY section: an extended layout as soon as any of
// the richer video options is offered, a basic one otherwise. Every row
// reads the model's settings copy and changes it through the model.
#pragma once

struct launcher_model;
struct launcher_theme;

void draw_video_section(launcher_model* model, const launcher_theme* theme);
bool video_has_extended_options(const launcher_model* model);

void draw_fullscreen_row(launcher_model* model, const launcher_theme* theme);
void draw_aspect_row(launcher_model* model, const launcher_theme* theme);
void draw_runahead_row(launcher_model* model, const launcher_theme* theme);
// Draws the disabled "Off" VSync row when an enabled mod forces VSync off.
bool draw_vsync_override_row(launcher_model* model, const launcher_theme* theme);
float vsync_combo_width(const launcher_theme* theme);

// A row's control: a button of the option's widest label that cycles it.
using cycle_advance_fn = void (*)(launcher_model* model);
using cycle_label_fn = const char* (*)(const launcher_model* model);
// The widest label the option reaches.
float cycle_choices_width(const launcher_model* model, cycle_advance_fn advance, cycle_label_fn label);
// Label, then the button (id scope: scope, or the label); true when pressed.
bool draw_cycle_row(launcher_model* model, const launcher_theme* theme, const char* label, const char* scope,
                    cycle_advance_fn advance, cycle_label_fn value, bool enabled = true);
// Label, then a checkbox with a hidden label; true when clicked.
bool draw_switch_row(const launcher_theme* theme, const char* label, const char* id, bool on, bool enabled = true,
                     float control_width = 0.0f);
