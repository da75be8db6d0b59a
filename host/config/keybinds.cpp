/*
 * Keeps a table of keyboard scancodes, eight players by sixteen rows, that is loaded from and
 * saved to keybinds.ini. keybinds_init picks the file, resets the table to the defaults and reads
 * the file over it, or writes the defaults when there is no file. keybinds_set changes rows and
 * keybinds_write_form saves the table. keybinds_pad_bits turns the first twelve rows into an SNES
 * button word from a keyboard state. The shared flags present, extended and unsaved decide which
 * players and rows are written and whether keybinds_init keeps the table as it is.
 */
#include "host/config/keybinds.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/config/config_text.h"
#include "host/input/sdl_key_names.h"
#include "platform/files/file_replace.h"
#include "platform/files/paths.h"

namespace {

constexpr int player_count = 8;
constexpr int button_count = 12;  // rows that make the SNES word
constexpr int row_count = keybinds_rows;

// File order of the keys, and the SNES bit each of the first twelve sets.
// l2, r2, l3 and r3 serve consoles with more buttons; they are kept and
// written but set no SNES bit.
const char* const button_keys[row_count] = {"a",     "b",      "x",  "y",    "l",    "r",     "start", "select",
                                            "up",    "down",   "left", "right", "l2", "r2",   "l3",    "r3"};
// Maps each row to its SNES bit in button_keys order: a sets bit 8, b bit 0, start bit 3 and up
// bit 4, so holding a and up gives 0x110.
const int button_bits[button_count] = {8, 0, 9, 1, 10, 11, 3, 2, 4, 5, 6, 7};
// These defaults serve players 1 and 2 only. The empty names leave l3 and r3 unbound.
const char* const default_names[row_count] = {"X",  "Z",    "S",    "A",     "C", "V", "Return", "Right Shift",
                                              "Up", "Down", "Left", "Right", "Q", "E", "",       ""};

// Indexed by player 0..7, then by row; 0 means unbound.
int scancodes[player_count][row_count];
bool present[player_count];  // players 3-8 that have a section in the file
bool extended;               // the file (or the launcher) used l2, r2, l3 or r3
bool unsaved;                // the file lacks bindings the launcher set
std::string file_path = "keybinds.ini";

const char file_header[] =
    "# SNES Controller Keybinds\n"
    "# Edit values to customize. Restart the game to apply.\n"
    "# Use SDL key names. Common: A B C ... Z, 0-9, F1-F12, Up Down Left Right,\n"
    "# Return, Tab, Space, Left Shift, Right Shift, Left Ctrl, Right Ctrl,\n"
    "# Backspace, Escape, Backslash. Use \"None\" to leave a button unbound.\n"
    "#\n"
    "# Both players default to the same keys. A player whose Input source is\n"
    "# Keyboard reads them; so does player 1 on Gamepad until a pad is\n"
    "# assigned to it, and another Gamepad player without a pad once its keys\n"
    "# differ from player 1's. To play two on one keyboard, rebind one.\n"
    "\n";

const char launcher_header[] =
    "# Controller Keybinds\n"
    "# Edit values to customize. Restart the game to apply.\n"
    "# Use SDL key names. Common: A B C ... Z, 0-9, F1-F12, Up Down Left Right,\n"
    "# Return, Tab, Space, Left Shift, Right Shift, Left Ctrl, Right Ctrl,\n"
    "# Backspace, Escape, Backslash. Use \"None\" to leave a button unbound.\n"
    "#\n"
    "# l2/r2/l3/r3 are only used by systems with a deeper button set than\n"
    "# SNES (e.g. PSX L2/R2 shoulders, L3/R3 stick clicks); harmless if unused.\n"
    "#\n"
    "# Both players default to the same keys. A player whose Input source is\n"
    "# Keyboard reads them; so does player 1 on Gamepad until a pad is\n"
    "# assigned to it, and another Gamepad player without a pad once its keys\n"
    "# differ from player 1's. To play two on one keyboard, rebind one.\n"
    "\n";

struct key_alias {
    const char* alias;
    const char* name;
};
// These aliases are looked up only when SDL's own name lookup returns 0.
const key_alias key_aliases[] = {
    {"enter", "Return"},       {"return", "Return"},     {"tab", "Tab"},
    {"space", "Space"},        {"lshift", "Left Shift"}, {"rshift", "Right Shift"},
    {"lctrl", "Left Ctrl"},    {"rctrl", "Right Ctrl"},  {"backslash", "\\"},
    {"escape", "Escape"},      {"esc", "Escape"},        {"backspace", "Backspace"},
};

bool any_bound(int player) {
    for (int b = 0; b < row_count; b++)
        if (scancodes[player][b]) return true;
    return false;
}

void append_player(std::string& out, int player, int rows) {
    char line[128];
    std::snprintf(line, sizeof line, "[player%d]\n", player + 1);
    out += line;
    for (int b = 0; b < rows; b++) {
        // A scancode whose name is empty is written as "None". The key is padded to seven columns
        // so the "=" signs line up.
        std::string name = sdl_scancode_name(scancodes[player][b]);
        std::snprintf(line, sizeof line, "%-7s = %s\n", button_keys[b],
                      name.empty() ? "None" : name.c_str());
        out += line;
    }
    out += '\n';
}

}  // namespace

