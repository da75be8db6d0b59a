// The GSU behind the cartridge layer: register window, game RAM and reset.
#include <gtest/gtest.h>

#include <vector>

#include "coprocessors/superfx/superfx.h"
#include "runtime/cart/cart.h"
#include "tests/support/cart_ptr.h"

namespace {

// The ROM is 1 MiB filled with 0x01, the NOP the test programs place after STOP, so a program that
// runs past its end meets only NOPs. The program sits at offset 0, and start_at_8000 then runs it.
// An sram_size of 0 gives a cart with no game RAM.
cart_ptr superfx_cart(uint32_t sram_size, const std::vector<uint8_t>& program) {
    std::vector<uint8_t> rom(0x100000, 0x01);
    for (size_t i = 0; i < program.size(); i++) rom[i] = program[i];
    cart_ptr cart(cart_create(nullptr));
    EXPECT_EQ(cart_load(cart.get(), cart_type_superfx, rom.data(), uint32_t(rom.size()), sram_size), 1);
    return cart;
}

// R15 sits at 0x3000 + 2 * 15 = 0x301E, written low byte then high byte. The tests that follow
// treat the GSU as running from $8000 after this.
void start_at_8000(snes_cart* cart) {
    cart_write(cart, 0x00, 0x301E, 0x00);
    cart_write(cart, 0x00, 0x301F, 0x80);
}

// Forty plots are far more than one eight-pixel row, so pixel flushes to missing RAM run alongside
// the STW, LDW and RPIX paths.
TEST(SuperfxCart, WithoutGameRamEveryRamPathIsEmptyAndSafe) {
    // COLOR 3; 40 plots; RPIX; STW (R1); LDW (R1) into R3; STOP
    std::vector<uint8_t> program = {0xA0, 0x03, 0x4E};
    for (int i = 0; i < 40; i++) program.push_back(0x4C);
    for (uint8_t b : {0x3D, 0x4C, 0x31, 0x13, 0x41, 0x00, 0x01}) program.push_back(b);
    cart_ptr cart = superfx_cart(0, program);
    cart_write(cart.get(), 0x70, 0x0000, 0x55);
    EXPECT_EQ(cart_read(cart.get(), 0x70, 0x0000), 0);
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x6000), 0);
    start_at_8000(cart.get());
    cart_catch_up(cart.get(), 1000000);
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x3030) & 0x20, 0) << "the program reached STOP";
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x3006), 0) << "a load from missing RAM gives 0";
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x3000), 0) << "RPIX of missing RAM gives 0";
}

// STW puts 0xEF at offset 0x10 and 0xBE at 0x11, and the host sees the same bytes at $70:0010 and
// $00:6011.
TEST(SuperfxCart, GameRamIsSharedByBothBuses) {
    // IWT R1,#$0010 ; IWT R0,#$BEEF ; STW (R1) ; STOP
    cart_ptr cart = superfx_cart(0x10000, {0xF1, 0x10, 0x00, 0xF0, 0xEF, 0xBE, 0x31, 0x00, 0x01});
    start_at_8000(cart.get());
    cart_catch_up(cart.get(), 100000);
    EXPECT_EQ(cart_read(cart.get(), 0x70, 0x0010), 0xEF);
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x6011), 0xBE);
}

// The clock jumps to 40,000,000 while the GSU spins on BRA -2. Reset moves last_clock to the
// current clock, so none of that gap is owed as debt.
TEST(SuperfxCart, ResetStopsTheGsuAndOwesNoPastTime) {
    uint64_t clock = 0;
    cart_ptr cart = superfx_cart(0x10000, {0x05, 0xFE, 0x01});  // spin
    cart_set_clock(cart.get(), &clock);
    start_at_8000(cart.get());
    cart_catch_up(cart.get(), 5000);
    clock = 40000000;
    cart_reset(cart.get());
    EXPECT_EQ(cart->superfx->last_clock, 40000000u);
    EXPECT_EQ(cart->superfx->debt, 0);
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x3030) & 0x20, 0);
}

}  // namespace
