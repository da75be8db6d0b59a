// Setting one key of an INI file in place: every other line, comment and
// section stays as it was.
#pragma once

#include <string>

// Sets [section] key = value (null value as empty) in the first section of
// that name (case ignored), its headers read as config.ini's reader reads
// them (ini_header_of). The key's first active line there is replaced,
// else a commented-out setting of it, else the line goes after the
// section's last non-blank line; a missing section is appended. Section,
// key and value are cleaned with ini_clean first. The file is rewritten with
// line feeds through a safe replacement. Returns 1 on success, 0 when no
// path or key is given or the file cannot be read (a missing file counts as
// empty) or replaced, with the reason in *error (when given); then the file
// is unchanged.
int ini_set(const char* path, const char* section, const char* key, const char* value,
            std::string* error = nullptr);

// How a file's own reader sees one line (given without its line end): a
// header selecting the named section, a setting of the named key, or neither.
struct ini_line_view {
    enum line_kind { other, header, setting } kind = other;
    std::string name;
};
using ini_line_reader = ini_line_view (*)(const std::string& line);

// ini_set for a file whose reader goes by `read`, reads every section it
// selects in turn and lets a key's last line win: the edit lands where that
// reader looks. The last line it reads as the key in the section is
// replaced, else a commented-out setting of the key in the section's last
// occurrence, else the line goes after that occurrence's last non-blank
// line; a missing section is appended. Names compare as `read` gives them for
// "[section]" and the new line; returns 0 (file unchanged) when it reads
// either otherwise.
int ini_set_as_read(const char* path, const char* section, const char* key, const char* value,
                    ini_line_reader read, std::string* error = nullptr);
