/*
 * Keeps the NES keyboard bindings for four players, twelve camera keys and two Zapper switches in
 * memory, loaded from a keybinds.ini file of key names. Loading sets defaults first, creates the
 * whole file from them when it is missing, and otherwise reads the [playerN], [zapper] and
 * [camera] sections. Setters update the table, then edit single lines through ini_set_as_read,
 * which finds them with the same nes_line_view the loader uses. The functions taking a
 * launcher_model act only for an nes profile without settings bindings and copy camera codes into
 * the model's labels.
 */
#include "launcher/input/consoles/nes_bindings.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/config/ini_set.h"
#include "host/config/keybinds.h"
#include "host/input/sdl_key_names.h"
#include "launcher/core/launcher_model.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/store/text_file.h"
#include "platform/files/file_replace.h"

namespace {

constexpr int players = 4;
constexpr int buttons = 8;
constexpr int camera_keys = 12;

const char* const button_keys[buttons] = {"up", "down", "left", "right", "a", "b", "start", "select"};
// Order of the buttons in a written player section.
const int write_order[buttons] = {4, 5, 7, 6, 0, 1, 2, 3};
// Players 0 and 1 only; players 2 and 3 start unbound with code 0.
const char* const defaults[2][buttons] = {
    {"Up", "Down", "Left", "Right", "Z", "X", "Return", "\\"},
    {"W", "S", "A", "D", "K", "L", "\\", "Right Shift"},
};
const char* const camera_names[camera_keys] = {"look_up",   "look_down",      "look_left",     "look_right",
                                               "roll_left", "roll_right",     "zoom_in",       "zoom_out",
                                               "sprite_smaller", "sprite_larger", "reset",    "toggle"};
const char* const camera_defaults[camera_keys] = {"Keypad 8", "Keypad 2", "Keypad 4", "Keypad 6", "Keypad 7", "Keypad 9",
                                                  "Keypad +", "Keypad -", "Keypad 1", "Keypad 3", "Keypad 5", "Keypad 0"};

int keys[players][buttons];
int camera[camera_keys];
// Marks camera lines found in the file, so the loader can add the absent ones.
bool camera_present[camera_keys];
bool zapper_mouse = true, zapper_crosshair = true;
bool loaded;

// Codes of 0 or below and codes SDL cannot name become "None".
std::string name_of(int code) {
    const std::string name = code > 0 ? sdl_scancode_name(code) : "";
    return name.empty() ? "None" : name;
}

// The file holds key names: a key SDL gives no name of its own would be
// written as "None" and lost at the next start, so it is not bound at all.
bool file_can_name(int code) { return code == 0 || key_name_parse(name_of(code).c_str()) == code; }

void player_defaults(int p) {
    for (int b = 0; b < buttons; b++) keys[p][b] = p < 2 ? sdl_scancode_from_name(defaults[p][b]) : 0;
}

void camera_defaults_all() {
    for (int k = 0; k < camera_keys; k++) camera[k] = sdl_scancode_from_name(camera_defaults[k]);
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Only the first 15 characters count, lower-cased: "TRUE", "1" and "Yes" turn it on; "on", "false"
// or anything else turns it off.
bool is_on(std::string value) {
    value = value.substr(0, 15);
    for (char& c : value) c = char(std::tolower((unsigned char)c));
    return value == "true" || value == "1" || value == "yes";
}

// One line as the loader sees it: its first 255 characters with the white
// space around them cut; headers are named up to ']', setting keys are
// lower-cased. Edits go through the same view, so they land where the
// loader looks.
struct nes_line {
    ini_line_view view;
    std::string value;
};

nes_line nes_line_of(const std::string& raw) {
    const std::string line = trim(raw.substr(0, 255));
    nes_line out;
    if (line.empty() || line[0] == '#' || line[0] == ';') return out;
    if (line[0] == '[') {
        const size_t close = line.find(']');
        // A header without ']' takes the rest of the line as its name; header names keep their
        // case.
        out.view = {ini_line_view::header, line.substr(1, close == std::string::npos ? std::string::npos : close - 1)};
        return out;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return out;
    std::string key = trim(line.substr(0, equals));
    // Keys are lower-cased, so "Up = X" matches "up"; values keep their case.
    for (char& c : key) c = char(std::tolower((unsigned char)c));
    out.view = {ini_line_view::setting, key};
    out.value = trim(line.substr(equals + 1));
    return out;
}

// Passed to ini_set_as_read so edits find lines the way the loader does.
ini_line_view nes_line_view(const std::string& raw) { return nes_line_of(raw).view; }

void read_file(const std::string& text) {
    // p is read only in a player section, which always sets it first.
    enum { none, player, zapper, cam } section = none;
    int p = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const nes_line line = nes_line_of(text.substr(start, end - start));
        start = end + 1;
        const std::string& name = line.view.name;
        if (line.view.kind == ini_line_view::header) {
            section = none;
            // Only "player1" to "player4" exactly; any other header, "Player1" included, closes
            // the current section.
            if (name.size() == 7 && name.rfind("player", 0) == 0 && name[6] >= '1' && name[6] <= '4') {
                section = player;
                p = name[6] - '1';
            } else if (name == "zapper") {
                section = zapper;
            } else if (name == "camera") {
                section = cam;
            }
            continue;
        }
        // Settings before the first header or under an unknown header are ignored; a later line
        // for the same key overrides an earlier one.
        if (section == none || line.view.kind != ini_line_view::setting) continue;
        if (section == player) {
            // The value is parsed as a key name, and whatever key_name_parse returns is stored.
            for (int b = 0; b < buttons; b++)
                if (name == button_keys[b]) keys[p][b] = key_name_parse(line.value.c_str());
        } else if (section == cam) {
            for (int k = 0; k < camera_keys; k++)
                if (name == camera_names[k]) {
                    camera[k] = key_name_parse(line.value.c_str());
                    camera_present[k] = true;
                }
        } else if (name == "mouse") {
            zapper_mouse = is_on(line.value);
        } else if (name == "crosshair") {
            zapper_crosshair = is_on(line.value);
        }
    }
}

// Text of a new file built from the current table; the gamepad sections are fixed text, not kept
// in memory, and are written only here.
std::string whole_file() {
    std::string out =
        "# NES Controller Keybinds\n"
        "# Edit key names to customize. Use SDL key names.\n"
        "# Common keys: Z, X, Tab, Return, Up, Down, Left, Right\n"
        "# A, B, C, ..., W, S, D, K, L, Space, Left Shift, Right Shift\n"
        "\n";
    for (int p = 0; p < players; p++) {
        out += "[player" + std::to_string(p + 1) + "]\n";
        for (int b : write_order) out += std::string(button_keys[b]) + " = " + name_of(keys[p][b]) + "\n";
        out += "\n";
    }
    out += "[zapper]\n"
           "# Mouse as the Zapper light gun (default on for Zapper games):\n"
           "# left click = trigger, mouse position = aim.  Set false to disable.\n"
           "mouse = " + std::string(zapper_mouse ? "true" : "false") + "\n"
           "# Show a crosshair at the aim point (and hide the OS cursor).\n"
           "crosshair = " + std::string(zapper_crosshair ? "true" : "false") + "\n\n";
    out += "[camera]\n# Optional Voxel/3D camera keys. Gamepad look defaults to the right stick.\n";
    for (int k = 0; k < camera_keys; k++) out += std::string(camera_names[k]) + " = " + name_of(camera[k]) + "\n";
    out += "\n"
           "# Gamepad bindings (SDL game-controller button names).\n"
           "# Values may list multiple buttons separated by commas, e.g. \"a, b\".\n"
           "# Valid names: a b x y back start guide leftshoulder rightshoulder\n"
           "#   leftstick rightstick dpup dpdown dpleft dpright (use \"none\" to unbind).\n"
           "# deadzone: left-stick threshold 0-32767.  analog: stick also moves the d-pad.\n"
           "# Names are positional (a=bottom, b=right, x=left, y=top on an Xbox pad).\n"
           "\n";
    // Two identical gamepad sections, [gamepad1] and [gamepad2].
    for (int g = 1; g <= 2; g++)
        out += "[gamepad" + std::to_string(g) +
               "]\na = a,b\nb = x,y\nselect = back\nstart = start\nup = dpup\ndown = dpdown\nleft = dpleft\n"
               "right = dpright\ndeadzone = 16000\nanalog = true\n\n";
    return out;
}

const char* file_of(const char* path) { return path && *path ? path : "keybinds.ini"; }

// Failures are only reported; the in-memory value stays changed.
void set_key(const char* path, const char* section, const char* key, const std::string& value) {
    std::string error;
    if (!ini_set_as_read(file_of(path), section, key, value.c_str(), nes_line_view, &error))
        std::fprintf(stderr, "[Keybinds] Could not write %s (%s)\n", file_of(path), error.c_str());
}

// The table comes from the path of the first call; later paths are ignored until
// nes_keybinds_unload.
void ensure_loaded(const char* path) {
    if (!loaded) nes_keybinds_load(path);
}

// True only for an "nes" profile whose bindings do not come from settings.
bool nes_file_model(const launcher_model* m) {
    return m && m->profile && m->profile->id && !std::strcmp(m->profile->id, "nes") && !m->settings_bindings;
}

}  // namespace

void nes_keybinds_load(const char* path) {
    // Defaults first, so anything absent from the file, or every value when the file can't be
    // read, keeps them.
    for (int p = 0; p < players; p++) player_defaults(p);
    camera_defaults_all();
    for (bool& present : camera_present) present = false;
    zapper_mouse = zapper_crosshair = true;
    loaded = true;
    std::string text;
    const text_file_state state = text_file_load(file_of(path), &text);
    // A missing file is created whole from the defaults just set, and nothing is read.
    if (state == text_file_state::missing) {
        const std::string out = whole_file();
        std::string error;
        if (!platform_replace_file(file_of(path), out.data(), out.size(), false, &error))
            std::fprintf(stderr, "[Keybinds] Could not write %s (%s)\n", file_of(path), error.c_str());
        return;
    }
    // An unreadable file is left untouched and the defaults stay in use.
    if (state == text_file_state::unreadable) {
        std::fprintf(stderr, "[Keybinds] %s cannot be read; it is not rewritten\n", file_of(path));
        return;
    }
    read_file(text);
    // Camera keys absent from the file are written with their default codes, one set_key call
    // each.
    for (int k = 0; k < camera_keys; k++)
        if (!camera_present[k]) set_key(path, "camera", camera_names[k], name_of(camera[k]));
}

void nes_keybinds_unload() { loaded = false; }

int nes_keybinds_get(const char* path, int player, int button) {
    ensure_loaded(path);
    return player >= 0 && player < players && button >= 0 && button < buttons ? keys[player][button] : 0;
}

void nes_keybinds_set(const char* path, int player, int button, int code) {
    ensure_loaded(path);
    // Out-of-range players or buttons, and codes the file could not name back, are refused before
    // the table changes.
    if (player < 0 || player >= players || button < 0 || button >= buttons || !file_can_name(code)) return;
    keys[player][button] = code;
    // Section is "player" plus the 1-based number: player 0, button 4 writes "a" under [player1].
    set_key(path, ("player" + std::to_string(player + 1)).c_str(), button_keys[button], name_of(code));
}

void nes_keybinds_reset(const char* path, int player) {
    ensure_loaded(path);
    if (player < 0 || player >= players) return;
    player_defaults(player);
    // Each of the eight lines is written by its own set_key call.
    for (int b = 0; b < buttons; b++)
        set_key(path, ("player" + std::to_string(player + 1)).c_str(), button_keys[b], name_of(keys[player][b]));
}

int nes_camera_get(const char* path, int key) {
    ensure_loaded(path);
    // Out-of-range keys read as code 0.
    return key >= 0 && key < camera_keys ? camera[key] : 0;
}

void nes_camera_set(const char* path, int key, int code) {
    ensure_loaded(path);
    if (key < 0 || key >= camera_keys || !file_can_name(code)) return;
    camera[key] = code;
    set_key(path, "camera", camera_names[key], name_of(code));
}

void nes_camera_reset(const char* path) {
    ensure_loaded(path);
    camera_defaults_all();
    for (int k = 0; k < camera_keys; k++) set_key(path, "camera", camera_names[k], name_of(camera[k]));
}

void nes_zapper_get(const char* path, int* mouse, int* crosshair) {
    ensure_loaded(path);
    if (mouse) *mouse = zapper_mouse;
    if (crosshair) *crosshair = zapper_crosshair;
}

void nes_zapper_set(const char* path, int mouse, int crosshair) {
    ensure_loaded(path);
    // Any nonzero argument means on.
    zapper_mouse = mouse != 0;
    zapper_crosshair = crosshair != 0;
    set_key(path, "zapper", "mouse", zapper_mouse ? "true" : "false");
    set_key(path, "zapper", "crosshair", zapper_crosshair ? "true" : "false");
}

void nes_camera_labels(launcher_model* m) {
    if (!nes_file_model(m)) return;
    // The path comes from binds_keybinds_path; the first get may load that file into the shared
    // table.
    const char* path = binds_keybinds_path("keybinds.ini");
    // Each label has 32 bytes and takes key_code_name's text for the stored code.
    for (int k = 0; k < camera_keys; k++)
        text_copy(m->camera_labels[k], 32, key_code_name(nes_camera_get(path, k)).c_str());
}

void nes_camera_reset_model(launcher_model* m) {
    if (!nes_file_model(m)) return;
    nes_camera_reset(binds_keybinds_path("keybinds.ini"));
    nes_camera_labels(m);
}

void nes_camera_set_model(launcher_model* m, int key, int code) {
    if (!nes_file_model(m) || key < 0 || key >= camera_keys) return;
    const char* path = binds_keybinds_path("keybinds.ini");
    nes_camera_set(path, key, code);
    // The label is read back from the table, so a refused code leaves the previous key's name.
    text_copy(m->camera_labels[key], 32, key_code_name(nes_camera_get(path, key)).c_str());
}
