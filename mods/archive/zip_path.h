// Entry names of mod archives: which are safe to extract, and where they go.
#pragma once
#include <string>

// True for a relative name of 1 to 512 bytes, without control bytes or a
// drive prefix, that folds (slash and backslash both separators) to one or
// more plain components: nothing climbs out, nothing folds away.
bool zip_path_is_safe(const std::string& name);

// The folded form of a safe name, components joined by slashes: the path
// that is checked is the path that is written.
std::string zip_path_folded(const std::string& name);

// The name for messages: control bytes shown as "?".
std::string zip_path_printable(const std::string& name);
