// The CPU bus's plain pages (work RAM, battery RAM, cartridge ROM) as an
// interpreter page map, so that the interpreter reads and writes them
// without a callback. I/O, coprocessor windows and open bus stay with the
// callbacks. A map stays valid while the cartridge, its memories, the work
// RAM and the ROM speed stay as they were when it was built.
#pragma once
#include <cstdint>

#include "runtime/interp/interp.h"

struct snes_cpu_context;

// What a map was built from; compared as bytes, so it has no padding.
struct bus_page_source {
    const snes_cpu_context* ctx;
    const void* cart;
    const uint8_t* rom;
    const uint8_t* sram;
    const uint8_t* wram;
    uint32_t rom_size;
    uint32_t sram_size;
    uint8_t type;
    uint8_t fast_rom;
    uint8_t zero[6];
};
static_assert(sizeof(bus_page_source) == 56);

struct bus_pages {
    interp_page_map map;
    bus_page_source source;
};

// Fills the map from the CPU bus as it stands for ctx: every page whose
// bytes the bus serves from one contiguous host buffer with no side effect
// but the open bus (and the cartridge's bus address, which only the SA-1
// looks at: its cartridges get no pages).
void bus_pages_build(bus_pages* pages, snes_cpu_context* ctx);
// Brings the map up to date with the bus for ctx. True when its pages were
// filled anew; a change of the ROM speed alone only sets the costs again.
bool bus_pages_refresh(bus_pages* pages, snes_cpu_context* ctx);
