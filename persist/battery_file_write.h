// Writing a battery file the one way every save takes: the game's own saves
// and the launcher's import.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct battery_file_written {
    bool written = false;       // the new bytes are in place
    std::string error;          // why they are not
    std::string warning;        // why the old file could not be kept as .bak
    std::string owner_problem;  // why save.srm's owner record could not be written
};

// The new contents under path, the old ones kept as path.bak when they can
// be (else the reason in *warning); false with the reason in *error, which
// is also printed, the file keeping what it held.
bool battery_file_publish(const std::string& path, const void* data, size_t size, std::string* error,
                          std::string* warning);

// Puts the bytes in path as battery_file_publish does. For save.srm the image is recorded as its owner first: a write killed in
// between leaves a record naming the image whose bytes were arriving, never
// a file of this image that another one could take. A failed write takes
// back a record it made.
battery_file_written battery_file_write(const std::string& path, const uint8_t image_sha256[32], const void* data,
                                        size_t size);

// The launcher's import: the bytes become the battery save of the image
// (its digest and battery RAM size) in the file the game will load, chosen
// at this moment. True with that file in *path; false with the reason in
// *problem, every file keeping what it held.
bool battery_file_import(const uint8_t image_sha256[32], uint64_t battery_ram_size, const void* data, size_t size,
                         std::string* path, std::string* problem);
