// Helpers for hand-written bodies in the form the code generator emits: one
// native function per guest routine and register-width variant, calling the
// runtime in the order of the frame protocol (push, deadline test, tail
// hand-off, then per instruction watchdog, ROM-map check and deadline test;
// calls, tail transfers and the full return sequence). Only the 8-bit
// instruction forms the test cartridges use are lowered here.
#pragma once
#include <cstdint>

#include "runtime/bus.h"
#include "runtime/compiled_entry.h"
#include "runtime/cpu_context.h"
#include "runtime/interp_bridge.h"
#include "runtime/recomp_stack.h"
#include "runtime/rom_map_check.h"

// Per-call state of one body: guest S at entry, and the return kind it was entered with (2 after
// JSR_CALL, 3 after JSL_CALL). It also holds the 24-bit address a balanced return should reach, or
// 0xFFFFFFFF, which no bank:address value can equal.
struct body_frame {
    uint16_t entry_s;
    uint8_t entry_hrv;
    uint32_t expected;  // return address the guest return should pull
};

// Frame entry. False: the body leaves at once with *exit.
inline bool body_enter(snes_cpu_context* ctx, const char* name, uint16_t entry_address, body_frame* f,
                       int32_t* exit) {
    recomp_last_func = name;
    recomp_stack_push(name);
    recomp_enter_hook(name);
    // If the deadline has already passed, the frame just pushed is dropped. The yield names the
    // routine's own first address, so the routine restarts from its beginning.
    if (deadline_diag(ctx) != 0) {
        recomp_stack_pop0();
        *exit = interp_trap_yield(ctx, uint32_t(ctx->PB) << 16 | entry_address);
        return false;
    }
    // Entry S and return kind normally come from the context. When recomp_host_return_take
    // supplies a pair, as TAIL_JUMP leaves one, the body inherits the jumping body's frame and the
    // context's kind follows.
    f->entry_s = ctx->S;
    f->entry_hrv = ctx->host_return_valid;
    if (recomp_host_return_take(&f->entry_s, &f->entry_hrv) != 0) ctx->host_return_valid = f->entry_hrv;
    // After a JSR or JSL, the pushed address lies just above S in bank 0, low byte first and bank
    // third for a JSL. The guest resumes one past it, wrapping inside the bank: a JSR at $00:8010
    // pushes $8012, so the expected address is $00:8013.
    if (f->entry_hrv == 2 || f->entry_hrv == 3) {
        const uint8_t lo = snes_read8(ctx, 0, uint16_t(f->entry_s + 1));
        const uint8_t hi = snes_read8(ctx, 0, uint16_t(f->entry_s + 2));
        const uint8_t bank = f->entry_hrv == 3 ? snes_read8(ctx, 0, uint16_t(f->entry_s + 3)) : ctx->PB;
        f->expected = uint32_t(bank) << 16 | uint16_t((hi << 8 | lo) + 1);
    } else {
        f->expected = 0xFFFFFFFF;
    }
    recomp_stack_set_top_entry_s(f->entry_s);
    return true;
}

// The cycle charge of one instruction.
inline void body_charge(snes_cpu_context* ctx, uint32_t cycles) {
    ctx->insn_start_clock = ctx->master_clock;
    ctx->cpu_cycles += cycles;
    // Master cycles per CPU cycle are 6 in banks $80 and up when memsel_fast_rom is set, otherwise
    // 8. A 3-cycle BRA in bank $00 adds 24 master cycles.
    ctx->master_clock += uint64_t(cycles) * (memsel_fast_rom != 0 && ctx->PB >= 0x80 ? 6 : 8);
}

// Instruction guard of a ROM instruction. False: leave with *exit.
inline bool body_guard(snes_cpu_context* ctx, const body_frame& f, uint32_t site, uint32_t rom_offset,
                       uint32_t length, int32_t* exit) {
    // Steps run in this order. First the watchdog, which can long-jump out. Next the ROM-map
    // check, whose failure hands this instruction, the entry S and the return kind to the
    // interpreter. Last the deadline test, which yields here. GUARD charges only after all three
    // pass, so an instruction the body leaves at is never charged.
    const uint32_t here = uint32_t(ctx->PB) << 16 | (site & 0xFFFF);
    recomp_watchdog_check();
    if (recomp_rom_map_check(site, rom_offset, length) == 0) {
        recomp_stack_pop1();
        *exit = interp_dispatch_fallback(ctx, here, site, f.entry_s, f.entry_hrv, 0);
        return false;
    }
    if (deadline_diag(ctx) != 0) {
        recomp_stack_pop0();
        *exit = interp_trap_yield(ctx, here);
        return false;
    }
    return true;
}

