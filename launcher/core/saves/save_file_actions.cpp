/*
 * Carries out the save row's Clear and Import actions on model->save_path and writes each outcome
 * into save_told, with save_told_warns set for anything that did not go through. When the model
 * has host battery_files callbacks, the host's clear or import does the work, and show_host_result
 * re-points save_path and relays the host's message. Otherwise delete_with_backup renames the save
 * to "<save>.bak", and import_with_backup copies the save there before replacing it.
 * launcher_save_path_refresh runs on each selection change and points save_path into
 * battery_file_path for the new game.
 */
#include "launcher/core/saves/save_file_actions.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/play/launch_readiness.h"
#include "platform/files/file_replace.h"
#include "platform/files/file_status.h"
#include "platform/files/regular_file.h"

namespace {

// Longest backup path accepted; a longer one makes backup_path fail, and the action is refused
// rather than run without a backup.
constexpr size_t max_backup_path = 599;

// Formats one message with a single %s into save_told, cut to that buffer's size, and sets whether
// the row shows it as a warning.
void tell(launcher_model* model, bool warns, const char* format, const char* path) {
    std::snprintf(model->save_told, sizeof model->save_told, format, path);
    model->save_told_warns = warns ? 1 : 0;
}

// "/g/zelda.srm" gives "/g/zelda.srm.bak" (16 characters, so true); on false, out still holds the
// over-long path.
bool backup_path(const char* save, std::string* out) {
    *out = std::string(save) + ".bak";
    return out->size() <= max_backup_path;
}

// True only when both paths exist and name the same file; a missing path or any filesystem error
// counts as different.
bool same_file(const char* a, const char* b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Without the host's file_of callback this does nothing and save_path stays as it was; otherwise
// save_path ends up pointing at the model's own battery_file_path buffer.
void point_at_battery_file(launcher_model* model) {
    if (!model->battery_files || !model->battery_files->file_of) return;
    char* path = model->battery_file_path;
    // Emptied first, so the no-selection and refused cases end with an empty path without asking
    // the host.
    path[0] = 0;
    const int size = int(sizeof model->battery_file_path);
    // A file the launcher refuses to start never runs, so it has no battery file.
    if (model->file_selected && !launcher_file_refused(model) &&
        !model->battery_files->file_of(model->file_path, path, size))
        path[0] = 0;
    // Terminates the last byte in case the host filled the whole buffer without a terminator.
    path[sizeof model->battery_file_path - 1] = 0;
    model->save_path = path;
}

// The host has chosen the file again and acted on it or not: the row shows
// the file chosen now and what the host said.
void show_host_result(launcher_model* model, int code, const char* told) {
    // Re-read because the host may have chosen a different battery file at the click.
    point_at_battery_file(model);
    text_copy(model->save_told, sizeof model->save_told, told[0] ? told : "Nothing was done.");
    // Only battery_action_done is shown plainly; every other code is a warning, whatever the
    // host's wording.
    model->save_told_warns = code == battery_action_done ? 0 : 1;
}

// Something but a regular file in the backup's place is left as it is,
// never written through (a link): told, and true.
bool backup_place_taken(launcher_model* model, const std::string& backup, const char* not_done) {
    // Null means the helper names no kind, and the action goes on.
    const char* kind = platform_not_a_file_kind(backup);
    if (kind == nullptr) return false;
    std::snprintf(model->save_told, sizeof model->save_told, "%s: %s is %s, which is left as it is, and so is the save.",
                  not_done, backup.c_str(), kind);
    model->save_told_warns = 1;
    return true;
}

void delete_with_backup(launcher_model* model) {
    const char* save = model->save_path;
    // No regular file there: nothing is cleared and save_told is left untouched.
    if (!platform_regular_file_opens(save)) return;
    std::string backup;
    if (!backup_path(save, &backup)) {
        tell(model, true, "Not cleared: no backup could be made of %s.", save);
        return;
    }
    if (backup_place_taken(model, backup, "Not cleared")) return;
    // One rename: whatever the save holds at that moment is what is kept.
    if (!platform_move_replace(save, backup)) {
        // A failed rename while the save's name is still in use means the backup failed; with the
        // name free, the save vanished between the check and the rename.
        tell(model, true,
             platform_name_taken(save) ? "Not cleared: no backup could be made of %s."
                                       : "No save to clear: %s is gone already.",
             save);
        return;
    }
    tell(model, false, "Cleared. The save is kept as %s.bak.", save);
}

// The source is read whole before anything is touched, so an unreadable source leaves save and
// backup as they were. An existing save is copied, not moved, so it stays in place until the new
// bytes replace it; with no save, nothing is backed up.
void import_with_backup(launcher_model* model, const char* source) {
    const char* save = model->save_path;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(source, &bytes)) {
        tell(model, true, "Not imported: %s cannot be read.", source);
        return;
    }
    if (platform_regular_file_opens(save)) {
        std::string backup;
        const bool named = backup_path(save, &backup);
        if (named && backup_place_taken(model, backup, "Not imported")) return;
        // named is false only for an over-long backup path, which gets the same message as a
        // failed copy.
        if (!named || !copy_file(save, backup.c_str())) {
            tell(model, true, "Not imported: no backup could be made of %s.", save);
            return;
        }
    }
    if (!platform_replace_file(save, bytes.data(), bytes.size(), false)) {
        tell(model, true, "Import failed: %s could not be written.", save);
        return;
    }
    tell(model, false, "Imported into %s.", save);
}

}  // namespace

// Null or empty paths fail at once; success needs platform_replace_file to return exactly 1.
bool copy_file(const char* from, const char* to) {
    if (!from || !to || !from[0] || !to[0]) return false;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(from, &bytes)) return false;
    return platform_replace_file(to, bytes.data(), bytes.size(), false) == 1;
}

void launcher_save_path_refresh(launcher_model* model) {
    if (!model) return;
    // Clears the previous game's message so it never shows beside another game's save.
    model->save_told[0] = 0;
    model->save_told_warns = 0;
    point_at_battery_file(model);
}

void launcher_save_delete(launcher_model* model) {
    // Without a save path, Clear does nothing.
    if (!model || !model->save_path || !model->save_path[0]) return;
    if (model->battery_files && model->battery_files->clear) {
        // Zeroed so that if the host writes nothing, show_host_result shows "Nothing was done.".
        char told[sizeof model->save_told] = {};
        const int code = model->battery_files->clear(model->file_path, model->save_path, told, int(sizeof told));
        show_host_result(model, code, told);
        return;
    }
    delete_with_backup(model);
}

void launcher_save_import(launcher_model* model, const char* source) {
    if (!model || !model->save_path || !model->save_path[0] || !source || !source[0]) return;
    // Checked before the host is asked, so neither path copies a save onto itself.
    if (same_file(source, model->save_path)) {
        tell(model, true, "Nothing imported: %s is the save file itself.", source);
        return;
    }
    if (model->battery_files && model->battery_files->import) {
        char told[sizeof model->save_told] = {};
        const int code = model->battery_files->import(model->file_path, model->save_path, source, told,
                                                      int(sizeof told));
        show_host_result(model, code, told);
        return;
    }
    import_with_backup(model, source);
}
