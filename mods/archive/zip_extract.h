// Unpacking a listed mod archive into a fresh staging folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mods/archive/zip_reader.h"

// Creates `destination` (its parents as needed; the folder itself must not
// exist yet) and writes every entry below it, each file checked against its
// CRC-32. On failure *error holds the reason and the destination is gone
// again: nothing half-unpacked stays behind.
bool zip_extract_all(const std::vector<uint8_t>& archive, const std::vector<zip_entry>& entries,
                     const std::string& destination, std::string* error);

// Removes the staging folder and everything in it; errors are ignored.
void remove_staging_dir(const std::string& staging);

// How many folders extraction has asked the system to make since start-up
// (for tests).
uint64_t zip_extract_folder_creations();
