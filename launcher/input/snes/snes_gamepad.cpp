/*
 * Reads and edits the SNES pad layout in the config text through binds_config_text and
 * binds_config_set, re-parsing the whole text on every query via config_lines and section_value.
 * Map lines are kept in the host's order, and label_positions converts a launcher label index into
 * a host slot for snes_pad_map_set and snes_pad_labels. Per-controller profiles live in
 * [Controller.<guid>] sections. Applying one copies its Controls line into [GamepadMap] and loads
 * the deadzone and name, then refreshes the binds; save writes these back, rename marks the name
 * custom, and delete blanks the keys.
 */
#include "launcher/input/snes/snes_gamepad.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/config/config_text.h"
#include "launcher/core/launcher_model.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/store/text_file.h"

namespace {

// Defaults in host order; any slot that a stored line leaves out keeps its default.
const char* const default_entries[snes_pad_entries] = {"DpadUp", "DpadDown", "DpadLeft", "DpadRight", "Back", "Start",
                                                       "B",      "A",        "Y",        "X",         "Lb",   "Rb"};
// Host position of each launcher label (Up, Down, Left, Right, A, B, X, Y,
// L, R, Start, Select).
const int label_positions[snes_pad_entries] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 5, 4};
// Indexed by the SDL button number a capture reports as kind 1; indices outside 0..14 are
// rejected.
const char* const button_entries[15] = {"A",  "B",  "X",  "Y",      "Back",     "Guide",    "Start",    "L3",
                                        "R3", "Lb", "Rb", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};

// Zero-based player: 1 maps to ControlsP2 and any other value to Controls.
const char* line_key(int player) { return player == 1 ? "ControlsP2" : "Controls"; }

// player is 1-based here and also needs a non-empty pad GUID in slot player - 1.
bool is_snes_player(const launcher_model* m, int player) {
    return m && m->profile && m->profile->id && std::strcmp(m->profile->id, "snes") == 0 && (player == 1 || player == 2) &&
           m->settings.pad_guid[player - 1][0];
}

// config.ini's lines, each with leading blanks and tabs skipped and
// trailing blanks, tabs and carriage returns cut; empty lines vanish.
std::vector<std::string> config_lines() {
    std::string text;
    std::vector<std::string> lines;
    // A failed read yields no lines, so every lookup then returns "".
    if (!binds_config_text(&text)) return lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        // The last non-blank character cannot be before first, so the length is at least 1.
        const size_t last = line.find_last_not_of(" \t\r");
        lines.push_back(line.substr(first, last - first + 1));
    }
    return lines;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The value of the first matching key in the named section ("" when none).
std::string section_value(const char* section, const char* key, bool cut_at_hash) {
    bool inside = false;
    std::string name;
    for (const std::string& line : config_lines()) {
        // Headers as the game reads them: a broken one opens no section.
        if (const ini_header header = ini_header_of(line, &name); header != ini_header::none) {
            // Any header closes the current section; the name match is case-insensitive.
            inside = header == ini_header::named && text_ieq(name.c_str(), section);
            continue;
        }
        // Comments are recognised only at the start of a trimmed line.
        if (!inside || line[0] == '#' || line[0] == ';') continue;
        const size_t equals = line.find('=');
        // Keys compare case-insensitively after trimming; the first match returns, so later
        // duplicates are ignored.
        if (equals == std::string::npos || !text_ieq(trim(line.substr(0, equals)).c_str(), key)) continue;
        std::string value = line.substr(equals + 1);
        // Only map lines drop an inline "#" comment; profile values keep any "#".
        if (cut_at_hash && value.find('#') != std::string::npos) value.resize(value.find('#'));
        return trim(value);
    }
    return "";
}

std::string join(const char entries[snes_pad_entries][48]) {
    std::string text;
    for (int i = 0; i < snes_pad_entries; i++) {
        if (i) text += ", ";
        text += entries[i];
    }
    // Capping at 767 characters leaves room for a terminator in a 768-byte buffer such as the one
    // snes_profile_apply reads into.
    if (text.size() > 767) text.resize(767);
    return text;
}

int clamp_percent(int value) { return value < 0 ? 0 : value > 100 ? 100 : value; }

}  // namespace

void snes_pad_map_get(int player, char out[snes_pad_entries][48]) {
    for (int i = 0; i < snes_pad_entries; i++) text_copy(out[i], 48, default_entries[i]);
    const std::string value = section_value("GamepadMap", line_key(player), true);
    if (value.empty()) return;
    size_t start = 0;
    // Missing entries keep their defaults and extra ones are ignored. For example, "A,B" sets slot
    // 0 to "A" and slot 1 to "B": start becomes 4, past the length of 3, so the loop stops. An
    // empty piece between commas stores "" (unbound).
    for (int i = 0; i < snes_pad_entries && start <= value.size(); i++) {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos) comma = value.size();
        text_copy(out[i], 48, trim(value.substr(start, comma - start)).c_str());
        start = comma + 1;
    }
}

int snes_pad_map_write(int player, const char entries[snes_pad_entries][48]) {
    return binds_config_set("GamepadMap", line_key(player), join(entries).c_str());
}

int snes_pad_map_reset(int player) {
    char entries[snes_pad_entries][48];
    for (int i = 0; i < snes_pad_entries; i++) text_copy(entries[i], 48, default_entries[i]);
    return snes_pad_map_write(player, entries);
}

