/*
 * Holds part of the launcher's settings in config.ini through a table of rows, each naming an INI
 * section and key, a byte offset and size in launcher_settings, an optional flag in
 * launcher_config that must be set, a value kind and an allowed range. Import reads the file line
 * by line, tracks the current section, finds the first row whose section and key match
 * case-insensitively and hands the value to config_key_parse, which writes the field at the row's
 * offset. Export walks the same table, compares current with baseline and writes only changed,
 * in-range values with ini_set. The EnableGamepad keys have no row of their own and are written
 * from input_source.
 */
#include "launcher/core/config_ini/config_ini.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/config/config_keys.h"
#include "host/config/config_text.h"
#include "host/config/ini_set.h"
#include "host/rom/launcher_records.h"
#include "platform/files/regular_file.h"

namespace {

// A key of the program's config.ini (config_keys.h); an unlisted one does
// not build.
#define KEY(in_section, named) config_key_of(in_section, named).section, config_key_of(in_section, named).key
// Gives a row's offset and size pair for a whole settings field.
#define SETTING(field) offsetof(launcher_settings, field), sizeof(launcher_settings::field)
// Gives one element of an array field, e.g. PLAYER(deadzone, 1) is the offset of deadzone plus one
// element's size, with that element's size.
#define PLAYER(field, p) offsetof(launcher_settings, field) + (p) * sizeof(launcher_settings::field[0]), \
                         sizeof(launcher_settings::field[0])
// The offset is cast to int64_t so that a gate and the value -1 can share one signed column.
#define GATE(flag) int64_t(offsetof(launcher_config, flag))
// A gate of -1 makes gate_open return true, so the row is never switched off.
constexpr int64_t always = -1;

// The config's flags that gate rows, under the names the host gives them.
constexpr int64_t gate_shader = GATE(shader_feature);
constexpr int64_t gate_display_aspect = GATE(display_aspect_feature);
constexpr int64_t gate_frame_blend = GATE(frame_blend_feature);
constexpr int64_t gate_vsync = GATE(vsync_feature);
constexpr int64_t gate_renderer = GATE(renderer_feature);
constexpr int64_t gate_msu1 = GATE(msu1_feature);
constexpr int64_t gate_run_ahead = GATE(run_ahead_feature);
constexpr int64_t gate_rewind = GATE(rewind_feature);

// A null or empty path falls back to "config.ini", a relative name resolved against the working
// directory.
const char* config_path(const launcher_config* config) {
    return config->config_ini_path && config->config_ini_path[0] ? config->config_ini_path : "config.ini";
}

// The flag is reached only through the row's byte offset, so it is copied out with memcpy and must
// be a 32-bit field of launcher_config.
bool gate_open(const config_ini_row& row, const launcher_config* config) {
    if (row.gate < 0) return true;
    int32_t flag;
    std::memcpy(&flag, reinterpret_cast<const uint8_t*>(config) + row.gate, sizeof flag);
    return flag != 0;
}

// Meaningful only for rows of a non-text kind, whose field is an int32_t at the row's offset.
int32_t read_i32(const launcher_settings* settings, const config_ini_row& row) {
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(settings) + row.settings_offset, sizeof value);
    return value;
}

void write_i32(launcher_settings* settings, const config_ini_row& row, int32_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(settings) + row.settings_offset, &value, sizeof value);
}

// The field is a char array that may lack a terminator, which is why export checks has_nul before
// comparing.
const char* field_text(const launcher_settings* settings, const config_ini_row& row) {
    return reinterpret_cast<const char*>(settings) + row.settings_offset;
}

// Accepts only a whole base-10 number within min..max inclusive. "12x", "" and an out-of-range
// value fail, e.g. "0" for WindowScale (1..8), and the field then keeps its old value.
bool parse_integer(const char* text, int32_t min, int32_t max, int32_t* out) {
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno == ERANGE || end == text || *end) return false;
    if (value < min || value > max) return false;
    *out = int32_t(value);
    return true;
}

// The position of each word is the value stored in the field, and value_word indexes these arrays
// by that value.
const char* const output_method_words[] = {"SDL", "SDL-Software", "OpenGL"};
const char* const display_aspect_words[] = {"4:3", "8:7", "1:1"};

