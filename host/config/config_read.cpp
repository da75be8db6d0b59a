/*
 * Reads config.ini, then config.local.ini, into g_config and into the key and pad binding tables.
 * config_load resets every setting and every "last load found" flag, parses both files, then adds
 * the default binding for each keymap row and each player pad that the files left unbound. In
 * config_parse_file, each line goes to config_parse_key under the section its last header chose,
 * which hands it to one parser per section. "!include" lines recurse into other files, with
 * include_stack refusing cycles. Values given by the descriptor (player count, alternative keys,
 * launcher key, rewind) survive loads and shape the defaults. When config_owner says the settings
 * are not kept, no file is read and only the defaults apply.
 */
#include "host/config/config_read.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/config/config_owner.h"
#include "host/config/config_text.h"
#include "host/input/key_pad_bindings.h"
#include "host/input/sdl_key_names.h"

// Filled by config_set_defaults at the start of each config_load, then overwritten key by key as
// the files are parsed.
host_config g_config;
uint8_t config_dirty;

// Each row binds consecutive commands from first_command to first_command + count - 1. Controls is
// 1..12 and ControlsP2 is 13..24, while ControlsP3..P8 start at 81 in steps of 12, so ControlsP8
// ends at 152. Load is 25..44 and Save is 45..64. Null has first 0, so every item it holds binds
// command 0.
const keymap_row keymap_rows[keymap_row_count] = {
    {"Null", 0, 65535},         {"Controls", 1, 12},         {"ControlsP2", 13, 12},
    {"ControlsP3", 81, 12},     {"ControlsP4", 93, 12},      {"ControlsP5", 105, 12},
    {"ControlsP6", 117, 12},    {"ControlsP7", 129, 12},     {"ControlsP8", 141, 12},
    {"Load", 25, 20},           {"Save", 45, 20},            {"Fullscreen", 65, 1},
    {"Reset", 66, 1},           {"Pause", 67, 1},            {"PauseDimmed", 68, 1},
    {"Turbo", 69, 1},           {"WindowBigger", 70, 1},     {"WindowSmaller", 71, 1},
    {"VolumeUp", 75, 1},        {"VolumeDown", 76, 1},       {"DisplayPerf", 72, 1},
    {"ToggleRenderer", 73, 1},  {"ToggleWidescreen", 74, 1}, {"SaveStateMenu", 77, 1},
    {"Rewind", 78, 1},          {"Screenshot", 79, 1},       {"OpenLauncher", 80, 1},
    {"ToggleVSync", 153, 1},    {"ToggleFrameBlend", 154, 1}, {"ToggleRunAhead", 155, 1},
};

// The pad button for each of a player's 12 commands, in order. By pad_button_names these are
// DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, L1 and R1.
const uint8_t pad_default_buttons[12] = {11, 12, 13, 14, 4, 6, 1, 0, 3, 2, 9, 10};

