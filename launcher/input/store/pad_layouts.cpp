/*
 * Defines the two layouts the pad store serves, each made of action keys, SDL source names used as
 * defaults, a header for new files and an optional list of marker prefixes, and ties them into
 * pad_spec constants. The psx_map_ and tessik_map_ functions hand their spec to the matching
 * padstore_ call. Every such call opens the store for the given path, rereading only after a
 * reload or when the path changes, and each change rewrites the file. path_beside builds a file
 * name in the folder of another file.
 */
#include "launcher/input/store/pad_layouts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/input/store/text_file.h"

namespace {

// Action i in the file is keyed by psx_actions[i] and defaults to psx_defaults[i]: "up" to "dpup",
// and each stick key to an axis name with a sign. Both tables hold 24 entries.
const char* const psx_actions[] = {"up",     "down",    "left",    "right",    "triangle", "circle",
                                   "cross",  "square",  "l1",      "l2",       "r1",       "r2",
                                   "l3",     "r3",      "start",   "select",   "ls_up",    "ls_down",
                                   "ls_left", "ls_right", "rs_up", "rs_down",  "rs_left",  "rs_right"};
const char* const psx_defaults[] = {"dpup",       "dpdown",      "dpleft",        "dpright",      "y",
                                    "b",          "a",           "x",             "leftshoulder", "lefttrigger",
                                    "rightshoulder", "righttrigger", "leftstick", "rightstick",   "start",
                                    "back",       "lefty-",      "lefty+",        "leftx-",       "leftx+",
                                    "righty-",    "righty+",     "rightx-",       "rightx+"};
// Null-terminated list checked by has_marker_line: when no line of an existing file starts with
// "ls_" or "rs_", padstore_open rewrites the file with every action written out.
const char* const psx_markers[] = {"ls_", "rs_", nullptr};
// Written only when a rewrite finds no line outside the store's own sections to keep. Its
// [controller] section is not one the store owns, so later rewrites carry it over as it stands.
const char psx_header[] =
    "; Pelmar input mapping. PSX buttons are active when any listed\n"
    "; source is pressed. Per-device overrides live in [mapping.<guid>].\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "\n"
    "[controller]\n"
    "enabled = true\n"
    "device = 0\n"
    "deadzone = 3277\n"
    "\n";

// 18 keys, each paired by position with tessik_defaults; "z" defaults to the positive direction of
// the left trigger axis.
const char* const tessik_actions[] = {"a",       "b",         "z",          "start",       "dpad_up",  "dpad_down",
                                      "dpad_left", "dpad_right", "l",        "r",           "c_up",     "c_down",
                                      "c_left",  "c_right",   "stick_up",   "stick_down",  "stick_left", "stick_right"};
const char* const tessik_defaults[] = {"a",       "b",       "lefttrigger+", "start",   "dpup",    "dpdown",
                                       "dpleft",  "dpright", "leftshoulder", "rightshoulder", "righty-", "righty+",
                                       "rightx-", "rightx+", "lefty-",       "lefty+",  "leftx-",  "leftx+"};
// Holds comments only, so a file started from it has no sections besides the ones the store
// writes.
const char tessik_header[] =
    "; tessik input mapping. An N64 input is active when its listed source is\n"
    "; pressed. Per-device overrides live in [mapping.<guid>], keyed by SDL\n"
    "; joystick GUID so each controller keeps its own layout.\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "; Keyboard binds are NOT here — they stay in the runners' own input.cfg.\n"
    "\n";

}  // namespace

// 24 and 18 are the lengths of the action tables. tessik_pad_spec gives no marker list, which
// has_marker_line counts as found, so a tessik file is never rewritten for lacking a marker.
const pad_spec psx_pad_spec = {psx_actions, psx_defaults, 24, 4, 10, 9, psx_header, psx_markers, 0};
const pad_spec tessik_pad_spec = {tessik_actions, tessik_defaults, 18, 4, 15, 0, tessik_header, nullptr, 4};

