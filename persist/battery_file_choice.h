// Which file holds an image's battery RAM. The game at start-up and the
// launcher's save row both ask here, so the row shows and changes the file
// the game will load. saves/save.srm is the image's when its owner record
// names the image, or when it has no record and fits (a file of this
// battery RAM's size, or none yet while the image has no file of its own).
// Otherwise the image keeps its battery RAM in
// saves/save-<first 16 hex digits of its image's SHA-256>.srm.
#pragma once
#include <cstdint>
#include <string>

enum class battery_file_reason {
    shared,                  // save.srm is the image's
    own_file,                // no save.srm, and the image's own file is there
    shared_of_another,       // save.srm's record names another image
    shared_record_unusable,  // save.srm's record is there but cannot be read
    shared_not_a_file,       // something but a regular file is at save.srm
    shared_other_size,       // save.srm holds another cartridge's battery RAM
};

struct battery_file_choice {
    std::string path;  // the file the image loads and saves
    battery_file_reason reason = battery_file_reason::shared;
    std::string detail;  // what is wrong with the record, or save.srm's size
};

// False when nothing is there (or it cannot be looked at); never opens it.
bool battery_file_size(const std::string& path, uint64_t* size, bool* regular = nullptr);

std::string shared_battery_path(const char* saves_folder);
std::string own_battery_path(const char* saves_folder, const uint8_t image_sha256[32]);

// Only looks: nothing is opened but the owner record, and that only when it
// is a regular file.
battery_file_choice choose_battery_file(const char* saves_folder, const uint8_t image_sha256[32],
                                        uint64_t battery_ram_size);

// Why the image does not use save.srm, for the log: which file is left as
// it is and where the image's battery RAM goes; "" when it uses save.srm or
// its own file quietly.
std::string battery_file_choice_text(const char* saves_folder, const battery_file_choice& choice,
                                     uint64_t battery_ram_size);
