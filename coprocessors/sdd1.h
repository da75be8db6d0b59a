// Minimal form of the S-DD1 entry points until the S-DD1 is built.
#pragma once
#include <cstdint>

struct state_stream;

constexpr uint32_t sdd1_chunk_size = 118;

struct sdd1 {
    const uint8_t* rom;
    uint32_t rom_size;
    uint8_t chunk[sdd1_chunk_size];  // save-chunk bytes, carried unchanged
};

sdd1* sdd1_create(const uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size);
void sdd1_free(sdd1* chip);
void sdd1_reset(sdd1* chip);
uint8_t sdd1_read_reg(sdd1* chip, uint16_t address);
void sdd1_write(sdd1* chip, uint16_t address, uint8_t value);
void sdd1_dma_reg_snoop(sdd1* chip, uint16_t address, uint8_t value);
bool sdd1_cpu_read_decompress(sdd1* chip, uint32_t address, uint8_t* out);
// Linear ROM offsets, or -1 where the controller maps nothing.
int32_t sdd1_map_lorom_offset(sdd1* chip, uint8_t bank, uint16_t address);
int32_t sdd1_map_hirom_offset(sdd1* chip, uint32_t address);
uint8_t sdd1_rom_read(sdd1* chip, uint32_t address);
void sdd1_serialize(sdd1* chip, state_stream* stream);
