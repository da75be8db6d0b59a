// S-DD1: a memory controller that maps ROM into banks $C0-$FF in four
// switchable 1 MiB blocks, and a decompressor on the DMA and CPU read paths.
#pragma once
#include <cstdint>

struct state_stream;

constexpr uint32_t sdd1_chunk_size = 118;

struct sdd1_channel {
    uint8_t armed;
    uint32_t source;     // 24-bit
    uint32_t current;    // 24-bit input address
    uint32_t remaining;  // bytes still to deliver
    uint8_t decompressed;
    uint8_t* buffer;  // owned
    uint32_t buffer_size;
    uint32_t position;
};

// What the main CPU wrote to a channel's DMA registers, for CPU-path reads.
struct sdd1_dma_shadow {
    uint32_t address;  // 24-bit A-bus address
    uint16_t count;
    uint8_t cpu_armed;
    uint8_t* buffer;  // owned
    uint32_t buffer_size;
    uint32_t position;
};

struct sdd1 {
    uint8_t enable;   // $4800
    uint8_t pending;  // $4801
    uint8_t bank[4];  // $4804-$4807
    const uint8_t* rom;
    uint32_t rom_size;
    sdd1_channel channel[8];
    sdd1_dma_shadow shadow[8];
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
// The ROM byte behind a 24-bit address in banks $C0-$FF (0 outside the ROM).
uint8_t sdd1_mmc_read(const sdd1* chip, uint32_t address);
uint8_t sdd1_rom_read(sdd1* chip, uint32_t address);
void sdd1_serialize(sdd1* chip, state_stream* stream);

// Decompresses length bytes (1..65,536) from the 24-bit input address into
// out; returns the input address where reading stopped.
uint32_t sdd1_decompress(const sdd1* chip, uint32_t address, uint32_t length, uint8_t* out);
