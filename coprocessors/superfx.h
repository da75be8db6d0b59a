// Minimal form of the SuperFX entry points until the SuperFX is built.
#pragma once
#include <cstdint>

struct state_stream;

constexpr uint32_t superfx_chunk_size = 696;

struct superfx {
    const uint8_t* rom;
    uint32_t rom_size;
    uint8_t* ram;
    uint32_t ram_size;
    uint64_t last_clock;                // master clock the GSU has run to
    uint8_t chunk[superfx_chunk_size];  // save-chunk bytes, carried unchanged
};

superfx* superfx_create(const uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size);
void superfx_free(superfx* chip);
void superfx_reset(superfx* chip);
void superfx_sync_clock(superfx* chip, uint64_t clock);
uint8_t superfx_read(superfx* chip, uint16_t address);
void superfx_write(superfx* chip, uint16_t address, uint8_t value);
uint8_t superfx_ram_read(superfx* chip, uint32_t offset, uint8_t open_bus);
void superfx_ram_write(superfx* chip, uint32_t offset, uint8_t value);
uint8_t superfx_rom_read(superfx* chip, uint32_t offset);
void superfx_run(superfx* chip, uint64_t target);
void superfx_serialize(superfx* chip, state_stream* stream);
