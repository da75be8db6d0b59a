/*
 * Provides the picker entry points with no dialog behind them, so every request is completed at
 * once as cancelled. The request_* helpers fill a picker_request, turning a null title and
 * description into empty strings, and pass it to picker_dispatch, which calls the completion with
 * null. builtin_picker_open does the same.
 */
#include "launcher/shell/pickers/picker_request_minimal.h"

#include <utility>

bool picker_dialog_failed = false;

namespace {

// A request without a completion is simply dropped.
void complete_cancelled(picker_request& request) {
    if (request.completion) request.completion(nullptr);
}

picker_request make_request(int32_t mode, const char* title, std::vector<std::string> patterns,
                            const char* description, std::function<void(const char*)> completion) {
    picker_request request;
    request.mode = mode;
    request.title = title ? title : "";
    request.patterns = std::move(patterns);
    request.description = description ? description : "";
    request.completion = std::move(completion);
    return request;
}

}  // namespace

void picker_dispatch(launcher_model*, picker_request request) { complete_cancelled(request); }

void request_open_file(launcher_model* model, const char* title, std::vector<std::string> patterns,
                       const char* description, std::function<void(const char*)> completion) {
    picker_dispatch(model, make_request(0, title, std::move(patterns), description, std::move(completion)));
}

void request_save_file(launcher_model* model, const char* title, std::vector<std::string> patterns,
                       const char* description, std::function<void(const char*)> completion) {
    picker_dispatch(model, make_request(1, title, std::move(patterns), description, std::move(completion)));
}

void request_select_folder(launcher_model* model, const char* title, std::function<void(const char*)> completion) {
    picker_dispatch(model, make_request(2, title, {}, nullptr, std::move(completion)));
}

// Returns true; nothing in this file consults it.
bool picker_native_available() { return true; }

void builtin_picker_open(launcher_model*, picker_request request) { complete_cancelled(request); }
