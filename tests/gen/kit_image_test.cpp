// The kit's own parts: the synthetic SA-1 image as the machine sees it and
// the encoder's bytes for a few forms of each operand shape.
#include <gtest/gtest.h>

#include "runtime/cart/cart.h"
#include "tests/gen/gen_kit.h"

namespace {

// Checks that bytes placed at 24-bit addresses read back through the bus after loading, that the
// image's size is fixed at 4 MiB, and that the cartridge is taken as SA-1.
TEST(kit_image, loads_as_the_games_cartridge_with_bytes_where_they_were_placed) {
    sa1_test_image image(0x01);
    image.place(0x009000, {0x11, 0x22});
    image.place(0x809000, {0x33});
    image.place(0xC10100, {0x44});
    image.place(0x00FFFF, {0x55, 0x66});  // the second byte wraps to $00:0000, no ROM there
    image.set_region(0x02);
    ASSERT_EQ(image.bytes.size(), 0x400000u);
    ASSERT_TRUE(kit_load(image));
    EXPECT_EQ(test_machine()->cart->type, cart_type_sa1);
    snes_cpu_context* ctx = &main_cpu_context;
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x9000), 0x11);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x9001), 0x22);
    // $00:9000 and $80:9000 hold different bytes, so the image keeps the two placements apart
    // rather than one overwriting the other.
    EXPECT_EQ(snes_read8(ctx, 0x80, 0x9000), 0x33);
    EXPECT_EQ(snes_read8(ctx, 0xC1, 0x0100), 0x44);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0xFFFF), 0x55);
    // set_region writes one byte that the machine reads at both $C0:7FD9 and $00:FFD9.
    EXPECT_EQ(snes_read8(ctx, 0xC0, 0x7FD9), 0x02);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0xFFD9), 0x02);
    // BW-RAM answers in the $6000 window once S-CPU writes are enabled.
    snes_write8(ctx, 0x00, 0x2226, 0x80);
    // The test expects $00:6010 and $40:0010 to be the same byte after the $2226 write.
    snes_write8(ctx, 0x00, 0x6010, 0x5A);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x6010), 0x5A);
    EXPECT_EQ(snes_read8(ctx, 0x40, 0x0010), 0x5A);
}

// For each operand shape, checks the exact encoded bytes, including length and byte order. For
// example, BNE at $8005 to $8002 has displacement $8002 - ($8005 + 2) = -5, encoded as $FB.
TEST(kit_encoder, bytes_of_each_operand_shape) {
    struct row {
        uint16_t at;
        const char* mnemonic;
        am mode;
        uint32_t operand;
        bool imm16;
        std::vector<uint8_t> bytes;
    };
    // imm16 sets the immediate length for LDA, while REP stays one byte with it set. PER from
    // $8000 to $8010 encodes $8010 - $8003 = $0D. MVN's operand gives its bytes high first.
    const row rows[] = {
        {0x8000, "LDA", am::imm, 0x12, false, {0xA9, 0x12}},
        {0x8000, "LDA", am::imm, 0x1234, true, {0xA9, 0x34, 0x12}},
        {0x8000, "REP", am::imm, 0x30, true, {0xC2, 0x30}},
        {0x8000, "LDX", am::abs_y, 0xFF00, false, {0xBE, 0x00, 0xFF}},
        {0x8000, "STA", am::lng_x, 0x7E1234, false, {0x9F, 0x34, 0x12, 0x7E}},
        {0x8000, "ORA", am::dp_ind_long_y, 0x20, false, {0x17, 0x20}},
        {0x8000, "STA", am::dp_ind_y, 0x20, false, {0x91, 0x20}},
        {0x8000, "CMP", am::sr, 0x03, false, {0xC3, 0x03}},
        {0x8005, "BNE", am::rel, 0x8002, false, {0xD0, 0xFB}},
        {0x8000, "PER", am::rel16, 0x8010, false, {0x62, 0x0D, 0x00}},
        {0x8000, "MVN", am::block, 0x7E7F, false, {0x54, 0x7E, 0x7F}},
        {0x8000, "JMP", am::abs_ind_x, 0xA100, false, {0x7C, 0x00, 0xA1}},
        {0x8000, "JSL", am::lng, 0xC12FED, false, {0x22, 0xED, 0x2F, 0xC1}},
        {0x8000, "XCE", am::imp, 0, false, {0xFB}},
    };
    for (const row& r : rows)
        EXPECT_EQ(asm_encode(r.at, r.mnemonic, r.mode, r.operand, r.imm16), r.bytes) << r.mnemonic;
    // From $8000 to $9000 the displacement is $9000 - $8002 = $FFE, outside the signed 8-bit range
    // of a short branch.
    EXPECT_THROW(asm_encode(0x8000, "BNE", am::rel, 0x9000), std::out_of_range);
    // LDA has no relative form, so the mode is rejected as an argument rather than as a range.
    EXPECT_THROW(asm_encode(0x8000, "LDA", am::rel), std::invalid_argument);
}

}  // namespace
