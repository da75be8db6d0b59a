// The SPC700 sound CPU: one instruction per call through the APU shell's bus,
// returning the instruction's cycles.
#pragma once
#include <cstdint>

struct snes_apu;
struct state_stream;

constexpr uint32_t spc_chunk_size = 15;

struct spc700 {
    snes_apu* apu;     // whose bus every access uses
    uint8_t a, x, y, sp;
    uint16_t pc;
    uint8_t c, z, v, n, i, h, p, b;   // flags, 0 or 1
    uint8_t halted;                   // 1 after SLEEP or STOP
    uint8_t insn_cycles;              // base cycles plus branch penalty of the current instruction
};

// Base cycle count of every opcode.
extern const uint8_t spc_cycle_table[256];

spc700* spc_create(snes_apu* apu);   // null when the allocation fails
void spc_free(spc700* spc);          // null is ignored
// Registers and flags 0, pc from the reset vector at $FFFE/$FFFF.
void spc_reset(spc700* spc);
// Executes one instruction and returns its cycles; a halted CPU returns 1.
uint8_t spc_run_opcode(spc700* spc);
// Whether every instruction is being traced (OSTREL_SPC_TRACE).
bool spc_tracing();
void spc_serialize(spc700* spc, state_stream* stream);
// The status byte as PUSH PSW stores it (N V P B H I Z C) and its inverse.
uint8_t spc_get_psw(const spc700* spc);
void spc_set_psw(spc700* spc, uint8_t psw);
