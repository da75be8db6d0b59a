// Reading the chosen ROM file whole before the machine starts, with a plain
// reason when that is not possible.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The whole image of path. On failure returns false and says why in
// *reason: the system's reason (no such file, permission denied), a folder,
// an empty file, or a file too short or too large to be a ROM.
bool rom_load_file(const char* path, std::vector<uint8_t>* bytes, std::string* reason);
// The fatal message for a ROM that cannot be loaded: "unable to load rom",
// the path and the reason.
std::string rom_load_error_text(const char* path, const std::string& reason);