void text_trim(char* text) {
    char* start = text;
    while (*start && std::isspace((unsigned char)*start)) start++;
    size_t n = std::strlen(start);
    while (n && std::isspace((unsigned char)start[n - 1])) n--;
    // The trimmed text is moved to the front of the same buffer, so the caller's pointer stays
    // valid. The regions overlap, which needs memmove.
    std::memmove(text, start, n);
    text[n] = 0;
}

int key_name_parse(const char* text) {
    // Names longer than 31 characters are refused. A result of 0 means unbound, so "None" and an
    // unknown name give the same value.
    if (!text || !text[0] || std::strlen(text) > 31) return 0;
    if (int scancode = sdl_scancode_from_name(text)) return scancode;
    for (const key_alias& a : key_aliases)
        if (text_ieq(text, a.alias)) return sdl_scancode_from_name(a.name);
    return 0;
}

void keybinds_defaults() {
    extended = false;
    unsaved = false;
    for (int p = 1; p <= player_count; p++) keybinds_player_defaults(p);
}

void keybinds_player_defaults(int player) {
    // Players outside 2..8 map to index 0 (player 1), the same mapping keybinds_get, keybinds_set
    // and keybinds_pad_bits use.
    const int p = player >= 2 && player <= player_count ? player - 1 : 0;
    // Only players 3-8 lose their present mark; players 1 and 2 are always written.
    if (p >= 2) present[p] = false;
    for (int b = 0; b < row_count; b++)
        scancodes[p][b] = p < 2 && default_names[b][0] ? sdl_scancode_from_name(default_names[b]) : 0;
}

int keybinds_get(int player, int row) {
    const int p = player >= 2 && player <= player_count ? player - 1 : 0;
    return row >= 0 && row < row_count ? scancodes[p][row] : 0;
}

void keybinds_set(int player, int row, int scancode) {
    const int p = player >= 2 && player <= player_count ? player - 1 : 0;
    if (row < 0 || row >= row_count) return;
    // The file holds key names: a key without a name of its own (SDL leaves
    // some unnamed, e.g. the ISO key beside Left Shift) would be written as
    // "None" and lost at the next start, so it is not bound at all.
    if (scancode != 0 && key_name_parse(sdl_scancode_name(scancode).c_str()) != scancode) return;
    scancodes[p][row] = scancode;
    // Setting any of l2-r3 makes the host form write all sixteen rows from then on.
    if (row >= button_count) extended = true;
}

std::string keybinds_path_for(const std::string& folder) {
    if (folder.empty()) return "keybinds.ini";
    std::string path = folder;
    // A folder already ending in either separator gets none added, so "games/" gives
    // "games/keybinds.ini".
    if (path.back() != '/' && path.back() != '\\') path += '/';
    path += "keybinds.ini";
    return path.size() >= 512 ? "keybinds.ini" : path;
}

std::string keybinds_home_path(const std::string& program_folder) {
    if (program_folder.empty() || platform_folder_writable(program_folder))
        return keybinds_path_for(program_folder);
    // Where config.ini, rom.cfg and the saves went instead.
    std::error_code error;
    // When the working folder cannot be found, the path falls back to plain "keybinds.ini".
    const std::string working = std::filesystem::current_path(error).string();
    return keybinds_path_for(error ? std::string() : working);
}

std::string keybinds_source_path(const std::string& program_folder, const std::string& home) {
    std::error_code error;
    // The error_code overloads report a failure as false instead of throwing, so a file that
    // cannot be checked counts as absent.
    if (std::filesystem::exists(home, error) || program_folder.empty()) return home;
    const std::string beside_program = keybinds_path_for(program_folder);
    return std::filesystem::exists(beside_program, error) ? beside_program : home;
}

const std::string& keybinds_file_path() { return file_path; }

void keybinds_mark_unsaved() { unsaved = true; }

void keybinds_init(const char* folder) {
    // The executable's real folder: argv[0] is wrong after a chdir or when
    // the program was found through PATH.
    const std::string program_folder = folder ? std::string(folder) : platform_exe_dir();
    // file_path is set before the unsaved check, so keybinds_file_path reports the home file even
    // when the table is kept.
    file_path = keybinds_home_path(program_folder);
    if (unsaved) {
        // The player sees these in the launcher; the file would undo them.
        std::fprintf(stderr, "[Keybinds] %s lacks the bindings set in the launcher; they are used for this run\n",
                     file_path.c_str());
        return;
    }
    // The defaults are loaded first, so any rows and players the file leaves out keep their
    // default keys.
    keybinds_defaults();
    const std::string source = keybinds_source_path(program_folder, file_path);
    if (keybinds_read(source.c_str())) return;
    // errno is saved at once, before the write or the message below can change it.
    const int why = errno;
    if (why == ENOENT) {
        // A missing source is created at the home path, not beside the program.
        keybinds_write(file_path.c_str());
        return;
    }
    // The player's file stays as it is: it may only be unreadable for now.
    std::fprintf(stderr,
                 "[Keybinds] %s cannot be read (%s); the default keys are used and the file is left as it is\n",
                 source.c_str(), std::strerror(why));
}

