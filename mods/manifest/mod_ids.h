// Identifier and digest text rules shared by manifests and initialisation.
#pragma once
#include <string>

// 1 to 96 of a-z, 0-9, ".", "-", "_"; neither first nor last is ".".
bool mod_id_is_valid(const std::string& text);
// Exactly 64 lower-case hex digits.
bool sha256_hex_is_valid(const std::string& text);
// Exactly 40 lower-case hex digits.
bool sha1_hex_is_valid(const std::string& text);
