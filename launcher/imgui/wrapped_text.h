// Wrapped texts that break lines at spaces only. The library's own word
// wrap also breaks after '.', ',' and the like, which splits a file name
// ("save.srm." and "bad." on two lines); these keep every word whole on
// one line, and cut a word only when it is wider than a whole line (between
// UTF-8 characters, as the library does).
#pragma once
#include <string>

// The text with a line break in place of the blanks at each wrap, so that
// no line is wider than width with the current font. Line breaks already
// in the text stay.
std::string text_wrap_at_spaces(const char* text, float width);
// The height of the text wrapped at width.
float text_wrapped_height(const char* text, float width);
// Draws the text as ImGui::TextUnformatted does under PushTextWrapPos: at
// the wrap position in force, or at the window's edge when there is none.
void text_wrapped_at_spaces(const char* text);
