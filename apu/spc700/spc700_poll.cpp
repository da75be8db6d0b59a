// Polling loops: the SPC700 waiting for the CPU to write a port or for a
// timer to count, either one instruction that tests a bit or value and
// branches to itself, or a load or compare followed by a branch back to it.
// Such a loop repeats exactly until the port or the counter changes, so the
// shell may let its passes go by as cycles alone.
#include "apu/spc700/spc700_poll.h"

#include <algorithm>

#include "apu/apu_events.h"
#include "apu/sdsp/sdsp.h"
#include "apu/spc700/spc700_internal.h"

namespace {

struct flags_after {
    uint8_t n, z, c;
};

// Code bytes as the SPC700 would fetch them, or -1 where a fetch would touch
// an I/O register.
int code_byte(const snes_apu* apu, uint16_t address) {
    if (spc_io_address(address)) return -1;
    if (address >= 0xFFC0 && apu->ipl_enabled) return apu_ipl_rom[address - 0xFFC0];
    return apu->ram[address];
}

// The code stays as it is over the skipped passes when it is boot ROM or
// lies outside the part of the echo buffer the S-DSP writes until then
// (nothing else writes audio RAM while the SPC700 only reads): from the
// current frame to the end of the current round, then whole rounds.
bool code_is_stable(const snes_apu* apu, uint16_t first, uint16_t last) {
    if (apu->ipl_enabled && first >= 0xFFC0 && last >= first) return true;
    const sdsp* dsp = apu->dsp;
    if (!dsp->echo_writes) return true;
    const uint32_t round_rest = dsp->echo_offset + std::max<uint32_t>(dsp->echo_countdown, 1);
    const uint32_t written = 4 * std::max<uint32_t>(round_rest, dsp->echo_length);
    for (uint16_t a = first;; a = uint16_t(a + 1)) {
        if (uint16_t(a - dsp->esa_base) < written) return false;
        if (a == last) return true;
    }
}

bool branch_taken(const spc700* s, uint8_t opcode) {
    switch (opcode) {
    case 0x10: return !s->n;
    case 0x30: return s->n;
    case 0x50: return !s->v;
    case 0x70: return s->v;
    case 0x90: return !s->c;
    case 0xB0: return s->c;
    case 0xD0: return !s->z;
    default: return s->z;  // 0xF0
    }
}

bool is_conditional_branch(int opcode) { return opcode >= 0 && (opcode & 0x1F) == 0x10; }

flags_after compare_flags(uint8_t a, uint8_t b) {
    const uint8_t r = uint8_t(a - b);
    return {uint8_t(r >> 7), uint8_t(r == 0), uint8_t(a >= b)};
}

bool flags_equal(const spc700* s, flags_after f) { return s->n == f.n && s->z == f.z && s->c == f.c; }

bool load_leaves_state(const spc700* s, uint8_t reg, uint8_t v) {
    return reg == v && s->n == (v >> 7) && s->z == (v == 0);
}

// Whether the first instruction of a two-instruction loop, run once more on
// the port value v, leaves registers and flags as they are.
bool first_instruction_is_idempotent(const spc700* s, uint8_t opcode, int immediate, uint8_t v) {
    switch (opcode) {
    case 0x78: return flags_equal(s, compare_flags(v, uint8_t(immediate)));  // CMP dp, #imm
    case 0x64: case 0x65: return flags_equal(s, compare_flags(s->a, v));    // CMP A, dp / !abs
    case 0x3E: return flags_equal(s, compare_flags(s->x, v));               // CMP X, dp
    case 0x7E: return flags_equal(s, compare_flags(s->y, v));               // CMP Y, dp
    case 0xE4: case 0xE5: return load_leaves_state(s, s->a, v);             // MOV A, dp / !abs
    case 0xF8: return load_leaves_state(s, s->x, v);                        // MOV X, dp
    case 0xEB: return load_leaves_state(s, s->y, v);                        // MOV Y, dp
    default: return false;
    }
}

// What the loop reads: a port whose read records nothing (as every read
// after the first one of an unchanged value does), or a timer counter at 0,
// which its read leaves at 0 until the timer counts.
struct loop_operand {
    bool usable;
    uint8_t value;
    int8_t timer;  // 0-2, or -1 for a port
};

loop_operand operand_at(const snes_apu* apu, uint16_t address) {
    if (address >= 0xF4 && address <= 0xF7) {
        const uint8_t port = uint8_t(address - 0xF4);
        const uint8_t v = apu->port_in[port];
        return {apu_event_spc_rd_is_quiet(port, v), v, -1};
    }
    if (address >= 0xFD && address <= 0xFF) {
        const int8_t timer = int8_t(address - 0xFD);
        return {apu->timer[timer].out == 0, 0, timer};
    }
    return {false, 0, -1};
}

// BBS/BBC dp.bit, rel and CBNE dp, rel branching to themselves.
spc_poll_loop single_instruction_pass(const spc700* s, int opcode, uint16_t pc) {
    const snes_apu* apu = s->apu;
    const int offset = code_byte(apu, uint16_t(pc + 1));
    const int rel = code_byte(apu, uint16_t(pc + 2));
    if (offset < 0 || rel < 0 || int8_t(rel) != -3 || s->p) return {};
    if (!code_is_stable(apu, pc, uint16_t(pc + 2))) return {};
    const loop_operand operand = operand_at(apu, uint16_t(offset));
    if (!operand.usable) return {};
    const uint8_t v = operand.value;
    bool taken;
    if (opcode == 0x2E) {
        taken = s->a != v;
    } else {
        const uint8_t row = uint8_t(opcode >> 4);
        const bool set = (v >> (row >> 1)) & 1;
        taken = (row & 1) ? !set : set;
    }
    if (!taken) return {};
    const uint32_t pass = spc_cycle_table[opcode] + 2u;
    return {pass, pass, pc, operand.timer};
}

spc_poll_loop two_instruction_pass(const spc700* s, int opcode, uint16_t pc) {
    const snes_apu* apu = s->apu;
    uint16_t address;
    int immediate = 0;
    uint8_t length;
    switch (opcode) {
    case 0x78: {
        immediate = code_byte(apu, uint16_t(pc + 1));
        const int offset = code_byte(apu, uint16_t(pc + 2));
        if (immediate < 0 || offset < 0) return {};
        address = uint16_t(offset);
        length = 3;
        break;
    }
    case 0x64: case 0x3E: case 0x7E: case 0xE4: case 0xF8: case 0xEB: {
        const int offset = code_byte(apu, uint16_t(pc + 1));
        if (offset < 0) return {};
        address = uint16_t(offset);
        length = 2;
        break;
    }
    case 0x65: case 0xE5: {
        const int lo = code_byte(apu, uint16_t(pc + 1));
        const int hi = code_byte(apu, uint16_t(pc + 2));
        if (lo < 0 || hi < 0) return {};
        address = uint16_t(lo | hi << 8);
        length = 3;
        break;
    }
    default:
        return {};
    }
    const bool direct_page = length == 2 || opcode == 0x78;
    if (direct_page && s->p) return {};  // page 1 holds no I/O registers
    const uint16_t branch_at = uint16_t(pc + length);
    const int branch = code_byte(apu, branch_at);
    const int rel = code_byte(apu, uint16_t(branch_at + 1));
    if (!is_conditional_branch(branch) || rel < 0) return {};
    if (uint16_t(branch_at + 2 + int8_t(rel)) != pc) return {};
    if (!code_is_stable(apu, pc, uint16_t(branch_at + 1))) return {};
    const loop_operand operand = operand_at(apu, address);
    if (!operand.usable) return {};
    if (!first_instruction_is_idempotent(s, uint8_t(opcode), immediate, operand.value)) return {};
    if (!branch_taken(s, uint8_t(branch))) return {};
    const uint32_t first = spc_cycle_table[opcode];
    return {first + spc_cycle_table[branch] + 2u, first, branch_at, operand.timer};
}

}  // namespace

spc_poll_loop spc_poll_find(const spc700* s) {
    if (s->halted || spc_tracing()) return {};
    const int opcode = code_byte(s->apu, s->pc);
    if (opcode < 0) return {};
    if ((opcode & 0x0F) == 0x03 || opcode == 0x2E) return single_instruction_pass(s, opcode, s->pc);
    return two_instruction_pass(s, opcode, s->pc);
}
