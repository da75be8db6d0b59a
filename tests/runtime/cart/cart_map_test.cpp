// Cartridge mapping per type: which bank and address reach ROM, SRAM, a
// coprocessor window or nothing, through cart_read, cart_write and
// cart_map_ptr alike; coprocessor catch-up, reset and the save chunk.
#include <gtest/gtest.h>

#include <vector>

#include "coprocessors/cx4/cx4.h"
#include "coprocessors/dsp1/dsp1.h"
#include "coprocessors/sa1/sa1.h"
#include "coprocessors/superfx/superfx.h"
#include "persist/stream/state_stream.h"
#include "runtime/cart/cart.h"
#include "runtime/cart/cart_load.h"
#include "runtime/system/snes_system.h"
#include "runtime/system/state_version.h"
#include "tests/runtime/cart/cart_sizes.h"
#include "tests/support/cart_ptr.h"

namespace {

// ROM bytes that differ between nearby offsets and between 64 KiB banks.
uint8_t rom_pattern(uint32_t offset) { return uint8_t(offset ^ (offset >> 8) * 3 ^ (offset >> 16) * 29 ^ 0x5A); }

// Fills the ROM with rom_pattern so every offset holds a byte that can be predicted, then loads it
// with an explicit type and SRAM size. A failed load only marks the test failed; the cart is still
// returned, so callers that need it use ASSERT_NE.
cart_ptr make_cart(uint8_t type, uint32_t rom_size, uint32_t sram_size) {
    std::vector<uint8_t> rom(rom_size);
    for (uint32_t i = 0; i < rom_size; ++i) rom[i] = rom_pattern(i);
    cart_ptr cart(cart_create(nullptr));
    EXPECT_EQ(cart_load(cart.get(), type, rom.data(), rom_size, sram_size), 1);
    cart_reset(cart.get());  // chips take their power-on registers from the reset, as before the first frame
    return cart;
}

// Where an access should land. rom means the byte at offset in cart->rom. sram means
// cart->sram[offset], reachable by read and write but with no pointer. chip and none are checked
// identically: reads give 0, writes leave SRAM unchanged, and there is no pointer. chip only
// records that a coprocessor window sits at that address.
enum class target { rom, sram, chip, none };

struct board_access {
    uint8_t bank;
    uint16_t address;
    target where;
    // For rom cases the table already folds the offset into the ROM size. For example, $70:0000 on
    // the 1 MiB LoROM board expects 0x380000 % MiB = 0x080000. For chip and none cases the offset
    // is unused and left at 0.
    uint32_t offset;  // ROM or SRAM offset
};

// One cartridge type with its ROM and SRAM sizes, plus the accesses that make_cart's result must
// satisfy.
struct board {
    const char* name;
    uint8_t type;
    uint32_t rom_size;
    uint32_t sram_size;
    std::vector<board_access> cases;
};

// Offsets follow from the board layouts the rows encode. On LoROM, banks $00-$3F map 32 KiB each
// from $8000 upward, and $80-$BF mirror them: $BF:FFFF gives 0x3F*0x8000+0x7FFF = 0x1FFFFF. Banks
// $40 and up start at 0x200000: $70:8000 gives 0x200000+0x30*0x8000 = 0x380000. HiROM SRAM takes 8
// KiB per bank: $03:7FFF gives 3*0x2000+0x1FFF = 0x7FFF, and $23 mirrors $03.
const board boards[] = {
    {"lorom with 8 KiB SRAM", cart_type_lorom, 4 * MiB, 8 * KiB,
     {{0x00, 0x8000, target::rom, 0x000000},
      {0x00, 0xFFFF, target::rom, 0x007FFF},
      {0x01, 0x8000, target::rom, 0x008000},
      {0x80, 0x8000, target::rom, 0x000000},
      {0xBF, 0xFFFF, target::rom, 0x1FFFFF},
      {0x40, 0x1234, target::rom, 0x201234},
      {0xC0, 0x0000, target::rom, 0x200000},
      {0x70, 0x8000, target::rom, 0x380000},
      {0xFF, 0xFFFF, target::rom, 0x3FFFFF},
      {0x70, 0x0000, target::sram, 0x0000},
      {0x70, 0x2000, target::sram, 0x0000},
      {0x71, 0x0000, target::sram, 0x0000},
      {0x70, 0x1FFF, target::sram, 0x1FFF},
      {0x7D, 0x7FFF, target::sram, 0x1FFF},
      {0xF0, 0x0000, target::sram, 0x0000},
      {0xFF, 0x0123, target::sram, 0x0123},
      {0x00, 0x5000, target::none, 0},
      {0x00, 0x6000, target::none, 0},
      {0x3F, 0x7FFF, target::none, 0}}},
    {"lorom without SRAM", cart_type_lorom, 1 * MiB, 0,
     {{0x70, 0x0000, target::rom, 0x380000 % MiB},
      {0xF0, 0x1234, target::rom, 0x381234 % MiB},
      {0x00, 0x8000, target::rom, 0x000000},
      {0x00, 0x6000, target::none, 0}}},
    {"hirom with 32 KiB SRAM", cart_type_hirom, 4 * MiB, 32 * KiB,
     {{0x40, 0x1234, target::rom, 0x001234},
      {0xC0, 0x8000, target::rom, 0x008000},
      {0x00, 0x8000, target::rom, 0x008000},
      {0x01, 0xFFFF, target::rom, 0x01FFFF},
      {0x3F, 0xFFFF, target::rom, 0x3FFFFF},
      {0xFF, 0xFFFF, target::rom, 0x3FFFFF},
      {0x7D, 0x0000, target::rom, 0x3D0000},
      {0x40, 0x6000, target::rom, 0x006000},
      {0x80, 0x6000, target::sram, 0x0000},
      {0x01, 0x6000, target::sram, 0x2000},
      {0x03, 0x7FFF, target::sram, 0x7FFF},
      {0x23, 0x7FFF, target::sram, 0x7FFF},
      {0xA1, 0x6001, target::sram, 0x2001},
      {0x00, 0x5FFF, target::none, 0},
      {0x00, 0x0000, target::none, 0}}},
    {"superfx with 128 KiB game RAM", cart_type_superfx, 2 * MiB, 128 * KiB,
     {{0x00, 0x3000, target::chip, 0},
      {0x80, 0x32FF, target::chip, 0},
      {0x00, 0x3300, target::none, 0},
      {0x70, 0x1234, target::sram, 0x01234},
      {0x71, 0x0010, target::sram, 0x10010},
      {0xF1, 0xFFFF, target::sram, 0x1FFFF},
      {0x00, 0x6000, target::sram, 0x0000},
      {0xBF, 0x7FFF, target::sram, 0x1FFF},
      {0x00, 0x8000, target::rom, 0x000000},
      {0x01, 0x8000, target::rom, 0x008000},
      {0x80, 0x8000, target::rom, 0x000000},
      {0x3F, 0xFFFF, target::rom, 0x1FFFFF},
      {0x40, 0x0000, target::rom, 0x000000},
      {0x41, 0x1234, target::rom, 0x011234},
      {0xC1, 0x1234, target::rom, 0x011234},
      {0x5F, 0xFFFF, target::rom, 0x1FFFFF},
      {0x00, 0x5000, target::none, 0}}},
    {"cx4", cart_type_cx4, 2 * MiB, 0,
     {{0x00, 0x6000, target::chip, 0},
      {0xBF, 0x7F4F, target::chip, 0},
      {0x00, 0xFFC0, target::rom, 0x007FC0},
      {0x00, 0x8000, target::rom, 0x000000},
      {0x40, 0x0000, target::rom, 0x200000 % (2 * MiB)},
      {0x00, 0x5000, target::none, 0}}},
    {"dsp1 lorom with 2 KiB SRAM", cart_type_dsp1, 4 * MiB, 2 * KiB,
     {{0x00, 0x6000, target::chip, 0},
      {0x00, 0x7000, target::chip, 0},
      {0x1F, 0x7FFF, target::chip, 0},
      {0x80, 0x6000, target::chip, 0},
      {0x9F, 0x6FFF, target::chip, 0},
      {0x20, 0x6000, target::sram, 0x000},
      {0x20, 0x6800, target::sram, 0x000},
      {0x3F, 0x7FFF, target::sram, 0x7FF},
      {0xA0, 0x6001, target::sram, 0x001},
      {0x70, 0x0005, target::sram, 0x005},
      {0x00, 0x8000, target::rom, 0x000000},
      {0x20, 0x8000, target::rom, 0x100000},
      {0x40, 0x0000, target::rom, 0x200000},
      {0x00, 0x5000, target::none, 0}}},
    {"dsp1 hirom with 2 KiB SRAM", cart_type_dsp1_hirom, 4 * MiB, 2 * KiB,
     {{0x00, 0x6000, target::chip, 0},
      {0x9F, 0x7000, target::chip, 0},
      {0x20, 0x6000, target::sram, 0x000},
      {0xBF, 0x7FFF, target::sram, 0x7FF},
      {0x00, 0x8000, target::rom, 0x008000},
      {0x40, 0x1234, target::rom, 0x001234},
      {0xC1, 0x0000, target::rom, 0x010000},
      {0x00, 0x5000, target::none, 0}}},
    {"sdd1 with 8 KiB SRAM", cart_type_sdd1, 4 * MiB, 8 * KiB,
     // The register window is the chip's own (its tests cover it); with the
     // bank registers at their reset values 0-3, $C0-$FF is ROM in 1 MiB blocks.
     {{0x00, 0x4808, target::none, 0},
      {0xC0, 0x8000, target::rom, 0x008000},
      {0xFF, 0xFFFF, target::rom, 0x3FFFFF},
      {0x00, 0x8000, target::rom, 0x000000},
      {0x40, 0x0000, target::rom, 0x200000},
      {0xBF, 0xFFFF, target::rom, 0x1FFFFF},
      {0x70, 0x0000, target::sram, 0x0000},
      {0x7D, 0x1234, target::sram, 0x1234}}},
};

// The pointer cart_map_ptr must return for a ROM case: the byte inside the loaded ROM array
// itself.
uint8_t* rom_ptr_of(snes_cart* cart, uint32_t offset) { return cart->rom + offset; }

// Runs once per entry of boards.
class CartMap : public testing::TestWithParam<board> {};

// For every case, cart_read, cart_write and cart_map_ptr must all reach the same target at the
// same offset.
TEST_P(CartMap, ReadWriteAndPointerAgree) {
    const board& b = GetParam();
    cart_ptr cart = make_cart(b.type, b.rom_size, b.sram_size);
    ASSERT_NE(cart, nullptr);
    for (const board_access& c : b.cases) {
        SCOPED_TRACE(testing::Message() << b.name << std::hex << " at $" << int(c.bank) << ":" << c.address);
        // Taken before any write in the case, so it reflects the mapping as loaded and reset.
        uint8_t* ptr = cart_map_ptr(cart.get(), c.bank, c.address);
        switch (c.where) {
        case target::rom: {
            // rom_pattern differs between nearby offsets and between banks, so a wrong bank or
            // mirror almost always reads a different byte.
            EXPECT_EQ(cart_read(cart.get(), c.bank, c.address), rom_pattern(c.offset));
            // SuperFX ROM belongs to the GSU's bus: no direct pointers.
            EXPECT_EQ(ptr, b.type == cart_type_superfx ? nullptr : rom_ptr_of(cart.get(), c.offset));
            // Writing the complement guarantees that an accepted write would change the byte the
            // next line checks.
            cart_write(cart.get(), c.bank, c.address, uint8_t(~rom_pattern(c.offset)));
            EXPECT_EQ(cart->rom[c.offset], rom_pattern(c.offset)) << "ROM writes are dropped";
            break;
        }
        case target::sram: {
            // Checks both directions: a write through the cart reaches the array, then a direct
            // change to the array shows through the read. 0xC3 and 0x3C differ, so a stale value
            // cannot pass.
            cart_write(cart.get(), c.bank, c.address, 0xC3);
            EXPECT_EQ(cart->sram[c.offset], 0xC3);
            cart->sram[c.offset] = 0x3C;
            EXPECT_EQ(cart_read(cart.get(), c.bank, c.address), 0x3C);
            EXPECT_EQ(ptr, nullptr);
            // Puts the byte back to 0, because several cases hit the same SRAM offset through
            // mirrors.
            cart->sram[c.offset] = 0;
            break;
        }
        case target::chip:
        case target::none: {
            // Snapshots all of SRAM so that a write leaking into any byte is caught. With no SRAM
            // both vectors are empty and equal.
            std::vector<uint8_t> sram_before(cart->sram, cart->sram + cart->sram_size);
            EXPECT_EQ(cart_read(cart.get(), c.bank, c.address), 0);
            cart_write(cart.get(), c.bank, c.address, 0xA5);
            EXPECT_EQ(std::vector<uint8_t>(cart->sram, cart->sram + cart->sram_size), sram_before);
            EXPECT_EQ(ptr, nullptr);
            break;
        }
        }
    }
}

// Each entry of boards becomes its own test instance.
INSTANTIATE_TEST_SUITE_P(Types, CartMap, testing::ValuesIn(boards));

// With an unknown type, ROM and a 2 KiB SRAM are loaded but nothing is mapped. The ROM read gives
// 0, there is no pointer, and a write at $70:0000 does not reach sram[0].
TEST(CartMap, UnknownTypeMapsNothing) {
    cart_ptr cart = make_cart(cart_type_unknown, 32 * KiB, 2 * KiB);
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x8000), 0);
    EXPECT_EQ(cart_map_ptr(cart.get(), 0x00, 0x8000), nullptr);
    cart_write(cart.get(), 0x70, 0x0000, 0x55);
    EXPECT_EQ(cart->sram[0], 0);
}

