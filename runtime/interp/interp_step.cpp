// The step: interrupt requests, WAI/STP idling and the opcode dispatch.
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "runtime/interp/interp.h"
#include "runtime/interp/interp_internal.h"

namespace {

// Fetches the signed offset whether or not the branch is taken, so PC always ends past the
// operand. A taken branch adds one cycle to the table's cost. The target is relative to the PC
// after the operand and wraps within the bank. For example, with PC 0x10F0 and offset 0x20 the
// target is 0x1110; the high bytes differ, so emulation mode adds a second cycle.
INTERP_INLINE void branch(auto c, bool taken) {
    int8_t offset = int8_t(interp_fetch8(c));
    if (!taken) return;
    c->last_cycles++;
    uint16_t target = uint16_t(c->pc + offset);
    // Emulation mode keeps the 6502's extra cycle for a page crossing.
    if (c->flag_e && ((target ^ c->pc) & 0xFF00)) c->last_cycles++;
    c->pc = target;
}

// BRA adds only the page-crossing cycle; unlike branch it adds no extra cycle for being taken.
INTERP_INLINE void branch_always(auto c) {
    int8_t offset = int8_t(interp_fetch8(c));
    uint16_t target = uint16_t(c->pc + offset);
    if (c->flag_e && ((target ^ c->pc) & 0xFF00)) c->last_cycles++;
    c->pc = target;
}

// Pushes and pulls of A, X and Y follow the register's width.
INTERP_INLINE void push_register(auto c, uint16_t v, bool eight_bit) {
    // The 8-bit case costs only the table's cycles; a 16-bit push adds one.
    if (eight_bit) {
        interp_push8(c, uint8_t(v));
    } else {
        c->last_cycles++;
        interp_push16(c, v);
    }
}
// Sets N and Z at the pulled width and adds a cycle for 16 bits. An 8-bit result comes back
// zero-extended, so the caller must merge it into the register's high byte if it needs to keep
// that byte.
INTERP_INLINE uint16_t pull_register(auto c, bool eight_bit) {
    if (eight_bit) {
        uint8_t v = interp_pull8(c);
        interp_set_zn8(c, v);
        return v;
    }
    c->last_cycles++;
    uint16_t v = interp_pull16(c);
    interp_set_zn16(c, v);
    return v;
}

// With M set, only the low byte changes and the high byte is kept. For example, A 0x12FF with v
// 0x0034 gives 0x1234, and the flags come from 0x34.
INTERP_INLINE void set_a(auto c, uint16_t v) {
    if (c->flag_m) {
        c->a = uint16_t((c->a & 0xFF00) | (v & 0xFF));
        interp_set_zn8(c, uint8_t(v));
    } else {
        c->a = v;
        interp_set_zn16(c, v);
    }
}

// In emulation mode the high byte is forced to 0x01, so v 0x1234 gives SP 0x0134; native mode
// takes all 16 bits. No flags change.
INTERP_INLINE void set_stack_pointer(auto c, uint16_t v) { c->sp = c->flag_e ? uint16_t(0x0100 | (v & 0xFF)) : v; }

// Moves one byte per execution and re-executes itself until the count runs out. The operand bytes
// come destination bank first, then source bank.
void block_move(auto c, int step) {
    uint8_t destination = interp_fetch8(c);
    uint8_t source = interp_fetch8(c);
    // DB is left at the destination bank, and it is set again on every repetition.
    c->db = destination;
    // The source is read at source bank:X and the destination written at destination bank:Y, each
    // with the full 16-bit index.
    uint8_t v = interp_read8(c, uint32_t(source) << 16 | c->x);
    interp_write8(c, uint32_t(destination) << 16 | c->y, v);
    c->x = uint16_t(c->x + step);
    c->y = uint16_t(c->y + step);
    // With 8-bit index registers, X and Y wrap within 0x00-0xFF.
    if (c->flag_x) {
        c->x &= 0xFF;
        c->y &= 0xFF;
    }
    // A counts at 16 bits whatever M says, so A+1 bytes move. For example, A=2 moves three bytes
    // and ends with A at 0xFFFF.
    uint16_t before = c->a;
    c->a = uint16_t(c->a - 1);
    // Stepping back over the opcode and its two operand bytes makes the next step execute the same
    // move again.
    if (before != 0) c->pc = uint16_t(c->pc - 3);
}

// A word pushed by one of the 65816's own stack instructions.
INTERP_INLINE void push16_wide(auto c, uint16_t v) {
    // Used by PEA, PEI, PER, PHD, JSL and JSR (abs,X). interp_stack_back_to_page1 runs only after
    // the whole word has been pushed.
    interp_push16_wide(c, v);
    interp_stack_back_to_page1(c);
}

// PEI reads its word at D + dp like [dp]: no emulation-mode page wrap.
INTERP_INLINE uint16_t pei_word(auto c) {
    // The direct-page penalty is charged before the address is formed. D + offset wraps at 16
    // bits, and interp_bank0_next gives the high byte's address.
    uint8_t offset = interp_fetch8(c);
    interp_dp_penalty(c);
    uint16_t at = uint16_t(c->dp + offset);
    return interp_read16(c, at, interp_bank0_next(at));
}

}  // namespace