// Rereads even when this path is already loaded, because padstore_reload clears the loaded flag
// first.
void psx_map_load(const char* path) { padstore_reload(&psx_pad_spec, path); }
int psx_map_deadzone(const char* path, const char* guid) { return padstore_deadzone(&psx_pad_spec, path, guid); }
void psx_map_forget(const char* path, const char* guid) { padstore_forget(&psx_pad_spec, path, guid); }
int psx_map_device_at(const char* path, int n, char* guid, size_t guid_size, char* name, size_t name_size) {
    return padstore_device_at(&psx_pad_spec, path, n, guid, guid_size, name, name_size);
}
int psx_map_count(const char* path) { return padstore_device_count(&psx_pad_spec, path); }
void psx_map_binding_text(const char* path, const char* guid, int action, char* out, size_t size) {
    padstore_binding_text(&psx_pad_spec, path, guid, action, out, size);
}
void psx_map_device_name(const char* path, const char* guid, char* out, size_t size) {
    padstore_device_name(&psx_pad_spec, path, guid, out, size);
}
// Reports the device's name_custom flag, which a rename or set_entry sets.
int psx_map_has_flag(const char* path, const char* guid) { return padstore_is_name_custom(&psx_pad_spec, path, guid); }
// Leaves a custom name in place unless it is empty; a negative deadzone keeps the stored one.
void psx_map_set_device(const char* path, const char* guid, const char* name, int deadzone) {
    padstore_remember_device(&psx_pad_spec, path, guid, name, deadzone);
}
void psx_map_rename(const char* path, const char* guid, const char* name) {
    padstore_rename_device(&psx_pad_spec, path, guid, name);
}
void psx_map_reset(const char* path, const char* guid) { padstore_reset_device(&psx_pad_spec, path, guid); }
// Unlike set_device, this sets the name_custom flag every time, and a negative deadzone falls back
// to the layout default.
void psx_map_set_entry(const char* path, const char* guid, const char* name, int custom, int deadzone) {
    padstore_set_device(&psx_pad_spec, path, guid, name, custom, deadzone);
}
void psx_map_set_binding(const char* path, const char* guid, int action, int kind, int index, int sign) {
    padstore_set_binding(&psx_pad_spec, path, guid, action, kind, index, sign);
}

void tessik_map_load(const char* path) { padstore_reload(&tessik_pad_spec, path); }
void tessik_map_forget(const char* path, const char* guid) { padstore_forget(&tessik_pad_spec, path, guid); }
void tessik_map_binding_text(const char* path, const char* guid, int action, char* out, size_t size) {
    padstore_binding_text(&tessik_pad_spec, path, guid, action, out, size);
}
int tessik_map_has_flag(const char* path, const char* guid) {
    return padstore_is_name_custom(&tessik_pad_spec, path, guid);
}
void tessik_map_set_device(const char* path, const char* guid, const char* name, int deadzone) {
    padstore_remember_device(&tessik_pad_spec, path, guid, name, deadzone);
}
void tessik_map_rename(const char* path, const char* guid, const char* name) {
    padstore_rename_device(&tessik_pad_spec, path, guid, name);
}
void tessik_map_reset(const char* path, const char* guid) { padstore_reset_device(&tessik_pad_spec, path, guid); }
void tessik_map_set_entry(const char* path, const char* guid, const char* name, int custom, int deadzone) {
    padstore_set_device(&tessik_pad_spec, path, guid, name, custom, deadzone);
}
void tessik_map_set_binding(const char* path, const char* guid, int action, int kind, int index, int sign) {
    padstore_set_binding(&tessik_pad_spec, path, guid, action, kind, index, sign);
}
// Example: "roms/game.z64" gives "roms/input.ini".
int tessik_map_path(const char* file, char* out, size_t size) { return path_beside(file, "input.ini", out, size); }

int path_beside(const char* file, const char* name, char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = 0;
    if (!name) name = "";
    std::string path;
    if (file) {
        const char* slash = std::strrchr(file, '/');
        const char* backslash = std::strrchr(file, '\\');
        // Takes whichever separator comes later, so "a\b/c.z64" splits at '/' and "a/b\c.z64"
        // splits at '\'.
        const char* last = !slash ? backslash : !backslash ? slash : slash > backslash ? slash : backslash;
        // The folder keeps its separator; with no separator the result is the name alone.
        if (last) path.assign(file, size_t(last - file + 1));
    }
    path += name;
    // A length equal to size leaves no room for the terminator, so it is refused too; out is still
    // empty from above.
    if (path.size() >= size) {
        std::fprintf(stderr, "[pad_binds] path too long, not used: %.64s...\n", path.c_str());
        return 0;
    }
    text_copy(out, size, path.c_str());
    return 1;
}
