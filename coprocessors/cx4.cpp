// Minimal form of the CX4 entry points until the CX4 is built: the window
// reads 0, nothing is ever pending and the chip executes nothing.
#include "coprocessors/cx4.h"

#include <cstdlib>

#include "persist/state_stream.h"

cx4* cx4_create(const uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size) {
    // calloc zeroes the whole record, so last_clock starts at 0 and the save chunk starts zeroed;
    // the ram and ram_size arguments are not stored.
    cx4* chip = static_cast<cx4*>(std::calloc(1, sizeof(cx4)));
    if (chip == nullptr) return nullptr;
    chip->rom = rom;
    chip->rom_size = rom_size;
    return chip;
}

void cx4_free(cx4* chip) { std::free(chip); }
// Returns 1 for any non-null chip without reading rom_path.
int cx4_load_firmware(cx4* chip, const char* rom_path) { return chip != nullptr ? 1 : 0; }

void cx4_reset(cx4* chip) {
    if (chip != nullptr) chip->last_clock = 0;
}

void cx4_sync_clock(cx4* chip, uint64_t clock) {
    if (chip != nullptr) chip->last_clock = clock;
}

uint8_t cx4_read(cx4* chip, uint16_t address) { return 0; }
void cx4_write(cx4* chip, uint16_t address, uint8_t value) {}
uint8_t cx4_read_reg(cx4* chip, uint16_t address) { return 0; }
bool cx4_pending(cx4* chip) { return false; }
uint8_t cx4_busy(cx4* chip) { return 0; }
uint8_t* cx4_ram_ptr(cx4* chip, uint16_t address) { return nullptr; }

void cx4_run(cx4* chip, uint64_t target) {
    // The clock only moves forward here, so an earlier target is ignored; cx4_sync_clock is the
    // way to set it back.
    if (chip != nullptr && target > chip->last_clock) chip->last_clock = target;
}

void cx4_serialize(cx4* chip, state_stream* stream) {
    if (chip == nullptr || stream == nullptr) return;
    // The chunk goes through state_transfer as one block of cx4_chunk_size bytes; a null chip or
    // stream skips it.
    state_transfer(stream, chip->chunk, sizeof chip->chunk);
}
