// A scratch folder per fuzzing process for readers that take paths: made on
// first use, emptied by each run that asks for it, removed at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Returns the folder, emptied.
std::string fuzz_scratch_folder();

// Writes the bytes to `path`; false when the file cannot be written.
bool fuzz_write_file(const std::string& path, const uint8_t* data, size_t size);
