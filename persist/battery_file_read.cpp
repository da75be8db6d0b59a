// What the game makes of a battery file.
#include "persist/battery_file_read.h"

#include "persist/battery_file_choice.h"
#include "platform/files/regular_file.h"

battery_file_state battery_file_read(const std::string& path, uint64_t battery_ram_size,
                                     std::vector<uint8_t>* bytes, uint64_t* size) {
    bytes->clear();
    uint64_t length = 0;
    bool regular = false;
    if (!battery_file_size(path, &length, &regular)) return battery_file_state::absent;
    if (size != nullptr) *size = length;
    if (!regular) return battery_file_state::not_a_file;
    // Read as a regular file only, so a FIFO put in its place meanwhile is
    // refused instead of waited on.
    if (length != battery_ram_size ||
        platform_read_regular_file(path.c_str(), battery_ram_size, bytes) != platform_read_ok ||
        bytes->size() != battery_ram_size) {
        bytes->clear();
        return battery_file_state::not_loaded;
    }
    return battery_file_state::loads;
}
