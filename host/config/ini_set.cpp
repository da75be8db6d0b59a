/*
 * Sets one key of an INI file by rewriting the whole file. read_lines splits the file into lines,
 * clean_edit builds the new "key = value" line, a placement function chooses where that line goes,
 * and write_edit applies the edit and writes every line back. ini_set places the line by its own
 * reading of the first matching section. ini_set_as_read asks the caller's line reader instead, so
 * the edit lands where that reader will look. A missing file reads as no lines, so the first edit
 * creates the file with a new section.
 */
#include "host/config/ini_set.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/config/config_text.h"
#include "platform/files/file_replace.h"
#include "platform/files/regular_file.h"

namespace {

// These are length caps: clean_edit cuts a longer section name or finished line down to these
// sizes.
constexpr size_t max_line = 767;
constexpr size_t max_section = 95;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

size_t skip_blanks(const std::string& line, size_t at) {
    while (at < line.size() && is_blank(line[at])) at++;
    return at;
}

// The key (case ignored) at `at`, then optional blanks or tabs and "=".
bool key_then_equals(const std::string& line, size_t at, const std::string& key) {
    // Callers pass an at that is no greater than line.size(), since it comes from skip_blanks, so
    // this subtraction cannot wrap. Requiring "=" after the key and any blanks keeps a longer key
    // from matching on its prefix: for key "volume", the line "volumes = 3" stops at 's' and
    // fails.
    if (line.size() - at < key.size()) return false;
    for (size_t i = 0; i < key.size(); i++)
        if (lower(line[at + i]) != lower(key[i])) return false;
    at = skip_blanks(line, at + key.size());
    return at < line.size() && line[at] == '=';
}

bool is_active_setting(const std::string& line, const std::string& key) {
    size_t at = skip_blanks(line, 0);
    return at < line.size() && line[at] != '#' && key_then_equals(line, at, key);
}

bool is_commented_setting(const std::string& line, const std::string& key) {
    size_t at = skip_blanks(line, 0);
    // Only one "#" is skipped, with blanks allowed on either side. "# volume = 5" and "#volume=5"
    // count as commented settings of volume; "## volume = 5" does not.
    if (at >= line.size() || line[at] != '#') return false;
    return key_then_equals(line, skip_blanks(line, at + 1), key);
}

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Carriage returns count as blank, so a line holding only "\r" is not treated as content when
// choosing where to append.
bool has_non_blank(const std::string& line) {
    for (char c : line)
        if (!is_blank(c) && c != '\r') return true;
    return false;
}

// It always returns 0, so callers can return its result directly as the failure.
int refused(std::string* error, const char* why) {
    if (error) *error = why;
    return 0;
}

bool cannot_read(const char* path, std::string* error) {
    if (error) *error = std::string("cannot read ") + path + ": " + std::strerror(errno);
    return false;
}

// The file's lines without their line ends; a missing file has none.
bool read_lines(const char* path, std::vector<std::string>* lines, std::string* error) {
    std::FILE* file = platform_open_regular_file(path, platform_text_file_limit);
    // A missing file is a success with no lines, so it is edited as an empty file. Any other
    // failure to open records the reason through cannot_read, which returns false.
    if (!file) return errno == ENOENT || cannot_read(path, error);
    std::string text;
    char chunk[8192];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, count);
    bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) return cannot_read(path, error);
    // Text before start, as measured by utf8_bom_length, is left out of the lines and so is not
    // written back.
    size_t start = utf8_bom_length(text);
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Every carriage return before the line feed belongs to the line end:
        // a line keeps its meaning when it is written back with "\n" alone
        // and read again.
        size_t cut = end;
        while (cut > start && text[cut - 1] == '\r') cut--;
        lines->push_back(text.substr(start, cut - start));
        // After the last line, end is text.size() and start moves past the end. A file ending in
        // "\n" therefore yields no empty last line.
        start = end + 1;
    }
    return true;
}

// Where an edit goes: the line it replaces, else the line it follows, else
// (neither) a new section at the end of the file.
struct edit_place {
    size_t replace = std::string::npos;
    size_t after = std::string::npos;
};

