// Helpers of the 65816 interpreter: memory and stack access, the addressing
// modes and the operations. Inline because they form the step's inner loop.
// Each addressing mode yields the operand's low address and the address of
// its high byte, which is not always the next one.
#pragma once
#include <type_traits>

#include "runtime/interp/interp.h"

// The helpers must fold into the dispatch: a call per helper would cost
// more than most operations themselves.
#define INTERP_INLINE inline __attribute__((always_inline))

// An operand's low address and the address of its high byte. With a page-aligned direct page in
// emulation mode, offset $FF gives low $00FF and high $0000.
struct interp_pair {
    uint32_t low;
    uint32_t high;
};

// These are the totals that interp_insn_count and interp_cycle_count return.
extern uint64_t interp_insn_counter;
extern uint64_t interp_cycle_counter;

// In native mode these exception entries and RTI also push or pull PB, and each adds one cycle to
// last_cycles.
void interp_do_interrupt(interp_cpu* c, bool nmi);
void interp_brk(interp_cpu* c);
void interp_cop(interp_cpu* c);
void interp_rti(interp_cpu* c);
// Decimal-mode ADC (SBC passes the complemented operand and subtract = true).
void interp_adc_decimal(interp_cpu* c, uint16_t operand, bool wide, bool subtract);

// ---- memory ----------------------------------------------------------------

INTERP_INLINE uint32_t interp_page_of(uint32_t address) {
    // The page index masks to 12 bits, so an address above 24 bits wraps. For example, $7E1234 is
    // page $7E1.
    return (address >> interp_page_bits) & (interp_page_count - 1);
}

// An opcode handler's view of the record when the owner gave no page map:
// it serves every access through the callbacks, with no page lookup
// compiled in. Handlers take the record as `auto c`: an interp_cpu* or this.
struct interp_callbacks_only {
    interp_cpu* cpu;
    // The conversion lets a handler pass the wrapper wherever an interp_cpu* is taken, such as
    // interp_adc_decimal.
    interp_cpu* operator->() const { return cpu; }
    operator interp_cpu*() const { return cpu; }
};
// This is true for every record type except the wrapper, so the `if constexpr` tests below drop
// the page lookup from callbacks-only handlers.
template <class record>
constexpr bool interp_uses_pages = !std::is_same_v<record, interp_callbacks_only>;

// A byte access served from the page map: its cost is counted for the owner,
// and the byte is the last one on the data bus.
enum interp_access_kind { interp_access_fetch, interp_access_read, interp_access_write };

// The sum is chosen at compile time. Because a cost entry is 1 << 16 | cycles, count * entry adds
// count to the access count in the high half and count * cycles in the low half. With an 8-cycle
// page the entry is $10008, so a word access adds $20010: two accesses and 16 cycles.
template <interp_access_kind kind>
INTERP_INLINE void interp_page_access(auto c, const interp_page_map* m, uint32_t page, uint8_t value,
                                      uint32_t count) {
    uint32_t& sum = kind == interp_access_fetch  ? c->fetch_cost
                    : kind == interp_access_read ? c->read_cost
                                                 : c->write_cost;
    sum += count * m->cost[page];
    *m->open_bus = value;
}

// A callbacks-only record calls read8 directly. Otherwise a null page entry falls back to read8,
// and `fetch` decides whether the cost lands on the instruction-stream sum or the data-read sum.
template <bool fetch = false>
INTERP_INLINE uint8_t interp_read8(auto c, uint32_t address) {
    if constexpr (!interp_uses_pages<decltype(c)>) return c->read8(c->user, address);
    const interp_page_map* m = c->pages;
    const uint32_t page = interp_page_of(address);
    if (const uint8_t* base = m->read[page]) {
        const uint8_t value = base[address & interp_page_mask];
        interp_page_access<fetch ? interp_access_fetch : interp_access_read>(c, m, page, value, 1);
        return value;
    }
    return c->read8(c->user, address);
}

