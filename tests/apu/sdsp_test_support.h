// An S-DSP bound to its own 64 KiB of audio RAM, reset, for one test.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "apu/sdsp/sdsp.h"

// ram is declared before dsp, so the buffer exists when sdsp_create takes its address. Members are
// destroyed in reverse order, so sdsp_free runs while the RAM still exists.
struct dsp_bench {
    struct deleter {
        void operator()(sdsp* dsp) const { sdsp_free(dsp); }
    };
    std::vector<uint8_t> ram = std::vector<uint8_t>(65536, 0);
    std::unique_ptr<sdsp, deleter> dsp{sdsp_create(ram.data())};

    dsp_bench() { sdsp_reset(dsp.get()); }

    sdsp* d() { return dsp.get(); }
    sdsp_voice& voice(int x) { return dsp->voice[x]; }
    void write(uint8_t reg, uint8_t value) { sdsp_write(dsp.get(), reg, value); }
    uint8_t read(uint8_t reg) { return sdsp_read(dsp.get(), reg); }
    void run(int frames = 1) {
        for (int k = 0; k < frames; ++k) sdsp_run_sample(dsp.get());
    }
    // This is the frame before ring_write. It is only a stored frame after at least one
    // unsuppressed frame has run since the counts were last set.
    sdsp_frame newest() { return dsp->ring[(dsp->ring_write - 1) & sdsp_ring_mask]; }

    void poke16(uint16_t address, uint16_t value) {
        ram[address] = uint8_t(value);
        // The uint16_t cast wraps the high byte of address $FFFF round to $0000.
        ram[uint16_t(address + 1)] = uint8_t(value >> 8);
    }
    // Sample directory at DIR = $02 ($0200): entry n -> start, loop.
    void directory_entry(uint8_t n, uint16_t start, uint16_t loop) {
        // Each call sets DIR to $02 again, so the entries always live at $0200 + 4n.
        write(0x5D, 0x02);
        poke16(uint16_t(0x200 + n * 4), start);
        poke16(uint16_t(0x200 + n * 4 + 2), loop);
    }
    void block(uint16_t address, uint8_t header, const uint8_t (&data)[8]) {
        ram[address] = header;
        std::memcpy(&ram[uint16_t(address + 1)], data, 8);
    }
};
