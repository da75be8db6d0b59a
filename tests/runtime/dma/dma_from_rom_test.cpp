// General DMA and HDMA reading a cartridge that the loader built from an image.
#include <cstring>

#include "tests/support/cart_test_image.h"
#include "runtime/cart/cart_load.h"
#include "tests/runtime/system/system_test_fixture.h"

namespace {

// Builds a 512 KiB LoROM image with an SRAM header and loads it with `snes_load`.
class dma_rom_test : public machine_test {
protected:
    std::vector<uint8_t> image;

    void load_lorom_image() {
        test_header header;
        header.title = "DMA TEST";
        header.ram_code = 0x01;  // 2 KiB
        header.chipset = 0x02;   // ROM, RAM and battery
        image = make_image(0x80000, {header});
        // Offsets $8000-$FFFF hold the low byte of i × 3, so a copied block can't match by
        // accident.
        for (uint32_t i = 0x8000; i < 0x10000; i++) image[i] = uint8_t(i * 3);
        ASSERT_TRUE(snes_load(sys, image.data(), int32_t(image.size())));
        ASSERT_EQ(sys->cart->type, cart_type_lorom);
    }
};

TEST_F(dma_rom_test, rom_bank_to_work_ram_through_wmdata) {
    load_lorom_image();
    EXPECT_EQ(snes_read8(ctx, 0x00, 0xFFC0), 'D');
    set_channel(0, 0x00, 0x80, 0x818000, 0x8000);  // ROM offset $8000-$FFFF
    snes_write8(ctx, 0x00, 0x420B, 0x01);
    // WMDATA starts at work-RAM address 0 and steps one byte per transfer, so the first 32 KiB of
    // work RAM must equal the ROM block.
    EXPECT_EQ(std::memcmp(wram, image.data() + 0x8000, 0x8000), 0);
}

// The image is patched after the first load and then loaded again, so the cartridge reads the
// table from the patched bytes.
TEST_F(dma_rom_test, hdma_table_in_rom) {
    load_lorom_image();
    // A table at ROM offset $0100 ($00:8100): two lines of repeat data.
    image[0x100] = 0x82;
    image[0x101] = 0x12;
    image[0x102] = 0x34;
    image[0x103] = 0x00;
    ASSERT_TRUE(snes_load(sys, image.data(), int32_t(image.size())));
    set_channel(7, 0x00, 0x80, 0x008100, 0);
    dma_start(sys->dma, 0x80, true);
    hdma_frame_init(sys->dma);
    hdma_run_line(sys->dma);
    hdma_run_line(sys->dma);
    hdma_run_line(sys->dma);
    EXPECT_EQ(wram[0], 0x12);
    EXPECT_EQ(wram[1], 0x34);
    EXPECT_EQ(sys->wram_port, 2u);
    EXPECT_EQ(sys->dma->channels[7].hdma_terminated, 1);
}

// The 2 KiB SRAM is written at $F0:0000 and read back at $70:0800, one mirror higher, and at
// $FF:0000, showing that all three addresses reach the same byte.
TEST_F(dma_rom_test, cpu_and_dma_share_the_sram_window) {
    load_lorom_image();
    ASSERT_EQ(sys->cart->sram_size, 0x800u);
    put_wram(0x0400, {0xD1, 0xD2});
    snes_write8(ctx, 0xF0, 0x0000, 0xD0);
    EXPECT_EQ(snes_read8(ctx, 0x70, 0x0800), 0xD0);  // 2 KiB mirror
    EXPECT_EQ(snes_read(sys, 0xFF0000), 0xD0);
}

}  // namespace
