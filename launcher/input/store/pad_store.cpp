/*
 * Keeps, for each pad layout, one in-memory copy of an input file. The file holds a [mapping]
 * section of default sources per action, one [mapping.<guid>] section per remembered controller
 * (deadzone, name_custom flag and sources), and a [gamepads] list of names. Every public call goes
 * through padstore_open, which takes the layout's store from a fixed pool and rereads the file
 * only when the path differs or the store was marked unloaded, so a store follows one file at a
 * time. Each call that changes a device writes the whole file back, copying the sections the store
 * does not own line by line.
 */
#include "launcher/input/store/pad_store.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/config/config_text.h"
#include "launcher/input/store/pad_code.h"
#include "launcher/input/store/text_file.h"
#include "platform/files/file_replace.h"

namespace {

// Stores are claimed per spec pointer and live until padstore_pool_reset; an entry with a null
// spec is free.
pad_store pool[DVL_PAD_MAX_STORES];

int action_count(const pad_spec* spec) {
    int n = spec->action_count;
    // Clamped so every loop over actions stays inside the fixed pad_max_actions rows.
    return n < 0 ? 0 : n > pad_max_actions ? pad_max_actions : n;
}

// Example: -5 becomes 0 and 150 becomes 100.
int clamp_percent(int value) { return value < 0 ? 0 : value > 100 ? 100 : value; }

// A fixed set of blanks, so the result does not depend on the locale.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void lower_in_place(char* text) {
    for (; *text; text++) *text = char(std::tolower((unsigned char)*text));
}

void trim_end(char* text) {
    size_t n = std::strlen(text);
    while (n && is_space(text[n - 1])) text[--n] = 0;
}

char* skip_space(char* text) {
    while (*text && is_space(*text)) text++;
    return text;
}

// A line as the parser sees it: at most 255 characters, trimmed.
std::string parse_view(const std::string& line, char* buffer) {
    // The line is copied into the caller's 256-byte buffer, so a longer line is cut before
    // trimming. The string returned is a copy, which lets the next line reuse the buffer.
    text_copy(buffer, 256, line.c_str());
    char* start = skip_space(buffer);
    trim_end(start);
    return start;
}

// A GUID names a section and keys a [gamepads] line: it keeps only what
// reads back as itself in both (SDL's GUIDs are hex digits anyway): no
// brackets, "=" or control bytes, no outer blanks, no leading "#" or ";"
// (a comment in [gamepads]), at most 39 bytes.
std::string clean_guid(const char* guid) {
    // Cleaned as a section name and then as a key, so the result works in both places it is
    // written.
    std::string clean = ini_clean(ini_clean(guid, ini_part::section).c_str(), ini_part::key);
    const size_t first = clean.find_first_not_of(" #;");
    clean = first == std::string::npos ? "" : clean.substr(first, sizeof pad_device::guid - 1);
    // On an empty string find_last_not_of gives npos, and npos + 1 wraps to 0, so the result stays
    // empty.
    return clean.substr(0, clean.find_last_not_of(' ') + 1);
}

// A controller's name as its [gamepads] line reads back: no control bytes,
// no outer blanks, at most 63 bytes.
void set_name(pad_device* device, const char* name) {
    char text[sizeof device->name];
    // Cleaned as a value, then trimmed in a local copy before it replaces the stored name.
    text_copy(text, sizeof text, ini_clean(name, ini_part::value).c_str());
    char* start = skip_space(text);
    trim_end(start);
    text_copy(device->name, sizeof device->name, start);
}

pad_device* find_device(pad_store* store, const char* guid) {
    if (!guid || !*guid) return nullptr;
    // The query is cleaned the same way as the stored GUIDs, then compared exactly, case included.
    const std::string clean = clean_guid(guid);
    for (pad_device& d : store->devices)
        if (d.used && clean == d.guid) return &d;
    return nullptr;
}

