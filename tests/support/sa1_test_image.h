// Synthetic 4 MiB SA-1 cartridge images shaped like the game's: map $23,
// type $35, BW-RAM behind the $6000 window, the header's region byte at
// $C0:7FD9 settable, and guest bytes placed at CPU addresses through the
// SA-1's power-on ROM mapping.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/support/cart_test_image.h"

constexpr uint32_t sa1_image_size = 0x400000;

// ROM offset of a CPU address under the power-on block registers (CXB..FXB
// = 0..3): banks $00-$3F and $80-$BF map 32 KiB pages at $8000-$FFFF, banks
// $C0-$FF map 64 KiB. Returns -1 where no ROM is mapped.
inline int64_t sa1_rom_offset(uint32_t address24) {
    const uint32_t bank = (address24 >> 16) & 0xFF;
    const uint32_t address = address24 & 0xFFFF;
    if (bank >= 0xC0) return int64_t(bank - 0xC0) << 16 | address;
    if ((bank & 0x40) != 0 || address < 0x8000) return -1;
    const uint32_t block = (bank >> 5 & 1) | (bank >> 6 & 2);  // $00,$20,$80,$A0 -> 0..3
    return int64_t(block) * 0x100000 + (bank & 0x1F) * 0x8000 + (address & 0x7FFF);
}

struct sa1_test_image {
    std::vector<uint8_t> bytes;

    explicit sa1_test_image(uint8_t region = 0x01) : bytes(sa1_image_size, 0) {
        test_header h;
        h.title = "MOSSEL KIT SA1";
        h.map = 0x23;
        h.chipset = 0x35;
        h.rom_code = 0x0C;  // 4 MiB
        h.ram_code = 0x05;  // 32 KiB BW-RAM
        h.region = region;
        h.maker = 0x33;
        h.reset = 0x8000;
        h.first_opcode = 0xDB;  // STP: the kit never runs from reset
        write_header(bytes, h);
    }

    void set_region(uint8_t region) { bytes[uint32_t(sa1_rom_offset(0xC07FD9))] = region; }

    // Places bytes at a CPU address (and the following ones, same bank).
    void place(uint32_t address24, const std::vector<uint8_t>& code) {
        for (uint32_t i = 0; i < code.size(); i++) {
            const uint32_t at = (address24 & 0xFF0000) | uint16_t(address24 + i);
            const int64_t offset = sa1_rom_offset(at);
            if (offset >= 0) bytes[uint32_t(offset)] = code[i];
        }
    }
};
