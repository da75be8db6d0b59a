// Turning the selections into what the game runs with: ROM check, plan,
// state.toml, committed plan, MSU-1 switch and variant publication.
#pragma once
#include <string>

#include "mods/catalog/mod_manager.h"
#include "runtime/recomp/mod_variant_record.h"

// True without doing anything while the manager is not initialised. An
// empty ROM path skips the ROM check.
bool mod_manager_commit(mod_manager& manager, const std::string& rom_path, std::string* error);
// Replaces the registry's package variants with those of the active manifests.
void publish_mod_variants(mod_manager& manager);
// The record for one variant of the manifest.
mod_variant_record mod_variant_record_of(const mod_manifest& manifest, const mod_variant& variant);