// Banks $7E-$7F give no pointer even on HiROM, where neighbouring banks map ROM. Every entry point
// accepts a null cart and returns 0 or nullptr, or does nothing, without crashing.
TEST(CartMap, WramBanksAndMissingCartHaveNoPointer) {
    cart_ptr cart = make_cart(cart_type_hirom, 4 * MiB, 0);
    EXPECT_EQ(cart_map_ptr(cart.get(), 0x7E, 0x8000), nullptr);
    EXPECT_EQ(cart_map_ptr(cart.get(), 0x7F, 0x0000), nullptr);
    EXPECT_EQ(cart_map_ptr(nullptr, 0x00, 0x8000), nullptr);
    EXPECT_EQ(cart_read(nullptr, 0x00, 0x8000), 0);
    cart_write(nullptr, 0x00, 0x8000, 1);
    cart_catch_up(nullptr, 100);
    cart_set_bus_addr(nullptr, 0, 0);
    cart_set_clock(nullptr, nullptr);
    cart_reset(nullptr);
}

// Reads go to the SA-1 side: $00:8000 reads ROM offset 0, $40:0000 reads sram[0], and an SA-1
// register at $2301 reads 0xFF.
TEST(CartMap, Sa1ReadsGoToTheChipWithOpenBusFF) {
    cart_ptr cart = make_cart(cart_type_sa1, 1 * MiB, 8 * KiB);
    ASSERT_NE(cart->sa1, nullptr);
    cart->sram[0] = 0x3C;
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x8000), cart->rom[0]);
    EXPECT_EQ(cart_read(cart.get(), 0x40, 0x0000), 0x3C);
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x2301), 0xFF) << "an S-CPU read of an SA-1-side register is open bus";
}

