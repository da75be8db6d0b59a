// Small text helpers shared by the host's file parsers. They cut lines and
// fields in place inside a writable text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Length of the UTF-8 byte-order marks (EF BB BF) that some editors put at
// the start of a file they save: 3 for each mark the text starts with, else
// 0. Every INI reader starts after them; a file rewritten from such a text
// is written without them.
size_t utf8_bom_length(std::string_view text);

// The whole file plus a terminating zero (free with std::free); null when it
// cannot be opened or is no regular file of at most 16 MiB. Out of memory is
// fatal, and so is a read error, named with the file and the system's reason.
char* read_file_or_die(const char* path, size_t* length);

// Next line of a config text: the text after "#" is dropped, trailing blanks,
// tabs and carriage returns trimmed, leading blanks and tabs skipped. Null at
// the end of the text.
char* text_next_line(char** cursor);
// Cuts a line at its first "=": trims the key's end and returns the value
// after its leading blanks and tabs; null without "=".
char* text_split_key_value(char* line);
// Skips blanks and tabs, cuts at the delimiter and moves the cursor past it
// (a null cursor at the end).
char* text_next_field(char** cursor, char delimiter);
// A blank-delimited word or a double-quoted text (quotes removed); the cursor
// moves past the blanks that follow. Null when nothing is left.
char* text_next_token(char** cursor);

// "0" "1" "false" "no" "off" "on" "true" "yes", any case. 1 when valid.
int text_parse_bool(const char* text, uint8_t* value);
// "adaptive" or "2" give 2, else a boolean. 1 when valid.
int text_parse_vsync(const char* text, uint8_t* value);

int text_ieq(const char* a, const char* b);
// The rest after the prefix (ASCII case-insensitive), or null.
const char* text_iprefix(const char* text, const char* prefix);
const char* text_prefix(const char* text, const char* prefix);

// The folder part of path (through its last "/" or "\") followed by name.
std::string path_replace_filename(const char* path, const char* name);

// What a config.ini line is to the host's reader, and so to every writer of
// that file: a section header is "[", the name and "]" with nothing else on
// the line but blanks and a "#" comment. Any other line that starts with "["
// (after blanks) is a broken header: it ends the section before it and opens
// none, so the keys below it are read by nobody (the reader reports it).
enum class ini_header { none, named, broken };
// The line's kind; for a header, its name (without the brackets) in *name.
ini_header ini_header_of(const std::string& line, std::string* name);

// What an INI text is used as; each part has characters that would end or
// split its line.
enum class ini_part { value, key, section };
// The text made safe for one INI line: CR, LF, every other byte below 0x20
// and 0x7F are dropped, a tab becomes a blank; keys also lose "=", section
// names also "[" and "]". Null reads as the empty text. Every INI writer
// passes its texts through here.
std::string ini_clean(const char* text, ini_part part);