namespace {

// section_none holds before the first header, and lines there are reported. section_invalid
// follows a broken or unknown header, and its lines are skipped without a message. Both Video and
// Emulation map to section_video.
enum config_section {
    section_none = -1,
    section_invalid = -2,
    section_keymap = 0,
    section_graphics,
    section_sound,
    section_general,
    section_features,
    section_gamepad_map,
    section_netplay,
    section_controller,
    section_controller_sub,
    section_video,
    section_rewind,
    section_diagnostics,
};

// An include is refused once the including file's depth exceeds 10. The top file is depth 0, so
// files at depths 0 through 11 are read.
constexpr int max_include_depth = 10;
// 1 MiB. Larger included files are refused by include_refusal.
constexpr uintmax_t max_include_size = uintmax_t(1) << 20;
// Parsed after the main file and relative to the working directory, so any scalar setting it
// repeats replaces the main file's value.
constexpr const char* local_config_path = "config.local.ini";

// Descriptor-given values; they survive config_load.
int player_count = 2;
// Swaps the F7/F8 and F11/F12 defaults of commands 31, 32, 77 and 78. It also rewrites a file's
// unmodified F7/F8 on commands 31/32.
int alternative_keys;
// Gives command 80 (OpenLauncher) the default Ctrl+l. Without it, that command has no default key.
int launcher_key_offered;
int rewind_offered;

// What the last load found.
bool source_given[host_max_players];
// Set when a Shift+= or Shift+- on VolumeUp/VolumeDown was rewritten to a keypad key, so the
// caller can tell that the file differs from what is now bound.
bool volume_keys_migrated;
// Set when the old deadzone 10000 was replaced by 3277.
bool deadzone_migrated;
// Rows named under [KeyMap], even with an empty value. key_bindings_defaults skips them, so
// "Controls =" leaves commands 1..12 unbound.
bool row_bound[keymap_row_count];
// Bit n is set when the ControlsP(n+1) row (Controls for bit 0) appeared under [GamepadMap].
// pad_bindings_defaults then skips that player.
uint8_t pad_own_bindings;  // bit per player
// Owns the text that g_config.shader points into, so the pointer stays valid until the next
// config_set_shader.
std::string shader_text;

// Files being parsed, outermost first, to refuse include cycles.
std::vector<std::filesystem::path> include_stack;

struct pad_button_name {
    const char* name;
    uint8_t button;
};
// Matched as prefixes in this order: "Back" before "B", "L3" before "L".
const pad_button_name pad_button_names[] = {
    {"Back", 4},      {"Guide", 5},      {"Start", 6},     {"L3", 7},   {"R3", 8},
    {"L1", 9},        {"R1", 10},        {"DpadUp", 11},   {"DpadDown", 12},
    {"DpadLeft", 13}, {"DpadRight", 14}, {"L2", 15},       {"R2", 16},  {"Lb", 9},
    {"Rb", 10},       {"A", 0},          {"B", 1},         {"X", 2},    {"Y", 3},
};

// snprintf truncates to size - 1 characters and always terminates, so an over-long value is cut
// short, not refused.
void copy_text(char* dest, size_t size, const char* value) {
    std::snprintf(dest, size, "%s", value);
}

void trim_end(char* text) {
    size_t n = std::strlen(text);
    while (n && (text[n - 1] == ' ' || text[n - 1] == '\t')) text[--n] = 0;
}

// No error check. "abc" gives 0, "12x" gives 12, and a value beyond int range is truncated by the
// cast.
int base10(const char* value) { return (int)std::strtol(value, nullptr, 10); }

// A base-10 whole number in [low, high] and nothing else; 1 when it is.
int ranged_number(const char* value, long low, long high, long* out) {
    char* end = nullptr;
    // strtol only sets errno on overflow, so it is cleared first, or a stale ERANGE would refuse a
    // good value.
    errno = 0;
    const long number = std::strtol(value, &end, 10);
    // Refuses an empty value (end == value), trailing text such as "48000 " and out-of-range
    // numbers, so *out is written only on success.
    if (end == value || *end != '\0' || errno == ERANGE || number < low || number > high) return 0;
    *out = number;
    return 1;
}

// "<prefix><digit 1..max>" and nothing else: the 0-based index, else -1.
int indexed_key(const char* key, const char* prefix) {
    const char* rest = text_iprefix(key, prefix);
    // Only one digit, 1..8, may follow. "EnableGamepad1" gives 0, while "EnableGamepad0",
    // "EnableGamepad9" and "EnableGamepad10" give -1.
    if (!rest || rest[0] < '1' || rest[0] > '8' || rest[1]) return -1;
    return rest[0] - '1';
}

// Linear search of the 30 rows by name. -1 means the key is no row.
int find_row(const char* name) {
    for (int i = 0; i < keymap_row_count; i++)
        if (text_ieq(name, keymap_rows[i].name)) return i;
    return -1;
}

int parse_key_name(const char* text, uint16_t* modifiers, int32_t* key) {
    *modifiers = 0;
    // Prefixes may come in any order and may repeat. "Ctrl+Shift+F1" gives ctrl|shift with key F1.
    for (;;) {
        if (const char* rest = text_iprefix(text, "Shift+")) {
            *modifiers |= key_code_shift, text = rest;
        } else if (const char* rest = text_iprefix(text, "Ctrl+")) {
            *modifiers |= key_code_ctrl, text = rest;
        } else if (const char* rest = text_iprefix(text, "Alt+")) {
            *modifiers |= key_code_alt, text = rest;
        } else {
            break;
        }
    }
    *key = sdl_key_from_name(text);
    // A key of 0 counts as a name that was not recognised.
    return *key != 0;
}

void key_bindings_parse_row(const char* value, uint16_t first, uint16_t count) {
    // Looked up once per row for the alternative-key and volume rewrites below.
    const int32_t key_f7 = sdl_key_from_name("F7"), key_f8 = sdl_key_from_name("F8");
    const int32_t key_equals = sdl_key_from_name("="), key_minus = sdl_key_from_name("-");
    std::string buffer = value;
    char* cursor = buffer.data();
    // Items are comma-separated. A multi-command row reads at most count items, while a
    // single-command row reads all of them and binds each to the same command, so "Pause = p,
    // Space" gives command 67 two keys.
    for (int taken = 0; cursor && (taken < count || count == 1); taken++) {
        char* item = text_next_field(&cursor, ',');
        trim_end(item);
        // Position picks the command. The third item of ControlsP2 (taken 2) is 13 + 2 = 15. The
        // Null row (first 0) binds every item to 0.
        uint16_t command = first == 0 ? 0 : count == 1 ? first : (uint16_t)(first + taken);
        // An empty, None or (unbound) item still uses up its position: "Up, None, Left" on
        // Controls binds commands 1 and 3 only.
        if (!item[0] || text_ieq(item, "None") || text_ieq(item, "(unbound)")) continue;
        uint16_t modifiers;
        int32_t key;
        // Also refuses keys that key_code_from_sdl cannot encode, which it reports as 0.
        if (!parse_key_name(item, &modifiers, &key) || !key_code_from_sdl(key, 0)) {
            std::fprintf(stderr, "Unknown key: '%s'\n", item);
            continue;
        }
        // Mirrors alternative_default_keys: with no modifiers, F7 on command 31 becomes F11 and F8
        // on 32 becomes F12, leaving F7/F8 to commands 77 and 78.
        if (alternative_keys && modifiers == 0) {
            if (key == key_f7 && command == 31) key = sdl_key_from_name("F11");
            if (key == key_f8 && command == 32) key = sdl_key_from_name("F12");
        }
        // Only a bare Shift qualifies: Shift+= on 75 or Shift+- on 76 becomes Keypad +/- with no
        // modifiers. Ctrl+Shift+= is kept as written.
        if (modifiers == key_code_shift) {
            if (key == key_equals && command == 75) {
                key = sdl_key_from_name("Keypad +"), modifiers = 0, volume_keys_migrated = true;
            } else if (key == key_minus && command == 76) {
                key = sdl_key_from_name("Keypad -"), modifiers = 0, volume_keys_migrated = true;
            }
        }
        // A false return from key_binding_add is reported as a duplicate, and that item is
        // dropped.
        if (!key_binding_add(key_code_from_sdl(key, modifiers), command))
            std::fprintf(stderr, "Duplicate key: '%s'\n", item);
    }
}

// One pad item: "Back + Start" binds Start with the chord Back.
bool parse_pad_item(const char* item, int player, uint16_t command) {
    // Every button followed by '+' adds its bit to the chord. The last button is the one bound:
    // "Back + Start" sets chord 1 << 4 = 16 and binds button 6.
    uint32_t chord = 0;
    const char* p = item;
    for (;;) {
        const pad_button_name* found = nullptr;
        const char* rest = nullptr;
        // The first prefix in table order wins, which is why the longer names come first.
        for (const pad_button_name& b : pad_button_names) {
            if ((rest = text_iprefix(p, b.name))) {
                found = &b;
                break;
            }
        }
        // An unrecognised name fails the whole item, so nothing from it is bound.
        if (!found) return false;
        p = rest;
        while (*p == ' ' || *p == '\t') p++;
        if (*p == '+') {
            chord |= 1u << found->button;
            p++;
            while (*p == ' ' || *p == '\t') p++;
            continue;
        }
        // Trailing text after the last button, as in "Start x", fails the item.
        if (*p) return false;
        // Each player owns pad_button_count consecutive button slots. Player 1's Start is
        // pad_button_count + 6.
        pad_binding_add(player * pad_button_count + found->button, chord, command);
        return true;
    }
}

void pad_bindings_parse_row(int row, const char* value) {
    const keymap_row& r = keymap_rows[row];
    int player = 0;
    // Rows 1..8 (Controls..ControlsP8) bind that player's pad. Any other row binds buttons of
    // player 0's pad.
    if (row >= 1 && row <= 8) {
        player = row - 1;
        pad_own_bindings |= (uint8_t)(1u << player);
    }
    std::string buffer = value;
    char* cursor = buffer.data();
    uint16_t command = r.first_command;
    // At most count items are read. Unlike keys, a single-command row takes only its first item.
    for (int taken = 0; cursor && taken < r.count; taken++) {
        char* item = text_next_field(&cursor, ',');
        trim_end(item);
        uint16_t this_command = command;
        // Advances even past an empty item, so positions keep their commands. The Null row (first
        // 0) stays on command 0.
        if (r.first_command != 0) command++;
        if (!item[0]) continue;
        if (!parse_pad_item(item, player, this_command))
            std::fprintf(stderr, "Unknown gamepad button: '%s'\n", item);
    }
}

// 1 means the key was understood. 0 makes config_parse_file print "Can't parse".
int parse_graphics(const char* key, const char* value) {
    host_config& c = g_config;
    if (text_ieq(key, "FrameBlend")) return text_parse_bool(value, &c.frame_blend);
    if (text_ieq(key, "VSync")) return text_parse_vsync(value, &c.vsync);
    if (text_ieq(key, "Renderer")) return copy_text(c.renderer, sizeof c.renderer, value), 1;
    if (text_ieq(key, "WindowSize")) {
        // "Auto" and a refused size both leave 0x0.
        if (text_ieq(value, "Auto")) {
            c.window_width = c.window_height = 0;
            return 1;
        }
        std::string buffer = value;
        char* cursor = buffer.data();
        char* width = text_next_field(&cursor, 'x');
        char* height = text_next_field(&cursor, 'x');
        if (!width || !height) return 0;
        // atoi turns a non-number into 0, so "wide x 720" is refused by the check below.
        const int width_pixels = std::atoi(width);
        const int height_pixels = std::atoi(height);
        // A side below one pixel would open a window too small to see.
        if (width_pixels < 1 || height_pixels < 1) {
            c.window_width = c.window_height = 0;
            return 0;
        }
        c.window_width = uint32_t(width_pixels);
        c.window_height = uint32_t(height_pixels);
        return 1;
    }
    if (text_ieq(key, "NewRenderer")) return text_parse_bool(value, &c.new_renderer);
    if (text_ieq(key, "Mode7Enabled")) return text_parse_bool(value, &c.mode7_enabled);
    // Digits only, from 1 to 64. Parsing stops once the total passes 64, so "65" fails at 65 and a
    // long number cannot overflow. "08" gives 8.
    if (text_ieq(key, "Mode7Scale")) {
        uint32_t scale = 0;
        if (!value[0]) return 0;
        for (const char* p = value; *p; p++) {
            if (*p < '0' || *p > '9') return 0;
            scale = scale * 10 + (uint32_t)(*p - '0');
            if (scale > 64) return 0;
        }
        if (scale < 1) return 0;
        c.mode7_scale = scale;
        return 1;
    }
    if (text_ieq(key, "IgnoreAspectRatio")) return text_parse_bool(value, &c.ignore_aspect_ratio);
    if (text_ieq(key, "DisplayAspect")) {
        // Three accepted spellings per aspect index: "SquarePixels", "8:7" and "1" all give 1.
        static const char* const names[3][3] = {
            {"4:3", "CRT", "0"}, {"8:7", "SquarePixels", "1"}, {"1:1", "SquareFrame", "2"}};
        for (int aspect = 0; aspect < 3; aspect++) {
            for (const char* name : names[aspect]) {
                if (text_ieq(value, name)) {
                    c.display_aspect = (uint8_t)aspect;
                    return 1;
                }
            }
        }
        return 0;
    }
    // Any text is accepted. A non-number gives 0, and only the low 8 bits of the number are kept.
    if (text_ieq(key, "Fullscreen")) return c.fullscreen = (uint8_t)base10(value), 1;
    if (text_ieq(key, "WindowScale")) return c.window_scale = (uint8_t)base10(value), 1;
    if (text_ieq(key, "OutputMethod")) {
        // Unknown names give 0 and are still accepted.
        c.output_method = text_ieq(value, "SDL-Software") ? 1 : text_ieq(value, "OpenGL") ? 2 : 0;
        return 1;
    }
    if (text_ieq(key, "LinearFiltering")) return text_parse_bool(value, &c.linear_filtering);
    if (text_ieq(key, "NoSpriteLimits")) return text_parse_bool(value, &c.no_sprite_limits);
    if (text_ieq(key, "Widescreen")) return text_parse_bool(value, &c.widescreen);
    // An empty value clears the shader to null.
    if (text_ieq(key, "Shader")) return config_set_shader(value), 1;
    return 0;
}

int parse_sound(const char* key, const char* value) {
    host_config& c = g_config;
    if (text_ieq(key, "Volume")) {
        int volume = base10(value);
        // Clamped, not refused: "150" gives 100 and "-5" gives 0.
        c.volume = (uint32_t)std::clamp(volume, 0, 100);
        return 1;
    }
    if (text_ieq(key, "EnableAudio")) return text_parse_bool(value, &c.enable_audio);
    // Values the audio device cannot use are refused, so the default stays
    // instead of a wrapped number (-1 would become 65535).
    long number = 0;
    if (text_ieq(key, "AudioFreq")) {
        if (!ranged_number(value, 11025, 48000, &number)) return 0;
        return c.audio_freq = (uint16_t)number, 1;
    }
    if (text_ieq(key, "AudioChannels")) {
        if (!ranged_number(value, 1, 2, &number)) return 0;
        return c.audio_channels = (uint8_t)number, 1;
    }
    if (text_ieq(key, "AudioSamples")) {
        // number & (number - 1) is 0 only for powers of two. 512 passes, while 500 fails (500 &
        // 499 = 496).
        if (!ranged_number(value, 1, 32768, &number) || (number & (number - 1)) != 0) return 0;
        return c.audio_samples = (uint16_t)number, 1;
    }
    return 0;
}

int parse_general(const char* key, const char* value) {
    host_config& c = g_config;
    // Any integer is kept, and text that is not a number gives 0.
    if (text_ieq(key, "RunAhead")) return c.run_ahead = base10(value), 1;
    // Any nonzero number gives 1.
    if (text_ieq(key, "Autosave")) return c.autosave = base10(value) != 0, 1;
    if (text_ieq(key, "DisplayPerfInTitle")) return text_parse_bool(value, &c.display_perf_in_title);
    if (text_ieq(key, "DisableFrameDelay")) return text_parse_bool(value, &c.disable_frame_delay);
    if (text_ieq(key, "EnableReferenceOracle")) return text_parse_bool(value, &c.reference_oracle);
    if (text_ieq(key, "SkipLauncher")) return text_parse_bool(value, &c.skip_launcher);
    return 0;
}

int parse_gamepad_map(const char* key, const char* value) {
    host_config& c = g_config;
    int player = indexed_key(key, "EnableGamepad");
    // text_parse_bool reports whether the value was understood, and that report is what this
    // returns.
    if (player >= 0) return text_parse_bool(value, &c.enable_gamepad[player]);
    if (text_ieq(key, "GamepadDeadzone")) {
        c.gamepad_deadzone = base10(value);
        // 10000 (30%) was the former default; 3277 (10%) replaces it.
        if (c.gamepad_deadzone == 10000) {
            c.gamepad_deadzone = 3277;
            deadzone_migrated = true;
        }
        return 1;
    }
    // Any keymap row name here binds pad buttons, such as "Controls = DpadUp, ...".
    int row = find_row(key);
    if (row < 0) return 0;
    pad_bindings_parse_row(row, value);
    return 1;
}

int parse_controller(const char* key, const char* value) {
    host_config& c = g_config;
    if (text_ieq(key, "RewindGesture"))
        return copy_text(c.rewind_gesture, sizeof c.rewind_gesture, value), 1;
    if (text_ieq(key, "LauncherGesture"))
        return copy_text(c.launcher_gesture, sizeof c.launcher_gesture, value), 1;
    int player = indexed_key(key, "SourceP");
    if (player < 0) return 1;  // other controller keys belong to other readers
    int source = base10(value);
    // Only 0..2 are accepted. The player is then marked so that config_source_explicit reports a
    // file-given source.
    if (source < 0 || source > 2) return 0;
    c.source[player] = source;
    source_given[player] = true;
    return 1;
}

// Old [Video]/[Emulation] names. Keys it does not know are accepted without effect, so old files
// raise no messages.
int parse_video(const char* key, const char* value) {
    host_config& c = g_config;
    if (text_ieq(key, "FrameBlend")) return text_parse_bool(value, &c.frame_blend);
    if (text_ieq(key, "Vsync")) return text_parse_vsync(value, &c.vsync);
    if (text_ieq(key, "Renderer")) return copy_text(c.renderer, sizeof c.renderer, value), 1;
    if (text_ieq(key, "LinearFilter")) return text_parse_bool(value, &c.linear_filtering);
    if (text_ieq(key, "RunAhead")) return c.run_ahead = base10(value), 1;
    return 1;
}

// Unknown keys are accepted without effect, as in [Video].
int parse_rewind(const char* key, const char* value) {
    host_config& c = g_config;
    if (text_ieq(key, "Enabled")) return text_parse_bool(value, &c.rewind_enabled);
    if (text_ieq(key, "Depth")) return c.rewind_depth = base10(value), 1;
    if (text_ieq(key, "Interval")) return c.rewind_interval = base10(value), 1;
    return 1;
}

int parse_diagnostics(const char* key, const char* value) {
    uint8_t on;
    // The value is checked before the key, so an unknown key with a valid boolean still returns 0
    // below.
    if (!text_parse_bool(value, &on)) return 0;
    if (text_ieq(key, "ExposeCoverageMod")) return g_config.expose_coverage_mod = on, 1;
    if (text_ieq(key, "CoverageCapture")) return g_config.coverage_capture = on, 1;
    return 0;
}

// The section a header line selects; a broken header or an unknown name
// selects none (section_invalid).
int section_of(const char* line) {
    static const struct {
        const char* name;
        int section;
    } sections[] = {
        {"KeyMap", section_keymap},     {"Graphics", section_graphics},
        {"Sound", section_sound},       {"General", section_general},
        {"Features", section_features}, {"GamepadMap", section_gamepad_map},
        {"Netplay", section_netplay},   {"Controller", section_controller},
        {"Video", section_video},       {"Emulation", section_video},
        {"Rewind", section_rewind},     {"Diagnostics", section_diagnostics},
    };
    std::string name;
    // A header that ini_header_of does not read as named is invalid, like an unknown name.
    if (ini_header_of(line, &name) != ini_header::named) return section_invalid;
    for (const auto& s : sections)
        if (text_ieq(name.c_str(), s.name)) return s.section;
    // Pad profiles "[Controller.<guid>]" get their own section, whose keys config_parse_key
    // accepts and ignores.
    if (text_iprefix(name.c_str(), "Controller.")) return section_controller_sub;
    return section_invalid;
}

std::filesystem::path identity_of(const char* path) {
    std::error_code ec;
    // weakly_canonical resolves ".." and symlinks of the existing part, so two spellings of one
    // file compare equal in include_stack. On error the absolute path is used instead.
    std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::absolute(path, ec) : p;
}

bool is_being_parsed(const std::filesystem::path& p) {
    return std::find(include_stack.begin(), include_stack.end(), p) != include_stack.end();
}

// Why an included file is not read, or null when it may be. Only regular
// files of a bounded size: a device would be read until memory runs out and
// a FIFO would block the start. A missing file is left to the read itself.
const char* include_refusal(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    // A status error (such as a missing file) allows the include, and the failed read then reports
    // it.
    if (ec) return nullptr;
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return nullptr;
    if (size > max_include_size) return "larger than 1 MiB";
    return nullptr;
}

// Default key of each host command (none when absent).
struct default_key {
    uint16_t command;
    const char* key;
};
// Commands without an entry have no default key. Examples are 13..24 (ControlsP2), 70, 71, 79 and
// 153..155.
const default_key default_keys[] = {
    {1, "Up"},           {2, "Down"},         {3, "Left"},         {4, "Right"},
    {5, "Right Shift"},  {6, "Return"},       {7, "x"},            {8, "z"},
    {9, "s"},            {10, "a"},           {11, "c"},           {12, "v"},
    {25, "F1"},          {26, "F2"},          {27, "F3"},          {28, "F4"},
    {29, "F5"},          {30, "F6"},          {31, "F7"},          {32, "F8"},
    {33, "F9"},          {34, "F10"},         {45, "Shift+F1"},    {46, "Shift+F2"},
    {47, "Shift+F3"},    {48, "Shift+F4"},    {49, "Shift+F5"},    {50, "Shift+F6"},
    {51, "Shift+F7"},    {52, "Shift+F8"},    {53, "Shift+F9"},    {54, "Shift+F10"},
    {65, "Alt+Return"},  {66, "Ctrl+r"},      {67, "Shift+p"},     {68, "p"},
    {69, "Tab"},         {72, "f"},           {73, "r"},           {74, "Alt+w"},
    {75, "Keypad +"},    {76, "Keypad -"},    {77, "F11"},         {78, "F12"},
};
// With the descriptor's alternative keys.
const default_key alternative_default_keys[] = {{77, "F7"}, {78, "F8"}, {31, "F11"}, {32, "F12"}};

// The alternative list is searched first, so with alternative keys 77 gets F7 and 31 gets F11
// before default_keys is reached. Command 80 is decided before default_keys is searched, so it has
// a default only when the launcher key is offered.
const char* default_key_of(uint16_t command) {
    if (alternative_keys) {
        for (const default_key& d : alternative_default_keys)
            if (d.command == command) return d.key;
    }
    if (command == 80) return launcher_key_offered ? "Ctrl+l" : nullptr;
    for (const default_key& d : default_keys)
        if (d.command == command) return d.key;
    return nullptr;
}

void key_bindings_defaults() {
    // Starts at row 1: the Null row has no default keys, and its count of 65535 would loop over
    // every command.
    for (int row = 1; row < keymap_row_count; row++) {
        if (row_bound[row]) continue;
        const keymap_row& r = keymap_rows[row];
        for (uint16_t command = r.first_command; command < r.first_command + r.count; command++) {
            if (const char* key = default_key_of(command))
                key_binding_add(key_code_parse(key), command);
        }
    }
}

// Feeds the "key = value" lines of one section of a file to config_parse_key
// without messages.
void parse_section_only(const char* path, int section, bool (*accept)(const char* key)) {
    // A file that cannot be read is skipped without a message.
    char* text = read_file_or_die(path, nullptr);
    if (!text) return;
    char* cursor = text + utf8_bom_length(text);
    bool inside = false;
    while (char* line = text_next_line(&cursor)) {
        if (line[0] == '[') {
            // Any header switches: a later section ends the run of lines, and a repeated header
            // starts a new one. Includes are not followed.
            inside = section_of(line) == section;
            continue;
        }
        if (!inside) continue;
        char* value = text_split_key_value(line);
        // Only keys that accept allows reach config_parse_key, and its result is ignored, so no
        // message is printed.
        if (value && accept(line)) config_parse_key(section, line, value);
    }
    std::free(text);
}

}  // namespace

