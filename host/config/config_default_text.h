// The commented config.ini written when the anchored folder has none.
#pragma once
#include <string>

struct game_descriptor;

// The descriptor's own default text when it has one; otherwise the built-in
// text, with F7/F8 for the state browser and rewind under alternative keys.
std::string default_config_text(const game_descriptor* descriptor);

// Writes config.ini in the working directory when there is none; when that
// folder is not writable, beside the program (its folder taken from the
// program name; null: none to try) and moves there. Returns 1 when a
// config.ini exists after; when none could be written, standard error says
// why for each folder tried.
int generate_default_config(const char* program, const game_descriptor* descriptor);
