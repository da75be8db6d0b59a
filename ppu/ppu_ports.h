// The picture unit's entry points that the bus, DMA and system object call.
#pragma once
#include <cstdint>

struct ppu;

// Source of the register write in progress: 0 cpu, 1 dma, 2 hdma, 3 replay.
enum ppu_write_source : uint8_t {
    ppu_write_source_cpu = 0,
    ppu_write_source_dma = 1,
    ppu_write_source_hdma = 2,
    ppu_write_source_replay = 3,
};
extern uint8_t ppu_cur_write_source;

// One zero-filled record, or null when the allocation fails.
ppu* ppu_create();
void ppu_free(ppu* p);
// Clears everything but the output binding, the optional outputs and the
// capture attachment (whose capture sets are freed).
void ppu_reset(ppu* p);
// $2100-$2133 by register index (only the low byte of the address counts).
void ppu_write(ppu* p, uint16_t index, uint8_t value);
// $2134-$213F by register index; other indexes read 0.
uint8_t ppu_read(ppu* p, uint16_t index);
// The VRAM word address after the VMAIN translation.
uint16_t ppu_vram_addr(const ppu* p);
// The bus's one-step VRAM data write: the word at VMADD & $7FFF, the change
// counter, the margin shadow, then VMADD advances by the VMAIN step.
void ppu_vram_store_word(ppu* p, uint16_t word);

// Observer of VRAM byte writes through the data ports (nothing sets it).
using ppu_vram_write_hook_fn = void (*)(uint32_t byte_address, uint8_t value);
extern ppu_vram_write_hook_fn ppu_vram_write_hook;

// Raster register log (ppu/debug/raster_log.h has the rest).
void ppu_log_vblank_flip();
void ppu_log_reset();
void ppu_log_reg_write(uint16_t address, int line, uint8_t value);
// PPU write log, for writes that do not pass through ppu_write.
void ppu_write_log_add(uint16_t address, uint8_t value);
