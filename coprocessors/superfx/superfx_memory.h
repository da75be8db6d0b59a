// The GSU's memory paths inside the chip: bus reads, the cycle consumer with
// the ROM and RAM buffers, and the game RAM guarded against a missing block.
#pragma once
#include <cstdint>

#include "coprocessors/superfx/superfx.h"

inline uint32_t superfx_access_cost(const superfx* c) { return c->clsr ? 5 : 6; }
inline uint32_t superfx_cached_cost(const superfx* c) { return c->clsr ? 1 : 2; }

// A cartridge without game RAM (or a size that is not a power of two) would
// otherwise index past the block: such offsets read 0 and drop writes.
inline uint8_t superfx_ram_byte(const superfx* c, uint32_t address) {
    uint32_t i = address & c->ram_mask;
    return i < c->ram_size ? c->ram[i] : 0;
}

inline void superfx_ram_store(superfx* c, uint32_t address, uint8_t value) {
    uint32_t i = address & c->ram_mask;
    if (i < c->ram_size) c->ram[i] = value;
}

inline uint8_t superfx_rom_byte(const superfx* c, uint32_t address) {
    uint32_t i = address & c->rom_mask;
    return i < c->rom_size ? c->rom[i] : 0;
}

inline uint8_t superfx_bus_read(const superfx* c, uint32_t a) {
    uint32_t bank = (a >> 16) & 0xFF;
    if (bank < 0x40) return superfx_rom_byte(c, ((a >> 1) & 0x1F8000) | (a & 0x7FFF));
    if (bank < 0x60) return superfx_rom_byte(c, a);
    if (bank == 0x70 || bank == 0x71) return superfx_ram_byte(c, a);
    return 0;
}

inline uint32_t superfx_ram_bank_address(const superfx* c, uint16_t address) {
    return uint32_t(0x70 + c->rambr) << 16 | address;
}

inline void superfx_consume(superfx* c, uint32_t n) {
    if (c->rom_buffer_cycles != 0) {
        if (n >= c->rom_buffer_cycles) {
            c->rom_buffer_cycles = 0;
            c->sfr &= ~superfx_sfr_r;
            c->rom_buffer_byte = superfx_bus_read(c, uint32_t(c->rombr) << 16 | c->r[14].value);
        } else {
            c->rom_buffer_cycles -= n;
        }
    }
    if (c->ram_buffer_cycles != 0) {
        if (n >= c->ram_buffer_cycles) {
            c->ram_buffer_cycles = 0;
            superfx_ram_store(c, superfx_ram_bank_address(c, c->ram_buffer_address), c->ram_buffer_byte);
        } else {
            c->ram_buffer_cycles -= n;
        }
    }
    c->debt -= n;
}

inline void superfx_wait_rom_buffer(superfx* c) {
    if (c->rom_buffer_cycles != 0) superfx_consume(c, c->rom_buffer_cycles);
}

inline void superfx_wait_ram_buffer(superfx* c) {
    if (c->ram_buffer_cycles != 0) superfx_consume(c, c->ram_buffer_cycles);
}

inline uint8_t superfx_ram_buffer_read(superfx* c, uint16_t address) {
    superfx_wait_ram_buffer(c);
    return superfx_bus_read(c, superfx_ram_bank_address(c, address));
}

inline void superfx_ram_buffer_write(superfx* c, uint16_t address, uint8_t value) {
    superfx_wait_ram_buffer(c);
    c->ram_buffer_address = address;
    c->ram_buffer_byte = value;
    c->ram_buffer_cycles = superfx_access_cost(c);
}

inline void superfx_invalidate_cache(superfx* c) {
    for (uint8_t& valid : c->cache_valid) valid = 0;
}

// Executes one opcode byte (the step around it lives in the core).
void superfx_execute(superfx* c, uint8_t op);

// Plot and RPIX live beside the pixel caches.
void superfx_plot(superfx* c);
void superfx_rpix(superfx* c);
