/*
 * Provides do-nothing versions of the picker, the built-in browser, the BIOS picker and the disc
 * verdict. A dispatched request's completion runs at once with a null path, which is the same
 * signal a cancelled pick gives, and the other functions draw or change nothing.
 */
#include "launcher/pages/setup/setup_links_minimal.h"

builtin_picker_state builtin_picker;

void picker_dispatch(launcher_model*, picker_request request) {
    // The completion runs synchronously inside the caller's frame, so every completion lambda must
    // accept a null path.
    if (request.completion) request.completion(nullptr);
}

void draw_builtin_browser(const launcher_theme*, bool) {}

void game_file_request_init(picker_request* request, launcher_model*, const char* title, const char* const* patterns,
                            int32_t count, const char* description, bool in_page) {
    *request = picker_request{};
    request->title = title ? title : "";
    for (int32_t i = 0; patterns && i < count; ++i)
        if (patterns[i]) request->patterns.emplace_back(patterns[i]);
    request->description = description ? description : "";
    request->in_page = in_page;
}

void request_game_file(launcher_model* model, const char* title, const char* const* patterns, int32_t count,
                       const char* description, bool in_page) {
    picker_request request;
    game_file_request_init(&request, model, title, patterns, count, description, in_page);
    picker_dispatch(model, std::move(request));
}

void request_bios_file(launcher_model*, const char*, bool) {}

void draw_disc_verdict(launcher_model*, const launcher_theme*, float) {}
