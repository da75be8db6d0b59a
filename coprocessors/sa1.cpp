// Minimal form of the SA-1 entry points until the SA-1 is built: the chip
// answers with the open bus, maps nothing and runs no code.
#include "coprocessors/sa1.h"

#include <cstdlib>

#include "persist/state_stream.h"

// calloc zeroes the clock, the bus address and the save chunk; the ROM and BW-RAM pointers are
// stored as given. The function returns null when allocation fails.
sa1* sa1_create(const uint8_t* rom, uint32_t rom_size, uint8_t* bwram, uint32_t bwram_size) {
    sa1* chip = static_cast<sa1*>(std::calloc(1, sizeof(sa1)));
    if (chip == nullptr) return nullptr;
    chip->rom = rom;
    chip->rom_size = rom_size;
    chip->bwram = bwram;
    chip->bwram_size = bwram_size;
    return chip;
}

void sa1_free(sa1* chip) { std::free(chip); }

void sa1_reset(sa1* chip) {
    if (chip == nullptr) return;
    chip->last_clock = 0;
    chip->scpu_bus_addr = 0;
}

void sa1_sync_clock(sa1* chip, uint64_t clock) {
    if (chip != nullptr) chip->last_clock = clock;
}

void sa1_set_scpu_bus_addr(sa1* chip, uint32_t address) {
    if (chip != nullptr) chip->scpu_bus_addr = address & 0xFFFFFF;
}

void sa1_run(sa1* chip, uint64_t target) {
    // The clock only moves forward: a target at or behind last_clock leaves it unchanged.
    if (chip != nullptr && target > chip->last_clock) chip->last_clock = target;
}

// The caller's open_bus value comes straight back, whatever the address.
uint8_t sa1_scpu_read(sa1* chip, uint8_t bank, uint16_t address, uint8_t open_bus) { return open_bus; }

void sa1_scpu_write(sa1* chip, uint8_t bank, uint16_t address, uint8_t value) {}

uint8_t* sa1_map_ptr(sa1* chip, uint8_t bank, uint16_t address) { return nullptr; }

void sa1_serialize(sa1* chip, state_stream* stream) {
    if (chip == nullptr || stream == nullptr) return;
    // The whole chunk array goes through state_transfer, so save states carry exactly
    // sa1_chunk_size bytes for this chip.
    state_transfer(stream, chip->chunk, sizeof chip->chunk);
}
