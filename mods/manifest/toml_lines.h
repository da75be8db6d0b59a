// The small line-based TOML subset that manifest.toml and state.toml share:
// a line reader, comment cutting, trimming and the scalar value forms.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Every physical line of the file, split at line feeds (a carriage return
// stays, trimming removes it). False when the file cannot be opened or read.
bool toml_read_lines(const std::string& path, std::vector<std::string>* lines);

// The line cut at the first "#" outside a double-quoted string; inside a
// string a backslash makes the next character ordinary.
std::string toml_strip_comment(const std::string& line);
// Without leading and trailing space, tab, LF, VT, FF and CR.
std::string trim_whitespace(const std::string& text);

// Value readers: the text is trimmed again; the result says whether it has
// the form. What a failed reader leaves in *out is unspecified.
bool toml_parse_string(const std::string& value, std::string* out);
bool toml_parse_bool(const std::string& value, bool* out);
bool toml_parse_i64(const std::string& value, int64_t* out);
bool toml_parse_u32(const std::string& value, uint32_t* out);
