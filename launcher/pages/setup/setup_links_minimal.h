// What the setup wizard needs from the home and settings pages until they
// land (they replace this file): game-file and BIOS requests that complete
// as cancelled, and a disc verdict that draws nothing.
#pragma once
#include <cstdint>

#include "launcher/shell/pickers/picker_request.h"

struct launcher_theme;

void game_file_request_init(picker_request* request, launcher_model* model, const char* title,
                            const char* const* patterns, int32_t count, const char* description, bool is_inline);
void request_game_file(launcher_model* model, const char* title, const char* const* patterns, int32_t count,
                       const char* description, bool is_inline);
void request_bios_file(launcher_model* model, const char* title, bool is_inline);
void draw_disc_verdict(launcher_model* model, const launcher_theme* theme, float width);
