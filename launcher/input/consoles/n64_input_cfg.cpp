/*
 * Holds keyboard and gamepad bindings for 18 N64 inputs with two slots each, in a table filled
 * from defaults and then from input.cfg lines of the form device.input.slot=kind:value. Getters
 * and setters load lazily on first use; each setter or reset rewrites the whole file from the
 * table with n64_cfg_write, so lines it does not produce are not kept. n64_cfg_bind_name turns a
 * kind and value into a label for display. The profile functions act only for gamepad players of
 * an n64 model and keep name, flag and deadzone per device GUID through the tessik_map calls.
 */
#include "launcher/input/consoles/n64_input_cfg.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/input/sdl_key_names.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/options/player_input.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/store/pad_layouts.h"
#include "launcher/input/store/text_file.h"
#include "platform/files/file_replace.h"

namespace {

constexpr int inputs = 18;

// kind 0 is unbound, with value -1 by convention; value is a scancode for kind 1 and a button or
// axis index for the others.
struct entry {
    int kind;
    int value;
};

// Indexed [device][input][slot], device 0 the keyboard and 1 the shared gamepad.
entry table[2][inputs][2];
bool loaded;

const char* const device_names[2] = {"kb", "pad"};
const char* const input_names[inputs] = {"A",        "B",       "Z",          "START",     "DPAD_UP",  "DPAD_DOWN",
                                         "DPAD_LEFT", "DPAD_RIGHT", "L",      "R",         "C_UP",     "C_DOWN",
                                         "C_LEFT",   "C_RIGHT",  "STICK_UP",  "STICK_DOWN", "STICK_LEFT", "STICK_RIGHT"};
// Indexed by kind number; text 0 only appears as the whole field "none".
const char* const kind_texts[8] = {"none", "key", "button", "axis+", "axis-", "joybtn", "joyaxis+", "joyaxis-"};

struct key_default {
    const char* first;
    const char* second;
};
// An empty second name leaves slot 1 unbound, so only Z and START start with two keys.
const key_default key_defaults[inputs] = {
    {"X", ""},     {"Z", ""},    {"Left Shift", "Space"}, {"Return", "Keypad Enter"}, {"Up", ""}, {"Down", ""},
    {"Left", ""},  {"Right", ""}, {"Q", ""},  {"E", ""},  {"I", ""}, {"K", ""}, {"J", ""}, {"L", ""},
    {"W", ""},     {"S", ""},    {"A", ""},  {"D", ""},
};
// Per input, slots 0 and 1 as {kind, value}; Z is bound to axis+ 4 and axis+ 5 at once.
const entry pad_defaults[inputs][2] = {
    {{2, 0}, {0, -1}},  {{2, 1}, {0, -1}},  {{3, 4}, {3, 5}},   {{2, 6}, {0, -1}},  {{2, 11}, {0, -1}},
    {{2, 12}, {0, -1}}, {{2, 13}, {0, -1}}, {{2, 14}, {0, -1}}, {{2, 9}, {0, -1}},  {{2, 10}, {0, -1}},
    {{4, 3}, {0, -1}},  {{3, 3}, {0, -1}},  {{4, 2}, {0, -1}},  {{3, 2}, {0, -1}},  {{4, 1}, {0, -1}},
    {{3, 1}, {0, -1}},  {{4, 0}, {0, -1}},  {{3, 0}, {0, -1}},
};

entry key_entry(const char* name) {
    if (!name[0]) return {0, -1};
    return {1, sdl_scancode_from_name(name)};
}

void device_defaults(int device) {
    for (int i = 0; i < inputs; i++)
        for (int s = 0; s < 2; s++)
            table[device][i][s] =
                device == 0 ? key_entry(s ? key_defaults[i].second : key_defaults[i].first) : pad_defaults[i][s];
}

// A decimal int32 filling the whole text (an optional sign first).
bool parse_number(const std::string& text, int* value) {
    // The running value may reach INT32_MAX + 1, so "-2147483648" parses while "2147483648" passes
    // the loop and is refused after the sign; only digits count, so "", "+" or "12x" fail and
    // leave *value untouched.
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    if (at >= text.size()) return false;
    int64_t number = 0;
    for (; at < text.size(); at++) {
        if (text[at] < '0' || text[at] > '9') return false;
        number = number * 10 + (text[at] - '0');
        if (number > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) number = -number;
    if (number > INT32_MAX || number < INT32_MIN) return false;
    *value = int(number);
    return true;
}

// Trailing CR and LF are cut first, so files with CRLF line ends parse the same; '#' lines are
// comments.
void read_line(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line[0] == '#') return;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return;
    const std::string key = line.substr(0, equals), field = line.substr(equals + 1);
    const size_t first_dot = key.find('.'), last_dot = key.rfind('.');
    // At least two dots are needed: "kb.DPAD_UP.0" splits into device "kb", input "DPAD_UP" and
    // slot 0, and an input holding a dot never matches a name.
    if (first_dot == std::string::npos || first_dot == last_dot) return;
    const std::string device = key.substr(0, first_dot), input = key.substr(first_dot + 1, last_dot - first_dot - 1);
    int slot;
    if (!parse_number(key.substr(last_dot + 1), &slot) || slot < 0 || slot > 1) return;
    int d = -1, i = -1;
    for (int n = 0; n < 2; n++)
        if (device == device_names[n]) d = n;
    for (int n = 0; n < inputs; n++)
        if (input == input_names[n]) i = n;
    if (d < 0 || i < 0) return;
    entry e{0, -1};
    // Device, input and kind names match case-sensitively; a malformed field drops the whole line
    // and keeps the previous entry.
    if (field != "none") {
        const size_t colon = field.find(':');
        if (colon == std::string::npos) return;
        const std::string kind = field.substr(0, colon);
        e.kind = -1;
        for (int k = 1; k < 8; k++)
            if (kind == kind_texts[k]) e.kind = k;
        if (e.kind < 0 || !parse_number(field.substr(colon + 1), &e.value)) return;
    }
    table[d][i][slot] = e;
    // A slot-0 line clears slot 1, so a file listing only slot 0 for START drops the default
    // second key; the writer emits slot 0 before slot 1, so a written slot 1 survives a reload.
    if (slot == 0) table[d][i][1] = {0, -1};
}

void ensure_loaded(const char* path) {
    if (!loaded) n64_cfg_load(path);
}

const char* file_of(const char* path) { return path && *path ? path : "input.cfg"; }

bool usable(const char* name) { return name && name[0] && std::strcmp(name, "Gamepad") != 0; }

// Players are numbered from 1, so player 3 reads pad_guid[2]; an empty GUID means no gamepad
// profile.
bool is_n64_pad_player(const launcher_model* m, int player) {
    return m && m->profile && m->profile->id && !std::strcmp(m->profile->id, "n64") && player >= 1 && player <= 8 &&
           m->settings.pad_guid[player - 1][0];
}

}  // namespace

