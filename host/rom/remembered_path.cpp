/*
 * Reads and writes a path kept as the single line of a small text file. It also rejects rom.cfg
 * paths that could not be read back as they were written: rom_cfg_holds is checked before
 * remembered_path_write is reached.
 */
#include "host/rom/remembered_path.h"

#include <cstdio>
#include <cstring>

#include "host/config/config_text.h"
#include "platform/files/file_replace.h"
#include "platform/files/file_status.h"
#include "platform/files/regular_file.h"

remembered_read remembered_path_read(const char* file, char* out, size_t size) {
    if (!out || size == 0) return remembered_read::nothing;
    // Emptied first, so every return other than found leaves out as an empty string.
    out[0] = 0;
    std::FILE* opened = platform_open_regular_file(file, platform_text_file_limit);
    if (!opened) return remembered_read::nothing;
    std::string line;
    // Only the first line is read; anything after the first line feed is ignored.
    for (int c = std::fgetc(opened); c != EOF && c != '\n'; c = std::fgetc(opened)) line += char(c);
    std::fclose(opened);
    line.erase(0, utf8_bom_length(line));
    while (!line.empty() && line.back() == '\r') line.pop_back();
    // A NUL byte would cut the path short: such a file names no file.
    if (line.empty() || line.find('\0') != std::string::npos) return remembered_read::nothing;
    // The path fits only when its terminator fits too: with size 512, a path of up to 511
    // characters is taken and one of 512 is refused.
    if (line.size() >= size) {
        std::fprintf(stderr, "%s: the path in it is longer than %zu characters, so it is not used\n", file, size - 1);
        return remembered_read::too_long;
    }
    // Copies the terminator as well, so out is always a complete string on found.
    std::memcpy(out, line.c_str(), line.size() + 1);
    return remembered_read::found;
}

bool rom_cfg_holds(const char* path) {
    if (!path || !std::strpbrk(path, "\r\n")) return true;
    std::fprintf(stderr, "rom.cfg: not remembering a path with a line break in it: '%s'\n", path);
    return false;
}

bool remembered_path_write(const std::string& file, const char* path, bool first_read) {
    // A null path writes an empty line, which remembered_path_read later reports as nothing.
    const std::string line = std::string(path ? path : "") + "\n";
    std::string error;
    if (platform_replace_file(file, line.data(), line.size(), false, &error)) return true;
    if (first_read || platform_file_present(file.c_str()))
        std::fprintf(stderr, "%s: could not remember '%s' in it: %s\n", file.c_str(), path ? path : "", error.c_str());
    return false;
}
