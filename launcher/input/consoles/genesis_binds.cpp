#include "launcher/input/consoles/genesis_binds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/input/sdl_key_names.h"
#include "launcher/input/store/text_file.h"
#include "platform/file_replace.h"

namespace {

constexpr int players = 4;
constexpr int inputs = 12;

struct pad_binding {
    int kind, index, sign;
};

const char* const names[inputs] = {"Up", "Down", "Left", "Right", "A", "B", "C", "Start", "X", "Y", "Z", "Mode"};
const char* const key_defaults[2][inputs] = {
    {"Up", "Down", "Left", "Right", "Z", "X", "C", "Return", "A", "S", "D", "Backspace"},
    {"I", "K", "J", "L", "N", "M", "Comma", "Right Shift", "U", "O", "P", "Slash"},
};
const int pad_defaults[inputs] = {11, 12, 13, 14, 1, 0, 2, 6, 3, 9, 10, 4};

int keys[players][inputs];
pad_binding pads[players][inputs];
bool loaded;

const char* file_of(const char* path) { return path && *path ? path : "settings.ini"; }

void player_defaults(int p) {
    for (int i = 0; i < inputs; i++) {
        keys[p][i] = p < 2 ? sdl_scancode_from_name(key_defaults[p][i]) : 0;
        pads[p][i] = {1, pad_defaults[i], 0};
    }
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void read_file(const std::string& text) {
    int p = -1;
    for (const std::string& raw : split_lines(text)) {
        // Parsing looks at 511 characters; the lines themselves stay whole.
        const std::string line = trim(raw.substr(0, 511));
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            if (close == std::string::npos) continue;
            const std::string name = line.substr(1, close - 1);
            p = -1;
            if (name.size() == 8 && name.rfind("input.p", 0) == 0 && name[7] >= '1' && name[7] <= '4') p = name[7] - '1';
            continue;
        }
        const size_t equals = line.find('=');
        if (p < 0 || equals == std::string::npos) continue;
        const std::string key = trim(line.substr(0, equals)), value = trim(line.substr(equals + 1));
        for (int i = 0; i < inputs; i++) {
            if (key == std::string("key.") + names[i]) {
                keys[p][i] = parse_int_saturating(value.c_str());
            } else if (key == std::string("pad.") + names[i]) {
                pad_binding b{0, 0, 0};
                if (value.rfind("button:", 0) == 0) {
                    b = {1, parse_int_saturating(value.c_str() + 7), 0};
                } else if (value.rfind("axis:", 0) == 0) {
                    const size_t colon = value.rfind(':');
                    b = {2, parse_int_saturating(value.c_str() + 5),
                         colon + 1 < value.size() && value[colon + 1] == '-' ? -1 : 1};
                }
                pads[p][i] = b;
            }
        }
    }
}

void ensure_loaded(const char* path) {
    if (!loaded) genesis_binds_load(path);
}

bool valid(int player, int input) { return player >= 0 && player < players && input >= 0 && input < inputs; }

std::string pad_text(const pad_binding& b) {
    char text[48];
    if (b.kind == 1) std::snprintf(text, sizeof text, "button:%d", b.index);
    else if (b.kind == 2) std::snprintf(text, sizeof text, "axis:%d:%c", b.index, b.sign < 0 ? '-' : '+');
    else return "none";
    return text;
}

// The line begins (after blanks and tabs) with key, then optional blanks or
// tabs and '='.
bool sets_key(const std::string& line, const std::string& key) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) return false;
    at = line.find_first_not_of(" \t", at + key.size());
    return at != std::string::npos && line[at] == '=';
}

bool begins_with(const std::string& line, const std::string& prefix) {
    const size_t at = line.find_first_not_of(" \t");
    return at != std::string::npos && line.compare(at, prefix.size(), prefix) == 0;
}

}  // namespace

void genesis_binds_load(const char* path) {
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
    if (valid(player, input)) b = pads[player][input];
    if (kind) *kind = b.kind;
    if (index) *index = b.index;
    if (sign) *sign = b.sign;
}

void genesis_binds_reset(const char* path, int player) {
    ensure_loaded(path);
    if (player < 0 || player >= players) return;
    player_defaults(player);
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
    pads[player][input] = {kind, index, kind == 2 ? (sign < 0 ? -1 : 1) : 0};
    genesis_section_write(path, player);
}

int genesis_section_write(const char* path, int player) {
    if (player < 0 || player >= players) return 0;
    const char* file = file_of(path);
    std::string text;
    if (text_file_load(file, &text) == text_file_state::unreadable) {
        std::fprintf(stderr, "[pad_binds] %s cannot be read; it is not rewritten\n", file);
        return 0;
    }
    std::vector<std::string> lines = split_lines(text);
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
    const std::string header = "[input.p" + std::to_string(player + 1) + "]";
    size_t first = lines.size();
    for (size_t i = 0; i < lines.size() && first == lines.size(); i++)
        if (begins_with(lines[i], header)) first = i;
    if (first == lines.size()) {
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back(header);
        lines.insert(lines.end(), lines_wanted.begin(), lines_wanted.end());
    } else {
        for (size_t w = 0; w < lines_wanted.size(); w++) {
            size_t end = first + 1;
            while (end < lines.size() && !begins_with(lines[end], "[")) end++;
            size_t target = end;
            for (size_t i = first + 1; i < end && target == end; i++)
                if (sets_key(lines[i], keys_wanted[w])) target = i;
            if (target < end) {
                lines[target] = lines_wanted[w];
                continue;
            }
            size_t last = first;
            for (size_t i = first + 1; i < end; i++)
                if (lines[i].find_first_not_of(" \t") != std::string::npos) last = i;
            lines.insert(lines.begin() + std::ptrdiff_t(last + 1), lines_wanted[w]);
        }
    }
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    std::string error;
    if (!platform_replace_file(file, out.data(), out.size(), false, &error)) {
        std::fprintf(stderr, "[pad_binds] Could not write %s (%s)\n", file, error.c_str());
        return 0;
    }
    return 1;
}
