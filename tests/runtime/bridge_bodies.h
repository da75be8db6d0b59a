// Hand-written bodies in the generated style for the routines of
// tests/roms/bridge/bridge.s: one function per guest routine (variant M1X1),
// following the frame protocol of generated code, and the entry table that
// installs them. Each instruction charges what the interpreter charges for it
// (8 master cycles per access to slow ROM or low work RAM, 6 per internal
// cycle), so runs with and without bodies keep the same clocks.
#pragma once
#include <cstdint>

#include "runtime/bus.h"
#include "runtime/compiled_entry.h"
#include "runtime/cpu_context.h"
#include "runtime/interp_bridge.h"
#include "runtime/recomp_stack.h"
#include "runtime/rom_map_check.h"

namespace bridge_bodies {

// Per-call state kept by each body. `entry_s` is S at entry. `entry_hrv` is the return kind at
// entry (2 for a two-byte JSR return, 3 for one with a bank byte). `expected` is the 24-bit
// address a normal RTS should reach, or 0xFFFFFFFF when none was pushed.
struct frame {
    uint16_t entry_s;
    uint8_t entry_hrv;
    uint32_t expected;
};

// Returned by `enter` and `guard` to mean "keep going"; any other value ends the body and is
// passed up unchanged.
constexpr int32_t go_on = -1;

// Compares through a signed 16-bit difference, so it holds across wrap: a=0x0001, b=0xFFFF gives
// 2, true; a=0x01FB, b=0x01FD gives -2, false.
inline bool s16_at_or_above(uint16_t a, uint16_t b) { return int16_t(uint16_t(a - b)) >= 0; }

// N is bit 7 and Z is "equals zero"; packing afterwards keeps P in step, e.g. v=0x80 gives n=1,
// z=0.
inline void set_nz(snes_cpu_context* c, uint8_t v) {
    c->flag_n = v >> 7;
    c->flag_z = v == 0;
    cpu_context_pack_p(c);
}

// Pushes the routine's name and runs the deadline test before any state is captured; a yield here
// pops without the normal return and resumes at the routine's first address. A host return left by
// `tail` replaces the live S and return kind.
inline int32_t enter(snes_cpu_context* c, const char* name, uint16_t pc, frame* f) {
    recomp_last_func = name;
    recomp_stack_push(name);
    recomp_enter_hook(name);
    if (deadline_diag(c)) {
        recomp_stack_pop0();
        return interp_trap_yield(c, uint32_t(c->PB) << 16 | pc);
    }
    f->entry_s = c->S;
    f->entry_hrv = c->host_return_valid;
    if (recomp_host_return_take(&f->entry_s, &f->entry_hrv)) c->host_return_valid = f->entry_hrv;
    f->expected = 0xFFFFFFFF;
    if (f->entry_hrv == 2 || f->entry_hrv == 3) {
        const uint8_t lo = snes_read8(c, 0, uint16_t(f->entry_s + 1));
        const uint8_t hi = snes_read8(c, 0, uint16_t(f->entry_s + 2));
        const uint8_t bank = f->entry_hrv == 3 ? snes_read8(c, 0, uint16_t(f->entry_s + 3)) : c->PB;
        // Example: entry_s=0x01FB, bytes 0x02 at 0x01FC and 0x81 at 0x01FD, kind 2, PB 0 gives
        // 0x8102 + 1, so expected is 0x008103. The uint16_t cast keeps 0xFFFF + 1 in the same
        // bank.
        f->expected = uint32_t(bank) << 16 | uint16_t((hi << 8 | lo) + 1);
    }
    if (recomp_stack.depth >= 1) recomp_stack_set_top_entry_s(f->entry_s);
    return go_on;
}

// Instruction guard and charge: `accesses` of the instruction's cycles are
// bus accesses at 8 master cycles, the rest internal at 6.
inline int32_t guard(snes_cpu_context* c, const frame* f, uint16_t pc, uint32_t length, uint32_t cycles,
                     uint32_t accesses) {
    // The watchdog is checked before anything else on every instruction.
    recomp_watchdog_check();
    const uint32_t site = uint32_t(c->PB) << 16 | pc;
    // ROM offset for a bank/pc pair: PB 0x00, pc 0x8103 gives 0x0103. When the check fails, the
    // frame is popped and the interpreter takes over at this very instruction with the frame's
    // entry S and return kind.
    if (!recomp_rom_map_check(site, uint32_t(c->PB) * 0x8000 + (pc - 0x8000u), length)) {
        recomp_stack_pop1();
        return interp_dispatch_fallback(c, site, site, f->entry_s, f->entry_hrv, 0);
    }
    // Tested before charging, so a yield leaves this instruction unpaid and the resume point is
    // its own address.
    if (deadline_diag(c)) {
        recomp_stack_pop0();
        return interp_trap_yield(c, site);
    }
    c->insn_start_clock = c->master_clock;
    c->cpu_cycles += cycles;
    // Example: LDA # (2 cycles, 2 accesses) costs 16 master cycles; RTS (6, 3) costs 24 + 18 = 42;
    // INC abs (6, 5) costs 40 + 6 = 46.
    c->master_clock += 8ull * accesses + 6ull * (cycles - accesses);
    return go_on;
}

// 8-bit accumulator: the high byte B is kept and only the low byte is loaded.
inline void lda_imm(snes_cpu_context* c, uint8_t v) {
    c->A = uint16_t((c->A & 0xFF00) | v);
    set_nz(c, v);
}
inline void sta_abs(snes_cpu_context* c, uint16_t address) { snes_write8(c, c->DB, address, uint8_t(c->A)); }
// 8-bit wrap: 0xFF becomes 0x00 and sets Z.
inline void inc_abs(snes_cpu_context* c, uint16_t address) {
    const uint8_t v = uint8_t(snes_read8(c, c->DB, address) + 1);
    snes_write8(c, c->DB, address, v);
    set_nz(c, v);
}
// S is raised before the read, as a pull does, and wraps at 16 bits.
inline void pla(snes_cpu_context* c) {
    c->S = uint16_t(c->S + 1);
    const uint8_t v = snes_read8(c, 0, c->S);
    c->A = uint16_t((c->A & 0xFF00) | v);
    set_nz(c, v);
}

// JSR abs after its guard: pushes the return address and calls the body for
// the live widths, or the interpreter when there is none.
inline int32_t jsr(snes_cpu_context* c, uint16_t pc, uint16_t target, compiled_body_fn body_m1x1) {
    // The return address is the JSR's last byte (pc + 2), high byte first. From S=0x01FD at pc
    // 0x8100, this writes 0x81 at 0x01FD and 0x02 at 0x01FC, leaving S=0x01FB. Kind 2 then tells
    // the callee's `enter` to read two bytes.
    const uint16_t ret = uint16_t(pc + 2);
    snes_write8(c, 0, c->S, uint8_t(ret >> 8));
    c->S = uint16_t(c->S - 1);
    snes_write8(c, 0, c->S, uint8_t(ret));
    c->S = uint16_t(c->S - 1);
    c->host_return_valid = 2;
    // The body runs only when the live widths give variant index 3, the slot the entry table
    // fills.
    if (body_m1x1 != nullptr && variant_index(c) == 3) return body_m1x1(c);
    return interp_call_fallback_adjust(c, uint32_t(c->PB) << 16 | target, uint32_t(c->PB) << 16 | pc, 2, nullptr);
}

// JMP abs to a body after its guard.
inline int32_t tail(snes_cpu_context* c, const frame* f, compiled_body_fn body) {
    // The frame's entry S and return kind are handed to the target through the host return, so the
    // target's `enter` takes them over and its RTS returns to this routine's caller. This frame is
    // popped only after the target returns.
    c->host_return_valid = f->entry_hrv;
    recomp_host_return_set(f->entry_s, f->entry_hrv);
    const int32_t r = body(c);
    recomp_stack_pop1();
    return r;
}

// RTS after its guard: the return sequence of generated code.
inline int32_t rts(snes_cpu_context* c, const frame* f, uint16_t pc) {
    // Reads the pushed address from S+1 and S+2 and adds one. When S still equals the entry S, the
    // return goes straight back to the host if it matches `expected`; otherwise it is sent on to a
    // compiled entry or to the interpreter.
    const uint32_t site = uint32_t(c->PB) << 16 | pc;
    const uint16_t s0 = c->S;
    const uint8_t lo = snes_read8(c, 0, uint16_t(s0 + 1));
    const uint8_t hi = snes_read8(c, 0, uint16_t(s0 + 2));
    c->S = uint16_t(s0 + 2);
    const uint16_t s1 = c->S;
    const uint32_t target = uint32_t(c->PB) << 16 | uint16_t((hi << 8 | lo) + 1);
    const uint16_t e = f->entry_s;
    const uint16_t after = uint16_t(e + 2);
    if (s0 == e) {
        if (f->entry_hrv == 2 && target == f->expected) {
            recomp_stack_pop1();
            return 0;
        }
        if (f->entry_hrv == 2 && !compiled_entry_available(c, target)) {
            recomp_stack_pop1();
            return interp_call_fallback_checked(c, target, site);
        }
        recomp_stack_pop1();
        return compiled_entry_call(c, target, after, site);
    }
    // S differs from entry, for example after unw_c's four PLAs (s0 = e + 4). An ancestor frame
    // that claims this S answers first.
    const int32_t k = recomp_trap_ancestor(s0);
    if (k >= 0) {
        recomp_stack_pop1();
        return k;
    }
    if (f->entry_hrv == 2 && target == f->expected && s16_at_or_above(s0, e)) {
        recomp_stack_pop1();
        return 0;
    }
    if (interp_return_crosses_owner(s0, s1)) {
        recomp_stack_pop0();
        return interp_trap_yield(c, target);
    }
    // With S above entry and owner frames flat, the interpreter continues at the target. The
    // second arm cannot be true here, since s0 equal to e was handled above.
    if (s16_at_or_above(s0, e) ? interp_owner_frames_flat() : (s16_at_or_above(e, s0) && interp_owner_frames_flat())) {
        recomp_stack_pop1();
        return interp_call_fallback_checked(c, target, site);
    }
    // S above entry with owner frames not flat: the compiled entry takes the target.
    if (!s16_at_or_above(e, s0)) {
        recomp_stack_pop1();
        return compiled_entry_call(c, target, after, site);
    }
    // S below entry from here on. s0 = e - 1 (so s1 = e + 1) goes to the interpreter; s0 = e - 2
    // (two bytes pushed and returned through) reaches the last step.
    if (s1 != e && s16_at_or_above(s1, e)) {
        recomp_stack_pop1();
        return interp_call_fallback_checked(c, target, site);
    }
    recomp_stack_pop1();
    if (compiled_entry_available(c, target)) return compiled_entry_call(c, target, after, site);
    return interp_call_fallback(c, target, site, after);
}

// These macros assume the locals `c`, `f` and `r`, which BODY_ENTER declares, so it has to come
// first in each body.
#define BODY_GUARD(pc, length, cycles, accesses)                                 \
    if ((r = guard(c, &f, pc, length, cycles, accesses)) != go_on) return r
#define BODY_ENTER(name, pc)                                                     \
    frame f;                                                                     \
    int32_t r;                                                                   \
    if ((r = enter(c, name, pc, &f)) != go_on) return r
// A JSR is 3 bytes, 6 cycles and 5 accesses (46 master cycles). Any nonzero result means the
// callee did not simply return: this frame is popped and the value passed up less one.
#define BODY_CALL(pc, target, body)                                              \
    BODY_GUARD(pc, 3, 6, 5);                                                     \
    if ((r = jsr(c, pc, target, body)) != 0) {                                   \
        recomp_stack_pop1();                                                     \
        return r - 1;                                                            \
    }

// Declared ahead because earlier bodies call or jump to them.
int32_t bank_00_8300_M1X1(snes_cpu_context* c);
int32_t bank_00_8500_M1X1(snes_cpu_context* c);
int32_t bank_00_8480_M1X1(snes_cpu_context* c);
int32_t bank_00_8680_M1X1(snes_cpu_context* c);

// chain_a: JSR chain_b (no body); LDA #$A1; STA $0101; RTS
inline int32_t bank_00_8100_M1X1(snes_cpu_context* c) {
    // Static, so the pointer stored in `recomp_last_func` and on the stack stays valid after the
    // body returns.
    static const char name[] = "bank_00_8100_M1X1";
    BODY_ENTER(name, 0x8100);
    // No body for chain_b, so `jsr` sends the call to the interpreter.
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
    // Each one-byte PLA is guarded at its own address, 0x8500 to 0x8503.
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
    // JMP abs costs 3 cycles, all accesses, so 24 master cycles.
    BODY_GUARD(0x8605, 3, 3, 3);
    return tail(c, &f, bank_00_8680_M1X1);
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
    // The loop has no exit of its own: only a guard's non-go_on result leaves it. Each pass
    // charges 46 + 22 = 68 master cycles, and a yield resumes at 0x8700 or 0x8703.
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
    // Bodies sit only in slot 3 of each entry, the index `jsr` requires; chain_b's entry has all
    // four slots empty. The count is the array's length, 9.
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
