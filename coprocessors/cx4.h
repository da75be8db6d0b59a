// Minimal form of the CX4 entry points until the CX4 is built.
#pragma once
#include <cstdint>

struct state_stream;

constexpr uint32_t cx4_chunk_size = 4337;

struct cx4 {
    const uint8_t* rom;
    uint32_t rom_size;
    uint64_t last_clock;            // master clock the chip has run to
    uint8_t chunk[cx4_chunk_size];  // save-chunk bytes, carried unchanged
};

cx4* cx4_create(const uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size);
void cx4_free(cx4* chip);
int cx4_load_firmware(cx4* chip, const char* rom_path);
void cx4_reset(cx4* chip);
void cx4_sync_clock(cx4* chip, uint64_t clock);
uint8_t cx4_read(cx4* chip, uint16_t address);
void cx4_write(cx4* chip, uint16_t address, uint8_t value);
uint8_t cx4_read_reg(cx4* chip, uint16_t address);
bool cx4_pending(cx4* chip);
uint8_t cx4_busy(cx4* chip);
uint8_t* cx4_ram_ptr(cx4* chip, uint16_t address);
void cx4_run(cx4* chip, uint64_t target);
void cx4_serialize(cx4* chip, state_stream* stream);
