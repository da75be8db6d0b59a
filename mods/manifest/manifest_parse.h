// Reads and validates a package's manifest.toml.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mods/catalog/mod_model.h"

// Parses the file into *manifest (freshly constructed by the caller). On
// failure *error gets the one message and *manifest holds what was read.
bool parse_mod_manifest(const std::string& path, mod_manifest* manifest, std::string* error);

// Value readers of the manifest's own forms.
bool parse_requirement_list(const std::string& value, std::vector<std::string>* out);
bool parse_boot_pokes(const std::string& value, std::vector<mod_boot_poke>* out);
bool parse_wram_selector(const std::string& value, uint32_t* address, uint8_t* byte);
// A string value into *field, left unchanged on failure.
bool manifest_parse_string_field(const std::string& value, std::string* field);

bool manifest_choices_incomplete(const std::vector<mod_option_choice>& choices);
// Appends a [[plugin]] claim's id to the feature it names (which must come
// earlier in the file) and empties the claim; a claim with both texts empty
// is no claim.
bool manifest_close_plugin_section(mod_manifest* manifest, std::string* claim_feature, std::string* claim_id,
                                   std::string* error);