// Work-RAM code has no ROM bytes to check; its guard record stands in.
inline bool body_guard_wram(snes_cpu_context* ctx, uint32_t site, int32_t* exit) {
    // The yield address is site exactly as given, bank included, rather than rebuilt from PB.
    recomp_watchdog_check();
    if (deadline_diag(ctx) != 0) {
        recomp_stack_pop0();
        *exit = interp_trap_yield(ctx, site);
        return false;
    }
    return true;
}

// Declares f in the body's scope for GUARD, TAIL_JUMP and RETURN, so it must open the body, whose
// context parameter must be named ctx.
#define BODY_ENTER(name, entry_address)                                             \
    body_frame f;                                                                   \
    {                                                                               \
        int32_t exit_;                                                              \
        if (!body_enter(ctx, name, entry_address, &f, &exit_)) return exit_;        \
    }

#define GUARD(site, rom_offset, length, cycles)                                     \
    {                                                                               \
        int32_t exit_;                                                              \
        if (!body_guard(ctx, f, site, rom_offset, length, &exit_)) return exit_;    \
        body_charge(ctx, cycles);                                                   \
    }

#define GUARD_WRAM(site, cycles)                                                    \
    {                                                                               \
        int32_t exit_;                                                              \
        if (!body_guard_wram(ctx, site, &exit_)) return exit_;                      \
        body_charge(ctx, cycles);                                                   \
    }

// Guest stack, always bank $00.
inline void push8(snes_cpu_context* ctx, uint8_t value) {
    // S points at the next free byte: a push writes and then moves down, a pull moves up and then
    // reads, both wrapping at 16 bits.
    snes_write8(ctx, 0, ctx->S, value);
    ctx->S = uint16_t(ctx->S - 1);
}

inline uint8_t pull8(snes_cpu_context* ctx) {
    ctx->S = uint16_t(ctx->S + 1);
    return snes_read8(ctx, 0, ctx->S);
}

inline void set_nz8(snes_cpu_context* ctx, uint8_t value) {
    ctx->flag_n = value >> 7;
    ctx->flag_z = value == 0;
}

inline void lda_imm8(snes_cpu_context* ctx, uint8_t value) {
    ctx->A = uint16_t((ctx->A & 0xFF00) | value);
    set_nz8(ctx, value);
    // The mask 0x7D clears bits 7 and 1 of P, so the packed P takes the new N and Z alongside the
    // separate flag fields.
    ctx->P = uint8_t((ctx->P & 0x7D) | ctx->flag_n << 7 | ctx->flag_z << 1);
}

inline void sta_dp8(snes_cpu_context* ctx, uint8_t dp) { snes_write8(ctx, 0, uint16_t(ctx->D + dp), uint8_t(ctx->A)); }

inline void inc_dp8(snes_cpu_context* ctx, uint8_t dp) {
    const uint16_t address = uint16_t(ctx->D + dp);
    const uint8_t value = uint8_t(snes_read8(ctx, 0, address) + 1);
    snes_write8(ctx, 0, address, value);
    set_nz8(ctx, value);
}

inline void pla8(snes_cpu_context* ctx) {
    const uint8_t value = pull8(ctx);
    ctx->A = uint16_t((ctx->A & 0xFF00) | value);
    set_nz8(ctx, value);
    ctx->P = uint8_t((ctx->P & 0x7D) | ctx->flag_n << 7 | ctx->flag_z << 1);
}

inline void dex8(snes_cpu_context* ctx) {
    ctx->X = uint8_t(ctx->X - 1);
    set_nz8(ctx, uint8_t(ctx->X));
}

// JSR: the return address is the instruction's last byte.
#define JSR_CALL(call_address, callee)                                              \
    {                                                                               \
        const uint16_t return_ = uint16_t((call_address) + 2);                      \
        push8(ctx, uint8_t(return_ >> 8));                                          \
        push8(ctx, uint8_t(return_));                                               \
        ctx->host_return_valid = 2;                                                 \
        const int32_t r_ = callee(ctx);                                             \
        if (r_ != 0) {                                                              \
            recomp_stack_pop1();                                                    \
            return r_ - 1;                                                          \
        }                                                                           \
    }

