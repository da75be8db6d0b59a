// state.toml in the mods folder: the user's selections and shared resource
// paths. Written only by a commit; the same selections give the same bytes.
#pragma once
#include <string>

#include "mods/catalog/mod_manager.h"

// Replaces the manager's selections and shared paths with the file's; a
// missing file is no selection. Lenient: lines it cannot use are skipped.
bool read_mod_state(mod_manager& manager, std::string* error);
// Replaces the file (temporary file, sync, rename); the old file stays on
// any failure.
bool write_mod_state(mod_manager& manager, std::string* error);
// The file's whole text for the manager's selections.
std::string mod_state_text(const mod_manager& manager);
std::string toml_quote_string(const std::string& text);
