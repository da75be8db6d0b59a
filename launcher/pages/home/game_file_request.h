// Asking for the game file: the request the game section, the setup wizard
// and the lobby room hand to the pickers, and its completion.
#pragma once

#include "launcher/shell/pickers/picker_request.h"

struct launcher_model;

struct game_file_filter {
    const char* const* patterns;
    int count;
    const char* description;
};
// The config's patterns when it has at least one, else the profile's, else none.
game_file_filter game_file_filter_for(const launcher_model* model);

// Fills a request for the game file, without a completion.
void game_file_request_init(picker_request* out, const launcher_model* model, const char* title,
                            const char* const* patterns, int count, const char* description, bool inline_browser);
// Fills, completes with game_file_chosen and dispatches a request.
void request_game_file(launcher_model* model, const char* title, const char* const* patterns, int count,
                       const char* description, bool inline_browser);
// "Select <media noun>" with the console's patterns.
void pick_game_file(launcher_model* model);
// The completion: a chosen path selects the file; a cancel (null) does nothing.
void game_file_chosen(launcher_model* model, const char* path);
