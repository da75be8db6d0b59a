// Outside text (mod providers, peers, files) must not reach the font with
// private-use code points: those are the launcher's own emoji glyphs.
#pragma once
#include <cstddef>
#include <string>

// The text without U+E000..U+F8FF (also in over-long four-byte form) and
// planes 15 and 16 (also the four-byte forms above them). Other bytes, also
// invalid UTF-8, are kept as they are.
std::string strip_private_use(const char* text);