// The eight accumulator operations share fifteen addressing modes.
#define INTERP_GROUP_READ(base, fn)                                     \
    case base + 0x01: fn(c, interp_addr_dp_x_ind(c)); break;            \
    case base + 0x03: fn(c, interp_addr_sr(c)); break;                  \
    case base + 0x05: fn(c, interp_addr_dp(c)); break;                  \
    case base + 0x07: fn(c, interp_addr_dp_ind_long(c)); break;         \
    case base + 0x09: fn(c, interp_addr_imm_m(c)); break;               \
    case base + 0x0D: fn(c, interp_addr_abs(c)); break;                 \
    case base + 0x0F: fn(c, interp_addr_long(c)); break;                \
    case base + 0x11: fn(c, interp_addr_dp_ind_y(c, true)); break;      \
    case base + 0x12: fn(c, interp_addr_dp_ind(c)); break;              \
    case base + 0x13: fn(c, interp_addr_sr_ind_y(c)); break;            \
    case base + 0x15: fn(c, interp_addr_dp_x(c)); break;                \
    case base + 0x17: fn(c, interp_addr_dp_ind_long_y(c)); break;       \
    case base + 0x19: fn(c, interp_addr_abs_y(c, true)); break;         \
    case base + 0x1D: fn(c, interp_addr_abs_x(c, true)); break;         \
    case base + 0x1F: fn(c, interp_addr_long_x(c)); break;

// Each shift has five forms: dp, accumulator, abs, dp,X and abs,X. The abs,X form passes false, as
// stores and the other read-modify-writes do, while the read group passes true.
#define INTERP_GROUP_SHIFT(base, kind)                                       \
    case base + 0x06: interp_rmw(c, interp_addr_dp(c), kind); break;         \
    case base + 0x0A: interp_rmw_a(c, kind); break;                          \
    case base + 0x0E: interp_rmw(c, interp_addr_abs(c), kind); break;        \
    case base + 0x16: interp_rmw(c, interp_addr_dp_x(c), kind); break;       \
    case base + 0x1E: interp_rmw(c, interp_addr_abs_x(c, false), kind); break;

