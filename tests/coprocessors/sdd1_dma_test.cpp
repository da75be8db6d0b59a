// S-DD1 decompression on the real general-DMA path, into work RAM.
#include <cstring>
#include <vector>

#include "tests/coprocessors/sdd1_test_encoder.h"
#include "tests/runtime/system/system_test_fixture.h"

namespace {

// Each test fills work RAM from address 0, so wram can be compared byte for byte with the expected
// data or with the ROM image.
class sdd1_dma_test : public machine_test {
protected:
    std::vector<uint8_t> data;
    std::vector<uint8_t> image;

    // The 1500-byte pattern keeps the index's low byte in every third 16-byte group and zeros
    // elsewhere (bytes 0-15 are 0..15, 16-47 are 0, 48 is 48). The packed stream goes at ROM
    // offset 0x10000, which the tests reach as $C1:0000. Zeroing $2181-$2183 points the work RAM
    // port at address 0. An ASSERT failure here returns only from this helper.
    void load_packed(uint8_t header) {
        data.resize(1500);
        for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t((i / 16) % 3 == 0 ? i : 0);
        std::vector<uint8_t> packed = sdd1_test_encode(data, header);
        image = patterned_rom(4 << 20);
        std::memcpy(image.data() + 0x10000, packed.data(), packed.size());
        ASSERT_EQ(cart_load(sys->cart, cart_type_sdd1, image.data(), uint32_t(image.size()), 0), 1);
        cart_reset(sys->cart);
        snes_write(sys, 0x2181, 0);
        snes_write(sys, 0x2182, 0);
        snes_write(sys, 0x2183, 0);
    }
};

TEST_F(sdd1_dma_test, enabled_channel_from_bank_c0_delivers_decompressed_bytes) {
    load_packed(0x40 | 0x30);
    set_channel(2, 0x00, 0x80, 0xC10000, uint16_t(data.size()));
    snes_write(sys, 0x4800, 0x04);
    snes_write(sys, 0x4801, 0x04);
    snes_write(sys, 0x420B, 0x04);
    EXPECT_EQ(std::memcmp(wram, data.data(), data.size()), 0);
    EXPECT_EQ(snes_read(sys, 0x004801), 0x00) << "the transfer's end clears the pending bit";
}

// Bank $BF:8000 maps to offset 0x3F * 0x8000 = 0x1F8000. Only $2181 is zeroed again because the
// first 64 bytes moved the address no further than 0x40.
TEST_F(sdd1_dma_test, channels_not_enabled_and_banks_below_c0_copy_rom) {
    load_packed(0x00);
    set_channel(1, 0x00, 0x80, 0xC10000, 64);
    snes_write(sys, 0x4800, 0x00);
    snes_write(sys, 0x4801, 0x02);
    snes_write(sys, 0x420B, 0x02);
    EXPECT_EQ(std::memcmp(wram, image.data() + 0x10000, 64), 0);

    snes_write(sys, 0x2181, 0);
    snes_write(sys, 0x4800, 0x02);
    set_channel(1, 0x00, 0x80, 0xBF8000, 64);
    snes_write(sys, 0x420B, 0x02);
    EXPECT_EQ(std::memcmp(wram, image.data() + 0x1F8000, 64), 0) << "bank $BF is plain LoROM";
    EXPECT_EQ(snes_read(sys, 0x004801), 0x02) << "nothing was decompressed";
}

}  // namespace
