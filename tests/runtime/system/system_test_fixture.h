// One machine per test process, as in the program: each test starts from a
// freshly reset system with a synthetic cartridge it chooses.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/apu/apu.h"
#include "runtime/bus/bus.h"
#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/cpu/cpu_io.h"
#include "runtime/dma/dma.h"
#include "runtime/cpu/joypad.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/snes_system.h"
#include "tests/support/test_machine.h"

// A ROM whose every byte differs from its neighbours: byte i = i ^ (i >> 8) ^ (i >> 16).
inline std::vector<uint8_t> patterned_rom(uint32_t size) {
    std::vector<uint8_t> rom(size);
    for (uint32_t i = 0; i < size; i++) rom[i] = uint8_t(i ^ (i >> 8) ^ (i >> 16) ^ 0x5A);
    return rom;
}

class machine_test : public ::testing::Test {
protected:
    snes_system* sys = nullptr;
    snes_cpu_context* ctx = &main_cpu_context;
    std::vector<uint8_t> rom;

    void SetUp() override {
        sys = test_machine();
        ASSERT_NE(sys, nullptr);
        // Everything but the owned devices starts from zero, as at creation.
        snes_system fresh{};
        fresh.cpu_regs = sys->cpu_regs;
        fresh.apu = sys->apu;
        fresh.ppu = sys->ppu;
        fresh.dma = sys->dma;
        fresh.cart = sys->cart;
        fresh.wram = sys->wram;
        *sys = fresh;
        cart_load(sys->cart, cart_type_unknown, nullptr, 0, 0);
        snes_cpu_context_init(ctx, wram);
        joypad_set_multitap(0, false);
        joypad_set_multitap(1, false);
        snes_system_reset(sys, true);
        memsel_fast_rom = 0;
        io_touch_count = 0;
        irq_timing_disabled = 0;
        interp_active = 0;
        apu_in_frame = 0;
        snes_set_dma_clock_hook(nullptr);
        snes_set_write_log_hook(nullptr);
        master_clock_refresh_state_set(0, 0);
        frame_counter = 0;
    }

    void TearDown() override { cart_load(sys->cart, cart_type_unknown, nullptr, 0, 0); }

    void load_cart(uint8_t type, uint32_t rom_size, uint32_t sram_size) {
        rom = patterned_rom(rom_size);
        ASSERT_EQ(cart_load(sys->cart, type, rom.data(), rom_size, sram_size), 1);
    }

    // Stores bytes into work RAM at a 17-bit index.
    void put_wram(uint32_t index, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) wram[index++ & (snes_wram_size - 1)] = b;
    }

    // Programs one DMA channel through its registers as the guest would.
    void set_channel(int n, uint8_t dmap, uint8_t bbad, uint32_t a24, uint16_t count) {
        const uint16_t base = uint16_t(0x4300 | n << 4);
        snes_write(sys, base + 0, dmap);
        snes_write(sys, base + 1, bbad);
        snes_write(sys, base + 2, uint8_t(a24));
        snes_write(sys, base + 3, uint8_t(a24 >> 8));
        snes_write(sys, base + 4, uint8_t(a24 >> 16));
        snes_write(sys, base + 5, uint8_t(count));
        snes_write(sys, base + 6, uint8_t(count >> 8));
    }
};
