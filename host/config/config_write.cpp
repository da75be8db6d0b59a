/*
 * Rewrites config.ini from the current g_config while keeping the user's other lines, comments and
 * line endings. build_rows formats each kept setting into a fixed table of rows. config_write_text
 * walks the existing text line by line and tracks the current section. A line whose key matches an
 * unwritten row of that section is replaced by that row, and the section's remaining rows are
 * added just before the next header. Rows still unwritten at the end go under new headers, and
 * WriteConfigFile reads the file, builds this text and replaces the file with it.
 */
#include "host/config/config_write.h"

#include <cstdarg>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/config/config_keys.h"
#include "host/config/config_owner.h"
#include "host/config/config_read.h"
#include "host/config/config_text.h"
#include "platform/crash/host_fatal.h"
#include "platform/files/file_replace.h"
#include "platform/files/regular_file.h"

namespace {

// The value is formatted into the fixed buffer, and vsnprintf truncates what does not fit. written
// marks a row that was emitted or must be left alone; both matching and appending skip such rows.
struct kvs_row {
    const char* section;
    const char* key;
    char value[600];
    int written;
};

constexpr int kvs_row_count = 40;

// Section and key are compared without case. Every key that build_rows sets must appear in layout,
// or the write ends in host_fatal.
kvs_row& kvs_row_find(std::vector<kvs_row>& rows, const char* section, const char* key) {
    for (kvs_row& row : rows)
        if (text_ieq(row.section, section) && text_ieq(row.key, key)) return row;
    host_fatal("WriteConfigFile: no kvs row for the requested key");
}

__attribute__((format(printf, 4, 5))) void kvs_row_setf(std::vector<kvs_row>& rows,
                                                        const char* section, const char* key,
                                                        const char* format, ...) {
    kvs_row& row = kvs_row_find(rows, section, key);
    va_list args;
    va_start(args, format);
    std::vsnprintf(row.value, sizeof row.value, format, args);
    va_end(args);
}

// The row's line; a comment taken from the line it replaces follows the value.
void kvs_row_emit(std::string& out, const kvs_row& row, const std::string& comment = "") {
    out += row.key;
    out += " = ";
    out += ini_clean(row.value, ini_part::value);
    // With an empty value, the line would end in "= " before the comment's own blanks. That blank
    // is dropped, so an empty Shader with "  # note" gives "Shader =  # note".
    if (!comment.empty() && !row.value[0] && (comment[0] == ' ' || comment[0] == '\t')) out.pop_back();
    out += comment;
    out += '\n';
}

// A line's trailing comment with the blanks before it ("  # note"), or "".
// The reader drops everything from the first "#", so that is where it starts.
std::string trailing_comment(const std::string& line) {
    // A "#" inside a value also starts the comment here, just as it does for the reader.
    size_t hash = line.find('#');
    if (hash == std::string::npos) return "";
    while (hash > 0 && (line[hash - 1] == ' ' || line[hash - 1] == '\t')) hash--;
    return line.substr(hash);
}

// The file keeps the line ending of its first line.
bool uses_crlf(const std::string& text) {
    const size_t newline = text.find('\n');
    // Only the first line decides. A text with no newline at all, including an empty one, is
    // written with LF.
    return newline != std::string::npos && newline > 0 && text[newline - 1] == '\r';
}

std::string with_crlf(const std::string& text) {
    std::string out;
    // Reserves room for one CR per 16 bytes as an estimate; the string still grows if more are
    // needed.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

const char* const display_aspect_names[] = {"4:3", "8:7", "1:1"};

// The section and key of each row the writer keeps.
constexpr config_key layout[kvs_row_count] = {
    config_key_of("Graphics", "Mode7Enabled"),      config_key_of("Graphics", "Mode7Scale"),
    config_key_of("Graphics", "WindowScale"),       config_key_of("Graphics", "Fullscreen"),
    config_key_of("Graphics", "DisplayAspect"),     config_key_of("Graphics", "OutputMethod"),
    config_key_of("Graphics", "LinearFiltering"),   config_key_of("Graphics", "Shader"),
    config_key_of("Graphics", "Widescreen"),        config_key_of("Sound", "EnableAudio"),
    config_key_of("Sound", "AudioFreq"),            config_key_of("GamepadMap", "EnableGamepad1"),
    config_key_of("GamepadMap", "EnableGamepad2"),  config_key_of("General", "SkipLauncher"),
    config_key_of("GamepadMap", "GamepadDeadzone"), config_key_of("Netplay", "PlayerName"),
    config_key_of("Graphics", "FrameBlend"),        config_key_of("Graphics", "VSync"),
    config_key_of("Graphics", "Renderer"),          config_key_of("General", "RunAhead"),
    config_key_of("Sound", "Volume"),               config_key_of("Controller", "SourceP1"),
    config_key_of("Controller", "SourceP2"),        config_key_of("GamepadMap", "EnableGamepad3"),
    config_key_of("Controller", "SourceP3"),        config_key_of("GamepadMap", "EnableGamepad4"),
    config_key_of("Controller", "SourceP4"),        config_key_of("GamepadMap", "EnableGamepad5"),
    config_key_of("Controller", "SourceP5"),        config_key_of("GamepadMap", "EnableGamepad6"),
    config_key_of("Controller", "SourceP6"),        config_key_of("GamepadMap", "EnableGamepad7"),
    config_key_of("Controller", "SourceP7"),        config_key_of("GamepadMap", "EnableGamepad8"),
    config_key_of("Controller", "SourceP8"),        config_key_of("Rewind", "Enabled"),
    config_key_of("Rewind", "Depth"),               config_key_of("Rewind", "Interval"),
    config_key_of("KeyMap", "VolumeUp"),            config_key_of("KeyMap", "VolumeDown"),
};

std::vector<kvs_row> build_rows() {
    // The rows start zeroed, so written is 0 for each. Their order is layout's, and that order
    // fixes how unwritten rows are appended.
    std::vector<kvs_row> rows(kvs_row_count);
    for (int i = 0; i < kvs_row_count; i++) {
        rows[i].section = layout[i].section;
        rows[i].key = layout[i].key;
    }
    const host_config& c = g_config;
    kvs_row_setf(rows, "Graphics", "Mode7Enabled", "%d", c.mode7_enabled);
    kvs_row_setf(rows, "Graphics", "Mode7Scale", "%u", c.mode7_scale);
    // A window scale of 0 is written as 3.
    kvs_row_setf(rows, "Graphics", "WindowScale", "%d", c.window_scale ? c.window_scale : 3);
    kvs_row_setf(rows, "Graphics", "Fullscreen", "%d", c.fullscreen);
    // An aspect index above 2 is written as "4:3".
    kvs_row_setf(rows, "Graphics", "DisplayAspect", "%s",
                 display_aspect_names[c.display_aspect <= 2 ? c.display_aspect : 0]);
    // Only the values 2 and 1 have their own names; any other value is written as "SDL".
    kvs_row_setf(rows, "Graphics", "OutputMethod", "%s",
                 c.output_method == 2 ? "OpenGL" : c.output_method == 1 ? "SDL-Software" : "SDL");
    kvs_row_setf(rows, "Graphics", "LinearFiltering", "%d", c.linear_filtering ? 1 : 0);
    kvs_row_setf(rows, "Graphics", "Shader", "%s", c.shader ? c.shader : "");
    kvs_row_setf(rows, "Graphics", "Widescreen", "%d", c.widescreen ? 1 : 0);
    kvs_row_setf(rows, "Sound", "EnableAudio", "%d", c.enable_audio ? 1 : 0);
    kvs_row_setf(rows, "Sound", "AudioFreq", "%d", c.audio_freq);
    kvs_row_setf(rows, "General", "SkipLauncher", "%d", c.skip_launcher ? 1 : 0);
    kvs_row_setf(rows, "GamepadMap", "GamepadDeadzone", "%d", c.gamepad_deadzone);
    kvs_row_setf(rows, "Netplay", "PlayerName", "%s", c.player_name);
    kvs_row_setf(rows, "Graphics", "FrameBlend", "%d", c.frame_blend ? 1 : 0);
    kvs_row_setf(rows, "Graphics", "VSync", "%s",
                 c.vsync == 2 ? "adaptive" : c.vsync == 1 ? "1" : "0");
    // An empty renderer is written as "auto".
    kvs_row_setf(rows, "Graphics", "Renderer", "%s", c.renderer[0] ? c.renderer : "auto");
    kvs_row_setf(rows, "General", "RunAhead", "%d", c.run_ahead);
    kvs_row_setf(rows, "Sound", "Volume", "%d", (int)c.volume);
    // Every player slot is formatted, even those beyond config_player_count. In layout, players
    // from index 2 up sit in pairs from row 23. Player p has EnableGamepad at 23 + 2*(p - 2) and
    // SourceP at the next row, so p = 7 gives rows 33 and 34. The loop below uses this to leave
    // unused players' lines as they are.
    for (int p = 0; p < host_max_players; p++) {
        char key[32];
        std::snprintf(key, sizeof key, "EnableGamepad%d", p + 1);
        kvs_row_setf(rows, "GamepadMap", key, "%s", c.enable_gamepad[p] ? "true" : "false");
        std::snprintf(key, sizeof key, "SourceP%d", p + 1);
        kvs_row_setf(rows, "Controller", key, "%d", c.source[p]);
    }
    kvs_row_setf(rows, "Rewind", "Enabled", "%d", c.rewind_enabled ? 1 : 0);
    kvs_row_setf(rows, "Rewind", "Depth", "%d", c.rewind_depth);
    kvs_row_setf(rows, "Rewind", "Interval", "%d", c.rewind_interval);
    kvs_row_setf(rows, "KeyMap", "VolumeUp", "%s", "Keypad +");
    kvs_row_setf(rows, "KeyMap", "VolumeDown", "%s", "Keypad -");

    // Rows already "written" keep whatever the file has and add nothing.
    for (int p = config_player_count(); p < host_max_players; p++)
        rows[23 + 2 * (p - 2)].written = rows[24 + 2 * (p - 2)].written = 1;
    // Rows 35 to 37 are the three Rewind keys, and rows 38 and 39 are the two volume keys. While
    // the feature is not offered or not migrated, the file's lines for them stay unchanged and
    // none are added.
    if (!config_rewind_offered()) rows[35].written = rows[36].written = rows[37].written = 1;
    if (!config_volume_keys_migrated()) rows[38].written = rows[39].written = 1;
    return rows;
}

// The line's key is this one: after leading blanks, the key (any case), then
// optional blanks and "=".
bool line_has_key(const std::string& line, const char* key) {
    // For the key Fullscreen, "  fullscreen = 1" matches but "FullscreenMode = 1" does not, since
    // only blanks may come between the key and "=".
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t') p++;
    p = text_iprefix(p, key);
    if (!p) return false;
    while (*p == ' ' || *p == '\t') p++;
    return *p == '=';
}

void emit_unwritten(std::string& out, std::vector<kvs_row>& rows, const std::string& section) {
    // Rows come out in layout order. An empty section name matches no row, so nothing is added
    // before the first header or below a broken one.
    for (kvs_row& row : rows) {
        if (!row.written && text_ieq(row.section, section.c_str())) {
            kvs_row_emit(out, row);
            row.written = 1;
        }
    }
}

}  // namespace

std::string config_write_text(const std::string& existing) {
    std::vector<kvs_row> rows = build_rows();
    std::string out;
    std::string section;
    // Byte-order marks are skipped and not copied, so the rewritten file has none.
    size_t pos = utf8_bom_length(existing);
    while (pos < existing.size()) {
        size_t end = existing.find('\n', pos);
        if (end == std::string::npos) end = existing.size();
        std::string line = existing.substr(pos, end - pos);
        pos = end + 1;
        // Only LF is used inside the loop. uses_crlf at the end puts CR back on every line when
        // the first line had it.
        if (!line.empty() && line.back() == '\r') line.pop_back();

        std::string name;
        const ini_header header = ini_header_of(line, &name);
        if (header != ini_header::none) {
            // A new header first flushes the unwritten rows of the section that is ending, so
            // missing keys land at the end of their own section.
            emit_unwritten(out, rows, section);
            // Below a broken header the reader reads nothing: its lines are
            // kept as they are and the settings go where they are read.
            section = header == ini_header::named ? name : "";
            if (section.size() > 63) section.resize(63);
        } else if (!section.empty()) {
            kvs_row* match = nullptr;
            // Only an unwritten row can match. A second line with the same key in a section is
            // therefore copied verbatim, and the setting is written once.
            for (kvs_row& row : rows) {
                if (!row.written && text_ieq(row.section, section.c_str()) &&
                    line_has_key(line, row.key)) {
                    match = &row;
                    break;
                }
            }
            if (match) {
                kvs_row_emit(out, *match, trailing_comment(line));
                match->written = 1;
                continue;
            }
            // The MSU-1 settings left this program; their lines go with them.
            if (text_ieq(section.c_str(), "Sound") &&
                (line_has_key(line, "Msu1Enabled") || line_has_key(line, "Msu1Dir")))
                continue;
        }
        // Unmatched lines, lines before the first header and every line below a broken header are
        // copied as they are, minus their CR.
        out += line;
        out += '\n';
    }
    // The last section's missing rows go at the end of its lines, before any new sections.
    emit_unwritten(out, rows, section);
    // Emitting a section marks all of its rows, so each missing section gets a single header,
    // preceded by a blank line. For an empty file the headers come in layout order: Graphics,
    // Sound, GamepadMap, General, Netplay, Controller, Rewind, KeyMap.
    for (kvs_row& row : rows) {
        if (row.written) continue;
        out += "\n[";
        out += row.section;
        out += "]\n";
        emit_unwritten(out, rows, row.section);
    }
    return uses_crlf(existing) ? with_crlf(out) : out;
}

int WriteConfigFile(const char* path) {
    // Another program's config.ini is neither read nor written.
    if (!config_settings_kept()) return 0;
    if (!path) path = "config.ini";
    // Stays empty when the file does not exist, so every section is then written new.
    std::string existing;
    std::FILE* f = platform_open_regular_file(path, platform_text_file_limit);
    // A config.ini that exists but is no readable text file is left alone.
    if (!f && errno != ENOENT) {
        std::fprintf(stderr, "Warning: Unable to read config file %s\n", path);
        std::fprintf(stderr, "Warning: unable to write config file %s\n", path);
        return 0;
    }
    if (f) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) existing.append(chunk, n);
        bool failed = std::ferror(f) != 0;
        std::fclose(f);
        // Rewriting from a partial read would drop the user's other lines.
        if (failed) {
            std::fprintf(stderr, "Warning: Unable to read config file %s\n", path);
            std::fprintf(stderr, "Warning: unable to write config file %s\n", path);
            return 0;
        }
    }
    const std::string text = config_write_text(existing);
    // Returns 1 only when the replacement succeeds; every failure prints a warning to stderr and
    // returns 0.
    if (!platform_replace_file(path, text.data(), text.size(), false)) {
        std::fprintf(stderr, "Warning: unable to write config file %s\n", path);
        return 0;
    }
    return 1;
}