void config_set_shader(const char* path) {
    // Copied, so the caller's buffer need not outlive the call. A null or empty path gives a null
    // shader.
    shader_text = path ? path : "";
    g_config.shader = shader_text.empty() ? nullptr : shader_text.c_str();
}

// Clamped to 2..host_max_players: a count of 1 becomes 2.
void config_set_player_count(int count) { player_count = std::clamp(count, 2, host_max_players); }
int config_player_count() { return player_count; }
void config_use_alternative_keys(int on) { alternative_keys = on != 0; }
int config_alternative_keys() { return alternative_keys; }
void config_offer_launcher_key(int on) { launcher_key_offered = on != 0; }
void config_rewind_offered_set(int on) { rewind_offered = on != 0; }
int config_rewind_offered() { return rewind_offered; }
int config_source_explicit(int player) {
    // Out-of-range players report 0, not an error.
    return player >= 0 && player < host_max_players && source_given[player];
}
void config_source_mark_given(int player) {
    if (player >= 0 && player < host_max_players) source_given[player] = true;
}
int config_volume_keys_migrated() { return volume_keys_migrated; }
int config_deadzone_migrated() { return deadzone_migrated; }

// Returns 0 when the name or its modifiers cannot be read. key_bindings_defaults passes this
// result straight to key_binding_add.
uint16_t key_code_parse(const char* text) {
    uint16_t modifiers;
    int32_t key;
    if (!parse_key_name(text, &modifiers, &key)) return 0;
    return key_code_from_sdl(key, modifiers);
}