// The opcode is a constant of the instantiation, so the compiler drops the
// other cases before it inlines their helpers: inlining one switch of every
// case into each of the 512 handlers first made this file take minutes.
template <uint8_t opcode>
static INTERP_INLINE void interp_execute(auto c) {
    // A group entry is base plus mode. For example, 0x60 + 0x09 is 0x69, ADC immediate, and 0x00 +
    // 0x0A is 0x0A, ASL A.
    switch (opcode) {
    INTERP_GROUP_READ(0x00, interp_ora)
    INTERP_GROUP_READ(0x20, interp_and)
    INTERP_GROUP_READ(0x40, interp_eor)
    INTERP_GROUP_READ(0x60, interp_adc)
    INTERP_GROUP_READ(0xA0, interp_lda)
    INTERP_GROUP_READ(0xC0, interp_cmp)
    INTERP_GROUP_READ(0xE0, interp_sbc)
    INTERP_GROUP_SHIFT(0x00, interp_rmw_asl)
    INTERP_GROUP_SHIFT(0x20, interp_rmw_rol)
    INTERP_GROUP_SHIFT(0x40, interp_rmw_lsr)
    INTERP_GROUP_SHIFT(0x60, interp_rmw_ror)

    // STA: the read group's modes without the immediate.
    case 0x81: interp_sta(c, interp_addr_dp_x_ind(c)); break;
    case 0x83: interp_sta(c, interp_addr_sr(c)); break;
    case 0x85: interp_sta(c, interp_addr_dp(c)); break;
    case 0x87: interp_sta(c, interp_addr_dp_ind_long(c)); break;
    case 0x8D: interp_sta(c, interp_addr_abs(c)); break;
    case 0x8F: interp_sta(c, interp_addr_long(c)); break;
    // The store forms of (dp),Y, abs,Y and abs,X pass false where the read group passes true.
    case 0x91: interp_sta(c, interp_addr_dp_ind_y(c, false)); break;
    case 0x92: interp_sta(c, interp_addr_dp_ind(c)); break;
    case 0x93: interp_sta(c, interp_addr_sr_ind_y(c)); break;
    case 0x95: interp_sta(c, interp_addr_dp_x(c)); break;
    case 0x97: interp_sta(c, interp_addr_dp_ind_long_y(c)); break;
    case 0x99: interp_sta(c, interp_addr_abs_y(c, false)); break;
    case 0x9D: interp_sta(c, interp_addr_abs_x(c, false)); break;
    case 0x9F: interp_sta(c, interp_addr_long_x(c)); break;

    // STX indexes its direct-page form by Y, while STY indexes by X.
    case 0x86: interp_stx(c, interp_addr_dp(c)); break;
    case 0x8E: interp_stx(c, interp_addr_abs(c)); break;
    case 0x96: interp_stx(c, interp_addr_dp_y(c)); break;
    case 0x84: interp_sty(c, interp_addr_dp(c)); break;
    case 0x8C: interp_sty(c, interp_addr_abs(c)); break;
    case 0x94: interp_sty(c, interp_addr_dp_x(c)); break;
    // STZ stores through its own handler in four modes.
    case 0x64: interp_stz(c, interp_addr_dp(c)); break;
    case 0x74: interp_stz(c, interp_addr_dp_x(c)); break;
    case 0x9C: interp_stz(c, interp_addr_abs(c)); break;
    case 0x9E: interp_stz(c, interp_addr_abs_x(c, false)); break;

    // LDX, LDY, CPX and CPY immediates take their width from the index flag through
    // interp_addr_imm_x, not from M.
    case 0xA2: interp_ldx(c, interp_addr_imm_x(c)); break;
    case 0xA6: interp_ldx(c, interp_addr_dp(c)); break;
    case 0xAE: interp_ldx(c, interp_addr_abs(c)); break;
    case 0xB6: interp_ldx(c, interp_addr_dp_y(c)); break;
    case 0xBE: interp_ldx(c, interp_addr_abs_y(c, true)); break;
    case 0xA0: interp_ldy(c, interp_addr_imm_x(c)); break;
    case 0xA4: interp_ldy(c, interp_addr_dp(c)); break;
    case 0xAC: interp_ldy(c, interp_addr_abs(c)); break;
    case 0xB4: interp_ldy(c, interp_addr_dp_x(c)); break;
    case 0xBC: interp_ldy(c, interp_addr_abs_x(c, true)); break;
    case 0xE0: interp_cpx(c, interp_addr_imm_x(c)); break;
    case 0xE4: interp_cpx(c, interp_addr_dp(c)); break;
    case 0xEC: interp_cpx(c, interp_addr_abs(c)); break;
    case 0xC0: interp_cpy(c, interp_addr_imm_x(c)); break;
    case 0xC4: interp_cpy(c, interp_addr_dp(c)); break;
    case 0xCC: interp_cpy(c, interp_addr_abs(c)); break;

    // BIT immediate goes to its own handler, separate from the memory forms.
    case 0x89: interp_bit_imm(c, interp_addr_imm_m(c)); break;
    case 0x24: interp_bit(c, interp_addr_dp(c)); break;
    case 0x2C: interp_bit(c, interp_addr_abs(c)); break;
    case 0x34: interp_bit(c, interp_addr_dp_x(c)); break;
    case 0x3C: interp_bit(c, interp_addr_abs_x(c, true)); break;
    case 0x04: interp_tsb(c, interp_addr_dp(c)); break;
    case 0x0C: interp_tsb(c, interp_addr_abs(c)); break;
    case 0x14: interp_trb(c, interp_addr_dp(c)); break;
    case 0x1C: interp_trb(c, interp_addr_abs(c)); break;

    case 0xC6: interp_dec(c, interp_addr_dp(c)); break;
    case 0xCE: interp_dec(c, interp_addr_abs(c)); break;
    case 0xD6: interp_dec(c, interp_addr_dp_x(c)); break;
    case 0xDE: interp_dec(c, interp_addr_abs_x(c, false)); break;
    // DEC A and INC A reuse the accumulator read-modify-write path with the dec and inc kinds.
    case 0x3A: interp_rmw_a(c, interp_rmw_dec); break;
    case 0xE6: interp_inc(c, interp_addr_dp(c)); break;
    case 0xEE: interp_inc(c, interp_addr_abs(c)); break;
    case 0xF6: interp_inc(c, interp_addr_dp_x(c)); break;
    case 0xFE: interp_inc(c, interp_addr_abs_x(c, false)); break;
    case 0x1A: interp_rmw_a(c, interp_rmw_inc); break;

    // The step is done in 16 bits, and interp_index_value then forms the register's value, as it
    // does for TAX, TAY, TXY, TYX and TSX.
    case 0xE8: c->x = interp_index_value(c, uint16_t(c->x + 1)); break;  // INX
    case 0xC8: c->y = interp_index_value(c, uint16_t(c->y + 1)); break;  // INY
    case 0xCA: c->x = interp_index_value(c, uint16_t(c->x - 1)); break;  // DEX
    case 0x88: c->y = interp_index_value(c, uint16_t(c->y - 1)); break;  // DEY

    // Transfers.
    case 0xAA: c->x = interp_index_value(c, c->a); break;  // TAX
    case 0xA8: c->y = interp_index_value(c, c->a); break;  // TAY
    case 0x9B: c->y = interp_index_value(c, c->x); break;  // TXY
    case 0xBB: c->x = interp_index_value(c, c->y); break;  // TYX
    // TSX hands over the whole 16-bit SP, and interp_index_value shapes it for the index width.
    case 0xBA: c->x = interp_index_value(c, c->sp); break; // TSX
    case 0x8A: set_a(c, c->x); break;                       // TXA
    case 0x98: set_a(c, c->y); break;                       // TYA
    // TXS and TCS set no flags. TCS copies all of A whatever M says, and emulation mode still pins
    // SP to page 1.
    case 0x9A: set_stack_pointer(c, c->x); break;           // TXS
    case 0x1B: set_stack_pointer(c, c->a); break;           // TCS
    // TSC, TCD and TDC always move 16 bits and set N and Z from the full word, ignoring M.
    case 0x3B: c->a = c->sp; interp_set_zn16(c, c->a); break;  // TSC
    case 0x5B: c->dp = c->a; interp_set_zn16(c, c->dp); break; // TCD
    case 0x7B: c->a = c->dp; interp_set_zn16(c, c->a); break;  // TDC
    // XBA swaps the bytes of A: 0x1234 becomes 0x3412. N and Z always come from the new low byte,
    // 0x12.
    case 0xEB:                                                   // XBA
        c->a = uint16_t(c->a >> 8 | c->a << 8);
        interp_set_zn8(c, uint8_t(c->a));
        break;

    // Flags and modes.
    case 0x18: c->flag_c = 0; break;
    case 0x38: c->flag_c = 1; break;
    case 0x58: c->flag_i = 0; break;
    case 0x78: c->flag_i = 1; break;
    case 0xB8: c->flag_v = 0; break;
    case 0xD8: c->flag_d = 0; break;
    case 0xF8: c->flag_d = 1; break;
    // REP clears each P bit set in the operand: P 0x30 with operand 0x30 gives 0x00. SEP sets
    // them. Either way the whole byte goes back through interp_set_p.
    case 0xC2: interp_set_p(c, uint8_t(interp_get_p(c) & ~interp_fetch8(c))); break;  // REP
    case 0xE2: interp_set_p(c, uint8_t(interp_get_p(c) | interp_fetch8(c))); break;   // SEP
    // Swaps C and E, then re-applies the current P through interp_set_p, so whatever it derives
    // from flag_e follows the new mode.
    case 0xFB: {                                                                       // XCE
        uint8_t carry = c->flag_c;
        c->flag_c = c->flag_e;
        c->flag_e = carry;
        interp_set_p(c, interp_get_p(c));
        break;
    }

    // Stack.
    case 0x48: push_register(c, c->a, c->flag_m); break;  // PHA
    case 0xDA: push_register(c, c->x, c->flag_x); break;  // PHX
    case 0x5A: push_register(c, c->y, c->flag_x); break;  // PHY
    // In 8-bit mode the high byte of A survives the pull.
    case 0x68: {                                           // PLA
        uint16_t v = pull_register(c, c->flag_m);
        c->a = c->flag_m ? uint16_t((c->a & 0xFF00) | v) : v;
        break;
    }
    case 0xFA: c->x = pull_register(c, c->flag_x); break;  // PLX
    case 0x7A: c->y = pull_register(c, c->flag_x); break;  // PLY
    // PHP, PLP, PHB and PHK use the plain 8-bit stack calls. PLB, PLD, RTL and the wide pushes use
    // the wide calls followed by interp_stack_back_to_page1.
    case 0x08: interp_push8(c, interp_get_p(c)); break;     // PHP
    case 0x28: interp_set_p(c, interp_pull8(c)); break;     // PLP
    case 0x8B: interp_push8(c, c->db); break;               // PHB
    // DB is pulled at one byte and sets N and Z from that byte.
    case 0xAB:  // PLB
        c->db = interp_pull8_wide(c);
        interp_stack_back_to_page1(c);
        interp_set_zn8(c, c->db);
        break;
    case 0x4B: interp_push8(c, c->pb); break;               // PHK
    case 0x0B: push16_wide(c, c->dp); break;              // PHD
    // D is pulled as a word, and N and Z are set from all 16 bits.
    case 0x2B:                                             // PLD
        c->dp = interp_pull16_wide(c);
        interp_stack_back_to_page1(c);
        interp_set_zn16(c, c->dp);
        break;
    // PEA pushes the operand word itself; no memory is read.
    case 0xF4: push16_wide(c, interp_fetch16(c)); break;  // PEA
    case 0xD4: push16_wide(c, pei_word(c)); break;        // PEI
    // The word pushed is the PC after the operand plus the offset, wrapping at 16 bits. For
    // example, PC 0x8003 with offset 0xFFFD pushes 0x8000.
    case 0x62: {                                           // PER
        uint16_t offset = interp_fetch16(c);
        push16_wide(c, uint16_t(c->pc + offset));
        break;
    }

    // Jumps, calls and returns.
    case 0x4C: c->pc = interp_fetch16(c); break;  // JMP abs
    // PB is replaced only after both operand parts are fetched, so the bank byte is still read
    // from the old bank.
    case 0x5C: {                                   // JML long
        uint16_t target = interp_fetch16(c);
        c->pb = interp_fetch8(c);
        c->pc = target;
        break;
    }
    // The pointer's second byte comes from interp_bank0_next(at).
    case 0x6C: {  // JMP (abs): pointer in bank 0
        uint16_t at = interp_fetch16(c);
        c->pc = interp_read16(c, at, interp_bank0_next(at));
        break;
    }
    case 0x7C: c->pc = interp_addr_abs_x_ind(c); break;  // JMP (abs,X)
    // Reads a three-byte pointer. The bank byte is at at+2 wrapped to 16 bits, so it stays in bank
    // 0.
    case 0xDC: {                                          // JML [abs]
        uint16_t at = interp_fetch16(c);
        uint16_t target = interp_read16(c, at, interp_bank0_next(at));
        c->pb = interp_read8(c, uint16_t(at + 2));
        c->pc = target;
        break;
    }
    // JSR pushes the address of its last operand byte, which is PC-1. RTS adds the 1 back.
    case 0x20: {  // JSR abs
        uint16_t target = interp_fetch16(c);
        interp_push16(c, uint16_t(c->pc - 1));
        c->pc = target;
        break;
    }
    // The pointer is read from the program bank. at+X and at+1 both wrap within that bank.
    case 0xFC: {  // JSR (abs,X): the return address is pushed before the pointer is read
        uint16_t at = interp_fetch16(c);
        push16_wide(c, uint16_t(c->pc - 1));
        at = uint16_t(at + c->x);
        uint32_t bank = uint32_t(c->pb) << 16;
        c->pc = interp_read16(c, bank | at, bank | uint16_t(at + 1));
        break;
    }
    // The bank operand is fetched before anything is pushed. PB goes on the stack before the
    // return word, so RTL pulls them in the opposite order.
    case 0x22: {  // JSL
        uint16_t target = interp_fetch16(c);
        uint8_t bank = interp_fetch8(c);
        interp_push8_wide(c, c->pb);
        push16_wide(c, uint16_t(c->pc - 1));
        c->pb = bank;
        c->pc = target;
        break;
    }
    // Adds 1 to the pulled word, pairing with JSR's PC-1.
    case 0x60: c->pc = uint16_t(interp_pull16(c) + 1); break;  // RTS
    // Pulls the return word first and PB second, mirroring JSL.
    case 0x6B:                                                  // RTL
        c->pc = uint16_t(interp_pull16_wide(c) + 1);
        c->pb = interp_pull8_wide(c);
        interp_stack_back_to_page1(c);
        break;
    // RTI, BRK and COP are handled entirely by their own helpers.
    case 0x40: interp_rti(c); break;
    case 0x00: interp_brk(c); break;
    case 0x02: interp_cop(c); break;

    // Branches.
    case 0x10: branch(c, !c->flag_n); break;
    case 0x30: branch(c, c->flag_n); break;
    case 0x50: branch(c, !c->flag_v); break;
    case 0x70: branch(c, c->flag_v); break;
    case 0x90: branch(c, !c->flag_c); break;
    case 0xB0: branch(c, c->flag_c); break;
    case 0xD0: branch(c, !c->flag_z); break;
    case 0xF0: branch(c, c->flag_z); break;
    case 0x80: branch_always(c); break;  // BRA
    // BRL adds its 16-bit offset modulo 2^16, which works as a signed offset within the bank. For
    // example, PC 0x0003 with offset 0xFFFD gives 0x0000.
    case 0x82: {                         // BRL
        uint16_t offset = interp_fetch16(c);
        c->pc = uint16_t(c->pc + offset);
        break;
    }

    // Block moves, waiting and the rest.
    case 0x54: block_move(c, 1); break;   // MVN
    case 0x44: block_move(c, -1); break;  // MVP
    // WAI and STP only set a flag. That flag makes the request word nonzero, so the next step
    // takes interp_step_special.
    case 0xCB: c->waiting = 1; break;     // WAI
    case 0xDB: c->stopped = 1; break;     // STP
    // WDM skips its one operand byte.
    case 0x42: interp_fetch8(c); break;   // WDM
    case 0xEA: break;                     // NOP
    }
}

