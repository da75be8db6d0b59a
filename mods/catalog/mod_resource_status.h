// Whether a chosen resource path is acceptable, and the ROM digest the
// commit and the ROM resources compare.
#pragma once
#include <cstdint>
#include <string>

#include "mods/catalog/mod_model.h"

// Largest ROM file hashed: 64 MiB.
constexpr uint64_t mod_rom_size_limit = 67108864;

// Writes the status text when status is given.
bool mod_resource_status(const mod_resource& resource, const std::string& path, std::string* status);
// SHA-256 of the file without a 512-byte copier header (size % 32,768 == 512),
// as 64 lower-case hex digits.
bool rom_normalized_sha256_hex(const std::string& path, std::string* hex, std::string* error);

// Test seams: how many ROM files the status check has hashed, and how many
// wrong-ROM texts it asked the ROM classifier for, so far.
uint64_t mod_resource_status_hash_count();
uint64_t mod_resource_status_classifier_count();
