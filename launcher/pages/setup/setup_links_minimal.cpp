#include "launcher/pages/setup/setup_links_minimal.h"

void game_file_request_init(picker_request* request, launcher_model*, const char* title, const char* const* patterns,
                            int32_t count, const char* description, bool is_inline) {
    *request = picker_request{};
    request->title = title ? title : "";
    for (int32_t i = 0; patterns && i < count; ++i)
        if (patterns[i]) request->patterns.emplace_back(patterns[i]);
    request->description = description ? description : "";
    request->is_inline = is_inline;
}

void request_game_file(launcher_model*, const char*, const char* const*, int32_t, const char*, bool) {}

void request_bios_file(launcher_model*, const char*, bool) {}

void draw_disc_verdict(launcher_model*, const launcher_theme*, float) {}