#undef INTERP_GROUP_READ
#undef INTERP_GROUP_SHIFT

// Requests, WAI and STP: rare, so the common step tests the four bytes
// (irq_pending, nmi_pending, waiting, stopped) at once.
static_assert(offsetof(interp_cpu, nmi_pending) == offsetof(interp_cpu, irq_pending) + 1);
static_assert(offsetof(interp_cpu, stopped) == offsetof(interp_cpu, irq_pending) + 3);
// Priority is STP, then WAI, then NMI, then IRQ. A return of -1 means nothing special is pending
// and the caller should run an opcode.
static int interp_step_special(interp_cpu* cpu) {
    // Nothing in this function clears stopped, so each later step returns 1 cycle.
    if (cpu->stopped) return 1;
    if (cpu->waiting) {
        // Any request ends WAI, even an IRQ that I masks.
        if (!cpu->nmi_pending && !cpu->irq_pending) return 1;
        cpu->waiting = 0;
    }
    // NMI wins over a pending IRQ. The count starts at 7 before interp_do_interrupt, and whatever
    // that call leaves in last_cycles is returned.
    if (cpu->nmi_pending) {
        cpu->nmi_pending = 0;
        cpu->last_cycles = 7;
        interp_do_interrupt(cpu, true);
        return cpu->last_cycles;
    }
    // A masked IRQ stays pending, so its byte keeps the request word nonzero and later steps keep
    // coming through here.
    if (cpu->irq_pending && !cpu->flag_i) {
        cpu->irq_pending = 0;
        cpu->last_cycles = 7;
        interp_do_interrupt(cpu, false);
        return cpu->last_cycles;
    }
    return -1;
}

