// Hand-written bodies in the generated style for the routines of
// tests/roms/bridge/bridge.s: one function per guest routine (variant M1X1),
// following the frame protocol of generated code (src/gen/gen_frame.h), and
// the entry table that installs them. Each instruction charges what the
// interpreter charges for it (8 master cycles per access to slow ROM or low
// work RAM, 6 per internal cycle), so runs with and without bodies keep the
// same clocks.
#pragma once
#include <cstdint>

#include "src/gen/gen_frame.h"

namespace bridge_bodies {

// The protocol's guard, then the interpreter's charge: `accesses` of the
// instruction's cycles are bus accesses at 8 master cycles, the rest
// internal at 6. Returns 0 to run the instruction.
inline int guard(snes_cpu_context* c, const gen_frame* f, uint16_t pc, uint32_t length, uint32_t cycles,
                 uint32_t accesses, int32_t* exit) {
    const uint32_t site = uint32_t(c->PB) << 16 | pc;
    if (gen_guard(c, f, site, uint32_t(c->PB) * 0x8000 + (pc - 0x8000u), length, exit) != 0) return 1;
    c->insn_start_clock = c->master_clock;
    c->cpu_cycles += cycles;
    c->master_clock += 8ull * accesses + 6ull * (cycles - accesses);
    return 0;
}

inline void set_nz(snes_cpu_context* c, uint8_t v) {
    gen_nz8(c, v);
    cpu_pack_p(c);
}
inline void lda_imm(snes_cpu_context* c, uint8_t v) {
    c->A = uint16_t((c->A & 0xFF00) | v);
    set_nz(c, v);
}
inline void sta_abs(snes_cpu_context* c, uint16_t address) { gen_write8(c, gen_ea_abs(c, address), uint8_t(c->A)); }
inline void inc_abs(snes_cpu_context* c, uint16_t address) {
    gen_inc_mem8(c, gen_ea_abs(c, address));
    cpu_pack_p(c);
}
inline void pla(snes_cpu_context* c) {
    gen_pla8(c);
    cpu_pack_p(c);
}
inline int32_t rts(snes_cpu_context* c, const gen_frame* f, uint16_t pc) {
    return gen_return(c, f, 2, uint32_t(c->PB) << 16 | pc);
}

#define BODY_GUARD(pc, length, cycles, accesses)                                 \
    if (guard(c, &f, pc, length, cycles, accesses, &r) != 0) return r
#define BODY_ENTER(name, pc)                                                     \
    gen_frame f;                                                                 \
    int32_t r;                                                                   \
    if (gen_enter(c, name, pc, &f, &r) != 0) return r
#define BODY_CALL(pc, target, body)                                              \
    BODY_GUARD(pc, 3, 6, 5);                                                     \
    if ((r = gen_jsr(c, pc, target, nullptr, nullptr, nullptr, body)) != 0) {    \
        recomp_stack_pop1();                                                     \
        return r - 1;                                                            \
    }

int32_t bank_00_8300_M1X1(snes_cpu_context* c);
int32_t bank_00_8500_M1X1(snes_cpu_context* c);
int32_t bank_00_8480_M1X1(snes_cpu_context* c);
int32_t bank_00_8680_M1X1(snes_cpu_context* c);

// chain_a: JSR chain_b (no body); LDA #$A1; STA $0101; RTS
inline int32_t bank_00_8100_M1X1(snes_cpu_context* c) {
    static const char name[] = "bank_00_8100_M1X1";
    BODY_ENTER(name, 0x8100);
    BODY_CALL(0x8100, 0x8200, nullptr);
    BODY_GUARD(0x8103, 2, 2, 2);
    lda_imm(c, 0xA1);
    BODY_GUARD(0x8105, 3, 4, 4);
    sta_abs(c, 0x0101);
    BODY_GUARD(0x8108, 1, 6, 3);
    return rts(c, &f, 0x8108);
}

// chain_c: LDA #$C1; STA $0103; INC $0104; RTS
inline int32_t bank_00_8300_M1X1(snes_cpu_context* c) {
    static const char name[] = "bank_00_8300_M1X1";
    BODY_ENTER(name, 0x8300);
    BODY_GUARD(0x8300, 2, 2, 2);
    lda_imm(c, 0xC1);
    BODY_GUARD(0x8302, 3, 4, 4);
    sta_abs(c, 0x0103);
    BODY_GUARD(0x8305, 3, 6, 5);
    inc_abs(c, 0x0104);
    BODY_GUARD(0x8308, 1, 6, 3);
    return rts(c, &f, 0x8308);
}

// unw_a: JSR unw_b; LDA #$EE; STA $0110; RTS
inline int32_t bank_00_8400_M1X1(snes_cpu_context* c) {
    static const char name[] = "bank_00_8400_M1X1";
    BODY_ENTER(name, 0x8400);
    BODY_CALL(0x8400, 0x8480, bank_00_8480_M1X1);
    BODY_GUARD(0x8403, 2, 2, 2);
    lda_imm(c, 0xEE);
    BODY_GUARD(0x8405, 3, 4, 4);
    sta_abs(c, 0x0110);
    BODY_GUARD(0x8408, 1, 6, 3);
    return rts(c, &f, 0x8408);
}

// unw_b: JSR unw_c; LDA #$EE; STA $0111; RTS
inline int32_t bank_00_8480_M1X1(snes_cpu_context* c) {
    static const char name[] = "bank_00_8480_M1X1";
    BODY_ENTER(name, 0x8480);
    BODY_CALL(0x8480, 0x8500, bank_00_8500_M1X1);
    BODY_GUARD(0x8483, 2, 2, 2);
    lda_imm(c, 0xEE);
    BODY_GUARD(0x8485, 3, 4, 4);
    sta_abs(c, 0x0111);
    BODY_GUARD(0x8488, 1, 6, 3);
    return rts(c, &f, 0x8488);
}

// unw_c: PLA x4 (drops both return addresses); LDA #$C3; STA $0112; INC $0114; RTS
inline int32_t bank_00_8500_M1X1(snes_cpu_context* c) {
    static const char name[] = "bank_00_8500_M1X1";
    BODY_ENTER(name, 0x8500);
    for (uint16_t pc = 0x8500; pc < 0x8504; pc++) {
        BODY_GUARD(pc, 1, 4, 2);
        pla(c);
    }
    BODY_GUARD(0x8504, 2, 2, 2);
    lda_imm(c, 0xC3);
    BODY_GUARD(0x8506, 3, 4, 4);
    sta_abs(c, 0x0112);
    BODY_GUARD(0x8509, 3, 6, 5);
    inc_abs(c, 0x0114);
    BODY_GUARD(0x850C, 1, 6, 3);
    return rts(c, &f, 0x850C);
}

// tail_a: LDA #$51; STA $0120; JMP tail_b
inline int32_t bank_00_8600_M1X1(snes_cpu_context* c) {
    static const char name[] = "bank_00_8600_M1X1";
    BODY_ENTER(name, 0x8600);
    BODY_GUARD(0x8600, 2, 2, 2);
    lda_imm(c, 0x51);
    BODY_GUARD(0x8602, 3, 4, 4);
    sta_abs(c, 0x0120);
    BODY_GUARD(0x8605, 3, 3, 3);
    return gen_tail(c, &f, bank_00_8680_M1X1);
}

// tail_b: LDA #$52; STA $0121; INC $0122; RTS
inline int32_t bank_00_8680_M1X1(snes_cpu_context* c) {
    static const char name[] = "bank_00_8680_M1X1";
    BODY_ENTER(name, 0x8680);
    BODY_GUARD(0x8680, 2, 2, 2);
    lda_imm(c, 0x52);
    BODY_GUARD(0x8682, 3, 4, 4);
    sta_abs(c, 0x0121);
    BODY_GUARD(0x8685, 3, 6, 5);
    inc_abs(c, 0x0122);
    BODY_GUARD(0x8688, 1, 6, 3);
    return rts(c, &f, 0x8688);
}

// spin_body: INC $0130; BRA spin_body (for ever, until a yield)
inline int32_t bank_00_8700_M1X1(snes_cpu_context* c) {
    static const char name[] = "bank_00_8700_M1X1";
    BODY_ENTER(name, 0x8700);
    for (;;) {
        BODY_GUARD(0x8700, 3, 6, 5);
        inc_abs(c, 0x0130);
        BODY_GUARD(0x8703, 2, 3, 2);
    }
}

#undef BODY_GUARD
#undef BODY_ENTER
#undef BODY_CALL

// The entry table of the image: chain_b ($8200) has an entry without bodies.
inline const compiled_entry* entry_table(uint32_t* count) {
    static const compiled_entry table[] = {
        {0x008100, {}, {nullptr, nullptr, nullptr, bank_00_8100_M1X1}, 0, {}},
        {0x008200, {}, {nullptr, nullptr, nullptr, nullptr}, 0, {}},
        {0x008300, {}, {nullptr, nullptr, nullptr, bank_00_8300_M1X1}, 0, {}},
        {0x008400, {}, {nullptr, nullptr, nullptr, bank_00_8400_M1X1}, 0, {}},
        {0x008480, {}, {nullptr, nullptr, nullptr, bank_00_8480_M1X1}, 0, {}},
        {0x008500, {}, {nullptr, nullptr, nullptr, bank_00_8500_M1X1}, 0, {}},
        {0x008600, {}, {nullptr, nullptr, nullptr, bank_00_8600_M1X1}, 0, {}},
        {0x008680, {}, {nullptr, nullptr, nullptr, bank_00_8680_M1X1}, 0, {}},
        {0x008700, {}, {nullptr, nullptr, nullptr, bank_00_8700_M1X1}, 0, {}},
    };
    *count = uint32_t(sizeof table / sizeof *table);
    return table;
}

}  // namespace bridge_bodies