// Writes use their own table, so a page can be read from the map while its stores still go to
// write8.
INTERP_INLINE void interp_write8(auto c, uint32_t address, uint8_t value) {
    if constexpr (!interp_uses_pages<decltype(c)>) return c->write8(c->user, address, value);
    const interp_page_map* m = c->pages;
    const uint32_t page = interp_page_of(address);
    if (uint8_t* base = m->write[page]) {
        base[address & interp_page_mask] = value;
        interp_page_access<interp_access_write>(c, m, page, value, 1);
        return;
    }
    c->write8(c->user, address, value);
}

// The host address of a word that lies in one page the map serves (through
// `table`), or null.
INTERP_INLINE uint8_t* interp_page_word(uint8_t* const* table, uint32_t low, uint32_t high) {
    // The map serves a word only when high is low + 1 and low is not the page's last byte. For
    // example, low $7E0FFF returns null, and the word splits into two byte accesses that may land
    // in different pages. A direct-page wrap pair also returns null because high is not low + 1.
    if (high != low + 1 || (low & interp_page_mask) == interp_page_mask) return nullptr;
    uint8_t* base = table[interp_page_of(low)];
    return base != nullptr ? base + (low & interp_page_mask) : nullptr;
}

template <bool fetch = false>
INTERP_INLINE uint16_t interp_read16(auto c, uint32_t low, uint32_t high) {
    if constexpr (interp_uses_pages<decltype(c)>) {
        const interp_page_map* m = c->pages;
        if (const uint8_t* at = interp_page_word(m->read, low, high)) {
            const uint16_t word = uint16_t(at[0] | at[1] << 8);
            // The high byte goes to the open bus because it is read second. The count of 2 charges
            // both bytes.
            interp_page_access<fetch ? interp_access_fetch : interp_access_read>(c, m, interp_page_of(low), at[1], 2);
            return word;
        }
    }
    uint16_t word;
    // When the map does not serve the word, the optional read16 callback is tried. If it is absent
    // or returns false, the word is read as two byte reads, low first, and each byte can still be
    // served by the map.
    if (c->read16 != nullptr && c->read16(c->user, low, high, &word)) return word;
    uint8_t first = interp_read8<fetch>(c, low);
    return uint16_t(first | interp_read8<fetch>(c, high) << 8);
}
INTERP_INLINE uint16_t interp_read16(auto c, interp_pair p) { return interp_read16(c, p.low, p.high); }

// Read-modify-write results write the high byte first, so the low byte is
// the last on the bus; stores end with the high byte.
INTERP_INLINE void interp_write16(auto c, interp_pair p, uint16_t value, uint8_t high_first) {
    if constexpr (interp_uses_pages<decltype(c)>) {
        const interp_page_map* m = c->pages;
        if (uint8_t* at = interp_page_word(m->write, p.low, p.high)) {
            at[0] = uint8_t(value);
            at[1] = uint8_t(value >> 8);
            // A read-modify-write leaves the low byte on the bus because it is written last; a
            // store leaves the high byte.
            if (high_first) {
                interp_page_access<interp_access_write>(c, m, interp_page_of(p.low), uint8_t(value), 2);
            } else {
                interp_page_access<interp_access_write>(c, m, interp_page_of(p.low), uint8_t(value >> 8), 2);
            }
            return;
        }
    }
    // If write16 is absent or declines, the bytes are written one at a time in the hardware's
    // order.
    if (c->write16 != nullptr && c->write16(c->user, p.low, p.high, value, high_first)) return;
    if (high_first) {
        interp_write8(c, p.high, uint8_t(value >> 8));
        interp_write8(c, p.low, uint8_t(value));
    } else {
        interp_write8(c, p.low, uint8_t(value));
        interp_write8(c, p.high, uint8_t(value >> 8));
    }
}

// interp_next24 wraps at 24 bits ($FFFFFF becomes $000000). interp_bank0_next stays in bank 0
// ($FFFF becomes $0000) for direct-page and stack-relative pairs.
INTERP_INLINE uint32_t interp_next24(uint32_t address) { return (address + 1) & 0xFFFFFF; }
INTERP_INLINE uint32_t interp_bank0_next(uint32_t address) { return (address + 1) & 0xFFFF; }

// ---- instruction stream ----------------------------------------------------

