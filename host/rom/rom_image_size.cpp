/*
 * Gives the load step's reason why a byte count cannot be a cartridge image, testing for empty,
 * then too large, then too short.
 */
#include "host/rom/rom_image_size.h"

std::string rom_image_size_refusal(uint64_t size) {
    if (size == 0) return "the file is empty";
    if (size > rom_image_max_size)
        return "too large to be a ROM (more than " + std::to_string(rom_image_max_size >> 20) + " MiB)";
    if (size < rom_image_min_size)
        return "too short to be a ROM (" + std::to_string(size) + " bytes, at least " +
               std::to_string(rom_image_min_size) + " needed)";
    return "";
}