int word_index(const char* text, const char* const* words, int count) {
    for (int i = 0; i < count; i++)
        if (ascii_ieq(text, words[i])) return i;
    return -1;
}

// The ratio, the name or the digit all select the same value, which is the row's index. E.g.
// "squarepixels" gives 1.
bool parse_display_aspect(const char* text, int32_t* out) {
    static const char* const names[3][3] = {
        {"4:3", "CRT", "0"}, {"8:7", "SquarePixels", "1"}, {"1:1", "SquareFrame", "2"}};
    for (int value = 0; value < 3; value++)
        if (word_index(text, names[value], 3) >= 0) {
            *out = value;
            return true;
        }
    return false;
}

// Stored values are 1 for on, 2 for off and 3 for adaptive, so "0" becomes 2. That matches the
// VSync row's range of 1..3.
bool parse_vsync(const char* text, int32_t* out) {
    if (ascii_ieq(text, "adaptive")) *out = 3;
    else if (ascii_ieq(text, "0") || ascii_ieq(text, "false")) *out = 2;
    else if (ascii_ieq(text, "1") || ascii_ieq(text, "true")) *out = 1;
    else return false;
    return true;
}

// The search is limited to the field's size, so the string functions that follow never read past
// the field.
bool has_nul(const char* text, uint64_t size) { return std::memchr(text, 0, size) != nullptr; }

// The value as config.ini holds it.
void value_word(const config_ini_row& row, int32_t value, char* out, size_t size) {
    // The inverse of the parsers. Boolean rows take the last branch and are written as "0" or "1",
    // which import accepts. Export calls this only with values inside the row's range, so the word
    // arrays are never indexed outside their three entries.
    if (row.kind == config_ini_output_method) std::snprintf(out, size, "%s", output_method_words[value]);
    else if (row.kind == config_ini_display_aspect) std::snprintf(out, size, "%s", display_aspect_words[value]);
    else if (row.kind == config_ini_vsync) std::snprintf(out, size, "%s", value == 2 ? "0" : value == 3 ? "adaptive" : "1");
    else std::snprintf(out, size, "%d", value);
}

// Reads one line into buffer; false at the end of the file. A line that does
// not fit is consumed whole and reported through *too_long.
bool read_line(std::FILE* file, char* buffer, int size, bool* too_long) {
    // fgets stores at most size - 1 characters, so a longer line arrives cut short.
    if (!std::fgets(buffer, size, file)) return false;
    *too_long = false;
    // A newline in the buffer, or the end of the file, means the whole line was read.
    if (std::strchr(buffer, '\n') || std::feof(file)) return true;
    // The buffer is full: the line fits when its end comes next.
    int c = std::fgetc(file);
    if (c == EOF || c == '\n') return true;
    *too_long = true;
    // The rest of the too-long line is discarded so the next call starts on a fresh line.
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
    return true;
}

}  // namespace

