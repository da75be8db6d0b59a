// Minimal form of the S-DD1 entry points until the S-DD1 is built: no
// register file, no decompression, and no ROM mapping of its own.
#include "coprocessors/sdd1.h"

#include <cstdlib>

#include "persist/state_stream.h"

sdd1* sdd1_create(const uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size) {
    sdd1* chip = static_cast<sdd1*>(std::calloc(1, sizeof(sdd1)));
    if (chip == nullptr) return nullptr;
    chip->rom = rom;
    chip->rom_size = rom_size;
    return chip;
}

void sdd1_free(sdd1* chip) { std::free(chip); }
void sdd1_reset(sdd1* chip) {}
uint8_t sdd1_read_reg(sdd1* chip, uint16_t address) { return 0; }
void sdd1_write(sdd1* chip, uint16_t address, uint8_t value) {}
void sdd1_dma_reg_snoop(sdd1* chip, uint16_t address, uint8_t value) {}
bool sdd1_cpu_read_decompress(sdd1* chip, uint32_t address, uint8_t* out) { return false; }
int32_t sdd1_map_lorom_offset(sdd1* chip, uint8_t bank, uint16_t address) { return -1; }
int32_t sdd1_map_hirom_offset(sdd1* chip, uint32_t address) { return -1; }
uint8_t sdd1_rom_read(sdd1* chip, uint32_t address) { return 0; }

void sdd1_serialize(sdd1* chip, state_stream* stream) {
    if (chip == nullptr || stream == nullptr) return;
    state_transfer(stream, chip->chunk, sizeof chip->chunk);
}