// All loads share one cart, so each load follows the previous type's. A coprocessor left over from
// an earlier row would show as a wrong non-null pointer.
TEST(CartLoad, CreatesExactlyTheTypesCoprocessor) {
    struct row {
        uint8_t type;
        bool superfx, cx4, dsp1, sa1, sdd1;
    };
    const row rows[] = {
        {cart_type_lorom, false, false, false, false, false},  {cart_type_hirom, false, false, false, false, false},
        {cart_type_superfx, true, false, false, false, false}, {cart_type_cx4, false, true, false, false, false},
        {cart_type_dsp1, false, false, true, false, false},    {cart_type_dsp1_hirom, false, false, true, false, false},
        {cart_type_sa1, false, false, false, true, false},     {cart_type_sdd1, false, false, false, false, true},
    };
    cart_ptr cart(cart_create(nullptr));
    // The ROM contents do not matter here; only which chip pointers exist and the recorded sizes
    // are checked.
    std::vector<uint8_t> rom(64 * KiB, 0x11);
    for (const row& r : rows) {
        // Loading again replaces the previous board's coprocessor.
        ASSERT_EQ(cart_load(cart.get(), r.type, rom.data(), uint32_t(rom.size()), 2 * KiB), 1);
        EXPECT_EQ(cart->type, r.type);
        EXPECT_EQ(cart->superfx != nullptr, r.superfx) << int(r.type);
        EXPECT_EQ(cart->cx4 != nullptr, r.cx4) << int(r.type);
        EXPECT_EQ(cart->dsp1 != nullptr, r.dsp1) << int(r.type);
        EXPECT_EQ(cart->sa1 != nullptr, r.sa1) << int(r.type);
        EXPECT_EQ(cart->sdd1 != nullptr, r.sdd1) << int(r.type);
        EXPECT_EQ(cart->image_length, int32_t(rom.size()));
        EXPECT_EQ(cart->sram_size, 2 * KiB);
    }
}

