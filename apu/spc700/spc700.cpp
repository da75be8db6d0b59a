// The SPC700 object: creation, reset, the per-instruction step with its
// cycle count and optional trace, the status byte and the save chunk.
#include "apu/spc700/spc700.h"

#include <cstdio>
#include <cstdlib>

#include "apu/spc700/spc700_internal.h"
#include "persist/stream/state_stream.h"
#include "platform/env.h"

namespace {

// Trace of the last instructions, printed when the CPU halts (OSTREL_SPC_TRACE).
constexpr uint32_t trace_size = 65536;

struct trace_entry {
    uint16_t address;
    uint8_t opcode;
};

// trace_write is a uint16_t and the ring has 65536 entries, so the index wraps with no mask.
trace_entry trace_ring[trace_size];
uint16_t trace_write = 0;
uint32_t trace_count = 0;
int trace_state = -1;  // -1 unread, 0 off, 1 on

bool trace_on() {
    // The environment is read on the first call and cached in trace_state.
    if (trace_state < 0) trace_state = platform_getenv("OSTREL_SPC_TRACE") != nullptr ? 1 : 0;
    return trace_state == 1;
}

void trace_record(uint16_t address, uint8_t opcode) {
    trace_ring[trace_write] = {address, opcode};
    trace_write = uint16_t(trace_write + 1);
    // trace_count saturates at the ring size, so after a wrap the dump holds the last 65536
    // instructions.
    if (trace_count < trace_size) trace_count += 1;
}

void trace_dump_on_halt(uint16_t address, uint8_t opcode) {
    const char* name = opcode == 0xEF ? "SLEEP" : (opcode == 0xFF ? "STOP" : "other");
    std::fprintf(stderr, "[spc] HALT at pc=%04x opcode=%02x (%s) after %u traced insns\n", address, opcode, name,
                 trace_count);
    // The oldest entry is write minus count, wrapped to 16 bits. With write 5 and count 5 it is 0.
    // With a full ring the count is 65536, and the start is write itself.
    uint16_t index = uint16_t(trace_write - trace_count);
    for (uint32_t k = 0; k < trace_count; ++k, index = uint16_t(index + 1))
        std::fprintf(stderr, "[spc] %04x: %02x\n", trace_ring[index].address, trace_ring[index].opcode);
    // The count is reset, so a later halt dumps only the instructions since this one.
    trace_count = 0;
}

}  // namespace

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
    spc->pc = uint16_t(spc_read(spc, 0xFFFE) | spc_read(spc, 0xFFFF) << 8);
}

bool spc_tracing() { return trace_on(); }

uint8_t spc_run_opcode(spc700* spc) {
    spc->insn_cycles = 0;
    // A halted CPU gives 1 cycle and leaves insn_cycles at 0.
    if (spc->halted) return 1;
    const uint8_t opcode = spc_fetch(spc);
    const bool tracing = trace_on();
    // The fetch has already advanced pc, so pc-1 is the opcode's address.
    if (tracing) trace_record(uint16_t(spc->pc - 1), opcode);
    // The base cycles are set before executing, so a taken branch can add its penalty on top.
    spc->insn_cycles = spc_cycle_table[opcode];
    spc_execute(spc, opcode);
    // Halted CPUs return early above, so this runs only for the instruction that halted.
    if (spc->halted && tracing) trace_dump_on_halt(uint16_t(spc->pc - 1), opcode);
    return spc->insn_cycles;
}

uint8_t spc_get_psw(const spc700* spc) {
    // The bits run N V P B H I Z C from bit 7 down to bit 0.
    return uint8_t(spc->n << 7 | spc->v << 6 | spc->p << 5 | spc->b << 4 | spc->h << 3 | spc->i << 2 |
                   spc->z << 1 | spc->c);
}

void spc_set_psw(spc700* spc, uint8_t psw) {
    spc->n = (psw >> 7) & 1;
    spc->v = (psw >> 6) & 1;
    spc->p = (psw >> 5) & 1;
    spc->b = (psw >> 4) & 1;
    spc->h = (psw >> 3) & 1;
    spc->i = (psw >> 2) & 1;
    spc->z = (psw >> 1) & 1;
    spc->c = psw & 1;
}

void spc_serialize(spc700* spc, state_stream* stream) {
    uint8_t chunk[spc_chunk_size] = {spc->a, spc->x, spc->y, spc->sp,
                                     uint8_t(spc->pc), uint8_t(spc->pc >> 8),
                                     spc->c, spc->z, spc->v, spc->n, spc->i, spc->h, spc->p, spc->b,
                                     spc->halted};
    state_transfer(stream, chunk, sizeof chunk);
    spc->a = chunk[0];
    spc->x = chunk[1];
    spc->y = chunk[2];
    spc->sp = chunk[3];
    // pc is rebuilt low byte first, as it was stored.
    spc->pc = uint16_t(chunk[4] | chunk[5] << 8);
    // Flags are single bits; a damaged chunk must not leave other values.
    spc->c = chunk[6] & 1;
    spc->z = chunk[7] & 1;
    spc->v = chunk[8] & 1;
    spc->n = chunk[9] & 1;
    spc->i = chunk[10] & 1;
    spc->h = chunk[11] & 1;
    spc->p = chunk[12] & 1;
    spc->b = chunk[13] & 1;
    // halted is masked like the flags, so it stays 0 or 1.
    spc->halted = chunk[14] & 1;
}
