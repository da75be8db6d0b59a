/*
 * Turns open-file and folder requests into picker_request records for picker_dispatch, mapping a
 * null title and description to empty strings. The mod resource pickers do nothing.
 */
#include "launcher/shell/pickers/pickers_minimal.h"

#include <utility>

void request_open_file(launcher_model* model, const char* title, std::vector<std::string> patterns,
                       const char* description, std::function<void(const char*)> completion) {
    picker_request request;
    request.mode = 0;
    request.title = title ? title : "";
    request.patterns = std::move(patterns);
    request.description = description ? description : "";
    request.completion = std::move(completion);
    picker_dispatch(model, std::move(request));
}

// Mode 2 asks for a folder; no patterns or description are set.
void request_select_folder(launcher_model* model, const char* title, std::function<void(const char*)> completion) {
    picker_request request;
    request.mode = 2;
    request.title = title ? title : "";
    request.completion = std::move(completion);
    picker_dispatch(model, std::move(request));
}

// Returns without a picker and never calls the completion.
void pick_mod_resource(launcher_model*, const char*, const char*, const mod_resource_info&,
                       std::function<void(const char*, bool)>) {}

void pick_missing_mod_resources(launcher_model*, const char*, const char*, int) {}