// The first header naming the section (case ignored) starts it and the next
// header ends it; its first active setting of the key counts.
edit_place place_in_first_section(const std::vector<std::string>& lines, const std::string& section,
                                  const std::string& key) {
    // first stays at lines.size() until a header names the section. end stays at lines.size() when
    // no later header follows, so the section then runs to the end of the file.
    size_t first = lines.size(), end = lines.size();
    std::string name;
    for (size_t i = 0; i < lines.size(); i++) {
        // A broken header ends a section and starts none.
        const ini_header header = ini_header_of(lines[i], &name);
        if (header == ini_header::none) continue;
        if (first == lines.size()) {
            if (header == ini_header::named && same_text_ignoring_case(name, section)) first = i;
        } else {
            end = i;
            break;
        }
    }
    edit_place place;
    if (first == lines.size()) return place;
    // There are two passes so that an active setting anywhere in the section wins over a
    // commented-out one that comes before it.
    for (size_t i = first + 1; i < end && place.replace == std::string::npos; i++)
        if (is_active_setting(lines[i], key)) place.replace = i;
    for (size_t i = first + 1; i < end && place.replace == std::string::npos; i++)
        if (is_commented_setting(lines[i], key)) place.replace = i;
    if (place.replace != std::string::npos) return place;
    // With no line for the key, the new line follows the section's last non-blank line, or its
    // header if the section has none. For example, with "[audio]", "rate = 1", "" the new line
    // goes in at index 2, ahead of the blank line.
    place.after = first;
    for (size_t i = first + 1; i < end; i++)
        if (has_non_blank(lines[i])) place.after = i;
    return place;
}

// As `read` sees the lines: every occurrence of the section is read in turn,
// so the key's last line counts, and new lines join the last occurrence.
edit_place place_as_read(const std::vector<std::string>& lines, const std::string& section, const std::string& key,
                         const std::string& clean_key, ini_line_reader read) {
    edit_place place;
    size_t commented = std::string::npos;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); i++) {
        const ini_line_view view = read(lines[i]);
        if (view.kind == ini_line_view::header) {
            // A selecting header restarts both the append point and the commented-out candidate,
            // so both belong to the last occurrence of the section. replace is kept across
            // occurrences and ends as the last line the reader takes as the key.
            inside = view.name == section;
            if (inside) {
                place.after = i;
                commented = std::string::npos;
            }
            continue;
        }
        if (!inside) continue;
        if (view.kind == ini_line_view::setting && view.name == key) place.replace = i;
        if (has_non_blank(lines[i])) place.after = i;
        // Only lines the reader does not take as a setting can count as commented-out. They are
        // matched by the cleaned key, not by the name the reader gives.
        if (view.kind == ini_line_view::other && commented == std::string::npos &&
            is_commented_setting(lines[i], clean_key))
            commented = i;
    }
    if (place.replace == std::string::npos) place.replace = commented;
    return place;
}

struct cleaned_edit {
    std::string section, key, line;
};

bool clean_edit(const char* section, const char* key, const char* value, cleaned_edit* edit) {
    edit->key = ini_clean(key, ini_part::key);
    edit->section = ini_clean(section, ini_part::section);
    // An empty cleaned key refuses the edit; an empty section name is allowed.
    if (edit->key.empty()) return false;
    if (edit->section.size() > max_section) edit->section.resize(max_section);
    edit->line = edit->key + " = " + ini_clean(value, ini_part::value);
    if (edit->line.size() > max_line) edit->line.resize(max_line);
    return true;
}

int write_edit(const char* path, std::vector<std::string> lines, const edit_place& place, const cleaned_edit& edit,
               std::string* error) {
    // replace wins over after. With neither, a section is appended, separated by one empty line
    // when the file's last line is not already empty; an empty file gets no leading blank line.
    if (place.replace != std::string::npos) {
        lines[place.replace] = edit.line;
    } else if (place.after != std::string::npos) {
        lines.insert(lines.begin() + std::ptrdiff_t(place.after + 1), edit.line);
    } else {
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back("[" + edit.section + "]");
        lines.push_back(edit.line);
    }
    std::string text;
    // Every line, the last one included, ends in "\n", so a file that used "\r\n" is written back
    // with line feeds alone.
    for (const std::string& line : lines) text += line + "\n";
    return platform_replace_file(path, text.data(), text.size(), false, error);
}

}  // namespace

int ini_set(const char* path, const char* section, const char* key, const char* value, std::string* error) {
    cleaned_edit edit;
    if (!path || !*path || !clean_edit(section, key, value, &edit)) return refused(error, "no file or key named");
    std::vector<std::string> lines;
    if (!read_lines(path, &lines, error)) return 0;
    return write_edit(path, lines, place_in_first_section(lines, edit.section, edit.key), edit, error);
}

int ini_set_as_read(const char* path, const char* section, const char* key, const char* value,
                    ini_line_reader read, std::string* error) {
    cleaned_edit edit;
    if (!path || !*path || !read || !clean_edit(section, key, value, &edit))
        return refused(error, "no file or key named");
    // The header and the new line are run through the reader before the file is read. The names it
    // returns, not the cleaned text, are what place_as_read compares.
    const ini_line_view header = read("[" + edit.section + "]"), setting = read(edit.line);
    if (header.kind != ini_line_view::header || setting.kind != ini_line_view::setting)
        return refused(error, "the file's reader would not read the setting back");
    std::vector<std::string> lines;
    if (!read_lines(path, &lines, error)) return 0;
    return write_edit(path, lines, place_as_read(lines, header.name, setting.name, edit.key, read), edit, error);
}
