// The launcher's frame loop: events, fonts, one drawn frame, the debug
// script and the swap, until the model asks to play, quit or restart.
#pragma once
#include "launcher/shell/render/gl_texture.h"

struct platform_window;
struct launcher_model;
struct launcher_theme;
struct prep_job;

// The pictures the frame loop loads for the pages (empty when missing).
struct launcher_pictures {
    gl_texture cover;
    gl_texture pad;
    gl_texture pad_analog;
    gl_texture pad_digital;
    gl_texture brand_mark;
    gl_texture wordmark;
    gl_texture verdict_ok;
    gl_texture verdict_warn;
    gl_texture verdict_bad;
    gl_texture verdict_none;
    gl_texture memcard;
    gl_texture cart[5];
    gl_texture tpak_empty;
};
extern launcher_pictures launcher_pics;

// Returns the model_action that ended the loop (never none).
int dvl_backend_run(platform_window* window, launcher_model* model, const launcher_theme* theme);
// Whether gamepad navigation may be on this frame (a pad button was seen and
// no capture runs).
bool dvl_gamepad_nav_allowed(const launcher_model* model, bool pad_button_seen);

// The automatic preparation check: whether it may ask the provider this
// frame (the model's side; the loop adds no active item and no open popup),
// and the asking itself, once per launch path, provider and answer.
bool dvl_auto_prepare_due(const prep_job* job, const launcher_model* model, bool close_requested);
void dvl_auto_prepare(prep_job* job, launcher_model* model);