void set_source(char* entry, const char* value) {
    char text[48];
    text_copy(text, sizeof text, value);
    // Only the text before the first comma is kept; for example, " LeftX- , dpleft" becomes
    // "leftx-".
    if (char* comma = std::strchr(text, ',')) *comma = 0;
    char* start = skip_space(text);
    trim_end(start);
    lower_in_place(start);
    // "none" and "disabled" are stored as empty, which means unbound; append_map writes an empty
    // entry back as "none".
    if (std::strcmp(start, "none") == 0 || std::strcmp(start, "disabled") == 0) start[0] = 0;
    text_copy(entry, 48, start);
}

bool set_action(const pad_spec* spec, char (*map)[48], const char* key, const char* value) {
    char name[32];
    // The key is cut to 31 characters and lowercased before it is matched against the action
    // names.
    text_copy(name, sizeof name, key);
    lower_in_place(name);
    for (int a = 0; a < action_count(spec); a++) {
        if (std::strcmp(name, spec->action_names[a]) == 0) {
            set_source(map[a], value);
            return true;
        }
    }
    // Returns false for keys that are not actions, so the caller can try deadzone, name_custom and
    // name.
    return false;
}

void padstore_read(pad_store* store, const std::string& text) {
    const pad_spec* spec = store->spec;
    // Parsing starts from the spec's defaults and no devices, so a reread shows only what the file
    // holds.
    padstore_copy_spec_defaults(spec, store->defaults);
    std::memset(store->devices, 0, sizeof store->devices);
    enum { none, gamepads, mapping, device_mapping } section = none;
    pad_device* device = nullptr;
    char buffer[256];
    for (const std::string& raw : text_lines(text, false)) {
        std::string line = parse_view(raw, buffer);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            char name[96];
            const size_t close = line.find(']');
            // The section name runs to the first ']' or to the end of the line, and is cut to 95
            // characters and lowercased.
            text_copy(name, sizeof name, line.substr(1, close == std::string::npos ? std::string::npos : close - 1).c_str());
            lower_in_place(name);
            // Any other section name turns key parsing off until the next header.
            section = none;
            device = nullptr;
            if (std::strcmp(name, "gamepads") == 0) section = gamepads;
            else if (std::strcmp(name, "mapping") == 0) section = mapping;
            else if (std::strncmp(name, "mapping.", 8) == 0 && name[8]) {
                section = device_mapping;
                // A device made here copies the [mapping] entries read so far. The store writes
                // [mapping] first, so devices start from the file's defaults and then take their
                // own keys. When every device slot is in use the device is null and its keys are
                // skipped.
                device = padstore_find_or_add(store, name + 8);
            }
            continue;
        }
        const size_t equals = line.find('=');
        // Lines before any known section, and lines without '=', are ignored.
        if (section == none || equals == std::string::npos) continue;
        char key[256], value[256];
        text_copy(key, sizeof key, line.substr(0, equals).c_str());
        trim_end(key);
        // The key is trimmed only at its end, since the line was already trimmed; the value starts
        // after the blanks that follow the first '='.
        text_copy(value, sizeof value, skip_space(&line[equals + 1]));
        if (section == mapping) {
            set_action(spec, store->defaults, key, value);
        } else if (section == device_mapping) {
            // Action keys come first; only other keys reach the checks below.
            if (!device || set_action(spec, device->map, key, value)) continue;
            char lower_key[256];
            text_copy(lower_key, sizeof lower_key, key);
            lower_in_place(lower_key);
            if (std::strcmp(lower_key, "deadzone") == 0) device->deadzone = clamp_percent(parse_int_saturating(value));
            else if (std::strcmp(lower_key, "name_custom") == 0) device->name_custom = parse_int_saturating(value) != 0;
            else if (std::strcmp(lower_key, "name") == 0 && !device->name[0]) set_name(device, value);
        } else {
            char guid[40];
            text_copy(guid, sizeof guid, key);
            // Lowercased like the section names, so a [gamepads] line and a [mapping.<guid>]
            // section reach the same device.
            lower_in_place(guid);
            if (pad_device* d = padstore_find_or_add(store, guid)) set_name(d, value);
        }
    }
}