void n64_cfg_load(const char* path) {
    device_defaults(0);
    device_defaults(1);
    loaded = true;
    std::string text;
    // Defaults stay in place when the file is missing or unreadable.
    if (text_file_load(file_of(path), &text) != text_file_state::read) return;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Each line is cut to 255 characters before parsing.
        read_line(text.substr(start, std::min<size_t>(end - start, 255)));
        start = end + 1;
    }
}

void n64_cfg_unload() { loaded = false; }

void n64_cfg_get(const char* path, int device, int input, int slot, int* kind, int* value) {
    ensure_loaded(path);
    entry e{0, -1};
    if (device >= 0 && device < 2 && input >= 0 && input < inputs && slot >= 0 && slot < 2) e = table[device][input][slot];
    if (kind) *kind = e.kind;
    if (value) *value = e.value;
}

void n64_cfg_set(const char* path, int device, int input, int slot, int kind, int value) {
    ensure_loaded(path);
    if (device < 0 || device > 1 || input < 0 || input >= inputs || slot < 0 || slot > 1) return;
    // kind and value are stored unchecked; the writer turns a kind outside 1..7 into "none".
    table[device][input][slot] = {kind, value};
    n64_cfg_write(path);
}

void n64_cfg_reset(const char* path, int device) {
    ensure_loaded(path);
    if (device < 0 || device > 1) return;
    device_defaults(device);
    n64_cfg_write(path);
}

int n64_cfg_write(const char* path) {
    const char* file = file_of(path);
    // An existing file that cannot be read would lose lines on a rewrite.
    std::string existing;
    if (text_file_load(file, &existing) == text_file_state::unreadable) {
        std::fprintf(stderr, "[pad_binds] %s cannot be read; it is not rewritten\n", file);
        return 0;
    }
    // The file is rebuilt from nothing: this header, then one line per bound entry in device,
    // input and slot order.
    std::string out =
        "# Glimmerstone input bindings - managed by the launcher's\n"
        "# per-controller rebinding menu. Format: <dev>.<input>.<idx>=<field>\n"
        "#   dev:   kb (keyboard) | pad (controller, shared by all gamepads)\n"
        "#   field: key:<scancode> | button:<n> | axis+:<n> | axis-:<n> | none\n";
    char line[96];
    for (int d = 0; d < 2; d++)
        for (int i = 0; i < inputs; i++)
            for (int s = 0; s < 2; s++) {
                const entry& e = table[d][i][s];
                // Unbound entries are left out of the file.
                if (e.kind == 0) continue;
                if (e.kind < 0 || e.kind > 7)
                    std::snprintf(line, sizeof line, "%s.%s.%d=none\n", device_names[d], input_names[i], s);
                else
                    std::snprintf(line, sizeof line, "%s.%s.%d=%s:%d\n", device_names[d], input_names[i], s,
                                  kind_texts[e.kind], e.value);
                out += line;
            }
    std::string error;
    if (!platform_replace_file(file, out.data(), out.size(), false, &error)) {
        std::fprintf(stderr, "[pad_binds] Could not write %s (%s)\n", file, error.c_str());
        return 0;
    }
    return 1;
}

