// The ROM-map check answers from its table of 4 KiB pages; every change
// that can move the mapping makes it look afresh, so a site whose bytes
// moved away is refused: a bank register write, a state load, a reset,
// another cartridge, another system.
#include <gtest/gtest.h>

#include <vector>

#include "coprocessors/sa1/sa1.h"
#include "persist/stream/state_stream.h"
#include "runtime/cart/rom_map_check.h"
#include "tests/runtime/cart/cart_sizes.h"
#include "tests/runtime/system/system_test_fixture.h"

namespace {

// $00:8100 and $C1:0012 under the SA-1's power-on banks (CXB = 0), and
// $00:8100 once CXB selects the second megabyte.
constexpr uint32_t low_site = 0x008100, low_offset = 0x000100;
constexpr uint32_t long_site = 0xC10012, long_offset = 0x010012;
constexpr uint32_t moved_offset = 0x100100;

class rom_map_known_sites : public machine_test {
protected:
    void SetUp() override {
        machine_test::SetUp();
        load_cart(cart_type_sa1, 4 * MiB, 8 * 1024);
    }
    int check(uint32_t site, uint32_t offset, uint32_t length = 3) {
        return recomp_rom_map_check(site, offset, length);
    }
    std::vector<uint8_t> save_cart() {
        state_buffer_stream size = state_buffer_stream_make(nullptr, 0, 0, true);
        cart_serialize(sys->cart, &size.ops);
        std::vector<uint8_t> bytes(size.position);
        state_buffer_stream out = state_buffer_stream_make(bytes.data(), bytes.size(), 0, true);
        cart_serialize(sys->cart, &out.ops);
        return bytes;
    }
    void load_cart_state(std::vector<uint8_t>& bytes) {
        state_buffer_stream in = state_buffer_stream_make(bytes.data(), bytes.size(), 0, false);
        cart_serialize(sys->cart, &in.ops);
        ASSERT_EQ(in.error, 0);
    }
};

TEST_F(rom_map_known_sites, a_passing_site_notes_its_page_for_the_others) {
    EXPECT_EQ(rom_map_page_start[0x008], rom_map_page_unseen);
    EXPECT_EQ(check(low_site, low_offset), 1);
    EXPECT_EQ(rom_map_page_start[0x008], 0x0000u + 1) << "$00:8000 maps ROM offset 0";
    EXPECT_TRUE(rom_map_site_known(0x008FFF, 0x0FFF, 1));
    EXPECT_FALSE(rom_map_site_known(0x008FFE, 0x0FFE, 4)) << "the next page is not looked at yet";
    EXPECT_EQ(check(0x008FFE, 0x0FFE, 4), 1);
    EXPECT_TRUE(rom_map_site_known(0x008FFE, 0x0FFE, 4));
    // Other bytes, another length, the page's bytes at another address.
    EXPECT_EQ(check(low_site, low_offset + 1), 0);
    EXPECT_EQ(check(low_site, low_offset, 5), 0);
    EXPECT_EQ(check(low_site, low_offset, 0), 0);
    EXPECT_EQ(check(0x008000, 0x0100, 1), 0);
    EXPECT_EQ(check(low_site | 0x5A000000, low_offset), 1) << "bits above the 24-bit address are ignored";
    // $00:FFFF runs on into $00:0000, work RAM.
    EXPECT_EQ(check(0x00FFFE, 0x7FFE, 2), 1);
    EXPECT_EQ(check(0x00FFFE, 0x7FFE, 4), 0);
}

TEST_F(rom_map_known_sites, the_vector_page_the_sa1_switches_is_checked_through_the_map) {
    EXPECT_EQ(check(0x00F000, 0x7000, 3), 1);
    EXPECT_EQ(rom_map_page_start[0x00F], rom_map_page_mixed);
    ASSERT_EQ(check(0x00FFEA, 0x7FEA, 1), 1);
    // The SA-1's SCNT write: the S-CPU's NMI vector comes from SNV.
    sa1_reg_write(sys->cart->sa1, 0x2209, 0x10);
    EXPECT_EQ(check(0x00FFEA, 0x7FEA, 1), 0);
    EXPECT_EQ(check(0x00FFE8, 0x7FE8, 2), 1);
    EXPECT_EQ(check(0x80FFEB, 0x207FEB, 1), 0);
    sa1_reg_write(sys->cart->sa1, 0x2209, 0x00);
    EXPECT_EQ(check(0x00FFEA, 0x7FEA, 1), 1);
}

TEST_F(rom_map_known_sites, a_bank_register_write_that_moves_the_rom_is_seen) {
    ASSERT_EQ(check(low_site, low_offset), 1);
    snes_write8(ctx, 0x00, 0x2220, 0x81);  // CXB: second megabyte at banks $00-$1F
    EXPECT_EQ(check(low_site, low_offset), 0);
    EXPECT_EQ(check(low_site, moved_offset), 1);
    snes_write8(ctx, 0x00, 0x2220, 0x00);
    EXPECT_EQ(check(low_site, moved_offset), 0);
    EXPECT_EQ(check(low_site, low_offset), 1);
}

TEST_F(rom_map_known_sites, an_sdd1_bank_register_write_is_seen) {
    load_cart(cart_type_sdd1, 4 * MiB, 0);
    ASSERT_EQ(check(0xC01000, 0x001000), 1);
    snes_write8(ctx, 0x00, 0x4804, 0x01);  // $C0-$CF: the second megabyte
    EXPECT_EQ(check(0xC01000, 0x001000), 0);
    EXPECT_EQ(check(0xC01000, 0x101000), 1);
}

TEST_F(rom_map_known_sites, a_state_load_that_puts_other_banks_back_is_seen) {
    std::vector<uint8_t> power_on = save_cart();
    snes_write8(ctx, 0x00, 0x2220, 0x81);
    std::vector<uint8_t> moved = save_cart();
    ASSERT_EQ(check(low_site, moved_offset), 1);
    load_cart_state(power_on);
    EXPECT_EQ(check(low_site, moved_offset), 0);
    ASSERT_EQ(check(low_site, low_offset), 1);
    load_cart_state(moved);
    EXPECT_EQ(check(low_site, low_offset), 0);
    EXPECT_EQ(check(low_site, moved_offset), 1);
}

TEST_F(rom_map_known_sites, a_reset_that_puts_the_power_on_banks_back_is_seen) {
    snes_write8(ctx, 0x00, 0x2220, 0x81);
    ASSERT_EQ(check(low_site, moved_offset), 1);
    cart_reset(sys->cart);
    EXPECT_EQ(check(low_site, moved_offset), 0);
    EXPECT_EQ(check(low_site, low_offset), 1);
}

TEST_F(rom_map_known_sites, another_cartridge_is_checked_afresh) {
    ASSERT_EQ(check(long_site, long_offset), 1);
    // A LoROM board maps $C1:0012 to another part of its ROM.
    load_cart(cart_type_lorom, 4 * MiB, 0);
    EXPECT_EQ(check(long_site, long_offset), 0);
    EXPECT_EQ(check(long_site, 0x208012), 1);
}

TEST_F(rom_map_known_sites, another_system_is_checked_afresh) {
    ASSERT_EQ(check(low_site, low_offset), 1);
    snes_system* saved = snes_sys;
    snes_sys = nullptr;
    EXPECT_EQ(check(low_site, low_offset), 0);
    snes_system other{};
    snes_sys = &other;
    EXPECT_EQ(check(low_site, low_offset), 0) << "no cartridge";
    snes_sys = saved;
    EXPECT_EQ(check(low_site, low_offset), 1);
}

}  // namespace