INTERP_INLINE uint8_t interp_fetch8(auto c) {
    // The PC wraps within the program bank: a fetch at $FFFF moves the PC to $0000 and leaves PB
    // unchanged.
    uint8_t v = interp_read8<true>(c, uint32_t(c->pb) << 16 | c->pc);
    c->pc = uint16_t(c->pc + 1);
    return v;
}
INTERP_INLINE uint16_t interp_fetch16(auto c) {
    uint32_t bank = uint32_t(c->pb) << 16;
    // The second byte also stays in the program bank, so a fetch at $7E:FFFF reads its high byte
    // from $7E:0000.
    uint16_t v = interp_read16<true>(c, bank | c->pc, bank | uint16_t(c->pc + 1));
    c->pc = uint16_t(c->pc + 2);
    return v;
}

// ---- stack (always bank 0; page 1 in emulation mode) -----------------------

INTERP_INLINE void interp_push8(auto c, uint8_t v) {
    // Emulation mode clamps S to page 1 after each byte: pushing at $0100 leaves $00FF, which is
    // then forced to $01FF.
    interp_write8(c, c->sp, v);
    c->sp = uint16_t(c->sp - 1);
    if (c->flag_e) c->sp = uint16_t(0x0100 | (c->sp & 0xFF));
}
INTERP_INLINE uint8_t interp_pull8(auto c) {
    // S is moved before the read because a push writes first and then decrements.
    c->sp = uint16_t(c->sp + 1);
    if (c->flag_e) c->sp = uint16_t(0x0100 | (c->sp & 0xFF));
    return interp_read8(c, c->sp);
}
INTERP_INLINE void interp_push16(auto c, uint16_t v) {
    interp_push8(c, uint8_t(v >> 8));
    interp_push8(c, uint8_t(v));
}
INTERP_INLINE uint16_t interp_pull16(auto c) {
    // The low byte is pulled first because interp_push16 pushes the high byte first.
    uint8_t low = interp_pull8(c);
    return uint16_t(low | interp_pull8(c) << 8);
}

// The 65816's own stack instructions (PEA, PEI, PER, PHD, PLD, PLB, JSL,
// RTL, JSR (a,X)) use all 16 bits of S while they run, even in emulation
// mode; only when the instruction is done does S go back into page 1.
INTERP_INLINE void interp_push8_wide(auto c, uint8_t v) {
    // These skip the page-1 clamp, so the instruction must end with interp_stack_back_to_page1.
    // For example, in emulation with S at $0100, a wide push16 writes $0100 and $00FF and leaves S
    // at $00FE, which the clamp turns into $01FE.
    interp_write8(c, c->sp, v);
    c->sp = uint16_t(c->sp - 1);
}
INTERP_INLINE uint8_t interp_pull8_wide(auto c) {
    c->sp = uint16_t(c->sp + 1);
    return interp_read8(c, c->sp);
}
INTERP_INLINE void interp_push16_wide(auto c, uint16_t v) {
    interp_push8_wide(c, uint8_t(v >> 8));
    interp_push8_wide(c, uint8_t(v));
}
INTERP_INLINE uint16_t interp_pull16_wide(auto c) {
    uint8_t low = interp_pull8_wide(c);
    return uint16_t(low | interp_pull8_wide(c) << 8);
}
INTERP_INLINE void interp_stack_back_to_page1(auto c) {
    if (c->flag_e) c->sp = uint16_t(0x0100 | (c->sp & 0xFF));
}

// ---- status byte -----------------------------------------------------------

INTERP_INLINE uint8_t interp_get_p(auto c) {
    // P is laid out from bit 7 down as N V M X D I Z C. In emulation, bits 5 and 4 read as the
    // forced M and X.
    return uint8_t(c->flag_n << 7 | c->flag_v << 6 | c->flag_m << 5 | c->flag_x << 4 | c->flag_d << 3 |
                   c->flag_i << 2 | c->flag_z << 1 | c->flag_c);
}
INTERP_INLINE void interp_set_p(auto c, uint8_t p) {
    c->flag_n = (p >> 7) & 1;
    c->flag_v = (p >> 6) & 1;
    c->flag_m = (p >> 5) & 1;
    c->flag_x = (p >> 4) & 1;
    c->flag_d = (p >> 3) & 1;
    c->flag_i = (p >> 2) & 1;
    c->flag_z = (p >> 1) & 1;
    c->flag_c = p & 1;
    // In emulation M and X are forced to 1 whatever p holds, and S is forced into page 1.
    if (c->flag_e) {
        c->flag_m = 1;
        c->flag_x = 1;
        c->sp = uint16_t(0x0100 | (c->sp & 0xFF));
    }
    // Clearing the high bytes of X and Y loses them, and a later clear of X does not restore them.
    // interp_cpu_serialize calls set_p(get_p) to reapply these rules.
    if (c->flag_x) {
        c->x &= 0xFF;
        c->y &= 0xFF;
    }
}