// One function per opcode and kind of record, the switch folded to its
// case: each gets only the registers its own work needs, and the step ends
// in a tail call.
template <uint8_t opcode, class record>
int interp_run_opcode(interp_cpu* cpu) {
    // c is the record type the handler was built for. For interp_cpu* it is the pointer itself.
    const record c{cpu};
    // The base cost comes from the table. Helpers such as branch and push_register add to it while
    // the opcode runs.
    cpu->last_cycles = uint8_t(interp_cycle_table[opcode]);
    interp_execute<opcode>(c);
    // The instruction and cycle totals are not fields of cpu. Interrupt entries from
    // interp_step_special do not reach these two lines.
    interp_insn_counter++;
    interp_cycle_counter += cpu->last_cycles;
    return cpu->last_cycles;
}

using interp_opcode_fn = int (*)(interp_cpu*);
using interp_opcode_table = std::array<interp_opcode_fn, 256>;

// Expands the 256 indices into one pointer each, so entry 0xEA is interp_run_opcode<0xEA, record>.
template <class record, size_t... opcodes>
constexpr interp_opcode_table interp_handlers(std::index_sequence<opcodes...>) {
    return {&interp_run_opcode<uint8_t(opcodes), record>...};
}

// Owners with a page map, and owners that serve everything through the
// callbacks (the SA-1), each without the other's work.
static constexpr interp_opcode_table mapped_handlers =
    interp_handlers<interp_cpu*>(std::make_index_sequence<256>{});