int keybinds_read(const char* path) {
    char* text = read_file_or_die(path, nullptr);
    if (!text) return 0;
    int player = -1;
    int line_number = 0;
    // The text is split in place: each line feed is overwritten with a terminator and the cursor
    // moves past it. The loop ends at the final terminator, or after a last line that has no line
    // feed.
    char* cursor = text + utf8_bom_length(text);
    while (cursor && *cursor) {
        char* line = cursor;
        line_number++;
        char* end = std::strchr(cursor, '\n');
        if (end) {
            *end = 0;
            cursor = end + 1;
        } else {
            cursor = nullptr;
        }
        // Lines are cut to 255 characters before trimming; the trim also removes a trailing
        // carriage return.
        if (std::strlen(line) > 255) line[255] = 0;
        text_trim(line);
        if (!line[0] || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // Everything from "]" on is dropped. A header lacking "]" is read as all of its
            // remaining text.
            if (char* close = std::strchr(line, ']')) *close = 0;
            const char* name = line + 1;
            // Every header resets player, so settings under an unknown section, like those before
            // the first header, are skipped.
            player = -1;
            if (text_ieq(name, "player1")) player = 0;
            if (text_ieq(name, "player2")) player = 1;
            if (const char* digit = text_iprefix(name, "player")) {
                // Only a single digit 3..8 after "player" selects a player, so "player9" and
                // "player31" select none.
                if (digit[0] >= '3' && digit[0] <= '8' && !digit[1]) {
                    player = digit[0] - '1';
                    // present is set here on reading and is cleared only by
                    // keybinds_player_defaults.
                    present[player] = true;
                }
            }
            continue;
        }
        char* equals = std::strchr(line, '=');
        if (player < 0 || !equals) continue;
        *equals = 0;
        char* key = line;
        char* value = equals + 1;
        text_trim(key);
        text_trim(value);
        // Keys are lowercased to match button_keys exactly. Values keep their case for
        // key_name_parse.
        for (char* c = key; *c; c++) *c = (char)std::tolower((unsigned char)*c);
        for (int b = 0; b < row_count; b++) {
            if (std::strcmp(key, button_keys[b]) != 0) continue;
            // A later line for the same button overwrites an earlier one.
            scancodes[player][b] = key_name_parse(value);
            if (b >= button_count) extended = true;
            if (!scancodes[player][b] && !text_ieq(value, "None"))
                std::fprintf(stderr,
                             "[Keybinds] %s line %d: '%s' for %s is no key name; the button is left unbound\n",
                             path, line_number, value, key);
        }
    }
    std::free(text);
    std::printf("[Keybinds] Loaded %s\n", path);
    return 1;
}

int keybinds_write(const char* path) { return keybinds_write_form(path, keybinds_form_host); }

int keybinds_write_form(const char* path, keybinds_form form, std::string* why) {
    std::string out = form == keybinds_form_launcher ? launcher_header : file_header;
    // The host form writes twelve rows unless extended is set; the launcher form always writes
    // sixteen.
    const int rows = form == keybinds_form_launcher || extended ? row_count : button_count;
    append_player(out, 0, rows);
    append_player(out, 1, rows);
    for (int p = 2; p < player_count; p++)
        if (present[p] || any_bound(p)) append_player(out, p, rows);
    std::string error;
    if (!platform_replace_file(path, out.data(), out.size(), false, &error)) {
        std::fprintf(stderr, "[Keybinds] Could not write %s (%s)\n", path, error.c_str());
        if (why) *why = error;
        return 0;
    }
    // unsaved is cleared only on success, so after a failed save keybinds_init still keeps the
    // launcher's table.
    unsaved = false;
    std::printf("[Keybinds] Wrote %s\n", path);
    return 1;
}

uint16_t keybinds_pad_bits(const uint8_t* state, int player) {
    int p = player >= 2 && player <= player_count ? player - 1 : 0;
    uint16_t bits = 0;
    const int state_size = sdl_scancode_count();
    for (int b = 0; b < button_count; b++) {
        int scancode = scancodes[p][b];
        // Unbound rows and scancodes outside the state array are skipped. Rows 12-15 never reach
        // the word.
        if (scancode > 0 && scancode < state_size && state[scancode])
            bits |= (uint16_t)(1u << button_bits[b]);
    }
    return bits;
}
