// Minimal form of the SPC700 entry points until the sound CPU is built.
#pragma once
#include <cstdint>

struct snes_apu;
struct state_stream;

constexpr uint32_t spc_chunk_size = 15;

struct spc700 {
    snes_apu* apu;     // whose bus every access uses
    uint8_t a, x, y, sp;
    uint16_t pc;
    uint8_t c, z, v, n, i, h, p, b;
    uint8_t halted;
    uint8_t insn_cycles;
};

spc700* spc_create(snes_apu* apu);
void spc_free(spc700* spc);
// Registers and flags 0, pc from the reset vector at $FFFE/$FFFF.
void spc_reset(spc700* spc);
// Executes one instruction and returns its cycles.
uint8_t spc_run_opcode(spc700* spc);
void spc_serialize(spc700* spc, state_stream* stream);
