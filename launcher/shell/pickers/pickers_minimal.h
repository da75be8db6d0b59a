// The mod pages' picker calls until the desktop pickers and the built-in
// browser are in: requests go through the stand-in dispatcher (which
// completes them as cancelled), and the mod resource pickers do nothing.
// The real pickers replace this file.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "launcher/pages/setup/setup_links_minimal.h"

struct launcher_model;
struct mod_resource_info;

void request_open_file(launcher_model* model, const char* title, std::vector<std::string> patterns,
                       const char* description, std::function<void(const char*)> completion);
void request_select_folder(launcher_model* model, const char* title, std::function<void(const char*)> completion);
// No-ops here: no picker opens, the completion is not called.
void pick_mod_resource(launcher_model* model, const char* package, const char* feature,
                       const mod_resource_info& resource, std::function<void(const char* path, bool ok)> completion);
void pick_missing_mod_resources(launcher_model* model, const char* package, const char* feature, int first);
