// File and folder requests until the desktop pickers and the built-in
// browser are in: every request completes at once as cancelled, and the
// mod resource pickers do nothing. The real pickers replace this file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct launcher_model;
struct mod_resource_info;

struct picker_request {
    int32_t mode = 0;  // 0 open a file, 1 save a file, 2 select a folder
    std::string title;
    std::vector<std::string> patterns;
    std::string description;
    std::string start_folder;
    bool inline_browser = false;
    // Called once: with the chosen path, or with null on cancel.
    std::function<void(const char* path)> completion;
};

// Completes the request with null (cancelled).
void picker_dispatch(launcher_model* model, picker_request request);
void request_open_file(launcher_model* model, const char* title, std::vector<std::string> patterns,
                       const char* description, std::function<void(const char*)> completion);
void request_select_folder(launcher_model* model, const char* title, std::function<void(const char*)> completion);
// No-ops here: no picker opens, the completion is not called.
void pick_mod_resource(launcher_model* model, const char* package, const char* feature,
                       const mod_resource_info& resource, std::function<void(const char* path, bool ok)> completion);
void pick_missing_mod_resources(launcher_model* model, const char* package, const char* feature, int first);