INTERP_INLINE void interp_set_zn8(auto c, uint8_t v) {
    c->flag_z = v == 0;
    // For a uint8_t, v >> 7 is already 0 or 1.
    c->flag_n = v >> 7;
}
INTERP_INLINE void interp_set_zn16(auto c, uint16_t v) {
    c->flag_z = v == 0;
    c->flag_n = v >> 15;
}

// ---- addressing modes ------------------------------------------------------

// Emulation mode with a page-aligned direct page keeps the 6502's zero-page
// wrap for the modes the 6502 had.
INTERP_INLINE bool interp_dp_page_wrap(auto c) { return c->flag_e && (c->dp & 0xFF) == 0; }

// The cycle table assumes a page-aligned direct page, so any nonzero low byte of D adds one cycle.
INTERP_INLINE void interp_dp_penalty(auto c) {
    if (c->dp & 0xFF) c->last_cycles++;
}

// Direct-page pair at dp + index with the emulation-mode page wrap.
INTERP_INLINE interp_pair interp_dp_pair(auto c, uint8_t offset, uint16_t index) {
    // In the wrap path, offset + index is truncated to 8 bits. For example, with dp $0000, offset
    // $F0 and X $20, the pair is $0010/$0011. In native mode, dp $1FF0 + offset $20 + X $10 gives
    // $2020, and the result wraps only at the end of bank 0.
    if (interp_dp_page_wrap(c)) {
        uint8_t low = uint8_t(offset + index);
        return {uint32_t(c->dp | low), uint32_t(c->dp | uint8_t(low + 1))};
    }
    uint16_t low = uint16_t(c->dp + offset + index);
    return {low, interp_bank0_next(low)};
}

INTERP_INLINE interp_pair interp_data_pair(uint32_t address) {
    // The high byte may cross a bank: $7EFFFF pairs with $7F0000.
    address &= 0xFFFFFF;
    return {address, interp_next24(address)};
}

// The operand's address is the PC itself. The PC advances by 1 or 2 according to the width, and
// the pair is read later by interp_operand.
INTERP_INLINE interp_pair interp_addr_imm(auto c, bool eight_bit) {
    uint32_t bank = uint32_t(c->pb) << 16;
    interp_pair p = {bank | c->pc, bank | uint16_t(c->pc + 1)};
    c->pc = uint16_t(c->pc + (eight_bit ? 1 : 2));
    return p;
}
INTERP_INLINE interp_pair interp_addr_imm_m(auto c) { return interp_addr_imm(c, c->flag_m); }
INTERP_INLINE interp_pair interp_addr_imm_x(auto c) { return interp_addr_imm(c, c->flag_x); }

// Absolute addressing takes its bank from DB.
INTERP_INLINE interp_pair interp_addr_abs(auto c) {
    uint16_t abs = interp_fetch16(c);
    return interp_data_pair(uint32_t(c->db) << 16 | abs);
}

INTERP_INLINE interp_pair interp_addr_long(auto c) {
    uint16_t low = interp_fetch16(c);
    uint8_t bank = interp_fetch8(c);
    return interp_data_pair(uint32_t(bank) << 16 | low);
}

INTERP_INLINE interp_pair interp_addr_long_x(auto c) {
    uint16_t low = interp_fetch16(c);
    uint8_t bank = interp_fetch8(c);
    // X is added to the full 24-bit address, so the result can carry into the next bank before it
    // is masked.
    return interp_data_pair((uint32_t(bank) << 16 | low) + c->x);
}

