// The S-DD1 behind the cartridge layer: registers in the system banks, the
// switchable $C0-$FF blocks and decompressed CPU reads.
#include <gtest/gtest.h>

#include <vector>

#include "coprocessors/sdd1/sdd1.h"
#include "runtime/cart/cart.h"
#include "tests/coprocessors/sdd1_test_encoder.h"
#include "tests/support/cart_ptr.h"

namespace {

// Places a compressed stream at ROM offset 1 MiB + $8000, which shows at $C0:8000 only once $4804
// selects the second megabyte.
TEST(Sdd1Cart, CpuReadsOfAnArmedShadowGiveDecompressedBytes) {
    std::vector<uint8_t> data(300);
    // Alternating 20-byte blocks of zeros and of the index's low byte give both runs and varied
    // bytes: data[25] = 25, data[45] = 0.
    for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t((i % 40) < 20 ? 0 : i);
    std::vector<uint8_t> packed = sdd1_test_encode(data, 0x80 | 0x20);
    std::vector<uint8_t> rom(4 << 20, 0xEE);
    const uint32_t at = (1 << 20) + 0x8000;  // second MiB
    std::copy(packed.begin(), packed.end(), rom.begin() + at);
    cart_ptr cart(cart_create(nullptr));
    ASSERT_EQ(cart_load(cart.get(), cart_type_sdd1, rom.data(), uint32_t(rom.size()), 0), 1);
    cart_reset(cart.get());

    // Bank $C0 shows the second MiB once $4804 selects it.
    cart_write(cart.get(), 0x00, 0x4804, 0x01);
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x4804), 0x01);
    EXPECT_EQ(cart_read(cart.get(), 0xC0, 0x8000), packed[0]);

    // The snooped channel 0 registers name source $C0:8000 and the 300-byte count, the address the
    // loop reads.
    sdd1_dma_reg_snoop(cart->sdd1, 0x4302, 0x00);
    sdd1_dma_reg_snoop(cart->sdd1, 0x4303, 0x80);
    sdd1_dma_reg_snoop(cart->sdd1, 0x4304, 0xC0);
    sdd1_dma_reg_snoop(cart->sdd1, 0x4305, uint8_t(data.size()));
    sdd1_dma_reg_snoop(cart->sdd1, 0x4306, uint8_t(data.size() >> 8));
    // Bit 0 in $4800 and $4801 enables channel 0; the $4801 write goes through bank $80 and still
    // reaches the register read through bank $00 below.
    cart_write(cart.get(), 0x00, 0x4800, 0x01);
    cart_write(cart.get(), 0x80, 0x4801, 0x01);
    std::vector<uint8_t> got;
    // Each read of the shadowed address returns the next decompressed byte instead of ROM.
    for (size_t i = 0; i < data.size(); i++) got.push_back(cart_read(cart.get(), 0xC0, 0x8000));
    EXPECT_EQ(got, data);
    // After the last byte, the pending bit in $4801 is clear and the address reads raw ROM again.
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x4801), 0x00);
    EXPECT_EQ(cart_read(cart.get(), 0xC0, 0x8000), packed[0]) << "used up: ROM again";
}

}  // namespace