// Both a zero length and a null ROM fail and leave the cart empty, with rom null and type unknown.
// Afterwards nothing maps.
TEST(CartLoad, EmptyRomIsAFailedLoad) {
    cart_ptr cart(cart_create(nullptr));
    uint8_t byte = 0;
    EXPECT_EQ(cart_load(cart.get(), cart_type_lorom, &byte, 0, 0), 0);
    EXPECT_EQ(cart_load(cart.get(), cart_type_lorom, nullptr, 32 * KiB, 0), 0);
    EXPECT_EQ(cart->rom, nullptr);
    EXPECT_EQ(cart->type, cart_type_unknown);
    EXPECT_EQ(cart_read(cart.get(), 0x00, 0x8000), 0);
    EXPECT_EQ(cart_map_ptr(cart.get(), 0x00, 0x8000), nullptr);
}

TEST(CartTypeNames, NineNamesThenUnknown) {
    EXPECT_STREQ(cart_type_name(cart_type_lorom), "lorom");
    EXPECT_STREQ(cart_type_name(cart_type_dsp1_hirom), "dsp1_hirom");
    EXPECT_STREQ(cart_type_name(cart_type_sdd1), "sdd1");
    // Codes past the last named type, here 9 and 255, fall back to "unknown".
    EXPECT_STREQ(cart_type_name(9), "unknown");
    EXPECT_STREQ(cart_type_name(255), "unknown");
}