INTERP_INLINE interp_pair interp_addr_indexed(auto c, uint16_t base, uint16_t index, bool read) {
    // A read costs one more cycle whenever X is 16-bit, and otherwise only when the index crosses
    // a page. For example, base $12F0 + $20 = $1310 adds a cycle. Writes pay nothing here. The sum
    // can cross a bank: DB $7E, base $FFF0 and Y $20 give $7F0010.
    if (read && (!c->flag_x || (base & 0xFF) + index > 0xFF)) c->last_cycles++;
    return interp_data_pair((uint32_t(c->db) << 16 | base) + index);
}
INTERP_INLINE interp_pair interp_addr_abs_x(auto c, bool read) {
    return interp_addr_indexed(c, interp_fetch16(c), c->x, read);
}
INTERP_INLINE interp_pair interp_addr_abs_y(auto c, bool read) {
    return interp_addr_indexed(c, interp_fetch16(c), c->y, read);
}

INTERP_INLINE interp_pair interp_addr_dp(auto c) {
    uint8_t offset = interp_fetch8(c);
    interp_dp_penalty(c);
    return interp_dp_pair(c, offset, 0);
}
INTERP_INLINE interp_pair interp_addr_dp_x(auto c) {
    uint8_t offset = interp_fetch8(c);
    interp_dp_penalty(c);
    return interp_dp_pair(c, offset, c->x);
}
INTERP_INLINE interp_pair interp_addr_dp_y(auto c) {
    uint8_t offset = interp_fetch8(c);
    interp_dp_penalty(c);
    return interp_dp_pair(c, offset, c->y);
}

INTERP_INLINE interp_pair interp_addr_dp_ind(auto c) {
    uint8_t offset = interp_fetch8(c);
    interp_dp_penalty(c);
    // The pointer is read from the direct page without an index, and DB supplies the bank.
    uint16_t pointer = interp_read16(c, interp_dp_pair(c, offset, 0));
    return interp_data_pair(uint32_t(c->db) << 16 | pointer);
}

INTERP_INLINE interp_pair interp_addr_dp_x_ind(auto c) {
    uint8_t offset = interp_fetch8(c);
    interp_dp_penalty(c);
    interp_pair at = interp_dp_pair(c, offset, c->x);
    // Emulation mode with an unaligned direct page: the pointer's high byte
    // still comes from the same page as its low byte.
    if (c->flag_e && (c->dp & 0xFF) != 0) at.high = (at.low & 0xFF00) | ((at.low + 1) & 0xFF);
    uint16_t pointer = interp_read16(c, at);
    return interp_data_pair(uint32_t(c->db) << 16 | pointer);
}

INTERP_INLINE interp_pair interp_addr_dp_ind_y(auto c, bool read) {
    uint8_t offset = interp_fetch8(c);
    interp_dp_penalty(c);
    uint16_t pointer = interp_read16(c, interp_dp_pair(c, offset, 0));
    // The pointer goes through interp_addr_indexed, so Y gets the same page-cross cycle rule and
    // can carry into the next bank.
    return interp_addr_indexed(c, pointer, c->y, read);
}

// [dp] came with the 65816: its pointer never wraps within the page.
INTERP_INLINE uint32_t interp_dp_long_pointer(auto c) {
    uint8_t offset = interp_fetch8(c);
    interp_dp_penalty(c);
    // The three pointer bytes are read from at, at + 1 and at + 2 in bank 0. With at $FFFF, the
    // bytes come from $FFFF, $0000 and $0001.
    uint16_t at = uint16_t(c->dp + offset);
    uint16_t low = interp_read16(c, at, interp_bank0_next(at));
    return uint32_t(interp_read8(c, uint16_t(at + 2))) << 16 | low;
}
INTERP_INLINE interp_pair interp_addr_dp_ind_long(auto c) { return interp_data_pair(interp_dp_long_pointer(c)); }
INTERP_INLINE interp_pair interp_addr_dp_ind_long_y(auto c) {
    return interp_data_pair(interp_dp_long_pointer(c) + c->y);
}