void n64_cfg_bind_name(int kind, int value, char* out, size_t size) {
    // Indices follow SDL's game controller button order, and the axis tables its axis order.
    static const char* const buttons[15] = {"A",  "B",  "X",  "Y",        "Back",       "Guide",      "Start",      "L3",
                                            "R3", "LB", "RB", "D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right"};
    static const char* const axes_plus[6] = {"L-Stick Right", "L-Stick Down", "R-Stick Right", "R-Stick Down", "LT", "RT"};
    static const char* const axes_minus[6] = {"L-Stick Left", "L-Stick Up", "R-Stick Left", "R-Stick Up", "LT", "RT"};
    char text[64];
    switch (kind) {
    case 1: {
        // A code of 0 or below, or one SDL gives no name, shows as "Key N".
        const std::string name = value > 0 ? sdl_scancode_name(value) : "";
        if (name.empty()) std::snprintf(text, sizeof text, "Key %d", value);
        else text_copy(text, sizeof text, name.c_str());
        break;
    }
    // Out-of-range indices fall back to a generic word; triggers read the same for either sign.
    case 2: text_copy(text, sizeof text, value >= 0 && value < 15 ? buttons[value] : "Button"); break;
    case 3: text_copy(text, sizeof text, value >= 0 && value < 6 ? axes_plus[value] : "Axis+"); break;
    case 4: text_copy(text, sizeof text, value >= 0 && value < 6 ? axes_minus[value] : "Axis-"); break;
    case 5: std::snprintf(text, sizeof text, "Btn %d", value); break;
    case 6: std::snprintf(text, sizeof text, "Axis %d+", value); break;
    case 7: std::snprintf(text, sizeof text, "Axis %d-", value); break;
    // Kind 0 and unknown kinds show a dash.
    default: text_copy(text, sizeof text, "—"); break;
    }
    text_copy(out, size, text);
}

void n64_profile_save(launcher_model* m, int player) {
    // Only players whose input_source is 2 are saved.
    if (!is_n64_pad_player(m, player) || m->settings.input_source[player - 1] != 2) return;
    const int p = player - 1;
    const char* guid = m->settings.pad_guid[p];
    // A missing name or the generic "Gamepad" is replaced by device_display_fallback for the GUID.
    const std::string name = usable(m->pad_device_name[p]) ? m->pad_device_name[p] : device_display_fallback(guid);
    // The deadzone is clamped to 0..100: -5 is stored as 0 and 130 as 100.
    const int deadzone = m->settings.deadzone[p] < 0 ? 0 : m->settings.deadzone[p] > 100 ? 100 : m->settings.deadzone[p];
    // The entry keeps the flag it already has, read back just before the write.
    tessik_map_set_entry(input_ini_path_n64(), guid, name.c_str(), tessik_map_has_flag(input_ini_path_n64(), guid),
                         deadzone);
    text_copy(m->pad_device_name[p], sizeof m->pad_device_name[p], name.c_str());
    launcher_binds_refresh(m);
}

void n64_profile_rename(launcher_model* m, int player, const char* name) {
    if (!is_n64_pad_player(m, player) || !name || !*name) return;
    tessik_map_rename(input_ini_path_n64(), m->settings.pad_guid[player - 1], name);
    text_copy(m->pad_device_name[player - 1], sizeof m->pad_device_name[player - 1], name);
}

void n64_profile_delete(launcher_model* m, int player) {
    if (!is_n64_pad_player(m, player)) return;
    char guid[40];
    // A local copy keeps the compared GUID fixed even if switching a player below rewrites its
    // pad_guid.
    text_copy(guid, sizeof guid, m->settings.pad_guid[player - 1]);
    tessik_map_forget(input_ini_path_n64(), guid);
    // Every player on source 2 with this GUID is switched with launcher_set_player_device, not
    // only the given one.
    for (int p = 0; p < launcher_max_players; p++)
        if (m->settings.input_source[p] == 2 && !std::strcmp(m->settings.pad_guid[p], guid))
            launcher_set_player_device(m, p, 1, 0, nullptr, nullptr);
    launcher_binds_refresh(m);
}