// ---------------------------------------------------------------- clocks

TEST(CartClock, AccessesOfClockedTypesCatchUpToTheBoundClock) {
    // The cart keeps the pointer rather than a copy. Each DSP-1 access, ROM ones included, catches
    // up to the clock's value at that moment, as the change to 20000 shows.
    uint64_t clock = 12345;
    cart_ptr dsp = make_cart(cart_type_dsp1, 1 * MiB, 0);
    cart_set_clock(dsp.get(), &clock);
    cart_read(dsp.get(), 0x00, 0x8000);  // a ROM access catches up too
    EXPECT_EQ(dsp->dsp1->last_clock, 12345u);
    clock = 20000;
    cart_write(dsp.get(), 0x00, 0x6000, 1);
    EXPECT_EQ(dsp->dsp1->last_clock, 20000u);

    cart_ptr fx = make_cart(cart_type_superfx, 1 * MiB, 64 * KiB);
    cart_set_clock(fx.get(), &clock);
    cart_read(fx.get(), 0x00, 0x3030);
    // SuperFX accesses do not catch up. Only cart_catch_up moves its clock, and it moves it to the
    // value passed (777), not to the bound clock.
    EXPECT_EQ(fx->superfx->last_clock, 0u) << "SuperFX windows do not catch up on their own";
    cart_catch_up(fx.get(), 777);
    EXPECT_EQ(fx->superfx->last_clock, 777u);
}

