#include "launcher/core/saves/save_file_actions.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "platform/files/file_replace.h"
#include "platform/files/regular_file.h"

namespace {

constexpr size_t max_backup_path = 599;

void report(launcher_model* model, const char* format, const char* path) {
    std::snprintf(model->job_error, sizeof model->job_error, format, path);
}

bool backup_path(const char* save, std::string* out) {
    *out = std::string(save) + ".bak";
    return out->size() <= max_backup_path;
}

bool same_file(const char* a, const char* b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// The host writes the save as the game would, into the file the game will
// load; the row then shows that file.
void import_through_host(launcher_model* model, const std::vector<uint8_t>& bytes) {
    char written[sizeof model->battery_file_path] = {};
    char error[256] = {};
    const int done = model->battery_files->import(model->file_path, bytes.data(), bytes.size(), written,
                                                  int(sizeof written), error, int(sizeof error));
    launcher_save_path_refresh(model);
    if (!done)
        std::snprintf(model->job_error, sizeof model->job_error, "Could not import the save into %s (%s).",
                      written[0] ? written : model->save_path, error);
}

}  // namespace

bool copy_file(const char* from, const char* to) {
    if (!from || !to || !from[0] || !to[0]) return false;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(from, &bytes)) return false;
    return platform_replace_file(to, bytes.data(), bytes.size(), false) == 1;
}

void launcher_save_path_refresh(launcher_model* model) {
    if (!model || !model->battery_files || !model->battery_files->file_of) return;
    char* path = model->battery_file_path;
    path[0] = 0;
    const int size = int(sizeof model->battery_file_path);
    if (model->file_selected && !model->battery_files->file_of(model->file_path, path, size)) path[0] = 0;
    path[sizeof model->battery_file_path - 1] = 0;
    model->save_path = path;
}

void launcher_save_delete(launcher_model* model) {
    if (!model || !model->save_path || !model->save_path[0] || !platform_regular_file_opens(model->save_path)) return;
    model->job_error[0] = 0;
    std::string backup;
    if (!backup_path(model->save_path, &backup) || !copy_file(model->save_path, backup.c_str())) {
        report(model, "The save file was kept: no backup could be made of %s.", model->save_path);
        return;
    }
    if (!platform_remove_file(model->save_path)) report(model, "Could not delete %s.", model->save_path);
    launcher_save_path_refresh(model);
}

void launcher_save_import(launcher_model* model, const char* source) {
    if (!model || !model->save_path || !model->save_path[0] || !source || !source[0]) return;
    model->job_error[0] = 0;
    const char* save = model->save_path;
    if (same_file(source, save)) return;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(source, &bytes)) {
        report(model, "Could not read %s; the save file is unchanged.", source);
        return;
    }
    if (model->battery_files && model->battery_files->import) {
        import_through_host(model, bytes);
        return;
    }
    if (platform_regular_file_opens(save)) {
        std::string backup;
        if (!backup_path(save, &backup) || !copy_file(save, backup.c_str())) {
            report(model, "The save file was kept: no backup could be made of %s.", save);
            return;
        }
    }
    if (!platform_replace_file(save, bytes.data(), bytes.size(), false))
        report(model, "Could not write %s; the save file is unchanged.", save);
}
