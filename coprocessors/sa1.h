// Minimal form of the SA-1 entry points until the SA-1 is built.
#pragma once
#include <cstdint>

struct state_stream;

constexpr uint32_t sa1_chunk_size = 2238;

struct sa1 {
    const uint8_t* rom;
    uint32_t rom_size;
    uint8_t* bwram;
    uint32_t bwram_size;
    uint64_t last_clock;       // master clock the SA-1 has run to
    uint32_t scpu_bus_addr;
    uint8_t chunk[sa1_chunk_size];  // save-chunk bytes, carried unchanged
};

sa1* sa1_create(const uint8_t* rom, uint32_t rom_size, uint8_t* bwram, uint32_t bwram_size);
void sa1_free(sa1* chip);
void sa1_reset(sa1* chip);
// Brings the SA-1 clock to `clock` without running anything.
void sa1_sync_clock(sa1* chip, uint64_t clock);
void sa1_set_scpu_bus_addr(sa1* chip, uint32_t address);
void sa1_run(sa1* chip, uint64_t target);
uint8_t sa1_scpu_read(sa1* chip, uint8_t bank, uint16_t address, uint8_t open_bus);
void sa1_scpu_write(sa1* chip, uint8_t bank, uint16_t address, uint8_t value);
uint8_t* sa1_map_ptr(sa1* chip, uint8_t bank, uint16_t address);
void sa1_serialize(sa1* chip, state_stream* stream);