void config_set_defaults() {
    host_config& c = g_config;
    // Value-initialises everything, then sets only the defaults that are not zero.
    // Descriptor-given values and load-found flags are reset elsewhere (config_load).
    c = host_config{};
    c.enable_audio = 1;
    c.mode7_enabled = 1;
    c.mode7_scale = 8;
    c.audio_freq = 32040;
    c.audio_channels = 2;
    c.audio_samples = 512;
    c.coverage_capture = -1;
    c.vsync = 1;
    c.rewind_enabled = 1;
    c.rewind_depth = 60;
    c.rewind_interval = 6;
    c.volume = 100;
    c.reference_oracle = 1;
    c.enable_gamepad[0] = c.enable_gamepad[1] = 1;
    c.source[0] = 1;
    c.gamepad_deadzone = 3277;
    // Through config_set_shader, so shader_text and g_config.shader stay in step.
    config_set_shader(nullptr);
}

int config_parse_key(int section, const char* key, const char* value) {
    switch (section) {
    case section_keymap: {
        int row = find_row(key);
        if (row < 0) return 0;
        // Set before parsing, so a row whose items all fail still replaces that row's defaults.
        row_bound[row] = true;
        key_bindings_parse_row(value, keymap_rows[row].first_command, keymap_rows[row].count);
        return 1;
    }
    case section_graphics: return parse_graphics(key, value);
    case section_sound: return parse_sound(key, value);
    case section_general: return parse_general(key, value);
    // Every key under [Features] is refused and reported.
    case section_features: return 0;
    case section_gamepad_map: return parse_gamepad_map(key, value);
    case section_netplay:
        if (!text_ieq(key, "PlayerName")) return 0;
        copy_text(g_config.player_name, sizeof g_config.player_name, value);
        return 1;
    case section_controller: return parse_controller(key, value);
    case section_controller_sub: return 1;
    case section_video: return parse_video(key, value);
    case section_rewind: return parse_rewind(key, value);
    case section_diagnostics: return parse_diagnostics(key, value);
    default: return 0;
    }
}

