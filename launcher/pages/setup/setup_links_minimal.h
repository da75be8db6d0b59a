// What the setup wizard needs from the pickers, the built-in browser and the
// home page until those land (they replace this file): picker requests are
// dropped (their completion runs with no path, as on cancel), the browser is
// never open and the disc verdict draws nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct launcher_model;
struct launcher_theme;

struct picker_request {
    int32_t mode = 0;  // 0 open, 1 save, 2 folder
    std::string title;
    std::vector<std::string> patterns;
    std::string description;
    std::string start_folder;
    bool in_page = false;
    std::function<void(const char*)> completion;
};

struct builtin_picker_state {
    bool open = false;
    bool in_page = false;
};
extern builtin_picker_state builtin_picker;

void picker_dispatch(launcher_model* model, picker_request request);
void draw_builtin_browser(const launcher_theme* theme, bool modal);
void game_file_request_init(picker_request* request, launcher_model* model, const char* title,
                            const char* const* patterns, int32_t count, const char* description, bool in_page);
void request_game_file(launcher_model* model, const char* title, const char* const* patterns, int32_t count,
                       const char* description, bool in_page);
void request_bios_file(launcher_model* model, const char* title, bool in_page);
void draw_disc_verdict(launcher_model* model, const launcher_theme* theme, float width);