INTERP_INLINE interp_pair interp_addr_sr(auto c) {
    // The stack-relative address uses all 16 bits of S, even in emulation mode, and stays in bank
    // 0.
    uint16_t low = uint16_t(c->sp + interp_fetch8(c));
    return {low, interp_bank0_next(low)};
}
INTERP_INLINE interp_pair interp_addr_sr_ind_y(auto c) {
    uint16_t at = uint16_t(c->sp + interp_fetch8(c));
    uint16_t pointer = interp_read16(c, at, interp_bank0_next(at));
    // Y is added to DB:pointer after the pointer is read, so the address can cross into the next
    // bank.
    return interp_data_pair((uint32_t(c->db) << 16 | pointer) + c->y);
}

// JMP/JSR (abs,X): the pointer lies in the program bank and wraps there.
INTERP_INLINE uint16_t interp_addr_abs_x_ind(auto c) {
    // abs + X wraps in 16 bits, and the pointer's high byte also wraps within the program bank: at
    // $FFFF, it comes from PB:$0000.
    uint16_t at = uint16_t(interp_fetch16(c) + c->x);
    uint32_t bank = uint32_t(c->pb) << 16;
    return interp_read16(c, bank | at, bank | uint16_t(at + 1));
}

// ---- operations: reads -----------------------------------------------------

// Operand of width M (or X); a 16-bit access costs one cycle more.
INTERP_INLINE uint16_t interp_operand(auto c, interp_pair p, bool eight_bit) {
    // An 8-bit read uses only the low address. The one extra cycle for a 16-bit access is added
    // here, not in the cycle table.
    if (eight_bit) return interp_read8(c, p.low);
    c->last_cycles++;
    return interp_read16(c, p);
}

INTERP_INLINE void interp_adc_value(auto c, uint16_t v) {
    // The decimal path receives wide = !flag_m. In binary, V is set when both operands have the
    // same sign and the result's sign differs. For example, with 8-bit A = $7F, v = $01 and C = 0,
    // the result is $80, so V = 1, N = 1 and C = 0.
    if (c->flag_d) {
        interp_adc_decimal(c, v, !c->flag_m, false);
    } else if (c->flag_m) {
        uint32_t a = c->a & 0xFF;
        uint32_t r = a + v + c->flag_c;
        c->flag_v = ((~(a ^ v) & (a ^ r)) >> 7) & 1;
        c->flag_c = r > 0xFF;
        c->a = uint16_t((c->a & 0xFF00) | (r & 0xFF));
        interp_set_zn8(c, uint8_t(r));
    } else {
        uint32_t a = c->a;
        uint32_t r = a + v + c->flag_c;
        c->flag_v = ((~(a ^ v) & (a ^ r)) >> 15) & 1;
        c->flag_c = r > 0xFFFF;
        c->a = uint16_t(r);
        interp_set_zn16(c, c->a);
    }
}

INTERP_INLINE void interp_adc(auto c, interp_pair p) { interp_adc_value(c, interp_operand(c, p, c->flag_m)); }

INTERP_INLINE void interp_sbc(auto c, interp_pair p) {
    // SBC adds the complement of the operand. For example, with A = $05, v = $03 and C = 1, $05 +
    // $FC + 1 = $102, so A = $02 and C = 1 (no borrow). The decimal path gets the 16-bit
    // complement and keeps only the low byte itself when narrow.
    uint16_t v = interp_operand(c, p, c->flag_m);
    if (c->flag_d) {
        interp_adc_decimal(c, uint16_t(~v), !c->flag_m, true);
    } else {
        interp_adc_value(c, uint16_t(c->flag_m ? (~v & 0xFF) : ~v));
    }
}

INTERP_INLINE void interp_logic_result(auto c, uint16_t r) {
    // With an 8-bit accumulator, the high byte of A is kept unchanged.
    if (c->flag_m) {
        c->a = uint16_t((c->a & 0xFF00) | (r & 0xFF));
        interp_set_zn8(c, uint8_t(r));
    } else {
        c->a = r;
        interp_set_zn16(c, r);
    }
}
INTERP_INLINE void interp_and(auto c, interp_pair p) { interp_logic_result(c, c->a & interp_operand(c, p, c->flag_m)); }
INTERP_INLINE void interp_eor(auto c, interp_pair p) { interp_logic_result(c, c->a ^ interp_operand(c, p, c->flag_m)); }
INTERP_INLINE void interp_ora(auto c, interp_pair p) { interp_logic_result(c, c->a | interp_operand(c, p, c->flag_m)); }
INTERP_INLINE void interp_lda(auto c, interp_pair p) { interp_logic_result(c, interp_operand(c, p, c->flag_m)); }