// Rows are listed in the order export writes them, and export stops at the first failed write.
// Text rows leave min and max at 0 because their range is never checked.
const config_ini_row config_ini_map[config_ini_row_count] = {
    {KEY("Graphics", "WindowScale"), SETTING(window_scale), always, config_ini_integer, 1, 8},
    {KEY("Graphics", "Fullscreen"), SETTING(fullscreen), always, config_ini_integer, 0, 2},
    {KEY("Graphics", "IgnoreAspectRatio"), SETTING(ignore_aspect_ratio), always, config_ini_boolean, 0, 1},
    {KEY("Graphics", "LinearFiltering"), SETTING(linear_filter), always, config_ini_boolean, 0, 1},
    {KEY("Graphics", "OutputMethod"), SETTING(output_method), always, config_ini_output_method, 0, 2},
    {KEY("Graphics", "Shader"), SETTING(shader_path), gate_shader, config_ini_text, 0, 0},
    {KEY("Graphics", "DisplayAspect"), SETTING(aspect_index), gate_display_aspect, config_ini_display_aspect, 0, 2},
    {KEY("Graphics", "FrameBlend"), SETTING(frame_blend), gate_frame_blend, config_ini_boolean, 0, 1},
    {KEY("Graphics", "VSync"), SETTING(vsync_mode), gate_vsync, config_ini_vsync, 1, 3},
    {KEY("Graphics", "Renderer"), SETTING(renderer_id), gate_renderer, config_ini_text, 0, 0},
    {KEY("Sound", "EnableAudio"), SETTING(audio_enabled), always, config_ini_boolean, 0, 1},
    {KEY("Sound", "AudioFreq"), SETTING(sample_rate), always, config_ini_integer, 8000, 96000},
    {KEY("Sound", "Volume"), SETTING(volume), always, config_ini_integer, 0, 100},
    {KEY("Sound", "Msu1Enabled"), SETTING(msu1_enabled), gate_msu1, config_ini_boolean, 0, 1},
    {KEY("Sound", "Msu1Dir"), SETTING(msu1_dir), gate_msu1, config_ini_text, 0, 0},
    {KEY("General", "SkipLauncher"), SETTING(skip_launcher), always, config_ini_boolean, 0, 1},
    {KEY("General", "RunAhead"), SETTING(run_ahead), gate_run_ahead, config_ini_integer, 0, 4},
    {KEY("Rewind", "Enabled"), SETTING(rewind_enabled), gate_rewind, config_ini_boolean, 0, 1},
    {KEY("Rewind", "Depth"), SETTING(rewind_depth), gate_rewind, config_ini_integer, 1, 600},
    {KEY("Rewind", "Interval"), SETTING(rewind_interval), gate_rewind, config_ini_integer, 1, 60},
    {KEY("Controller", "SourceP1"), PLAYER(input_source, 0), always, config_ini_integer, 0, 2},
    {KEY("Controller", "SourceP2"), PLAYER(input_source, 1), always, config_ini_integer, 0, 2},
    {KEY("GamepadMap", "Deadzone"), PLAYER(deadzone, 0), always, config_ini_integer, 0, 100},
    {KEY("GamepadMap", "DeadzoneP2"), PLAYER(deadzone, 1), always, config_ini_integer, 0, 100},
    {KEY("Controller", "GuidP1"), PLAYER(pad_guid, 0), always, config_ini_text, 0, 0},
    {KEY("Controller", "GuidP2"), PLAYER(pad_guid, 1), always, config_ini_text, 0, 0},
};

// Two null pointers compare equal, and a null never equals a non-null. The lengths must match too,
// so "Graph" does not equal "Graphics".
bool ascii_ieq(const char* a, const char* b) {
    if (!a || !b) return a == b;
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// Changes the buffer in place and returns a pointer into it, not a copy.
char* trim_ws(char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) text++;
    size_t length = std::strlen(text);
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1]))) text[--length] = 0;
    return text;
}

// Decided only by the config's console_name, compared case-insensitively.
bool launcher_is_snes(const launcher_config* config) {
    return config && config->console_name && ascii_ieq(config->console_name, "SUPER NINTENDO");
}

void config_key_parse(const config_ini_row* row, const char* value, launcher_settings* settings) {
    if (!row || !value || !settings) return;
    int32_t parsed = 0;
    bool ok = false;
    switch (row->kind) {
    case config_ini_boolean:
        // Booleans also accept a number within the row's range, so "1" and "true" both give 1.
        if (ascii_ieq(value, "true")) parsed = 1, ok = true;
        else if (ascii_ieq(value, "false")) parsed = 0, ok = true;
        else ok = parse_integer(value, row->min, row->max, &parsed);
        break;
    case config_ini_integer: ok = parse_integer(value, row->min, row->max, &parsed); break;
    case config_ini_text: {
        size_t length = std::strlen(value);
        // A text is copied with its terminator only when it fits. A text as long as the field or
        // longer leaves the field unchanged.
        if (length < row->size)
            std::memcpy(reinterpret_cast<char*>(settings) + row->settings_offset, value, length + 1);
        return;
    }
    case config_ini_output_method:
        parsed = word_index(value, output_method_words, 3);
        ok = parsed >= 0;
        break;
    case config_ini_vsync: ok = parse_vsync(value, &parsed); break;
    case config_ini_display_aspect: ok = parse_display_aspect(value, &parsed); break;
    default: return;
    }
    if (ok) write_i32(settings, *row, parsed);
}