// The address pushed is the JSL's last byte, call + 3, under the caller's PB. PB is switched for
// the callee and restored either way. A nonzero result drops this frame and returns one less, so a
// code loses one per call site on its way up.
#define JSL_CALL(call_address, target_bank, callee)                                 \
    {                                                                               \
        const uint16_t return_ = uint16_t((call_address) + 3);                      \
        push8(ctx, ctx->PB);                                                        \
        push8(ctx, uint8_t(return_ >> 8));                                          \
        push8(ctx, uint8_t(return_));                                               \
        ctx->host_return_valid = 3;                                                 \
        const uint8_t kept_pb_ = ctx->PB;                                           \
        ctx->PB = (target_bank);                                                    \
        const int32_t r_ = callee(ctx);                                             \
        ctx->PB = kept_pb_;                                                         \
        if (r_ != 0) {                                                              \
            recomp_stack_pop1();                                                    \
            return r_ - 1;                                                          \
        }                                                                           \
    }

// Handing on this body's entry S and kind lets the callee return straight to this body's caller.
// Its result passes through unchanged, and this frame is popped only afterwards.
#define TAIL_JUMP(callee)                                                           \
    {                                                                               \
        ctx->host_return_valid = f.entry_hrv;                                       \
        recomp_host_return_set(f.entry_s, f.entry_hrv);                             \
        const int32_t r_ = callee(ctx);                                             \
        recomp_stack_pop1();                                                        \
        return r_;                                                                  \
    }

// Signed difference makes wraparound count: (0x0001, 0xFFFF) differ by 2 and give true, while
// (0x1000, 0x9000) differ by 0x8000 and give false.
inline bool s16_at_or_above(uint16_t a, uint16_t b) { return int16_t(uint16_t(a - b)) >= 0; }

// RTS (n = 2) or RTL (n = 3) after its guard and charge: pulls the address
// and decides where the guest goes, in the generator's order.
inline int32_t body_return(snes_cpu_context* ctx, const body_frame& f, int n, uint32_t site) {
    // s0 and s1 are S before and after the pull, t is the pulled address plus one within its bank,
    // and s_after is the S a balanced return leaves.
    const uint16_t s0 = ctx->S;
    const uint8_t lo = pull8(ctx);
    const uint8_t hi = pull8(ctx);
    const uint8_t bank = n == 3 ? pull8(ctx) : ctx->PB;
    const uint16_t s1 = ctx->S;
    const uint32_t t = uint32_t(bank) << 16 | uint16_t((hi << 8 | lo) + 1);
    const uint16_t s_after = uint16_t(f.entry_s + n);
    // Balanced S: the expected target with a matching kind is an ordinary return, 0. A matching
    // kind with no compiled entry at t goes to the interpreter, and anything else goes through
    // compiled_entry_call.
    if (s0 == f.entry_s) {
        if (f.entry_hrv == n && t == f.expected) {
            recomp_stack_pop1();
            return 0;
        }
        if (f.entry_hrv == n && compiled_entry_available(ctx, t) == 0) {
            recomp_stack_pop1();
            return interp_call_fallback_checked(ctx, t, site);
        }
        recomp_stack_pop1();
        return compiled_entry_call(ctx, t, s_after, site);
    }
    // Unbalanced S: a non-negative answer from recomp_trap_ancestor is returned before any other
    // test.
    const int32_t k = recomp_trap_ancestor(s0);
    if (k >= 0) {
        recomp_stack_pop1();
        return k;
    }
    if (f.entry_hrv == n && t == f.expected && s16_at_or_above(s0, f.entry_s)) {
        recomp_stack_pop1();
        return 0;
    }
    if (interp_return_crosses_owner(s0, s1) != 0) {
        recomp_stack_pop0();
        return interp_trap_yield(ctx, t);
    }
    // The two flags are both false only when s0 and the entry S differ by exactly 0x8000.
    const bool above = s16_at_or_above(s0, f.entry_s);
    const bool below = s16_at_or_above(f.entry_s, s0);
    if ((above || below) && interp_owner_frames_flat() != 0) {
        recomp_stack_pop1();
        return interp_call_fallback_checked(ctx, t, site);
    }
    if (!below) {
        recomp_stack_pop1();
        return compiled_entry_call(ctx, t, s_after, site);
    }
    // Here S was below its entry value. A pull that lands above the entry S, rather than on it,
    // sends t to the interpreter. Otherwise t runs compiled if available, else through
    // interp_call_fallback with s_after.
    if (s1 != f.entry_s && s16_at_or_above(s1, f.entry_s)) {
        recomp_stack_pop1();
        return interp_call_fallback_checked(ctx, t, site);
    }
    if (compiled_entry_available(ctx, t) != 0) {
        recomp_stack_pop1();
        return compiled_entry_call(ctx, t, s_after, site);
    }
    recomp_stack_pop1();
    return interp_call_fallback(ctx, t, site, s_after);
}

#define RETURN(n, site) return body_return(ctx, f, n, site)