int snes_pad_map_set(launcher_model* model, int player, int label, int kind, int index, int sign) {
    // player is zero-based here. Kind 0 clears the slot, and kind 2 is expressible only for axes 4
    // and 5 with a non-negative sign, as L2 and R2. Any other source returns 0 before anything is
    // written.
    if (player < 0 || player > 1 || label < 0 || label >= snes_pad_entries) return 0;
    const char* entry = nullptr;
    if (kind == 0) entry = "";
    else if (kind == 1 && index >= 0 && index < 15) entry = button_entries[index];
    else if (kind == 2 && sign >= 0 && index == 4) entry = "L2";
    else if (kind == 2 && sign >= 0 && index == 5) entry = "R2";
    if (!entry) return 0;
    char entries[snes_pad_entries][48];
    snes_pad_map_get(player, entries);
    // The label is turned into its host slot; for example, label 4 (A) writes slot 6.
    text_copy(entries[label_positions[label]], 48, entry);
    snes_pad_map_write(player, entries);
    if (model) text_copy(model->pad_labels[player][label], 32, snes_pad_entry_name(entry));
    return 1;
}

// Lookup is case-insensitive, Lb and Rb are shown as L1 and R1, and unknown entries come back
// unchanged.
const char* snes_pad_entry_name(const char* entry) {
    struct entry_name {
        const char* entry;
        const char* name;
    };
    static const entry_name names[] = {
        {"DpadUp", "D-Pad Up"}, {"DpadDown", "D-Pad Down"}, {"DpadLeft", "D-Pad Left"}, {"DpadRight", "D-Pad Right"},
        {"Back", "Back"},       {"Guide", "Guide"},         {"Start", "Start"},         {"L1", "L1"},
        {"Lb", "L1"},           {"R1", "R1"},               {"Rb", "R1"},               {"L2", "L2"},
        {"R2", "R2"},           {"L3", "L3"},               {"R3", "R3"},
    };
    if (!entry || !*entry) return "(unbound)";
    for (const entry_name& n : names)
        if (text_ieq(entry, n.entry)) return n.name;
    return entry;
}

void snes_pad_labels(int player, char out[snes_pad_entries][32]) {
    char entries[snes_pad_entries][48];
    snes_pad_map_get(player, entries);
    for (int i = 0; i < snes_pad_entries; i++) text_copy(out[i], 32, snes_pad_entry_name(entries[label_positions[i]]));
}

int snes_profile_get(const char* guid, const char* key, char* out, size_t size) {
    // out is cleared first, so a failed lookup leaves it empty.
    text_copy(out, size, "");
    if (!guid || !*guid || !key) return 0;
    const std::string section = std::string("Controller.") + guid;
    const std::string value = section_value(section.c_str(), key, false);
    text_copy(out, size, value.c_str());
    return !value.empty();
}

// player is 1-based. Controls is copied only when the profile has one, and a missing deadzone
// falls back to 10. The refresh at the end rebuilds the player's binds from the changed settings.
void snes_profile_apply(launcher_model* m, int player) {
    if (!is_snes_player(m, player)) return;
    const char* guid = m->settings.pad_guid[player - 1];
    char value[768];
    if (snes_profile_get(guid, "Controls", value, sizeof value))
        binds_config_set("GamepadMap", line_key(player - 1), value);
    m->settings.deadzone[player - 1] =
        snes_profile_get(guid, "Deadzone", value, sizeof value) ? clamp_percent(parse_int_saturating(value)) : 10;
    if (snes_profile_get(guid, "Name", value, sizeof value))
        text_copy(m->pad_device_name[player - 1], sizeof m->pad_device_name[player - 1], value);
    launcher_binds_refresh_player(m, player);
}

void snes_profile_save(launcher_model* m, int player) {
    if (!is_snes_player(m, player)) return;
    const std::string section = std::string("Controller.") + m->settings.pad_guid[player - 1];
    char entries[snes_pad_entries][48];
    // Reads the map line with the zero-based index that matches this 1-based player.
    snes_pad_map_get(player - 1, entries);
    binds_config_set(section.c_str(), "Controls", join(entries).c_str());
    binds_config_set(section.c_str(), "Deadzone",
                     std::to_string(clamp_percent(m->settings.deadzone[player - 1])).c_str());
    // An empty device name is not saved, so any stored Name is left as it is.
    if (m->pad_device_name[player - 1][0]) binds_config_set(section.c_str(), "Name", m->pad_device_name[player - 1]);
}

void snes_profile_rename(launcher_model* m, int player, const char* name) {
    if (!is_snes_player(m, player) || !name || !*name) return;
    const std::string section = std::string("Controller.") + m->settings.pad_guid[player - 1];
    binds_config_set(section.c_str(), "Name", name);
    // NameCustom = 1 records that the name was set by the user.
    binds_config_set(section.c_str(), "NameCustom", "1");
    text_copy(m->pad_device_name[player - 1], sizeof m->pad_device_name[player - 1], name);
}

void snes_profile_delete(launcher_model* m, int player) {
    if (!is_snes_player(m, player)) return;
    const std::string section = std::string("Controller.") + m->settings.pad_guid[player - 1];
    // Keys are blanked rather than removed, and NameCustom goes back to 0.
    binds_config_set(section.c_str(), "Controls", "");
    binds_config_set(section.c_str(), "Name", "");
    binds_config_set(section.c_str(), "Deadzone", "");
    binds_config_set(section.c_str(), "NameCustom", "0");
}
