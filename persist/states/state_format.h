// A save state as one byte string: the 8-byte header, the machine body, the
// frame-boundary chunk and whatever the game appends, wrapped in the game's
// guard when it names one. Save into memory (or only measure), and load with
// a probe and a dry pass on scratch copies before the machine is touched.
#pragma once
#include <cstdint>

constexpr uint32_t state_magic_plain = 0x52544C53;  // "SLTR"
constexpr uint32_t state_magic_dsp1 = 0x31504C53;   // "SLP1": the cartridge carries a DSP-1
constexpr uint32_t state_version_written = 10;
constexpr uint32_t state_version_oldest = 6;
constexpr uint32_t state_header_size = 8;
constexpr uint64_t state_load_max_length = 16777216;

// Set only by the run-ahead rollback around its load: keeps the sound
// output ring, the resampler and the sample voices as they are.
extern uint8_t state_load_keep_audio;

// The magic the cartridge in use writes and accepts.
uint32_t state_magic_expected();

// The state's length, or 0 on failure. A null buffer measures: nothing is
// written and the result is the exact length a real call needs.
uint64_t state_save_buffer(uint8_t* buffer, uint64_t capacity);
// The same bytes, with the large blocks written past the caches: for a
// buffer that is kept, not read back soon (the rewind ring).
uint64_t state_save_buffer_cold(uint8_t* buffer, uint64_t capacity);

// True when the state was loaded. A refused state leaves the machine as it
// was, except when the final pass itself fails (see the notes in the source).
bool state_load_buffer(const uint8_t* data, uint64_t length);
// The same for a state read from a file, whose end may have been cut exactly
// at a chunk boundary: refused unless every chunk this machine writes after
// the body is there and whole, so a cut file never loads as a shorter state.
bool state_load_buffer_whole(const uint8_t* data, uint64_t length);