INTERP_INLINE uint16_t interp_index_value(auto c, uint16_t v) {
    // When X is set, the loaded value is cut to 8 bits before it reaches X or Y.
    if (c->flag_x) {
        interp_set_zn8(c, uint8_t(v));
        return v & 0xFF;
    }
    interp_set_zn16(c, v);
    return v;
}
INTERP_INLINE void interp_ldx(auto c, interp_pair p) { c->x = interp_index_value(c, interp_operand(c, p, c->flag_x)); }
INTERP_INLINE void interp_ldy(auto c, interp_pair p) { c->y = interp_index_value(c, interp_operand(c, p, c->flag_x)); }

INTERP_INLINE void interp_bit_value(auto c, uint16_t v, bool immediate) {
    // Immediate BIT sets only Z. Otherwise N and V come from the operand's top two bits: bits 7
    // and 6, or bits 15 and 14.
    if (c->flag_m) {
        c->flag_z = (c->a & v & 0xFF) == 0;
        if (!immediate) {
            c->flag_n = (v >> 7) & 1;
            c->flag_v = (v >> 6) & 1;
        }
    } else {
        c->flag_z = (c->a & v) == 0;
        if (!immediate) {
            c->flag_n = (v >> 15) & 1;
            c->flag_v = (v >> 14) & 1;
        }
    }
}
INTERP_INLINE void interp_bit(auto c, interp_pair p) { interp_bit_value(c, interp_operand(c, p, c->flag_m), false); }
INTERP_INLINE void interp_bit_imm(auto c, interp_pair p) { interp_bit_value(c, interp_operand(c, p, c->flag_m), true); }

INTERP_INLINE void interp_compare(auto c, uint16_t reg, uint16_t v, bool eight_bit) {
    // C means no borrow. For example, comparing A = $10 with $20 gives C = 0 and $F0, so N = 1. In
    // 8-bit mode v is already at most $FF.
    if (eight_bit) {
        reg &= 0xFF;
        c->flag_c = reg >= v;
        interp_set_zn8(c, uint8_t(reg - v));
    } else {
        c->flag_c = reg >= v;
        interp_set_zn16(c, uint16_t(reg - v));
    }
}
INTERP_INLINE void interp_cmp(auto c, interp_pair p) { interp_compare(c, c->a, interp_operand(c, p, c->flag_m), c->flag_m); }
INTERP_INLINE void interp_cpx(auto c, interp_pair p) { interp_compare(c, c->x, interp_operand(c, p, c->flag_x), c->flag_x); }
INTERP_INLINE void interp_cpy(auto c, interp_pair p) { interp_compare(c, c->y, interp_operand(c, p, c->flag_x), c->flag_x); }

// ---- operations: read-modify-write -----------------------------------------

enum interp_rmw_kind { interp_rmw_asl, interp_rmw_lsr, interp_rmw_rol, interp_rmw_ror, interp_rmw_dec, interp_rmw_inc };

// The shift and step operations on a value of width M; sets the flags.
INTERP_INLINE uint16_t interp_rmw_value(auto c, interp_rmw_kind kind, uint16_t v) {
    // ROL and ROR shift the old carry in and take the new carry from the bit shifted out. For
    // example, an 8-bit ROR of $01 with C = 1 gives $80 and C = 1. INC and DEC leave C alone.
    const uint32_t top = c->flag_m ? 0x80 : 0x8000;
    const uint32_t mask = c->flag_m ? 0xFF : 0xFFFF;
    uint32_t r = v;
    switch (kind) {
    case interp_rmw_asl: c->flag_c = (v & top) != 0; r = (v << 1) & mask; break;
    case interp_rmw_lsr: c->flag_c = v & 1; r = v >> 1; break;
    case interp_rmw_rol: r = ((v << 1) | c->flag_c) & mask; c->flag_c = (v & top) != 0; break;
    case interp_rmw_ror: r = (v >> 1) | (c->flag_c ? top : 0); c->flag_c = v & 1; break;
    case interp_rmw_dec: r = (v - 1) & mask; break;
    case interp_rmw_inc: r = (v + 1) & mask; break;
    }
    c->flag_z = r == 0;
    c->flag_n = (r & top) != 0;
    return uint16_t(r);
}

