// The launcher's Import and Clear on a game file's battery file. Each
// chooses the file again, as the game does at start, and acts only when it
// is still the one the player was shown. Each treats the file as the game
// does: a save the game would load is kept as .bak, a file it would not
// load is set aside as the game's next save sets it aside (.bak keeping the
// last good save). Each logs what it did with the paths and tells the
// player in one short sentence.
#pragma once
#include <cstdint>
#include <string>

enum class battery_action_outcome {
    done,
    refused,  // nothing touched: the file brought, or the battery file, is not one to act on
    changed,  // nothing touched: the image's battery file is another one than the one shown
    failed,   // the file is left as it was (unless one set aside could not be put back: told)
};

struct battery_action_result {
    battery_action_outcome outcome = battery_action_outcome::failed;
    std::string told;  // for the player
};

// The game file's image, and the battery file the player was shown for it.
struct battery_action_target {
    const char* saves_folder;
    const uint8_t* image_sha256;  // 32 bytes
    uint64_t battery_ram_size;
    std::string shown;
};

// The source becomes the image's battery save, written as the game saves,
// when it is a file the game would load: a regular file of exactly the
// battery RAM's size. Anything else is refused, nothing written.
battery_action_result battery_file_import(const battery_action_target& target, const std::string& source);
// Clears the image's battery file: a save the game would load becomes .bak
// in one rename, and stays when that fails or when anything but a regular
// file stands at .bak (a link there is never written through). A file the
// game would not load is set aside as .bad, .bak left as it is.
battery_action_result battery_file_clear(const battery_action_target& target);
