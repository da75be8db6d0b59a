// Setting one key of an INI file in place: every other line, comment and
// section stays as it was.
#pragma once

// Sets [section] key = value (null value as empty). The key's active line is
// replaced, else a commented-out setting of it, else the line goes after
// the section's last non-blank line; a missing section is appended. Section,
// key and value are cleaned with ini_clean first. The file is rewritten with
// line feeds through a safe replacement. Returns 1 on success, 0 when the
// file cannot be read (a missing file counts as empty) or replaced; then the
// file is unchanged.
int ini_set(const char* path, const char* section, const char* key, const char* value);
