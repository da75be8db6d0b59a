// Whole-file reads for mod archives and the ROM whose digest a commit checks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Largest file read whole, and largest expanded archive: 256 MiB.
constexpr uint64_t archive_size_limit = 268435456;

// Reads the whole file (path in UTF-8) into *out. Failures: "cannot open "
// + path, "archive is too large" (above the limit, or the length is
// unknown), "cannot read " + path; *error is written only on failure.
bool read_file_bytes(const std::string& path, std::vector<uint8_t>* out, std::string* error);
