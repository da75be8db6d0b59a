// The text of an error box laid out to fit the screen. The box takes the
// width of its longest line, so one long message would run off the display
// with its OK button.
#pragma once
#include <string>

// Characters per line for a display usable_width pixels wide (0 or less:
// not known): a comfortable measure that a box with its margins fits on
// that width, and never fewer than a narrow screen's worth.
int message_box_columns(int usable_width);

// The message broken into lines of at most columns characters: at blanks
// where it can, inside a word (a long path) where it must. Line breaks of
// its own stay; a UTF-8 character is never split.
std::string message_box_lines(const std::string& message, int columns);