// cart_set_bus_addr stores bank:address. cart_catch_up hands the SA-1 the 24-bit address (0x12 <<
// 16 | 0x3456 = 0x123456) and then runs it to the target clock.
TEST(CartClock, Sa1CatchUpPassesTheBusAddressFirst) {
    cart_ptr cart = make_cart(cart_type_sa1, 1 * MiB, 0);
    cart_set_bus_addr(cart.get(), 0x12, 0x3456);
    cart_catch_up(cart.get(), 5000);
    EXPECT_EQ(cart->sa1->scpu_bus_addr, 0x123456u);
    EXPECT_EQ(cart->sa1->clock, 5000u);
}

// Each clocked type is caught up to 9,000,000, then the clock moves on to 9,500,000 and the cart
// is reset. The chip must then sit at 9,500,000, not at 0 or 9,000,000.
TEST(CartClock, ResetBringsTheChipClockToTheCurrentClock) {
    // A console reset leaves the master clock running; the chip must not owe
    // the whole run since power-on afterwards.
    uint64_t clock = 0;
    for (uint8_t type : {cart_type_superfx, cart_type_cx4, cart_type_dsp1, cart_type_sa1}) {
        cart_ptr cart = make_cart(type, 1 * MiB, 8 * KiB);
        cart_set_clock(cart.get(), &clock);
        clock = 9000000;
        cart_catch_up(cart.get(), clock);
        clock = 9500000;
        cart_reset(cart.get());
        // Only one chip pointer is non-null per type. The SA-1 keeps its time in clock, the others
        // in last_clock.
        uint64_t chip_clock = cart->superfx   ? cart->superfx->last_clock
                              : cart->cx4     ? cart->cx4->last_clock
                              : cart->dsp1    ? cart->dsp1->last_clock
                                              : cart->sa1->clock;
        EXPECT_EQ(chip_clock, 9500000u) << int(type);
    }
}

// A cart created with a system binds its clock to that system's master_clock and starts with no
// type.
TEST(CartClock, CreateBindsTheSystemMasterClock) {
    snes_system sys{};
    cart_ptr cart(cart_create(&sys));
    sys.cart = cart.get();
    EXPECT_EQ(cart->system, &sys);
    EXPECT_EQ(cart->clock, &sys.master_clock);
    EXPECT_EQ(cart->type, cart_type_unknown);

    // snes_load fills the system's cartridge; the coprocessor then catches up
    // to the system clock until the runtime binds another one.
    std::vector<uint8_t> image(0x8000, 0);
    image[0x7FC0 + 21] = 0x20;
    image[0x7FC0 + 22] = 0x03;  // DSP-1 board
    // The loader's stdout messages are captured and discarded.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(snes_load(&sys, image.data(), int32_t(image.size())));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(cart->type, cart_type_dsp1);
    // Set after the load, so the DSP-1 window read at $00:6000 shows that the binding from
    // cart_create still holds after snes_load.
    sys.master_clock = 4242;
    cart_read(cart.get(), 0x00, 0x6000);
    EXPECT_EQ(cart->dsp1->last_clock, 4242u);
}

