// Minimal form of the SPC700 entry points until the sound CPU is built: every
// opcode is fetched through the APU bus and treated as a two-cycle NOP.
#include "apu/spc700.h"

#include <cstdlib>

#include "persist/state_stream.h"
#include "runtime/apu.h"

spc700* spc_create(snes_apu* apu) {
    spc700* spc = static_cast<spc700*>(std::calloc(1, sizeof(spc700)));
    if (spc != nullptr) spc->apu = apu;
    return spc;
}

void spc_free(spc700* spc) { std::free(spc); }

void spc_reset(spc700* spc) {
    snes_apu* apu = spc->apu;
    *spc = spc700{};
    spc->apu = apu;
    // The reset vector is read low byte first from $FFFE.
    spc->pc = uint16_t(apu_bus_read(apu, 0xFFFE) | apu_bus_read(apu, 0xFFFF) << 8);
}

uint8_t spc_run_opcode(spc700* spc) {
    spc->insn_cycles = 0;
    // A halted CPU reports 1 cycle, while insn_cycles stays 0.
    if (spc->halted) return 1;
    // The fetch is kept for its bus access. Its value is dropped, and pc wraps at 16 bits.
    apu_bus_read(spc->apu, spc->pc);
    spc->pc = uint16_t(spc->pc + 1);
    spc->insn_cycles = 2;
    return spc->insn_cycles;
}

void spc_serialize(spc700* spc, state_stream* stream) {
    // The chunk is filled from the registers, passed to state_transfer, and then copied back, so
    // one routine serves either direction of the stream. pc goes in low byte first.
    uint8_t chunk[spc_chunk_size] = {spc->a, spc->x, spc->y, spc->sp,
                                     uint8_t(spc->pc), uint8_t(spc->pc >> 8),
                                     spc->c, spc->z, spc->v, spc->n, spc->i, spc->h, spc->p, spc->b,
                                     spc->halted};
    state_transfer(stream, chunk, sizeof chunk);
    spc->a = chunk[0];
    spc->x = chunk[1];
    spc->y = chunk[2];
    spc->sp = chunk[3];
    spc->pc = uint16_t(chunk[4] | chunk[5] << 8);
    spc->c = chunk[6];
    spc->z = chunk[7];
    spc->v = chunk[8];
    spc->n = chunk[9];
    spc->i = chunk[10];
    spc->h = chunk[11];
    spc->p = chunk[12];
    spc->b = chunk[13];
    spc->halted = chunk[14];
}