bool has_marker_line(const pad_spec* spec, const std::string& text) {
    // A spec with no markers counts as having them, so its file is never rewritten for this
    // reason.
    if (!spec->markers || !spec->markers[0] || !spec->markers[0][0]) return true;
    char buffer[256];
    for (const std::string& raw : text_lines(text, false)) {
        text_copy(buffer, sizeof buffer, raw.c_str());
        const char* line = skip_space(buffer);
        // Each line is matched after its leading blanks, case-sensitive, against every non-empty
        // prefix.
        for (const char* const* m = spec->markers; *m; m++)
            if (**m && std::strncmp(line, *m, std::strlen(*m)) == 0) return true;
    }
    return false;
}

bool owned_section(const std::string& name) {
    // These are the sections the writer regenerates; every other section is copied as it stands.
    return name == "mapping" || name.rfind("mapping.", 0) == 0 || name == "gamepads";
}

void append_key_line(std::string& out, int width, const char* key, const std::string& value) {
    char line[1024];
    // Keys are left-aligned to width: with width 9, "up" is followed by seven spaces before " = ".
    // Output past 1023 bytes is cut.
    std::snprintf(line, sizeof line, "%-*s = %s\n", width, key, value.c_str());
    out += line;
}

void append_map(std::string& out, const pad_spec* spec, int width, const char (*map)[48]) {
    for (int a = 0; a < action_count(spec); a++)
        append_key_line(out, width, spec->action_names[a], map[a][0] ? map[a] : "none");
}

// padstore_write logs its own failures, so its result is dropped here.
void write_or_log(pad_store* store) { padstore_write(store, store->path); }

}  // namespace

void padstore_copy_spec_defaults(const pad_spec* spec, char (*map)[48]) {
    // Every one of the pad_max_actions rows is set; rows past the action count, or with no
    // default, become empty, so no stale source remains.
    for (int a = 0; a < pad_max_actions; a++)
        text_copy(map[a], 48, a < action_count(spec) && spec->default_sources[a] ? spec->default_sources[a] : "");
}

pad_store* pad_binds(const pad_spec* spec) {
    if (!spec) return nullptr;
    // The same spec always gets the same store.
    for (pad_store& s : pool)
        if (s.spec == spec) return &s;
    for (pad_store& s : pool) {
        if (s.spec) continue;
        std::memset(&s, 0, sizeof s);
        s.spec = spec;
        return &s;
    }
    std::fprintf(stderr, "[pad_binds] no free store for spec %p — raise DVL_PAD_MAX_STORES\n", (const void*)spec);
    return nullptr;
}

void padstore_pool_reset() { std::memset(pool, 0, sizeof pool); }

pad_store* padstore_open(const pad_spec* spec, const char* path) {
    pad_store* store = pad_binds(spec);
    if (!store) return nullptr;
    const char* want = path && *path ? path : "input.ini";
    // The same path is already loaded, so the cached store is used without touching the file.
    if (store->loaded && std::strcmp(store->path, want) == 0) return store;
    // A cut path would name another file.
    if (std::strlen(want) >= sizeof store->path) {
        std::fprintf(stderr, "[pad_binds] path too long, not used: %.64s...\n", want);
        return nullptr;
    }
    text_copy(store->path, sizeof store->path, want);
    std::string text;
    const text_file_state state = text_file_load(want, &text);
    padstore_read(store, text);
    // The dedupe results decide, together with the checks below, whether the file is rewritten
    // with the corrected sources.
    bool changed = padstore_dedupe(spec, store->defaults) != 0;
    for (pad_device& d : store->devices)
        if (d.used && padstore_dedupe(spec, d.map)) changed = true;
    const bool file_exists = state != text_file_state::missing;
    // An existing file that cannot be read is left alone (padstore_write
    // refuses it too); the store runs on the defaults.
    if (state != text_file_state::unreadable && (!file_exists || changed || !has_marker_line(spec, text)))
        padstore_write(store, want);
    // Marked loaded even when the write failed, so later calls reuse this store until
    // padstore_reload.
    store->loaded = 1;
    return store;
}

