/*
 * Reads and writes the launcher's window size in logical units in a file beside the config file.
 * The ini path is derived from the config path, reading scans the lines for the two keys and
 * accepts only a valid pair, and writing replaces the whole file with both keys. Values outside
 * 200..16384 are never returned or written.
 */
#include "launcher/shell/window/window_size_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/config/config_text.h"
#include "platform/files/regular_file.h"
#include "platform/files/write_told.h"

namespace {

constexpr int size_min = 200;
constexpr int size_max = 16384;
constexpr size_t ini_path_max = 1024;
const char ini_name[] = "launcher-window.ini";

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool size_valid(int v) { return v >= size_min && v <= size_max; }

}  // namespace

int parse_window_size(const char* text) {
    if (!text) return 0;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // errno catches a value too large for long; end == text catches text with no digits.
    if (errno != 0 || end == text) return 0;
    if (value < size_min || value > size_max) return 0;
    // fgets keeps the newline, which counts as blank, so "880\n" parses while "880px" gives 0.
    for (const char* p = end; *p; ++p)
        if (!blank(*p)) return 0;
    return int(value);
}

bool window_size_ini_path(const char* config_ini_path, char* out, size_t size) {
    if (out && size) out[0] = '\0';
    if (!out || size == 0 || !config_ini_path || !config_ini_path[0]) return false;
    const char* slash = std::strrchr(config_ini_path, '/');
    const char* backslash = std::strrchr(config_ini_path, '\\');
    // The later separator wins, so mixed slashes work; with neither, dir_length is 0 and the name
    // stands alone.
    const char* last = slash > backslash ? slash : backslash;
    const size_t dir_length = last ? size_t(last - config_ini_path) + 1 : 0;
    // sizeof ini_name counts the NUL, so the name and its terminator must both fit in out.
    if (dir_length + 20 > ini_path_max || dir_length + sizeof ini_name > size) return false;
    std::memcpy(out, config_ini_path, dir_length);
    std::memcpy(out + dir_length, ini_name, sizeof ini_name);
    return true;
}

bool window_size_read(const char* ini_path, int* width, int* height) {
    if (!ini_path || !ini_path[0]) return false;
    std::FILE* file = platform_open_regular_file(ini_path, platform_text_file_limit);
    if (!file) return false;
    int w = 0, h = 0;
    char line[256];
    // A later line for the same key overrides an earlier one; a byte-order mark is skipped only on
    // the first line.
    for (bool first_line = true; std::fgets(line, sizeof line, file); first_line = false) {
        const char* setting = line + (first_line ? utf8_bom_length(line) : 0);
        if (std::strncmp(setting, "logical_width=", 14) == 0) w = parse_window_size(setting + 14);
        else if (std::strncmp(setting, "logical_height=", 15) == 0) h = parse_window_size(setting + 15);
    }
    std::fclose(file);
    // A missing key stays 0, which size_valid rejects, so a half-written file changes nothing.
    if (!size_valid(w) || !size_valid(h)) return false;
    *width = w;
    *height = h;
    return true;
}

bool window_size_write(const char* ini_path, int width, int height) {
    if (!ini_path || !ini_path[0] || !size_valid(width) || !size_valid(height)) return false;
    char text[128];
    const int n = std::snprintf(text, sizeof text,
                                "# Launcher dimensions in logical UI units.\nlogical_width=%d\nlogical_height=%d\n",
                                width, height);
    // Success is only a return of 1 from platform_replace_file_or_tell.
    return platform_replace_file_or_tell(ini_path, text, size_t(n)) == 1;
}