// ---------------------------------------------------------------- save chunk

uint64_t chunk_size(snes_cart* cart) {
    // A writing stream with no buffer only counts bytes. Its position is the chunk size, used both
    // for the size checks and to size real buffers.
    state_buffer_stream s = state_buffer_stream_make(nullptr, 0, 0, true);
    cart_serialize(cart, &s.ops);
    return s.position;
}

// SRAM comes first and chip state follows, so each size is the SRAM size plus the type's chip
// part. For the SA-1 that part starts with a 4-byte bus address, checked in the round trip below.
TEST(CartSerialize, ChunkSizesPerType) {
    EXPECT_EQ(chunk_size(make_cart(cart_type_lorom, 64 * KiB, 0).get()), 0u);
    EXPECT_EQ(chunk_size(make_cart(cart_type_lorom, 64 * KiB, 8 * KiB).get()), 8192u);
    EXPECT_EQ(chunk_size(make_cart(cart_type_sa1, 64 * KiB, 8 * KiB).get()), 8192u + 4 + 2238);
    EXPECT_EQ(chunk_size(make_cart(cart_type_sdd1, 64 * KiB, 8 * KiB).get()), 8192u + 118);
    EXPECT_EQ(chunk_size(make_cart(cart_type_dsp1, 64 * KiB, 0).get()), 716u);
    EXPECT_EQ(chunk_size(make_cart(cart_type_cx4, 64 * KiB, 0).get()), 4337u);
    cart_ptr fx = make_cart(cart_type_superfx, 64 * KiB, 64 * KiB);
    EXPECT_EQ(chunk_size(fx.get()), 65536u + 696);
    uint32_t saved = snes_state_version();
    snes_state_version_set(8);
    EXPECT_EQ(chunk_size(fx.get()), 65536u) << "versions before 9 carry no SuperFX chunk";
    // Restores the global version so later tests see the version they expect.
    snes_state_version_set(saved);
}

// Saves an SA-1 cart and loads the bytes into a fresh one. The bus address follows the 8192 SRAM
// bytes as four little-endian bytes: $C0:BEEF becomes EF BE C0 00.
TEST(CartSerialize, SramAndBusAddressRoundTrip) {
    cart_ptr a = make_cart(cart_type_sa1, 64 * KiB, 8 * KiB);
    a->sram[0] = 0x11;
    a->sram[8191] = 0x22;
    cart_set_bus_addr(a.get(), 0xC0, 0xBEEF);
    // Sized by the counting pass, so the real write must fill it exactly without an error.
    std::vector<uint8_t> buffer(chunk_size(a.get()));
    state_buffer_stream w = state_buffer_stream_make(buffer.data(), buffer.size(), 0, true);
    cart_serialize(a.get(), &w.ops);
    ASSERT_EQ(w.error, 0);
    EXPECT_EQ(buffer[8192], 0xEF);
    EXPECT_EQ(buffer[8193], 0xBE);
    EXPECT_EQ(buffer[8194], 0xC0);
    EXPECT_EQ(buffer[8195], 0x00);

    cart_ptr b = make_cart(cart_type_sa1, 64 * KiB, 8 * KiB);
    // The same buffer, opened with false for reading, drives cart_serialize the other way.
    state_buffer_stream r = state_buffer_stream_make(buffer.data(), buffer.size(), 0, false);
    cart_serialize(b.get(), &r.ops);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(b->sram[0], 0x11);
    EXPECT_EQ(b->sram[8191], 0x22);
    EXPECT_EQ(b->bus_addr, 0xC0BEEFu);
}

}  // namespace
