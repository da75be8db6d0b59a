// The renderer choices the launcher offers and how a choice maps onto
// [Graphics] Renderer and OutputMethod.
#pragma once

constexpr int renderer_list_capacity = 12;

struct renderer_entry {
    char id[32];
    char name[32];
};

// Builds the list once: "auto", "opengl", then SDL's render drivers in SDL's
// order (OpenGL variants left out, they are covered by "opengl").
void renderer_list_init();
int renderer_list_count();
const renderer_entry* renderer_list_entry(int index);
// The display names, for the launcher.
const char* const* renderer_list_names();

// Index of the configured renderer: [Graphics] Renderer, else derived from
// OutputMethod. An id that is not in the list gives 0 (Auto) with a warning.
int renderer_config_index();
// Applies a choice: stores its id in [Graphics] Renderer and sets
// OutputMethod (an out-of-range index means entry 0).
void renderer_request_apply(int index);
