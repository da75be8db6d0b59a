// Reading a binding or settings file whole before it is rewritten: a file
// that exists but cannot be read in full must never be replaced, or the
// lines other readers own would be lost.
#pragma once
#include <string>
#include <vector>

#include "launcher/core/launcher_text.h"

enum class text_file_state { missing, read, unreadable };

// The whole file in *text (empty unless read), after a UTF-8 byte-order mark.
text_file_state text_file_load(const char* path, std::string* text);

// The text's lines split at line feeds; the last one may lack its feed.
// With drop_cr, one carriage return before each feed goes too.
std::vector<std::string> text_lines(const std::string& text, bool drop_cr);

// atoi's reading (leading blanks, a sign, digits) that saturates at the
// int32 limits instead of overflowing on long digit runs.
int parse_int_saturating(const char* text);