// Returns 0 only when the file cannot be read. Line errors are printed, and the file still counts
// as read.
int config_parse_file(const char* path, int depth) {
    char* text = read_file_or_die(path, nullptr);
    if (!text) return 0;
    // Pushed before any line is read so that a file including itself is caught. Every push is
    // matched by the pop below, because nothing returns in between.
    include_stack.push_back(identity_of(path));
    int section = section_none;
    int line_number = 0;
    char* cursor = text + utf8_bom_length(text);
    while (char* line = text_next_line(&cursor)) {
        line_number++;
        // Blank lines are skipped before the section checks, so they never draw "Expecting
        // [section]".
        if (!line[0]) continue;
        if (line[0] == '[') {
            section = section_of(line);
            if (section == section_invalid)
                std::fprintf(stderr, "%s:%d: Invalid .ini section %s\n", path, line_number, line);
            continue;
        }
        // Taken anywhere, even above the first header. It does not change the current section, so
        // lines after it stay in that section.
        if (const char* rest = text_prefix(line, "!include ")) {
            std::string rest_text = rest;
            char* token_cursor = rest_text.data();
            const char* name = text_next_token(&token_cursor);
            // The name is resolved by path_replace_filename against the including file's path, not
            // against the working directory.
            std::string included = path_replace_filename(path, name ? name : "");
            // Checks run in order: cycle, then depth, then file type and size, and only then the
            // read. Each refusal prints its own reason and the include is skipped.
            if (is_being_parsed(identity_of(included.c_str()))) {
                std::fprintf(stderr, "Warning: Unable to read %s (it includes itself)\n",
                             included.c_str());
            } else if (depth > max_include_depth) {
                std::fprintf(stderr, "Warning: Unable to read %s\n", included.c_str());
            } else if (const char* refusal = include_refusal(included)) {
                std::fprintf(stderr, "Warning: Unable to read %s (%s)\n", included.c_str(), refusal);
            } else if (!config_parse_file(included.c_str(), depth + 1)) {
                std::fprintf(stderr, "Warning: Unable to read %s\n", included.c_str());
            }
            continue;
        }
        // The bad header was already reported once, so its lines are dropped silently.
        if (section == section_invalid) continue;
        if (section == section_none) {
            std::fprintf(stderr, "%s:%d: Expecting [section]\n", path, line_number);
            continue;
        }
        char* value = text_split_key_value(line);
        if (!value) {
            std::fprintf(stderr, "%s:%d: Expecting 'key=value'\n", path, line_number);
            continue;
        }
        if (!config_parse_key(section, line, value))
            std::fprintf(stderr, "%s:%d: Can't parse '%s'\n", path, line_number, line);
    }
    include_stack.pop_back();
    std::free(text);
    return 1;
}

