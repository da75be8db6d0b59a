// The machine's save-state body: one walk over the system object that both
// writes and reads it, in the fixed section order, at the version in use
// (snes_state_version). Errors are the stream's.
#pragma once
#include <cstdint>

struct snes_system;
struct state_stream;

// The old layout's marker: the picture unit's chunk head 216 bytes after the
// start of the DMA section.
constexpr uint32_t snes_ppu_chunk_length = 66656;
constexpr uint32_t snes_ppu_chunk_size = 8 + snes_ppu_chunk_length;
constexpr uint32_t snes_timing_block_size_old = 40;
constexpr uint32_t snes_joypad_serial_size = 7;

void snes_system_serialize(snes_system* sys, state_stream* s);

