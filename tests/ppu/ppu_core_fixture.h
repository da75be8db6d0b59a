// A picture unit on its own, and one system-owned picture unit for the logs
// that only follow the system's PPU and its beam line.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "ppu/ppu.h"
#include "ppu/debug/raster_log.h"
#include "ppu/debug/write_log.h"
#include "runtime/system/snes_system.h"
#include "tests/support/test_machine.h"

struct ppu_owner {
    ppu* p = ppu_create();
    ~ppu_owner() { ppu_free(p); }
    ppu_owner() = default;
    ppu_owner(const ppu_owner&) = delete;
    ppu_owner& operator=(const ppu_owner&) = delete;
    ppu* operator->() const { return p; }
};

// Low byte to index, high byte to index + 1 ($2116/$2117, $2118/$2119).
inline void ppu_write_pair(ppu* p, uint16_t index, uint16_t value) {
    ppu_write(p, index, uint8_t(value));
    ppu_write(p, index + 1, uint8_t(value >> 8));
}

// Both bytes to one write-twice register (scrolls, Mode 7, $2104, $2122).
inline void ppu_write_word(ppu* p, uint16_t index, uint16_t value) {
    ppu_write(p, index, uint8_t(value));
    ppu_write(p, index, uint8_t(value >> 8));
}

class system_ppu_test : public ::testing::Test {
protected:
    snes_system* sys = nullptr;
    ppu* p = nullptr;

    void SetUp() override {
        sys = test_machine();
        ASSERT_NE(sys, nullptr);
        snes_system_reset(sys, true);
        p = sys->ppu;
        ppu_cur_write_source = ppu_write_source_cpu;
    }

    // The CPU writes a register on beam line `line`.
    void cpu_write(int line, uint16_t address, uint8_t value) {
        sys->vpos = uint16_t(line);
        ppu_write(p, address & 0xFF, value);
    }
};
