// Minimal form of the SuperFX entry points until the SuperFX is built: the
// GSU never runs, so the S-CPU always owns the game ROM and RAM.
#include "coprocessors/superfx.h"

#include <cstdlib>

#include "persist/state_stream.h"

// The zero-filled allocation leaves last_clock and the save chunk at zero. The rom and ram
// pointers are stored as given, and superfx_free releases only the record.
superfx* superfx_create(const uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size) {
    superfx* chip = static_cast<superfx*>(std::calloc(1, sizeof(superfx)));
    if (chip == nullptr) return nullptr;
    chip->rom = rom;
    chip->rom_size = rom_size;
    chip->ram = ram;
    chip->ram_size = ram_size;
    return chip;
}

void superfx_free(superfx* chip) { std::free(chip); }

void superfx_reset(superfx* chip) {
    if (chip != nullptr) chip->last_clock = 0;
}

void superfx_sync_clock(superfx* chip, uint64_t clock) {
    if (chip != nullptr) chip->last_clock = clock;
}

// The register window reads as 0 and ignores writes.
uint8_t superfx_read(superfx* chip, uint16_t address) { return 0; }
void superfx_write(superfx* chip, uint16_t address, uint8_t value) {}

// Offsets wrap modulo the RAM size. With no RAM, the caller's open-bus value is returned.
uint8_t superfx_ram_read(superfx* chip, uint32_t offset, uint8_t open_bus) {
    if (chip == nullptr || chip->ram == nullptr || chip->ram_size == 0) return open_bus;
    return chip->ram[offset % chip->ram_size];
}

void superfx_ram_write(superfx* chip, uint32_t offset, uint8_t value) {
    if (chip == nullptr || chip->ram == nullptr || chip->ram_size == 0) return;
    chip->ram[offset % chip->ram_size] = value;
}

// Offsets wrap modulo the ROM size, and reads give 0 when no ROM is present.
uint8_t superfx_rom_read(superfx* chip, uint32_t offset) {
    if (chip == nullptr || chip->rom == nullptr || chip->rom_size == 0) return 0;
    return chip->rom[offset % chip->rom_size];
}

// Only moves the clock forward; an earlier target leaves it unchanged.
void superfx_run(superfx* chip, uint64_t target) {
    if (chip != nullptr && target > chip->last_clock) chip->last_clock = target;
}

void superfx_serialize(superfx* chip, state_stream* stream) {
    if (chip == nullptr || stream == nullptr) return;
    // The chunk is transferred as opaque bytes, so a state still carries superfx_chunk_size bytes
    // for this chip.
    state_transfer(stream, chip->chunk, sizeof chip->chunk);
}
