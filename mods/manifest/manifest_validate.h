// The checks a parsed manifest must pass, in file order; fills the defaults
// that depend on other fields.
#pragma once
#include <string>

#include "mods/catalog/mod_model.h"

bool validate_mod_manifest(mod_manifest* manifest, std::string* error);
