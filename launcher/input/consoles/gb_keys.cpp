/*
 * Keeps two keyboard slots for each of eight inputs in a file-level table, filled lazily from
 * runtime_prefs.ini (or the given path) as keyboard.<input>.<slot> lines over built-in defaults.
 * Each getter and setter loads first when needed; setters change the table and then rewrite the
 * file, replacing every matching line in place and appending the missing ones while the other
 * lines stay. Loading drops duplicate codes, and setting a code clears it from every other place.
 * gb_keys_unload only marks the table stale so that the next access reloads it.
 */
#include "launcher/input/consoles/gb_keys.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/input/sdl_key_names.h"
#include "launcher/input/store/text_file.h"
#include "platform/files/file_replace.h"

namespace {

constexpr int inputs = 8;

const char* const names[inputs] = {"up", "down", "left", "right", "a", "b", "start", "select"};
// Key names per input and slot, turned into scancodes by sdl_scancode_from_name; an empty name
// leaves the slot unbound (code 0).
const char* const defaults[inputs][2] = {{"Up", "W"}, {"Down", "S"}, {"Left", "A"},     {"Right", "D"},
                                         {"Z", "J"},  {"X", "K"},    {"Return", ""}, {"Backspace", "Right Shift"}};

// The scancode of each input and slot; 0 means unbound.
int table[inputs][2];
// False until the first load, and again after gb_keys_unload.
bool loaded;

// A null or empty path falls back to runtime_prefs.ini.
const char* file_of(const char* path) { return path && *path ? path : "runtime_prefs.ini"; }

int default_of(int input, int slot) {
    return defaults[input][slot][0] ? sdl_scancode_from_name(defaults[input][slot]) : 0;
}

// Input 4, slot 1 gives "keyboard.a.1".
std::string line_key(int input, int slot) { return std::string("keyboard.") + names[input] + "." + std::to_string(slot); }

// A decimal code of at most 32 bits filling the text.
bool parse_code(const std::string& text, int* code) {
    // Ten digits at most keeps the long long from overflowing; a sign or a blank fails the digit
    // test, and "2147483648" passes the length check but fails the 0x7FFFFFFF limit.
    if (text.empty() || text.size() > 10) return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 0x7FFFFFFF) return false;
    *code = int(value);
    return true;
}

// Of every group of places holding one code, one stays: a place whose code
// is not its own default when there is one, else the lower slot, then the
// lower input.
void resolve_duplicates() {
    for (int i = 0; i < inputs; i++)
        for (int s = 0; s < 2; s++) {
            const int code = table[i][s];
            if (!code) continue;
            int keep_i = -1, keep_s = -1;
            // Pass 0 looks for a place not at its own default; pass 1 takes the first place found.
            // Slot 0 is searched across all inputs before slot 1: if the file binds up.1 to the
            // code that slot 0 of a holds by default, up.1 stays and a.0 is cleared.
            for (int pass = 0; pass < 2 && keep_i < 0; pass++)
                for (int s2 = 0; s2 < 2 && keep_i < 0; s2++)
                    for (int i2 = 0; i2 < inputs && keep_i < 0; i2++)
                        if (table[i2][s2] == code && (pass == 1 || code != default_of(i2, s2))) {
                            keep_i = i2;
                            keep_s = s2;
                        }
            for (int i2 = 0; i2 < inputs; i2++)
                for (int s2 = 0; s2 < 2; s2++)
                    if (table[i2][s2] == code && (i2 != keep_i || s2 != keep_s)) table[i2][s2] = 0;
        }
}

void ensure_loaded(const char* path) {
    if (!loaded) gb_keys_load(path);
}

// Whether the loader would take the line as the key's setting (the same
// blanks around the key).
bool is_setting_of(const std::string& line, const std::string& key) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) return false;
    at = line.find_first_not_of(" \t\r\v\f", at + key.size());
    return at != std::string::npos && line[at] == '=';
}

}  // namespace

void gb_keys_load(const char* path) {
    // Defaults go in first, so a missing or unreadable file, or a key it lacks, keeps them.
    for (int i = 0; i < inputs; i++)
        for (int s = 0; s < 2; s++) table[i][s] = default_of(i, s);
    loaded = true;
    std::string text;
    if (text_file_load(file_of(path), &text) != text_file_state::read) return;
    for (const std::string& raw : text_lines(text, true)) {
        // Lines are cut to 255 characters; those starting with # or ; after leading blanks are
        // comments.
        std::string line = raw.substr(0, 255);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line = line.substr(first);
        if (line[0] == '#' || line[0] == ';') continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        key.erase(key.find_last_not_of(" \t\r\n\v\f") + 1);
        std::string value = line.substr(equals + 1);
        const size_t value_start = value.find_first_not_of(" \t");
        value = value_start == std::string::npos ? "" : value.substr(value_start);
        value.erase(value.find_last_not_of(" \t\r\n\v\f") + 1);
        for (int i = 0; i < inputs; i++)
            for (int s = 0; s < 2; s++) {
                if (key != line_key(i, s)) continue;
                int code;
                // "none" unbinds and "key:<code>" sets the code; any other value keeps what the
                // slot had, and a later line overrides an earlier one.
                if (value == "none") table[i][s] = 0;
                else if (value.rfind("key:", 0) == 0 && parse_code(value.substr(4), &code)) table[i][s] = code;
            }
    }
    // Duplicates are resolved only once the whole file is read.
    resolve_duplicates();
}

void gb_keys_unload() { loaded = false; }

int gb_keys_get(const char* path, int input, int slot) {
    ensure_loaded(path);
    // An out-of-range input or slot reads as 0.
    return input >= 0 && input < inputs && slot >= 0 && slot < 2 ? table[input][slot] : 0;
}

void gb_keys_set(const char* path, int input, int slot, int code) {
    ensure_loaded(path);
    // Codes outside 0..511 are ignored, so 515 changes nothing.
    if (input < 0 || input >= inputs || slot < 0 || slot > 1 || code < 0 || code >= 512) return;
    // A non-zero code is first cleared everywhere, so binding it moves it here; code 0 unbinds
    // only this slot.
    if (code)
        for (auto& places : table)
            for (int& place : places)
                if (place == code) place = 0;
    table[input][slot] = code;
    gb_keys_write(path);
}

void gb_keys_reset(const char* path) {
    ensure_loaded(path);
    for (int i = 0; i < inputs; i++)
        for (int s = 0; s < 2; s++) table[i][s] = default_of(i, s);
    gb_keys_write(path);
}

int gb_keys_write(const char* path) {
    const char* file = file_of(path);
    std::string text;
    // Only an unreadable file stops the write; otherwise the loaded lines, if any, are kept and
    // updated.
    if (text_file_load(file, &text) == text_file_state::unreadable) {
        std::fprintf(stderr, "[pad_binds] %s cannot be read; it is not rewritten\n", file);
        return 0;
    }
    std::vector<std::string> lines = text_lines(text, true);
    for (int i = 0; i < inputs; i++)
        for (int s = 0; s < 2; s++) {
            const std::string key = line_key(i, s);
            // A table value of 82 for up, slot 0 writes "keyboard.up.0=key:82"; 0 writes "=none".
            const std::string line = key + (table[i][s] ? "=key:" + std::to_string(table[i][s]) : "=none");
            // Every setting of the key, since the loader takes the last one.
            bool replaced = false;
            for (std::string& existing : lines)
                if (is_setting_of(existing, key)) {
                    existing = line;
                    replaced = true;
                }
            if (!replaced) lines.push_back(line);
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