void config_ini_import(launcher_settings* settings, const launcher_config* config) {
    if (!settings || !launcher_is_snes(config) || config->config_ini_not_kept) return;
    std::FILE* file = platform_open_regular_file(config_path(config), platform_text_file_limit);
    if (!file) return;
    char buffer[2048];
    char section[64] = "";
    bool too_long = false;
    bool first_line = true;
    while (read_line(file, buffer, sizeof buffer, &too_long)) {
        // A UTF-8 byte order mark is skipped only on the file's first line.
        const size_t mark = first_line ? utf8_bom_length(buffer) : 0;
        first_line = false;
        // A line too long for the buffer is skipped whole rather than read in part.
        if (too_long) continue;
        char* line = trim_ws(buffer + mark);
        if (!*line || *line == '#' || *line == ';') continue;
        if (*line == '[') {
            char* close = std::strchr(line + 1, ']');
            // A header without ']' clears the section, so the keys after it are ignored until the
            // next valid header.
            if (!close) {
                section[0] = 0;
                continue;
            }
            *close = 0;
            // Section names longer than 63 characters are cut to fit, so they match no row.
            std::snprintf(section, sizeof section, "%s", trim_ws(line + 1));
            continue;
        }
        char* equals = std::strchr(line, '=');
        // Keys that come before any section header are ignored.
        if (!equals || !section[0]) continue;
        *equals = 0;
        char* key = trim_ws(line);
        char* value = trim_ws(equals + 1);
        // Only the first matching row is used. When its gate is closed the value is dropped, and
        // the loop still stops there.
        for (const config_ini_row& row : config_ini_map) {
            if (!ascii_ieq(row.section, section) || !ascii_ieq(row.key, key)) continue;
            if (gate_open(row, config)) {
                if (row.kind != config_ini_text) {
                    // For non-text values, '#' or ';' starts an inline comment. Text values keep
                    // those characters.
                    value[std::strcspn(value, "#;")] = 0;
                    value = trim_ws(value);
                    config_key_parse(&row, value, settings);
                } else {
                    // A text keeps only what the writer can write back, so an
                    // export gives the file the value the launcher showed.
                    std::string text = ini_clean(value, ini_part::value);
                    config_key_parse(&row, trim_ws(text.data()), settings);
                }
            }
            break;
        }
    }
    std::fclose(file);
}

bool config_ini_export(const launcher_settings* current, const launcher_settings* baseline,
                       const launcher_config* config) {
    // When the settings do not apply, nothing is written and the result still counts as success.
    if (!current || !baseline || !launcher_is_snes(config) || config->config_ini_not_kept) return true;
    const char* path = config_path(config);
    for (const config_ini_row& row : config_ini_map) {
        if (!gate_open(row, config)) continue;
        if (row.kind == config_ini_text) {
            const char* now = field_text(current, row);
            const char* before = field_text(baseline, row);
            // A field with no terminator inside its size is skipped so strcmp cannot run off its
            // end.
            if (!has_nul(now, row.size) || !has_nul(before, row.size)) continue;
            // Unchanged texts are not written, and neither is a text holding a line break, which
            // would split its INI line.
            if (std::strcmp(now, before) == 0 || std::strpbrk(now, "\r\n")) continue;
            if (!ini_set(path, row.section, row.key, now)) return false;
            continue;
        }
        int32_t now = read_i32(current, row);
        // Unchanged and out-of-range values are skipped. Out-of-range ones could not be read back,
        // and their word arrays would be indexed out of bounds.
        if (now == read_i32(baseline, row) || now < row.min || now > row.max) continue;
        char word[32];
        value_word(row, now, word, sizeof word);
        if (!ini_set(path, row.section, row.key, word)) return false;
    }
    static constexpr config_key enable_gamepad[2] = {config_key_of("GamepadMap", "EnableGamepad1"),
                                                     config_key_of("GamepadMap", "EnableGamepad2")};
    // The gamepad switches follow input_source: source 2 writes "true" and any other source writes
    // "false", only for a player whose source changed.
    for (int p = 0; p < 2; p++) {
        if (current->input_source[p] == baseline->input_source[p]) continue;
        if (!ini_set(path, enable_gamepad[p].section, enable_gamepad[p].key,
                     current->input_source[p] == 2 ? "true" : "false"))
            return false;
    }
    return true;
}
