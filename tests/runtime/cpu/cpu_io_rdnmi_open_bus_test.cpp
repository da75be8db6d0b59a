// RDNMI ($4210) on the CPU bus: the console drives bits 7 and 3-0 only, so
// bits 6-4 read back whatever the data bus last carried.
#include "tests/runtime/system/system_test_fixture.h"

namespace {

class rdnmi_open_bus : public machine_test {};

struct rdnmi_case {
    uint8_t open_bus;
    bool nmi;
    uint8_t expected;
};

TEST_F(rdnmi_open_bus, bits_6_to_4_come_from_the_open_bus) {
    const rdnmi_case cases[] = {
        {0x42, true, 0xC2},  {0x42, false, 0x42}, {0x00, true, 0x82},
        {0xFF, false, 0x72}, {0x8F, true, 0x82},  {0x35, false, 0x32},
    };
    for (const rdnmi_case& c : cases) {
        sys->nmi_flag = c.nmi;
        ctx->open_bus = c.open_bus;
        EXPECT_EQ(snes_read8(ctx, 0x00, 0x4210), c.expected) << "open bus " << int(c.open_bus) << " nmi " << c.nmi;
        EXPECT_EQ(sys->nmi_flag, 0);
        EXPECT_EQ(ctx->open_bus, c.expected);  // the value read is now on the bus
    }
}

// BIT $4210: the operand's high byte ($42) is the last byte fetched, so V
// (bit 6 of the value read) comes out set, as the console reports it.
TEST_F(rdnmi_open_bus, bit_absolute_sees_the_operand_high_byte) {
    std::vector<uint8_t> image(0x8000, 0xEA);
    image[0] = 0x2C;  // BIT $4210
    image[1] = 0x10;
    image[2] = 0x42;
    cart_load(sys->cart, cart_type_lorom, image.data(), uint32_t(image.size()), 0);
    const uint16_t operand = snes_read16(ctx, 0x00, 0x8001);
    ASSERT_EQ(operand, 0x4210);
    ASSERT_EQ(ctx->open_bus, 0x42);
    sys->nmi_flag = 0;
    EXPECT_EQ(snes_read8(ctx, 0x00, operand) & 0x40, 0x40);
}

TEST_F(rdnmi_open_bus, the_register_itself_still_reads_82_or_02) {
    ctx->open_bus = 0xFF;
    sys->nmi_flag = 1;
    EXPECT_EQ(snes_read_io(sys, 0x4210), 0x82);
    EXPECT_EQ(snes_read_io(sys, 0x4210), 0x02);
}

TEST_F(rdnmi_open_bus, other_cpu_registers_ignore_the_open_bus) {
    ctx->open_bus = 0x70;
    sys->irq_flag = 0;
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x4211), 0x00);
}

}  // namespace
