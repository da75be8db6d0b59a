// The BW-RAM window cartridge run end to end: with 128 KiB of BW-RAM, both
// CPUs read their $6000-$7FFF window through both halves of the system banks
// and must see the block their register selects; the main CPU keeps what it
// read in work RAM.
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/cart/cart.h"
#include "runtime/system/snes_system.h"
#include "tests/support/snes_runner.h"

namespace {

struct window_read {
    uint32_t wram;     // where the main CPU keeps the byte
    const char* what;  // the read, as the cartridge does it
    uint8_t expected;
};

// The cartridge puts $11 at BW-RAM $00000, $66 at $06000 and $F6 at $16000
// through bank $40, and $C3 at $01FFF through $80:7FFF. Block 0 shows
// $00000-$01FFF in the window, block 3 shows $06000-$07FFF.
const window_read reads[] = {
    {0x200, "main CPU $00:6000, block 0", 0x11},
    {0x201, "main CPU $3F:6000, block 0", 0x11},
    {0x202, "main CPU $80:6000, block 0", 0x11},
    {0x203, "main CPU $BF:6000, block 0", 0x11},
    {0x204, "main CPU $80:7FFF after writing it", 0xC3},
    {0x205, "main CPU $40:1FFF after $80:7FFF", 0xC3},
    {0x206, "main CPU $BF:7FFF after $80:7FFF", 0xC3},
    {0x207, "main CPU $00:7FFF after $80:7FFF", 0xC3},
    {0x208, "main CPU $80:6000, block 3", 0x66},
    {0x209, "main CPU $BF:6000, block 3", 0x66},
    {0x20A, "main CPU $00:6000, block 3", 0x66},
    {0x210, "SA-1 $00:6000, block 0", 0x11},
    {0x211, "SA-1 $80:6000, block 0", 0x11},
    {0x212, "SA-1 $BF:7FFF, block 0", 0xC3},
    {0x213, "SA-1 $BF:6000, block 3", 0x66},
};

TEST(Sa1BwramWindowE2E, BothHalvesOfTheSystemBanksShowTheSelectedBlock) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("sa1", "bwram_window"))) << runner.error();
    const snes_cart* cart = runner.system()->cart;
    ASSERT_EQ(cart->type, cart_type_sa1);
    ASSERT_EQ(cart->sram_size, 128u * 1024) << "the header declares 128 KiB of BW-RAM";
    runner.set_drawing(false);
    for (int i = 0; i < 10 && runner.wram_byte(0x10) != 0xA5; ++i) runner.run_frames(1);
    ASSERT_EQ(runner.wram_byte(0x10), 0xA5) << "the main CPU never saw the SA-1 finish";
    for (const window_read& r : reads) EXPECT_EQ(runner.wram_byte(r.wram), r.expected) << r.what;
    EXPECT_EQ(cart->sram[0x00000], 0x11);
    EXPECT_EQ(cart->sram[0x01FFF], 0xC3) << "the write through $80:7FFF lands in block 0";
    EXPECT_EQ(cart->sram[0x06000], 0x66);
    EXPECT_EQ(cart->sram[0x16000], 0xF6);
}

}  // namespace
