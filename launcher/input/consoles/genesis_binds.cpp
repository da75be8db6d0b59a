/*
 * Keeps keyboard codes and gamepad bindings for four players and twelve inputs in memory, filled
 * from defaults and then from the [input.pN] sections of an INI file. The first getter or setter
 * loads lazily through ensure_loaded, and later calls reuse that table whatever path they pass
 * until genesis_binds_unload clears the flag. Each setter and reset changes the table, then calls
 * genesis_section_write, which rereads the file, replaces that player's 24 lines where the loader
 * would find them and adds any that are missing. Loader and writer split lines with the same
 * genesis_line_of, so they agree on sections and keys.
 */
#include "launcher/input/consoles/genesis_binds.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/input/sdl_key_names.h"
#include "launcher/input/store/text_file.h"
#include "platform/files/file_replace.h"

namespace {

constexpr int players = 4;
constexpr int inputs = 12;

// kind 0 is unbound, 1 a gamepad button, 2 an axis whose sign is -1 or +1; sign stays 0 for the
// other kinds.
struct pad_binding {
    int kind, index, sign;
};

const char* const names[inputs] = {"Up", "Down", "Left", "Right", "A", "B", "C", "Start", "X", "Y", "Z", "Mode"};
const char* const key_defaults[2][inputs] = {
    {"Up", "Down", "Left", "Right", "Z", "X", "C", "Return", "A", "S", "D", "Backspace"},
    {"I", "K", "J", "L", "N", "M", "Comma", "Right Shift", "U", "O", "P", "Slash"},
};
// Button index of every player's default pad binding, in the order of names.
const int pad_defaults[inputs] = {11, 12, 13, 14, 1, 0, 2, 6, 3, 9, 10, 4};

int keys[players][inputs];
pad_binding pads[players][inputs];
bool loaded;

const char* file_of(const char* path) { return path && *path ? path : "settings.ini"; }

// Players 0 and 1 get the two keyboard layouts, resolved by name to scancodes; players 2 and 3 get
// key 0. Every player gets a kind 1 button from pad_defaults, e.g. input A becomes button 1.
void player_defaults(int p) {
    for (int i = 0; i < inputs; i++) {
        keys[p][i] = p < 2 ? sdl_scancode_from_name(key_defaults[p][i]) : 0;
        pads[p][i] = {1, pad_defaults[i], 0};
    }
}

// Leading spaces and tabs are cut, trailing ones together with CR and LF; an all-blank line gives
// the empty string.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// One line as the loader sees it: its first 511 characters, trimmed. A
// header needs its ']' and selects a player (0..3) or none (-1); a '[' line
// without ']' is nothing. The writer goes by the same view, so an edit lands
// where the loader looks.
struct genesis_line {
    enum line_kind { other, header, setting } kind = other;
    int player = -1;
    std::string key, value;
};

genesis_line genesis_line_of(const std::string& raw) {
    const std::string line = trim(raw.substr(0, 511));
    genesis_line out;
    if (line.empty() || line[0] == '#' || line[0] == ';') return out;
    if (line[0] == '[') {
        const size_t close = line.find(']');
        if (close == std::string::npos) return out;
        const std::string name = line.substr(1, close - 1);
        out.kind = genesis_line::header;
        // Only exactly "input.p1" to "input.p4" select a player, e.g. "input.p2" gives 1;
        // "input.p5" or "Input.p1" is still a header with player -1, which closes the previous
        // player's section.
        if (name.size() == 8 && name.rfind("input.p", 0) == 0 && name[7] >= '1' && name[7] <= '4')
            out.player = name[7] - '1';
        return out;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return out;
    out.kind = genesis_line::setting;
    out.key = trim(line.substr(0, equals));
    out.value = trim(line.substr(equals + 1));
    return out;
}

void read_file(const std::string& text) {
    int p = -1;
    // p tracks the current section, so settings before any header or under a non-player header are
    // skipped; a later line for the same key overwrites an earlier one.
    for (const std::string& raw : text_lines(text, true)) {
        const genesis_line line = genesis_line_of(raw);
        if (line.kind == genesis_line::header) p = line.player;
        if (line.kind != genesis_line::setting || p < 0) continue;
        const std::string& value = line.value;
        for (int i = 0; i < inputs; i++) {
            if (line.key == std::string("key.") + names[i]) {
                keys[p][i] = parse_int_saturating(value.c_str());
            } else if (line.key == std::string("pad.") + names[i]) {
                // A value that starts with neither "button:" nor "axis:", such as "none", leaves
                // the input unbound.
                pad_binding b{0, 0, 0};
                if (value.rfind("button:", 0) == 0) {
                    b = {1, parse_int_saturating(value.c_str() + 7), 0};
                } else if (value.rfind("axis:", 0) == 0) {
                    // The sign follows the last colon: "axis:3:-" gives -1, while "axis:3" or
                    // "axis:3:+" gives +1 because the character after the last colon is not '-'.
                    const size_t colon = value.rfind(':');
                    b = {2, parse_int_saturating(value.c_str() + 5),
                         colon + 1 < value.size() && value[colon + 1] == '-' ? -1 : 1};
                }
                pads[p][i] = b;
            }
        }
    }
}

// The table comes from the path of the first call; later paths are ignored until
// genesis_binds_unload.
void ensure_loaded(const char* path) {
    if (!loaded) genesis_binds_load(path);
}

bool valid(int player, int input) { return player >= 0 && player < players && input >= 0 && input < inputs; }

// Mirror of the loader's pad parsing; any kind other than 1 or 2 is written as "none", which reads
// back as kind 0.
std::string pad_text(const pad_binding& b) {
    char text[48];
    if (b.kind == 1) std::snprintf(text, sizeof text, "button:%d", b.index);
    else if (b.kind == 2) std::snprintf(text, sizeof text, "axis:%d:%c", b.index, b.sign < 0 ? '-' : '+');
    else return "none";
    return text;
}

}  // namespace

void genesis_binds_load(const char* path) {
    // Defaults go in first, so inputs absent from the file keep them, and so does every player
    // when the file is missing or unreadable.
    for (int p = 0; p < players; p++) player_defaults(p);
    loaded = true;
    std::string text;
    if (text_file_load(file_of(path), &text) == text_file_state::read) read_file(text);
}

void genesis_binds_unload() { loaded = false; }

int genesis_keys_get(const char* path, int player, int input) {
    ensure_loaded(path);
    return valid(player, input) ? keys[player][input] : 0;
}

void genesis_pad_get(const char* path, int player, int input, int* kind, int* index, int* sign) {
    ensure_loaded(path);
    pad_binding b{0, 0, 0};
    // Out-of-range arguments report kind 0, index 0 and sign 0; each output pointer may be null.
    if (valid(player, input)) b = pads[player][input];
    if (kind) *kind = b.kind;
    if (index) *index = b.index;
    if (sign) *sign = b.sign;
}

void genesis_binds_reset(const char* path, int player) {
    ensure_loaded(path);
    if (player < 0 || player >= players) return;
    player_defaults(player);
    // The reset is written at once, like every setter.
    genesis_section_write(path, player);
}

void genesis_keys_set(const char* path, int player, int input, int code) {
    ensure_loaded(path);
    if (!valid(player, input)) return;
    keys[player][input] = code;
    genesis_section_write(path, player);
}

void genesis_pad_set(const char* path, int player, int input, int kind, int index, int sign) {
    ensure_loaded(path);
    if (!valid(player, input)) return;
    // For kind 2 any negative sign becomes -1 and anything else +1; other kinds store 0. The kind
    // itself is stored unchecked.
    pads[player][input] = {kind, index, kind == 2 ? (sign < 0 ? -1 : 1) : 0};
    genesis_section_write(path, player);
}

int genesis_section_write(const char* path, int player) {
    if (player < 0 || player >= players) return 0;
    const char* file = file_of(path);
    std::string text;
    // Only an unreadable file stops the rewrite, since rewriting it would drop its other lines;
    // any other state goes on with the loaded text.
    if (text_file_load(file, &text) == text_file_state::unreadable) {
        std::fprintf(stderr, "[pad_binds] %s cannot be read; it is not rewritten\n", file);
        return 0;
    }
    std::vector<std::string> lines = text_lines(text, true);
    // Twelve key lines then twelve pad lines; keys_wanted holds, at the same index, the setting
    // name each wanted line replaces.
    std::vector<std::string> keys_wanted, lines_wanted;
    char line[96];
    for (int i = 0; i < inputs; i++) {
        std::snprintf(line, sizeof line, "key.%s = %d", names[i], keys[player][i]);
        keys_wanted.push_back(std::string("key.") + names[i]);
        lines_wanted.push_back(line);
    }
    for (int i = 0; i < inputs; i++) {
        keys_wanted.push_back(std::string("pad.") + names[i]);
        lines_wanted.push_back("pad." + std::string(names[i]) + " = " + pad_text(pads[player][i]));
    }
    // Every section of the player is read in turn and a key's last line
    // wins: that line is replaced; missing lines join the last section.
    size_t last_non_blank = std::string::npos;
    std::vector<size_t> targets(lines_wanted.size(), std::string::npos);
    int p = -1;
    for (size_t i = 0; i < lines.size(); i++) {
        const genesis_line view = genesis_line_of(lines[i]);
        if (view.kind == genesis_line::header) {
            p = view.player;
            // The header counts too, so a section with no lines still gets its missing lines right
            // below it.
            if (p == player) last_non_blank = i;
            continue;
        }
        if (p != player) continue;
        // Comments and other non-blank lines in the section move the insertion point, so new lines
        // go after the last of them and before trailing blank lines.
        if (lines[i].find_first_not_of(" \t") != std::string::npos) last_non_blank = i;
        for (size_t w = 0; w < keys_wanted.size(); w++)
            if (view.kind == genesis_line::setting && view.key == keys_wanted[w]) targets[w] = i;
    }
    // No section for this player: a blank separator is added when the file ends in a non-empty
    // line, then a new header and all 24 lines.
    if (last_non_blank == std::string::npos) {
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back("[input.p" + std::to_string(player + 1) + "]");
        lines.insert(lines.end(), lines_wanted.begin(), lines_wanted.end());
    } else {
        std::vector<std::string> missing;
        for (size_t w = 0; w < lines_wanted.size(); w++) {
            if (targets[w] == std::string::npos) missing.push_back(lines_wanted[w]);
            else lines[targets[w]] = lines_wanted[w];
        }
        // Missing lines go after the last non-blank line of the player's last section, in wanted
        // order.
        lines.insert(lines.begin() + std::ptrdiff_t(last_non_blank + 1), missing.begin(), missing.end());
    }
    std::string out;
    // Every line gets a newline, so the written text always ends with one.
    for (const std::string& l : lines) out += l + "\n";
    std::string error;
    // On failure the table keeps the new value even though the file does not.
    if (!platform_replace_file(file, out.data(), out.size(), false, &error)) {
        std::fprintf(stderr, "[pad_binds] Could not write %s (%s)\n", file, error.c_str());
        return 0;
    }
    return 1;
}
