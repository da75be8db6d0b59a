// A GSU on a test cartridge: programs are copied into ROM bank 0 and started
// through the register window, as the S-CPU does it.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "coprocessors/superfx/superfx.h"

struct gsu_bench {
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x20000, 0);
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x10000, 0);
    superfx* chip = nullptr;
    uint64_t clock = 0;

    explicit gsu_bench(uint32_t ram_size = 0x10000) {
        ram.resize(ram_size);
        chip = superfx_create(rom.data(), uint32_t(rom.size()), ram_size ? ram.data() : nullptr, ram_size);
    }
    ~gsu_bench() { superfx_free(chip); }
    gsu_bench(const gsu_bench&) = delete;
    gsu_bench& operator=(const gsu_bench&) = delete;

    // Bank 0 address -> ROM offset: both halves of a bank read the same bytes.
    void load(uint16_t pc, std::initializer_list<uint8_t> bytes) {
        uint32_t at = pc & 0x7FFF;
        for (uint8_t b : bytes) rom[at++] = b;
    }
    // Starts with no time owed, so the run log measures this run alone.
    void start(uint16_t pc) {
        superfx_sync_clock(chip, clock);
        superfx_write(chip, 0x301E, uint8_t(pc));
        superfx_write(chip, 0x301F, uint8_t(pc >> 8));
    }
    // Runs long enough for any test program to reach STOP.
    void run(uint64_t cycles = 200000) {
        clock += cycles;
        superfx_run(chip, clock);
    }
    // Master cycles from the last start to STOP, from the run log.
    uint64_t last_run_cycles() const {
        superfx_run_record record{};
        superfx_state_dump(&record, 1);
        return record.stop - record.start;
    }
    uint16_t reg(int n) const { return chip->r[n].value; }
    bool flag(uint16_t bit) const { return (chip->sfr & bit) != 0; }
};

// Encodings used by the tests.
namespace gsu_op {
constexpr uint8_t stop = 0x00, nop = 0x01, alt1 = 0x3D, alt2 = 0x3E, alt3 = 0x3F;
constexpr uint8_t to(int n) { return uint8_t(0x10 | n); }
constexpr uint8_t with(int n) { return uint8_t(0x20 | n); }
constexpr uint8_t from(int n) { return uint8_t(0xB0 | n); }
constexpr uint8_t ibt(int n) { return uint8_t(0xA0 | n); }
constexpr uint8_t iwt(int n) { return uint8_t(0xF0 | n); }
constexpr uint8_t lo(uint16_t v) { return uint8_t(v); }
constexpr uint8_t hi(uint16_t v) { return uint8_t(v >> 8); }
}  // namespace gsu_op