pad_device* padstore_find_or_add(pad_store* store, const char* guid) {
    // Returns null for a null store, for a GUID that cleans to nothing, and when every device slot
    // is in use.
    if (!store || !guid || clean_guid(guid).empty()) return nullptr;
    if (pad_device* d = find_device(store, guid)) return d;
    for (pad_device& d : store->devices) {
        if (d.used) continue;
        std::memset(&d, 0, sizeof d);
        d.used = 1;
        d.deadzone = store->spec->default_deadzone;
        text_copy(d.guid, sizeof d.guid, clean_guid(guid).c_str());
        padstore_copy_spec_defaults(store->spec, d.map);
        for (int a = 0; a < pad_max_actions; a++)
            if (store->defaults[a][0]) text_copy(d.map[a], 48, store->defaults[a]);
        return &d;
    }
    return nullptr;
}

// Within the group, an action moved onto another action's default source goes back to its own
// default while that other action still holds it. Example: an action defaulting to "y" but set to
// "b" sits beside an action whose default and current source are both "b", so it is reset to "y".
// Returns 1 when any entry changed.
int padstore_dedupe(const pad_spec* spec, char (*map)[48]) {
    const int start = spec->group_start < 0 ? 0 : spec->group_start;
    int end = start + spec->group_length;
    if (end > action_count(spec)) end = action_count(spec);
    int changed = 0;
    for (int i = start; i < end; i++) {
        const char* own = spec->default_sources[i];
        // Empty entries and entries already at their own default are left alone.
        if (!map[i][0] || std::strcmp(map[i], own) == 0) continue;
        for (int j = start; j < end; j++) {
            if (j == i) continue;
            const char* other = spec->default_sources[j];
            if (std::strcmp(other, map[i]) == 0 && std::strcmp(map[j], other) == 0) {
                text_copy(map[i], 48, own);
                changed = 1;
                break;
            }
        }
    }
    return changed;
}

int padstore_write(pad_store* store, const char* path) {
    const pad_spec* spec = store->spec;
    int width = spec->key_width;
    if (width == 0) {
        // At least 11, so that "name_custom" (11 characters) lines up with the action keys; a
        // longer action name widens it.
        width = 11;
        for (int a = 0; a < action_count(spec); a++)
            if ((int)std::strlen(spec->action_names[a]) > width) width = (int)std::strlen(spec->action_names[a]);
    }
    std::string existing;
    // An unreadable file is never replaced, because its other sections could not be carried over.
    if (text_file_load(path, &existing) == text_file_state::unreadable) {
        std::fprintf(stderr, "[pad_binds] %s cannot be read; it is not rewritten\n", path);
        return 0;
    }
    std::string out;
    bool owned = false;
    // Every line outside the owned sections is kept, including lines before the first header;
    // blank lines are dropped.
    for (const std::string& line : text_lines(existing, false)) {
        if (line.empty()) continue;
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '[') {
            std::string name = line.substr(first + 1);
            name = name.substr(0, name.find(']'));
            for (char& c : name) c = char(std::tolower((unsigned char)c));
            owned = owned_section(name);
        }
        if (!owned) out += line + "\n";
    }
    // The header is used only when nothing was kept, as for a missing or empty file.
    if (out.empty()) out = spec->header ? spec->header : "";

    bool any_named = false;
    // [gamepads] is written only when at least one used device has a name.
    for (const pad_device& d : store->devices) any_named |= d.used && d.name[0];
    if (any_named) {
        out += "[gamepads]\n";
        for (const pad_device& d : store->devices)
            if (d.used && d.name[0])
                out += std::string(d.guid) + " = " + d.name + "\n";
        out += "\n";
    }
    out += "[mapping]\n";
    append_map(out, spec, width, store->defaults);
    out += "\n";
    // Free slots are skipped, so a forgotten device's section disappears from the file.
    for (const pad_device& d : store->devices) {
        if (!d.used) continue;
        out += "[mapping." + std::string(d.guid) + "]\n";
        append_key_line(out, width, "deadzone", std::to_string(clamp_percent(d.deadzone)));
        append_key_line(out, width, "name_custom", d.name_custom ? "1" : "0");
        append_map(out, spec, width, d.map);
        out += "\n";
    }
    std::string error;
    if (!platform_replace_file(path, out.data(), out.size(), false, &error)) {
        std::fprintf(stderr, "[pad_binds] Could not write %s (%s)\n", path, error.c_str());
        return 0;
    }
    return 1;
}

