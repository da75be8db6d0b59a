// Minimal form of the picture unit's ports until the picture unit is built:
// no record, reads give 0, writes change nothing.
#include "ppu/ppu_ports.h"

uint8_t ppu_cur_write_source = ppu_write_source_cpu;

ppu* ppu_create() { return nullptr; }
void ppu_free(ppu*) {}
void ppu_reset(ppu*) {}
void ppu_write(ppu*, uint16_t, uint8_t) {}
uint8_t ppu_read(ppu*, uint16_t) { return 0; }
uint16_t ppu_vram_addr(ppu*) { return 0; }
void ppu_vram_store_word(ppu*, uint16_t) {}

void ppu_log_vblank_flip() {}
void ppu_log_reset() {}
void ppu_log_reg_write(uint16_t, int, uint8_t) {}
void ppu_write_log_add(uint16_t, uint8_t) {}
void ws_margin_shadow_write(uint16_t, uint16_t) {}
