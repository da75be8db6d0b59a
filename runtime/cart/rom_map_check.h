// Before each compiled instruction: does the cartridge still map, at the
// instruction's address, the ROM bytes the instruction was compiled from?
#pragma once
#include <cstdint>

// 1 when the system has a cartridge with ROM, length is 1..4, the bytes lie
// inside the ROM, and cart_map_ptr of each byte of the instruction is ROM
// base + rom_offset + i; else 0. Its only side effect is noting the address
// in rom_map_last_site, where a forced yield by address looks.
int recomp_rom_map_check(uint32_t address, uint32_t rom_offset, uint32_t length);

// The instruction address of the latest check: generated code checks each
// instruction right before its deadline test.
extern uint32_t rom_map_last_site;
