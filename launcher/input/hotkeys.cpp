/*
 * Maps the 18 host hotkeys to their [KeyMap] names in config.ini and keeps the model's 32-byte
 * labels for them. Loading sets the default labels first. It then scans the config text line by
 * line, follows only the [KeyMap] section and overrides the labels of matching keys. Setting a
 * hotkey writes one key through binds_config_set and updates that label directly.
 */
#include "launcher/input/hotkeys.h"

#include <SDL.h>

#include <string>

#include "host/config/config_text.h"
#include "host/input/sdl_key_names.h"
#include "launcher/core/launcher_model.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/store/text_file.h"

namespace {

// name is the [KeyMap] key, matched without regard to case; label is the default text, empty where
// none is given.
struct hotkey_row {
    const char* name;
    const char* label;
};
const hotkey_row hotkeys[launcher_hotkeys] = {
    {"Fullscreen", "Alt+Return"}, {"Reset", "Ctrl+R"},     {"Pause", "Shift+P"},     {"PauseDimmed", "P"},
    {"Turbo", "Tab"},             {"WindowBigger", ""},    {"WindowSmaller", ""},    {"VolumeUp", "Keypad +"},
    {"VolumeDown", "Keypad -"},   {"DisplayPerf", "F"},    {"ToggleRenderer", "R"},  {"SolarBrighter", ""},
    {"SolarDimmer", ""},          {"SolarLive", ""},       {"Rewind", "F8"},         {"SaveStateMenu", "F7"},
    {"OpenLauncher", "Ctrl+L"},   {"TurboToggle", "F9"},
};

// Strips trailing spaces, tabs and carriage returns, so CRLF files parse like LF ones; an
// all-blank string becomes empty.
std::string trim_end(std::string text) {
    const size_t last = text.find_last_not_of(" \t\r");
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text;
}

}  // namespace

const char* hotkey_name(int hotkey) { return hotkey >= 0 && hotkey < launcher_hotkeys ? hotkeys[hotkey].name : nullptr; }

void hotkey_labels_load(launcher_model* m) {
    if (!m) return;
    // Defaults go in first, so a missing file or a missing key still leaves every label set.
    for (int i = 0; i < launcher_hotkeys; i++) text_copy(m->hotkey_labels[i], 32, hotkeys[i].label);
    std::string text;
    if (!binds_config_text(&text)) return;
    bool inside = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // After the last line, end + 1 passes the size and the loop ends.
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line = trim_end(line.substr(first));
        if (line.empty() || line[0] == '#') continue;
        // Headers as the game reads them: a broken one opens no section.
        std::string name;
        if (const ini_header header = ini_header_of(line, &name); header != ini_header::none) {
            // Any other header, including [KeyMap] under a different spelling, closes the section,
            // so keys that follow it are skipped.
            inside = header == ini_header::named && text_ieq(name.c_str(), "KeyMap");
            continue;
        }
        const size_t equals = line.find('=');
        if (!inside || equals == std::string::npos) continue;
        const std::string key = trim_end(line.substr(0, equals));
        std::string value = line.substr(equals + 1);
        // The value is trimmed of leading spaces, cut at the first '#', then trimmed at the end: "
        // Ctrl+R  # reset" gives "Ctrl+R".
        const size_t value_start = value.find_first_not_of(' ');
        value = value_start == std::string::npos ? "" : value.substr(value_start);
        if (value.find('#') != std::string::npos) value.resize(value.find('#'));
        const size_t value_end = value.find_last_not_of(' ');
        value.resize(value_end == std::string::npos ? 0 : value_end + 1);
        // There is no break, and later lines overwrite earlier ones, so the last line for a key in
        // the file wins.
        for (int i = 0; i < launcher_hotkeys; i++) {
            if (!text_ieq(key.c_str(), hotkeys[i].name)) continue;
            // An empty value, None or (unbound), in any case, all show as (unbound).
            const bool unbound = value.empty() || text_ieq(value.c_str(), "None") || text_ieq(value.c_str(), "(unbound)");
            text_copy(m->hotkey_labels[i], 32, unbound ? "(unbound)" : value.c_str());
        }
    }
}

void hotkey_set(launcher_model* m, int hotkey, int32_t keycode, uint16_t modifiers) {
    if (!m || hotkey < 0 || hotkey >= launcher_hotkeys) return;
    std::string text;
    // A keycode that SDL cannot name gives an empty name and unbinds, the same as keycode 0.
    const std::string name = keycode ? sdl_key_name(keycode) : "";
    if (!name.empty()) {
        // Prefixes always come in the order Ctrl, Alt, Shift, as in the default "Alt+Return".
        // KMOD_CTRL covers both Ctrl keys, and likewise for Alt and Shift.
        if (modifiers & KMOD_CTRL) text += "Ctrl+";
        if (modifiers & KMOD_ALT) text += "Alt+";
        if (modifiers & KMOD_SHIFT) text += "Shift+";
        text += name;
        if (text.size() > 63) text.resize(63);
    }
    binds_config_set("KeyMap", hotkeys[hotkey].name, text.empty() ? "None" : text.c_str());
    text_copy(m->hotkey_labels[hotkey], 32, text.empty() ? "(unbound)" : text.c_str());
}
