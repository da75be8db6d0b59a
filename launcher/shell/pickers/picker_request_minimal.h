// File and folder pickers until they land (the pickers issue replaces this
// file): the request record the pages fill, and a dispatcher that has no
// dialog to show, so every request completes at once as cancelled.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct launcher_model;

struct picker_request {
    int32_t mode = 0;  // 0 open a file, 1 save a file, 2 select a folder
    std::string title;
    std::vector<std::string> patterns;
    std::string description;
    std::string start_folder;
    bool inline_browser = false;
    // Called exactly once: with the chosen path, or null when cancelled.
    std::function<void(const char* path)> completion;
};

// Set once a request had to fall back to the built-in browser.
extern bool picker_dialog_failed;

void picker_dispatch(launcher_model* model, picker_request request);
void request_open_file(launcher_model* model, const char* title, std::vector<std::string> patterns,
                       const char* description, std::function<void(const char*)> completion);
void request_save_file(launcher_model* model, const char* title, std::vector<std::string> patterns,
                       const char* description, std::function<void(const char*)> completion);
void request_select_folder(launcher_model* model, const char* title, std::function<void(const char*)> completion);
bool picker_native_available();
void builtin_picker_open(launcher_model* model, picker_request request);
