// Minimal form of the DSP-1 entry points until the DSP-1 is built: no
// firmware, so the ports read 0 and the chip executes nothing.
#include "coprocessors/dsp1.h"

#include <cstdlib>

#include "persist/state_stream.h"

dsp1* dsp1_create() { return static_cast<dsp1*>(std::calloc(1, sizeof(dsp1))); }
void dsp1_free(dsp1* chip) { std::free(chip); }
int dsp1_load_firmware(dsp1* chip, const char* rom_path) { return 0; }

void dsp1_reset(dsp1* chip) {
    if (chip != nullptr) chip->last_clock = 0;
}

void dsp1_sync_clock(dsp1* chip, uint64_t clock) {
    if (chip != nullptr) chip->last_clock = clock;
}

uint8_t dsp1_read(dsp1* chip, uint8_t select) { return 0; }
void dsp1_write(dsp1* chip, uint8_t select, uint8_t value) {}

void dsp1_run(dsp1* chip, uint64_t target) {
    if (chip != nullptr && target > chip->last_clock) chip->last_clock = target;
}

void dsp1_serialize(dsp1* chip, state_stream* stream) {
    if (chip == nullptr || stream == nullptr) return;
    state_transfer(stream, chip->chunk, sizeof chip->chunk);
}
