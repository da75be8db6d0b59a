// The sizes a game file may have to be loaded as a cartridge image. The load
// step refuses every other size, and the launcher's verdict refuses the same
// files, so PLAY and rom.cfg never take a file the start would refuse.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/cart/cart_load.h"

constexpr uint64_t rom_image_min_size = uint64_t(cart_min_image_length);
// No cartridge comes near this size.
constexpr uint64_t rom_image_max_size = uint64_t(64) << 20;

// Why a file of that many bytes cannot be a cartridge image, in the words the
// load step uses ("the file is empty", "too short to be a ROM (...)", "too
// large to be a ROM (...)"); empty when it can be.
std::string rom_image_size_refusal(uint64_t size);
