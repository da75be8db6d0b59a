/*
 * Checks how coprocessor cartridge types route CPU and system-bus accesses: ROM, cartridge RAM and
 * chip windows, word accesses that run past a window's end, and ROM writes that are dropped. Each
 * test loads a cartridge through the machine_test fixture and compares snes_read8/snes_read16
 * results with the fixture's rom and wram arrays or with the cartridge's sram.
 */
#include "tests/runtime/system/system_test_fixture.h"

namespace {

class chip_bus_test : public machine_test {};

TEST_F(chip_bus_test, superfx_cartridge_answers_everything_outside_wram_and_io) {
    // 1 MiB of ROM and 64 KiB of cartridge RAM. $40:1234 reads ROM offset $1234, so even the low
    // half of bank $40 is ROM here.
    load_cart(cart_type_superfx, 0x100000, 0x10000);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x8000), rom[0x000000]);
    EXPECT_EQ(snes_read8(ctx, 0x01, 0x8001), rom[0x008001]);
    EXPECT_EQ(snes_read8(ctx, 0x40, 0x1234), rom[0x001234]);
    snes_write8(ctx, 0x70, 0x0010, 0xA7);
    EXPECT_EQ(snes_read8(ctx, 0x70, 0x0010), 0xA7);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x6010), 0xA7);  // the RAM window of the system banks
    EXPECT_EQ(snes_read(sys, 0x700010), 0xA7);       // DMA sees the same byte
    // A word across the end of the RAM window takes its high byte from ROM.
    snes_write8(ctx, 0x00, 0x7FFF, 0x3C);
    // $00:7FFF is the last byte of the RAM window. The next byte, $00:8000, is ROM offset 0.
    EXPECT_EQ(snes_read16(ctx, 0x00, 0x7FFF), uint16_t(0x3C | rom[0] << 8));
    snes_write16(ctx, 0x70, 0x0020, 0xBEEF);
    EXPECT_EQ(snes_read16(ctx, 0x70, 0x0020), 0xBEEF);
}

TEST_F(chip_bus_test, a_word_at_ffff_of_a_system_bank_wraps_to_work_ram) {
    for (uint8_t type : {cart_type_superfx, cart_type_sa1}) {
        load_cart(type, 0x100000, 0x10000);
        snes_write8(ctx, 0x7E, 0x0000, 0x5A);
        // $00:FFFF + 1 wraps inside the bank to $00:0000, the low mirror of work RAM. The high
        // byte is therefore the 0x5A stored at $7E:0000.
        const uint16_t word = snes_read16(ctx, 0x00, 0xFFFF);
        EXPECT_EQ(word >> 8, 0x5A) << int(type);
        EXPECT_EQ(word & 0xFF, snes_read8(ctx, 0x00, 0xFFFF)) << int(type);
        // The high byte 0xC3 lands at $80:0000, which is work RAM; the low byte goes to ROM.
        snes_write16(ctx, 0x80, 0xFFFF, 0xC300);
        EXPECT_EQ(snes_read8(ctx, 0x7E, 0x0000), 0xC3) << int(type);
    }
}

TEST_F(chip_bus_test, dsp1_registers_sram_and_rom_windows) {
    load_cart(cart_type_dsp1, 0x100000, 0x800);
    // 2 KiB of SRAM: the byte written at $20:6001 is sram[1].
    snes_write8(ctx, 0x20, 0x6001, 0x5E);
    EXPECT_EQ(sys->cart->sram[1], 0x5E);
    EXPECT_EQ(snes_read8(ctx, 0xA0, 0x7801), 0x5E);  // 2 KiB mirrored through the window
    EXPECT_EQ(snes_read(sys, 0x206001), 0x5E);
    snes_write8(ctx, 0x00, 0x6001, 0x11);             // the chip's data register, not SRAM
    EXPECT_EQ(sys->cart->sram[1], 0x5E);
    EXPECT_EQ(snes_read8(ctx, 0x80, 0x8000), rom[0]);
    // The high byte of a word at the end of the chip window comes from ROM.
    const uint16_t word = snes_read16(ctx, 0x00, 0x7FFF);
    EXPECT_EQ(word >> 8, rom[0]);
    // $00:6000 is the chip register, so it has no SRAM offset (-1). $3F:7FFF maps to 0x7FF, the
    // last byte of the 2 KiB.
    EXPECT_EQ(snes_sram_offset(0x00, 0x6000), -1);
    EXPECT_EQ(snes_sram_offset(0x3F, 0x7FFF), 0x7FF);
}

TEST_F(chip_bus_test, cx4_rom_follows_the_lorom_rule) {
    load_cart(cart_type_cx4, 0x100000, 0);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x8000), rom[0x000000]);
    // Under the LoROM rule, $81:9234 gives (0x01 << 15) | 0x1234 = 0x9234.
    EXPECT_EQ(snes_read8(ctx, 0x81, 0x9234), rom[0x009234]);
    EXPECT_EQ(snes_read16(ctx, 0x00, 0x80FE), uint16_t(rom[0xFE] | rom[0xFF] << 8));
    // $00:80FF and $00:8100 are adjacent ROM bytes, so this word is made of rom[0xFF] and
    // rom[0x100].
    EXPECT_EQ(snes_read16(ctx, 0x00, 0x80FF), uint16_t(rom[0xFF] | rom[0x100] << 8));
}

TEST_F(chip_bus_test, rom_writes_are_dropped_on_every_plain_type) {
    for (uint8_t type : {cart_type_lorom, cart_type_hirom}) {
        load_cart(type, 0x80000, 0);
        const uint8_t before = snes_read8(ctx, 0xC0, 0x8000);
        // Writing the complement makes sure the byte would change if the write reached ROM. The
        // word write of 0 covers the 16-bit path.
        snes_write8(ctx, 0xC0, 0x8000, uint8_t(~before));
        snes_write16(ctx, 0xC0, 0x8000, 0);
        EXPECT_EQ(snes_read8(ctx, 0xC0, 0x8000), before) << int(type);
    }
}

}  // namespace
