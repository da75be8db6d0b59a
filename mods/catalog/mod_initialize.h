// Starting the mod manager from a fresh state for one game and ROM.
#pragma once
#include <filesystem>
#include <string>

#include "mods/catalog/mod_manager.h"

bool mod_manager_initialize(mod_manager& manager, const std::filesystem::path& mods_dir, const std::string& game_id,
                            const std::string& rom_sha256, std::string* error);
