// The ROM-map check before each compiled instruction: the cartridge must map
// the instruction's address to the ROM bytes it was compiled from.
#include <gtest/gtest.h>

#include "runtime/cart/rom_map_check.h"
#include "tests/runtime/recomp/recomp_chain_fixture.h"

namespace {

struct site_case {
    uint32_t address;
    uint32_t rom_offset;
    uint32_t length;
    int expected;
};

TEST_F(recomp_chain_test, rom_map_check_cases) {
    const site_case cases[] = {
        {0x008100, 0x0100, 3, 1},
        {0x808100, 0x0100, 3, 1},   // the fast mirror maps the same bytes
        {0x018010, 0x8010, 2, 1},
        {0x008100, 0x0101, 3, 0},   // compiled from other bytes
        {0x018010, 0x0010, 2, 0},   // the other bank's bytes
        {0x008100, 0x0100, 0, 0},
        {0x008100, 0x0100, 5, 0},
        {0x008100, 0x10000, 1, 0},  // offset beyond the ROM
        {0x01FFFE, 0xFFFE, 3, 0},   // runs past the end of the ROM
        {0x01FFFE, 0xFFFE, 2, 1},
        {0x7E2000, 0x0000, 1, 0},   // work RAM maps no ROM
        {0x008FFE, 0x0FFE, 4, 1},   // crosses a 4 KiB page, still linear
        {0x00FFFE, 0x7FFE, 4, 0},   // wraps into $00:0000, which is work RAM
    };
    for (const site_case& c : cases) {
        EXPECT_EQ(recomp_rom_map_check(c.address, c.rom_offset, c.length), c.expected)
            << std::hex << c.address << " offset " << c.rom_offset << " length " << c.length;
    }
}

TEST_F(recomp_chain_test, rom_map_check_without_a_cartridge_rom) {
    cart_load(sys->cart, cart_type_unknown, nullptr, 0, 0);
    EXPECT_EQ(recomp_rom_map_check(0x008100, 0x0100, 1), 0);
    snes_system* saved = snes_sys;
    snes_sys = nullptr;
    EXPECT_EQ(recomp_rom_map_check(0x008100, 0x0100, 1), 0);
    snes_sys = saved;
}

}  // namespace