// This table is chosen only when pages is interp_no_pages.
static constexpr interp_opcode_table callback_handlers =
    interp_handlers<interp_callbacks_only>(std::make_index_sequence<256>{});

// The opcode fetch and its dispatch, as a tail call.
static INTERP_INLINE int interp_dispatch(interp_cpu* cpu) {
    // Owners with no page map fetch through the callbacks record and use the callback table.
    // Otherwise the mapped table is used, even when the current page is unmapped.
    if (cpu->pages == &interp_no_pages) {
        const interp_callbacks_only c{cpu};
        return callback_handlers[interp_fetch8(c)](cpu);
    }
    return mapped_handlers[interp_fetch8(cpu)](cpu);
}

// The step's rare paths, kept out of the common one so that it needs no
// registers saved: a request, WAI or STP pending, or an opcode the page map
// does not serve.
[[gnu::noinline]] static int interp_step_requested(interp_cpu* cpu) {
    // Zeroed so that the STP and WAI paths, which return 1 without setting it, leave last_cycles
    // at 0.
    cpu->last_cycles = 0;
    int cycles = interp_step_special(cpu);
    if (cycles >= 0) return cycles;
    return interp_dispatch(cpu);
}
// Reached when the page holding PB:PC has no read mapping. It is kept out of line like
// interp_step_requested.
[[gnu::noinline]] static int interp_step_from_callbacks(interp_cpu* cpu) { return interp_dispatch(cpu); }

int interp_cpu_step(interp_cpu* cpu) {
    // The three costs are cleared before any access in this step.
    cpu->fetch_cost = 0;
    cpu->read_cost = 0;
    cpu->write_cost = 0;
    uint32_t requests;
    // memcpy reads the four bytes starting at irq_pending as one word without breaking aliasing
    // rules. The static_asserts pin nmi_pending and stopped inside that word.
    memcpy(&requests, &cpu->irq_pending, sizeof requests);
    if (requests != 0) return interp_step_requested(cpu);
    // The full 24-bit address is PB:PC. For example, PB 0x7E with PC 0x8000 is 0x7E8000, whose
    // page must have a read entry for the fast path.
    if (cpu->pages->read[interp_page_of(uint32_t(cpu->pb) << 16 | cpu->pc)] == nullptr)
        return interp_step_from_callbacks(cpu);
    return mapped_handlers[interp_fetch8(cpu)](cpu);
}
