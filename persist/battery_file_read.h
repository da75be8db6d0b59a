// What the game makes of a battery file at start: it loads only a regular
// file of exactly its battery RAM's size that reads whole. The game's load
// and the launcher's Import and Clear judge a file by this one rule.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class battery_file_state {
    absent,      // nothing there (or it cannot be looked at)
    not_a_file,  // a folder, a FIFO, a device: never opened
    loads,       // read whole into *bytes
    not_loaded,  // another size, or it cannot be read
};

// *size (when given) is the file's length whenever something is there.
battery_file_state battery_file_read(const std::string& path, uint64_t battery_ram_size,
                                     std::vector<uint8_t>* bytes, uint64_t* size = nullptr);
