// ROM and SRAM sizes as the cartridge tests write them.
#pragma once
#include <cstdint>

constexpr uint32_t KiB = 1024;
constexpr uint32_t MiB = 1024 * 1024;
