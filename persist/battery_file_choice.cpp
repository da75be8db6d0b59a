// Which file holds an image's battery RAM.
#include "persist/battery_file_choice.h"

#include <cstdio>

#include "persist/battery_owner.h"
#include "platform/files/file_status.h"

namespace {

// It takes the choice by value, so any detail already set by the owner lookup is kept. Only the
// path and the reason are replaced.
battery_file_choice elsewhere(battery_file_choice choice, const std::string& own, battery_file_reason reason) {
    choice.path = own;
    choice.reason = reason;
    return choice;
}

}  // namespace

// It returns false when platform_file_status finds nothing, leaving *size unset. regular is
// optional, and callers that only test presence pass null.
bool battery_file_size(const std::string& path, uint64_t* size, bool* regular) {
    int64_t bytes = 0;
    int64_t modified = 0;
    bool is_regular = false;
    if (!platform_file_status(path.c_str(), &bytes, &modified, &is_regular)) return false;
    *size = uint64_t(bytes);
    if (regular != nullptr) *regular = is_regular;
    return true;
}

std::string shared_battery_path(const char* saves_folder) { return std::string(saves_folder) + "/save.srm"; }

// The name is built from the first 8 of the 32 hash bytes as 16 lowercase hex digits. "/save-"
// plus 16 digits plus ".srm" is 26 characters, which fits the 32-byte buffer with its NUL.
std::string own_battery_path(const char* saves_folder, const uint8_t image_sha256[32]) {
    char name[32];
    const uint8_t* id = image_sha256;
    std::snprintf(name, sizeof name, "/save-%02x%02x%02x%02x%02x%02x%02x%02x.srm", id[0], id[1], id[2], id[3], id[4],
                  id[5], id[6], id[7]);
    return saves_folder + std::string(name);
}

// A save.srm without a record and of another size is this cartridge's
// damaged save when its backup fits and the image has no file of its own.
battery_file_choice choose_battery_file(const char* saves_folder, const uint8_t image_sha256[32],
                                        uint64_t battery_ram_size) {
    battery_file_choice choice;
    choice.path = shared_battery_path(saves_folder);
    const std::string& shared = choice.path;
    const std::string own = own_battery_path(saves_folder, image_sha256);
    // The owner record decides first. An image's own record keeps save.srm at once, and any other
    // owner or an unreadable record sends the choice to the image's own file.
    switch (battery_owner_of(shared, image_sha256, &choice.detail)) {
        case battery_owner::this_image: return choice;
        case battery_owner::another_image: return elsewhere(choice, own, battery_file_reason::shared_of_another);
        case battery_owner::unusable: return elsewhere(choice, own, battery_file_reason::shared_record_unusable);
        case battery_owner::nobody: break;
    }
    uint64_t size = 0;
    bool regular = false;
    const bool present = battery_file_size(shared, &size, &regular);
    // With no owner, a non-regular save.srm is passed over. A regular one of exactly the RAM's
    // size is kept.
    if (present && !regular) return elsewhere(choice, own, battery_file_reason::shared_not_a_file);
    if (present && size == battery_ram_size) return choice;
    uint64_t own_size = 0;
    // With no own file, save.srm stays the choice when it is absent, or when its .bak has the RAM
    // size. For example, with 2048-byte RAM, save.srm at 100 bytes, save.srm.bak at 2048 bytes and
    // no own file, save.srm is chosen.
    if (!battery_file_size(own, &own_size)) {
        if (!present) return choice;
        uint64_t backup_size = 0;
        if (battery_file_size(shared + ".bak", &backup_size) && backup_size == battery_ram_size) return choice;
    }
    // An absent save.srm reaching this point means an own file exists, so that file is chosen. A
    // present save.srm of another size puts its size in detail for the log text.
    if (!present) return elsewhere(choice, own, battery_file_reason::own_file);
    choice.detail = std::to_string(size);
    return elsewhere(choice, own, battery_file_reason::shared_other_size);
}

// It gives text only where save.srm is passed over for a reason worth logging. shared and own_file
// give "", as does the final return after the switch.
std::string battery_file_choice_text(const char* saves_folder, const battery_file_choice& choice,
                                     uint64_t battery_ram_size) {
    const std::string shared = shared_battery_path(saves_folder);
    const std::string& own = choice.path;
    switch (choice.reason) {
        case battery_file_reason::shared:
        case battery_file_reason::own_file: return "";
        case battery_file_reason::shared_of_another:
            return "[saves] " + shared + " belongs to another image (see " + battery_owner_path(shared) +
                   "): it is left as it is, and this image's battery RAM is kept in " + own;
        case battery_file_reason::shared_record_unusable:
            return "[saves] " + battery_owner_path(shared) + " cannot be read as the owner record of " + shared +
                   " (" + choice.detail + "), so " + shared +
                   " is no image's while it stands: it is left as it is, and this image's battery RAM is kept in " +
                   own + ". To go on from " + shared + ", remove " + battery_owner_path(shared) +
                   ": the next image with battery RAM of its size to start takes it";
        case battery_file_reason::shared_not_a_file:
            return "[saves] " + shared + " is not a regular file: it is left as it is, and this cartridge's " +
                   "battery RAM is kept in " + own;
        case battery_file_reason::shared_other_size:
            return "[saves] " + shared + " holds " + choice.detail +
                   " bytes, another cartridge's battery RAM (this one's is " + std::to_string(battery_ram_size) +
                   " bytes): it is left as it is, and this cartridge's is kept in " + own;
    }
    return "";
}