INTERP_INLINE void interp_rmw(auto c, interp_pair p, interp_rmw_kind kind) {
    if (c->flag_m) {
        interp_write8(c, p.low, uint8_t(interp_rmw_value(c, kind, interp_read8(c, p.low))));
    } else {
        // A 16-bit read-modify-write costs two more cycles and writes the high byte first.
        c->last_cycles += 2;
        interp_write16(c, p, interp_rmw_value(c, kind, interp_read16(c, p)), 1);
    }
}
INTERP_INLINE void interp_rmw_a(auto c, interp_rmw_kind kind) {
    // The accumulator form touches no memory and adds no cycles here.
    if (c->flag_m) {
        c->a = uint16_t((c->a & 0xFF00) | interp_rmw_value(c, kind, c->a & 0xFF));
    } else {
        c->a = interp_rmw_value(c, kind, c->a);
    }
}
INTERP_INLINE void interp_asl(auto c, interp_pair p) { interp_rmw(c, p, interp_rmw_asl); }
INTERP_INLINE void interp_lsr(auto c, interp_pair p) { interp_rmw(c, p, interp_rmw_lsr); }
INTERP_INLINE void interp_rol(auto c, interp_pair p) { interp_rmw(c, p, interp_rmw_rol); }
INTERP_INLINE void interp_ror(auto c, interp_pair p) { interp_rmw(c, p, interp_rmw_ror); }
INTERP_INLINE void interp_dec(auto c, interp_pair p) { interp_rmw(c, p, interp_rmw_dec); }
INTERP_INLINE void interp_inc(auto c, interp_pair p) { interp_rmw(c, p, interp_rmw_inc); }

// TSB/TRB: Z from A AND memory, then set or clear A's bits in memory.
INTERP_INLINE void interp_test_bits(auto c, interp_pair p, bool set) {
    // Z comes from A AND memory before the change. N and V are left alone.
    if (c->flag_m) {
        uint8_t v = interp_read8(c, p.low);
        uint8_t a = uint8_t(c->a);
        c->flag_z = (v & a) == 0;
        interp_write8(c, p.low, uint8_t(set ? (v | a) : (v & ~a)));
    } else {
        c->last_cycles += 2;
        uint16_t v = interp_read16(c, p);
        c->flag_z = (v & c->a) == 0;
        interp_write16(c, p, uint16_t(set ? (v | c->a) : (v & ~c->a)), 1);
    }
}
INTERP_INLINE void interp_tsb(auto c, interp_pair p) { interp_test_bits(c, p, true); }
INTERP_INLINE void interp_trb(auto c, interp_pair p) { interp_test_bits(c, p, false); }

// ---- operations: stores ----------------------------------------------------

INTERP_INLINE void interp_store(auto c, interp_pair p, uint16_t v, bool eight_bit) {
    if (eight_bit) {
        interp_write8(c, p.low, uint8_t(v));
    } else {
        // A 16-bit store costs one more cycle and writes the low byte first.
        c->last_cycles++;
        interp_write16(c, p, v, 0);
    }
}
INTERP_INLINE void interp_sta(auto c, interp_pair p) { interp_store(c, p, c->a, c->flag_m); }
INTERP_INLINE void interp_stx(auto c, interp_pair p) { interp_store(c, p, c->x, c->flag_x); }
INTERP_INLINE void interp_sty(auto c, interp_pair p) { interp_store(c, p, c->y, c->flag_x); }
// STZ stores zero at the width M gives.
INTERP_INLINE void interp_stz(auto c, interp_pair p) { interp_store(c, p, 0, c->flag_m); }
