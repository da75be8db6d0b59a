/*
 * Builds picker requests for the game file and hands them to the pickers. File patterns come from
 * the config or the console profile. The picker starts from the current game file, or else from
 * the RECOMP_DISC_HINT environment variable when it names an existing file. The completion passes
 * the chosen path to launcher_select_file and ignores a cancel.
 */
#include "launcher/pages/home/game_file_request.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "launcher/core/identity/game_identity.h"
#include "launcher/core/launcher_model.h"

namespace {

// A null or empty path is false, and the error_code overload turns filesystem errors into false
// instead of exceptions.
bool is_regular_file(const char* path) {
    if (!path || !path[0]) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && !ec;
}

}  // namespace

// The config's list wins only when it is non-null and has at least one entry. The profile's list
// is checked the same way, and otherwise a null filter with count 0 is returned.
game_file_filter game_file_filter_for(const launcher_model* model) {
    if (model->game_file_patterns && model->game_file_pattern_count >= 1)
        return {model->game_file_patterns, model->game_file_pattern_count, model->game_file_description};
    const system_profile* p = model->profile;
    if (p && p->file_patterns && p->file_pattern_count >= 1)
        return {p->file_patterns, p->file_pattern_count, p->file_description};
    return {nullptr, 0, nullptr};
}

void game_file_request_init(picker_request* out, const launcher_model* model, const char* title,
                            const char* const* patterns, int count, const char* description, bool inline_browser) {
    *out = picker_request{};
    out->mode = 0;
    out->title = title && title[0] ? title : "Select game file";
    // Null entries are skipped; null patterns or a count of 0 or less leave the list empty.
    for (int i = 0; patterns && i < count; ++i)
        if (patterns[i]) out->patterns.emplace_back(patterns[i]);
    if (description) out->description = description;
    const char* hint = std::getenv("RECOMP_DISC_HINT");
    // Only an existing regular file counts; otherwise the start folder keeps its default.
    if (is_regular_file(model->file_path)) out->start_folder = model->file_path;
    else if (is_regular_file(hint)) out->start_folder = hint;
    out->is_inline = inline_browser;
    out->any_length = true;  // the game section explains a path too long to hold
}

void game_file_chosen(launcher_model* model, const char* path) {
    if (path) launcher_select_file(model, path);
}

void request_game_file(launcher_model* model, const char* title, const char* const* patterns, int count,
                       const char* description, bool inline_browser) {
    picker_request request;
    game_file_request_init(&request, model, title, patterns, count, description, inline_browser);
    // The lambda keeps the model pointer, so the model must outlive the pending request.
    request.completion = [model](const char* path) { game_file_chosen(model, path); };
    picker_dispatch(model, std::move(request));
}

void pick_game_file(launcher_model* model) {
    char title[64];
    // An empty noun falls back to "ROM"; a long noun is cut to fit the 64-byte title.
    const char* noun = model->media_noun && model->media_noun[0] ? model->media_noun : "ROM";
    std::snprintf(title, sizeof title, "Select %s", noun);
    const game_file_filter filter = game_file_filter_for(model);
    request_game_file(model, title, filter.patterns, filter.count, filter.description, false);
}
