// Hands the first enabled, valid MSU-1 pack resource to the MSU-1 emulation
// through OSTREL_MSU1, or clears the variable when there is none.
#pragma once
#include <string>

#include "mods/catalog/mod_manager.h"

constexpr const char* mod_msu1_pack_identity = "snes.msu1.pack";

// A pack that fails validation fails the whole switch with its status text.
bool publish_msu1_env(mod_manager& manager, std::string* error);
