/*
 * Keeps the launcher's view of the SNES keybind table, which the host's keybinds module owns. Load
 * picks the file path, sets the defaults, then reads the file or creates it. Get, set and defaults
 * pass straight through to the table, with the player folded to 1 or 2. Save writes the launcher's
 * form but refuses while the file found at load was unreadable, and any failed or refused save
 * marks the table unsaved and leaves its reason in save_problem.
 */
#include "launcher/input/snes/snes_keyboard.h"

#include <cstdio>
#include <string>

#include "host/config/keybinds.h"
#include "launcher/input/store/text_file.h"
#include "launcher/core/files/last_selection.h"

namespace {

std::string folder_override;
bool folder_overridden;
std::string path = "keybinds.ini";
std::string unreadable_at_load;  // the file that could not be read at load, else empty
std::string save_problem;  // why the last save failed; empty after one that worked

// Label i uses table row snes_rows[i], so the first label listed reads row 8; gba_rows keeps the
// same order without rows 2 and 3.
const int snes_rows[12] = {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7};
const int gba_rows[10] = {8, 9, 10, 11, 0, 1, 4, 5, 6, 7};

// Example: 2 stays 2, while 0, 1 or 3 all become 1.
int player_of(int player) { return player == 2 ? 2 : 1; }

}  // namespace

void snes_keybinds_use_folder(const char* folder) {
    folder_overridden = folder != nullptr;
    folder_override = folder ? folder : "";
}

void snes_keybinds_load() {
    char exe_folder[1024] = "";
    // When exe_dir fails the folder is empty, and the home and source paths are worked out from
    // that empty folder.
    if (!folder_overridden && !exe_dir(exe_folder, sizeof exe_folder)) exe_folder[0] = 0;
    const std::string program_folder = folder_overridden ? folder_override : std::string(exe_folder);
    path = keybinds_home_path(program_folder);
    const std::string source = keybinds_source_path(program_folder, path);
    keybinds_defaults();
    save_problem.clear();
    std::string text;
    const text_file_state state = text_file_load(source.c_str(), &text);
    // Kept so that snes_keybinds_save can refuse to overwrite a file whose players were never
    // read.
    unreadable_at_load = state == text_file_state::unreadable ? source : "";
    // A missing file is written at once with the defaults just set; reading uses source, but the
    // save writes to path.
    if (state == text_file_state::read) keybinds_read(source.c_str());
    else if (state == text_file_state::missing) snes_keybinds_save();
    else std::fprintf(stderr, "[Keybinds] %s cannot be read; it is not rewritten\n", source.c_str());
}

const char* snes_keybinds_path() { return path.c_str(); }

int snes_keybinds_get(int player, int row) { return keybinds_get(player_of(player), row); }

void snes_keybinds_set(int player, int row, int code) { keybinds_set(player_of(player), row, code); }

void snes_keybinds_defaults(int player) { keybinds_player_defaults(player_of(player)); }

int snes_keybinds_save() {
    // Unsaved or not, the game started from this launcher plays with the table.
    if (!unreadable_at_load.empty()) {
        std::fprintf(stderr, "[Keybinds] %s cannot be read; it is not rewritten\n", unreadable_at_load.c_str());
        save_problem = unreadable_at_load + " could not be read when the launcher opened, so it is left as it is";
        keybinds_mark_unsaved();
        return 0;
    }
    if (!keybinds_write_form(path.c_str(), keybinds_form_launcher, &save_problem)) {
        keybinds_mark_unsaved();
        return 0;
    }
    save_problem.clear();
    return 1;
}

const std::string& snes_keybinds_save_problem() { return save_problem; }

int snes_label_rows(bool gba, const int** rows) {
    *rows = gba ? gba_rows : snes_rows;
    return gba ? 10 : 12;
}