void pad_bindings_defaults() {
    // Only players below player_count are bound, and players whose row the file named are skipped.
    for (int player = 0; player < player_count; player++) {
        if (pad_own_bindings & (1u << player)) continue;
        // Matches keymap_rows: player 0 starts at 1, player 1 at 13, and player 2 at 57 + 24 = 81
        // (ControlsP3).
        uint16_t first = player == 0 ? 1 : player == 1 ? 13 : (uint16_t)(57 + 12 * player);
        for (int i = 0; i < 12; i++)
            pad_binding_add(player * pad_button_count + pad_default_buttons[i], 0,
                            (uint16_t)(first + i));
    }
}

int config_load(const char* path) {
    // The order matters: defaults and flags are reset and bindings cleared before any file is
    // parsed. The default bindings come last so they fill only what the files left unbound.
    config_set_defaults();
    for (bool& given : source_given) given = false;
    volume_keys_migrated = deadzone_migrated = false;
    for (bool& bound : row_bound) bound = false;
    pad_own_bindings = 0;
    key_bindings_clear();
    pad_bindings_clear();

    // Another program's config.ini, and the local file beside it, are not read.
    if (!config_settings_kept()) {
        key_bindings_defaults();
        pad_bindings_defaults();
        return 0;
    }
    // A null path means config.ini in the working directory.
    const char* main_path = path ? path : "config.ini";
    int read = config_parse_file(main_path, 0);
    if (!read) std::fprintf(stderr, "Warning: Unable to read config file %s\n", main_path);
    // A missing local file is not reported, and its result does not change the return value.
    config_parse_file(local_config_path, 0);
    key_bindings_defaults();
    pad_bindings_defaults();
    // Reports only whether the main file was read.
    return read;
}

