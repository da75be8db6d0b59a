// A 4 MiB fake SA-1 cartridge for the unit tests: every ROM byte is a hash of
// its offset, so a read names the offset it came from; SA-1 programs are
// placed at LoROM $00:8000 (ROM offset 0).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "coprocessors/sa1/sa1.h"

inline uint8_t fake_rom_byte(uint32_t offset) { return uint8_t((offset * 2654435761u) >> 24 ^ offset >> 20); }

struct sa1_fake_cart {
    std::vector<uint8_t> rom;
    std::vector<uint8_t> bwram;
    sa1* chip = nullptr;

    explicit sa1_fake_cart(uint32_t bwram_size = 0x40000) : rom(0x400000), bwram(bwram_size) {
        for (uint32_t i = 0; i < rom.size(); ++i) rom[i] = fake_rom_byte(i);
        chip = sa1_create(rom.data(), uint32_t(rom.size()), bwram.empty() ? nullptr : bwram.data(),
                          uint32_t(bwram.size()));
    }
    ~sa1_fake_cart() { sa1_free(chip); }
    sa1_fake_cart(const sa1_fake_cart&) = delete;
    sa1_fake_cart& operator=(const sa1_fake_cart&) = delete;

    // Code at $00:(0x8000 + at).
    void code(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) rom[at++] = b;
    }
    void scpu(uint16_t address, uint8_t value) { sa1_scpu_write(chip, 0x00, address, value); }
    uint8_t scpu_read(uint16_t address) { return sa1_scpu_read(chip, 0x00, address, 0xEE); }
    // Releases the SA-1 at $00:8000 and runs it for `master` cycles.
    void start(uint64_t master) {
        scpu(0x2203, 0x00);
        scpu(0x2204, 0x80);
        scpu(0x2200, 0x00);
        run(master);
    }
    void run(uint64_t master) { sa1_run(chip, chip->clock + master); }
};