void padstore_reload(const pad_spec* spec, const char* path) {
    // Clearing loaded makes padstore_open reread the file even for the same path.
    if (pad_store* store = pad_binds(spec)) store->loaded = 0;
    padstore_open(spec, path);
}

int padstore_deadzone(const pad_spec* spec, const char* path, const char* guid) {
    pad_store* store = padstore_open(spec, path);
    pad_device* d = store ? find_device(store, guid) : nullptr;
    // An unknown device gets the spec default, and a null spec gives 0.
    return d ? clamp_percent(d->deadzone) : spec ? spec->default_deadzone : 0;
}

void padstore_forget(const pad_spec* spec, const char* path, const char* guid) {
    pad_store* store = padstore_open(spec, path);
    pad_device* d = store ? find_device(store, guid) : nullptr;
    if (!d) return;
    // Zeroing frees the slot, and the rewrite drops its section and its [gamepads] line.
    std::memset(d, 0, sizeof *d);
    write_or_log(store);
}

int padstore_device_at(const pad_spec* spec, const char* path, int n, char* guid_out, size_t guid_size, char* name_out,
                       size_t name_size) {
    pad_store* store = padstore_open(spec, path);
    if (!store || n < 0) return 0;
    for (const pad_device& d : store->devices) {
        // n counts down across the used slots: n = 1 skips the first used device and returns the
        // second.
        if (!d.used || n-- > 0) continue;
        text_copy(guid_out, guid_size, d.guid);
        std::string name = d.name;
        if (name.empty() || name == "Gamepad") {
            const size_t len = std::strlen(d.guid);
            // An empty or generic name is shown as "Controller …" plus the GUID's last 8
            // characters, or as plain "Controller" when the GUID has 7 or fewer.
            name = len > 7 ? std::string("Controller …") + (d.guid + len - 8) : "Controller";
        }
        text_copy(name_out, name_size, name.c_str());
        return 1;
    }
    return 0;
}

int padstore_device_count(const pad_spec* spec, const char* path) {
    pad_store* store = padstore_open(spec, path);
    int count = 0;
    if (store)
        for (const pad_device& d : store->devices) count += d.used != 0;
    return count;
}

void padstore_binding_text(const pad_spec* spec, const char* path, const char* guid, int action, char* out,
                           size_t size) {
    // Output starts empty, so every early return leaves "".
    text_copy(out, size, "");
    pad_store* store = padstore_open(spec, path);
    if (!store || action < 0 || action >= action_count(spec)) return;
    const char* text = "(unbound)";
    const pad_device* d = find_device(store, guid);
    // The source text comes from the device, then the store's [mapping], then the spec, and
    // finally "(unbound)"; a GUID not in the store starts at the store's [mapping].
    if (d && d->map[action][0]) text = d->map[action];
    else if (store->defaults[action][0]) text = store->defaults[action];
    else if (spec->default_sources[action][0]) text = spec->default_sources[action];
    text_copy(out, size, text);
}