// Reloads only the [KeyMap] bindings. Other settings and pad bindings are untouched, and includes
// are not followed.
void key_bindings_load(const char* path) {
    key_bindings_clear();
    for (bool& bound : row_bound) bound = false;
    auto every_key = [](const char*) { return true; };
    if (config_settings_kept()) {
        parse_section_only(path ? path : "config.ini", section_keymap, every_key);
        parse_section_only(local_config_path, section_keymap, every_key);
    }
    key_bindings_defaults();
}

// Reloads only the [GamepadMap] lines that accept allows, then adds defaults for players whose row
// no file named.
void pad_bindings_load(const char* path) {
    pad_bindings_clear();
    pad_own_bindings = 0;
    // The launcher has already applied these settings; only bindings reload.
    auto bindings_only = [](const char* key) {
        // Filters out exactly these three keys. Every other key of the section still reaches
        // config_parse_key.
        return !text_ieq(key, "EnableGamepad1") && !text_ieq(key, "EnableGamepad2") &&
               !text_ieq(key, "GamepadDeadzone");
    };
    if (config_settings_kept()) {
        parse_section_only(path ? path : "config.ini", section_gamepad_map, bindings_only);
        parse_section_only(local_config_path, section_gamepad_map, bindings_only);
    }
    pad_bindings_defaults();
}
