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
    std::string kept_as;        // where a file set aside is
};

// The new contents under path, the old ones kept as path.bak when they can
// be (else the reason in *warning); false with the reason in *error, which
// is also printed, the file keeping what it held.
bool battery_file_publish(const std::string& path, const void* data, size_t size, std::string* error,
                          std::string* warning);

// Puts the bytes in path as battery_file_publish does. For the saves
// folder's save.srm the image is recorded as its owner first: a write
// killed in between leaves a record naming the image whose bytes were
// arriving, never a file of this image that another one could take. A
// failed write takes back a record it made.
//
// A battery file the game would not load (battery_file_read) is never
// rotated into .bak, which holds the last save that loads: with set_aside
// the file at path is kept under the first free name of path.bad,
// path.bad1, ... (a link there, even one leading nowhere, is not a free
// name), in kept_as. It gets that name only once the new bytes are written,
// and a write that fails leaves it at path, so the folder is as it was.
battery_file_written battery_file_write(const char* saves_folder, const std::string& path,
                                        const uint8_t image_sha256[32], const void* data, size_t size,
                                        bool set_aside = false);

// Moves a battery file the game would not load to the first free .bad name
// as battery_file_write does, nothing written in its place. True with that
// name in *kept_as; false with the reason in *error, the file left in place.
// Both are printed.
bool battery_file_set_aside(const std::string& path, std::string* kept_as, std::string* error);
