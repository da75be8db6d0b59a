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
bool unreadable_at_load;

const int snes_rows[12] = {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7};
const int gba_rows[10] = {8, 9, 10, 11, 0, 1, 4, 5, 6, 7};

int player_of(int player) { return player == 2 ? 2 : 1; }

}  // namespace

void snes_keybinds_use_folder(const char* folder) {
    folder_overridden = folder != nullptr;
    folder_override = folder ? folder : "";
}

void snes_keybinds_load() {
    char program_folder[1024] = "";
    if (!folder_overridden && !exe_dir(program_folder, sizeof program_folder)) program_folder[0] = 0;
    path = keybinds_path_for(folder_overridden ? folder_override : std::string(program_folder));
    keybinds_defaults();
    std::string text;
    const text_file_state state = text_file_load(path.c_str(), &text);
    unreadable_at_load = state == text_file_state::unreadable;
    if (state == text_file_state::read) keybinds_read(path.c_str());
    else if (state == text_file_state::missing) snes_keybinds_save();
    else std::fprintf(stderr, "[Keybinds] %s cannot be read; it is not rewritten\n", path.c_str());
}

const char* snes_keybinds_path() { return path.c_str(); }

int snes_keybinds_get(int player, int row) { return keybinds_get(player_of(player), row); }

void snes_keybinds_set(int player, int row, int code) { keybinds_set(player_of(player), row, code); }

void snes_keybinds_defaults(int player) { keybinds_player_defaults(player_of(player)); }

int snes_keybinds_save() {
    if (unreadable_at_load) {
        std::fprintf(stderr, "[Keybinds] %s cannot be read; it is not rewritten\n", path.c_str());
        return 0;
    }
    return keybinds_write_form(path.c_str(), keybinds_form_launcher);
}

int snes_label_rows(bool gba, const int** rows) {
    *rows = gba ? gba_rows : snes_rows;
    return gba ? 10 : 12;
}