void padstore_device_name(const pad_spec* spec, const char* path, const char* guid, char* out, size_t size) {
    text_copy(out, size, "");
    pad_store* store = padstore_open(spec, path);
    if (const pad_device* d = store ? find_device(store, guid) : nullptr) text_copy(out, size, d->name);
}

int padstore_is_name_custom(const pad_spec* spec, const char* path, const char* guid) {
    pad_store* store = padstore_open(spec, path);
    const pad_device* d = store ? find_device(store, guid) : nullptr;
    return d ? d->name_custom != 0 : 0;
}

void padstore_remember_device(const pad_spec* spec, const char* path, const char* guid, const char* name,
                              int deadzone) {
    pad_store* store = padstore_open(spec, path);
    pad_device* d = store ? padstore_find_or_add(store, guid) : nullptr;
    if (!d) return;
    // A missing, empty or "Gamepad" name is ignored, and a custom name is replaced only when it is
    // empty.
    if (name && *name && std::strcmp(name, "Gamepad") != 0 && (!d->name_custom || !d->name[0])) set_name(d, name);
    // A negative deadzone keeps the stored value; anything above 100 becomes 100.
    if (deadzone >= 0) d->deadzone = deadzone > 100 ? 100 : deadzone;
    write_or_log(store);
}

void padstore_rename_device(const pad_spec* spec, const char* path, const char* guid, const char* name) {
    // Both must be non-empty, or nothing is created or written.
    if (!guid || !*guid || !name || !*name) return;
    pad_store* store = padstore_open(spec, path);
    pad_device* d = store ? padstore_find_or_add(store, guid) : nullptr;
    if (!d) return;
    set_name(d, name);
    // Marks the name custom, so padstore_remember_device will not replace it.
    d->name_custom = 1;
    write_or_log(store);
}

void padstore_reset_device(const pad_spec* spec, const char* path, const char* guid) {
    pad_store* store = padstore_open(spec, path);
    pad_device* d = store ? padstore_find_or_add(store, guid) : nullptr;
    if (!d) return;
    // Resets to the spec's defaults, not the file's [mapping]; the name and deadzone stay.
    padstore_copy_spec_defaults(spec, d->map);
    write_or_log(store);
}

void padstore_set_device(const pad_spec* spec, const char* path, const char* guid, const char* name, int custom,
                         int deadzone) {
    pad_store* store = padstore_open(spec, path);
    pad_device* d = store ? padstore_find_or_add(store, guid) : nullptr;
    if (!d) return;
    if (name && *name) set_name(d, name);
    // The flag is set from custom every time, even when no name is given.
    d->name_custom = custom != 0;
    // A negative deadzone takes the spec default, which is itself raised to 0 when negative.
    if (deadzone < 0) deadzone = spec->default_deadzone < 0 ? 0 : spec->default_deadzone;
    d->deadzone = deadzone > 100 ? 100 : deadzone;
    write_or_log(store);
}

void padstore_set_binding(const pad_spec* spec, const char* path, const char* guid, int action, int kind, int index,
                          int sign) {
    pad_store* store = padstore_open(spec, path);
    if (!store || action < 0 || action >= action_count(spec)) return;
    pad_device* d = padstore_find_or_add(store, guid);
    if (!d) return;
    std::string source;
    if (kind == 1) {
        char text[48];
        // Stores SDL's own button name, without pad_button_name's renames; a button SDL cannot
        // name is stored empty, which means unbound.
        pad_source_text(1, index, 0, text, sizeof text);
        if (std::strcmp(text, "(unbound)") != 0) source = text;
    } else if (kind == 2) {
        source = pad_axis_name(index);
        if (source.empty()) source = "axis";
        // A negative sign stores '-', while zero or positive stores '+', matching pad_source_text.
        source += sign < 0 ? '-' : '+';
    }
    // Any other kind stores an empty entry, which the write turns into "none".
    text_copy(d->map[action], 48, source.c_str());
    write_or_log(store);
}
