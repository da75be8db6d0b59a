// The frame every generated body runs in: entry, the guard before each guest
// instruction, calls, tail transfers, jumps without a body, jump tables,
// unresolved indirect jumps and the return sequence. A body reads like this:
//
//     int32_t bank_00_8100_M1X1(snes_cpu_context* ctx) {
//         GEN_ENTER("bank_00_8100_M1X1", 0x8100);
//         GEN_STEP(0x008100, 0x0100, 2, 2);
//         gen_lda8(ctx, 0x01);
//         GEN_STEP(0x008102, 0x0102, 3, 6);
//         GEN_JSR(0x008102, 0x8200, nullptr, nullptr, nullptr, bank_00_8200_M1X1);
//         GEN_STEP(0x008105, 0x0105, 1, 6);
//         GEN_RTS(0x008105);
//     }
//
// C-style on purpose: the watchdog leaves a body by a long jump, so frames
// hold plain locals only. Every exit pops exactly the frame its entry pushed.
#pragma once
#include <cstdint>

#include "runtime/bus/bus.h"
#include "runtime/recomp/compiled_entry.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/cart/rom_map_check.h"
#include "src/gen/gen_lower.h"

// Frame values of one invocation.
struct gen_frame {
    uint16_t entry_s;
    uint8_t entry_hrv;
    uint32_t expected;  // return address the guest return should pull, or $FFFFFFFF
};

inline uint32_t gen_here(const snes_cpu_context* ctx, uint16_t address) { return uint32_t(ctx->PB) << 16 | address; }

// Frame entry. Returns 0 to run the body, else 1 with *exit the body's result.
inline int gen_enter(snes_cpu_context* ctx, const char* name, uint16_t entry_address, gen_frame* f, int32_t* exit) {
    recomp_last_func = name;
    recomp_stack_push(name);
    recomp_enter_hook(name);
    if (deadline_diag(ctx) != 0) {
        recomp_stack_pop0();
        *exit = interp_trap_yield(ctx, gen_here(ctx, entry_address));
        return 1;
    }
    f->entry_s = ctx->S;
    f->entry_hrv = ctx->host_return_valid;
    if (recomp_host_return_take(&f->entry_s, &f->entry_hrv) != 0) ctx->host_return_valid = f->entry_hrv;
    if (f->entry_hrv == 2 || f->entry_hrv == 3) {
        const uint8_t lo = snes_read8(ctx, 0, uint16_t(f->entry_s + 1));
        const uint8_t hi = snes_read8(ctx, 0, uint16_t(f->entry_s + 2));
        const uint8_t bank = f->entry_hrv == 3 ? snes_read8(ctx, 0, uint16_t(f->entry_s + 3)) : ctx->PB;
        f->expected = uint32_t(bank) << 16 | uint16_t((hi << 8 | lo) + 1);
    } else {
        f->expected = 0xFFFFFFFF;
    }
    recomp_stack_set_top_entry_s(f->entry_s);
    return 0;
}

// Guard of a ROM instruction. Returns 0 to run it, else 1 with *exit set.
// Out of line: the common case below stays small where it is inlined.
[[gnu::noinline]] inline int gen_guard_full(snes_cpu_context* ctx, const gen_frame* f, uint32_t site,
                                            uint32_t rom_offset, uint32_t length, int32_t* exit) {
    recomp_watchdog_check();
    if (recomp_rom_map_check(site, rom_offset, length) == 0) {
        recomp_stack_pop1();
        *exit = interp_dispatch_fallback(ctx, gen_here(ctx, uint16_t(site)), site, f->entry_s, f->entry_hrv, 0);
        return 1;
    }
    if (deadline_diag(ctx) != 0) {
        recomp_stack_pop0();
        *exit = interp_trap_yield(ctx, gen_here(ctx, uint16_t(site)));
        return 1;
    }
    return 0;
}

// The guard as generated code runs it before every instruction. In the
// common case each check would only count (no refresh line, no wall-clock
// test, the site known to map, no yield due): that case does its
// bookkeeping here; any other runs the whole guard in order.
[[gnu::always_inline]] inline int gen_guard(snes_cpu_context* ctx, const gen_frame* f, uint32_t site,
                                           uint32_t rom_offset, uint32_t length, int32_t* exit) {
    if (recomp_watchdog_check_quiet() && rom_map_site_known(site, rom_offset, length) && deadline_quiet(ctx)) {
        recomp_watchdog_check();
        rom_map_last_site = site & 0xFFFFFF;
        return 0;
    }
    return gen_guard_full(ctx, f, site, rom_offset, length, exit);
}

// Guard of an instruction compiled from work RAM: its RAM guard record was
// checked when the body was chosen, so there are no ROM bytes to compare.
inline int gen_guard_wram(snes_cpu_context* ctx, uint32_t site, int32_t* exit) {
    recomp_watchdog_check();
    if (deadline_diag(ctx) != 0) {
        recomp_stack_pop0();
        *exit = interp_trap_yield(ctx, site);
        return 1;
    }
    return 0;
}

// Opens a body: `f` holds the frame values, `gen_exit` an early result.
#define GEN_ENTER(name, entry_address)                                         \
    gen_frame f;                                                               \
    int32_t gen_exit = 0;                                                      \
    if (gen_enter(ctx, name, entry_address, &f, &gen_exit) != 0) return gen_exit

// One guest instruction's guard and base charge.
#define GEN_STEP(site, rom_offset, length, cycles)                                       \
    do {                                                                                 \
        if (gen_guard(ctx, &f, site, rom_offset, length, &gen_exit) != 0) return gen_exit; \
        gen_charge(ctx, cycles);                                                         \
    } while (0)

#define GEN_STEP_WRAM(site, cycles)                                            \
    do {                                                                       \
        if (gen_guard_wram(ctx, site, &gen_exit) != 0) return gen_exit;        \
        gen_charge(ctx, cycles);                                               \
    } while (0)

// Conditional branch inside the body: a taken branch costs a cycle.
#define GEN_BRANCH(condition, label)                                           \
    do {                                                                       \
        if (condition) {                                                       \
            gen_charge_more(ctx, 1);                                           \
            goto label;                                                        \
        }                                                                      \
    } while (0)

// ---------------------------------------------------------------- calls

// A call site's callee for the live variant: the body, or the interpreter
// when the target has no body for these widths.
inline int32_t gen_call_variant(snes_cpu_context* ctx, compiled_body_fn body, uint32_t target, uint32_t site,
                                uint8_t return_size) {
    if (body != nullptr) return body(ctx);
    return interp_call_fallback_adjust(ctx, target, site, return_size, nullptr);
}

inline int32_t gen_call_select(snes_cpu_context* ctx, compiled_body_fn m0x0, compiled_body_fn m0x1,
                               compiled_body_fn m1x0, compiled_body_fn m1x1, uint32_t target, uint32_t site,
                               uint8_t return_size) {
    switch (variant_index(ctx) & 3) {
    case 0: return gen_call_variant(ctx, m0x0, target, site, return_size);
    case 1: return gen_call_variant(ctx, m0x1, target, site, return_size);
    case 2: return gen_call_variant(ctx, m1x0, target, site, return_size);
    default: return gen_call_variant(ctx, m1x1, target, site, return_size);
    }
}

// JSR abs at `site` to `address` in the program bank, after its step. The
// return address is the instruction's last byte.
inline int32_t gen_jsr(snes_cpu_context* ctx, uint32_t site, uint16_t address, compiled_body_fn m0x0,
                       compiled_body_fn m0x1, compiled_body_fn m1x0, compiled_body_fn m1x1) {
    const uint16_t ret = uint16_t(site + 2);
    gen_push8(ctx, uint8_t(ret >> 8));
    gen_push8(ctx, uint8_t(ret));
    ctx->host_return_valid = 2;
    return gen_call_select(ctx, m0x0, m0x1, m1x0, m1x1, gen_here(ctx, address), site, 2);
}

// JSL at `site` to the long `target`, after its step. PB comes back whatever
// the callee did.
inline int32_t gen_jsl(snes_cpu_context* ctx, uint32_t site, uint32_t target, compiled_body_fn m0x0,
                       compiled_body_fn m0x1, compiled_body_fn m1x0, compiled_body_fn m1x1) {
    const uint16_t ret = uint16_t(site + 3);
    gen_push8_wide(ctx, ctx->PB);
    gen_push8_wide(ctx, uint8_t(ret >> 8));
    gen_push8_wide(ctx, uint8_t(ret));
    gen_stack_page1(ctx);
    ctx->host_return_valid = 3;
    const uint8_t kept_pb = ctx->PB;
    ctx->PB = uint8_t(target >> 16);
    const int32_t r = gen_call_select(ctx, m0x0, m0x1, m1x0, m1x1, target & 0xFFFFFF, site, 3);
    ctx->PB = kept_pb;
    return r;
}

// A non-zero call result unwinds this frame too: one level less above.
#define GEN_CALL_RESULT(call)                                                  \
    do {                                                                       \
        const int32_t gen_r = (call);                                          \
        if (gen_r != 0) {                                                      \
            recomp_stack_pop1();                                               \
            return gen_r - 1;                                                  \
        }                                                                      \
    } while (0)

#define GEN_JSR(site, address, m0x0, m0x1, m1x0, m1x1) \
    GEN_CALL_RESULT(gen_jsr(ctx, site, address, m0x0, m0x1, m1x0, m1x1))
#define GEN_JSL(site, target, m0x0, m0x1, m1x0, m1x1) \
    GEN_CALL_RESULT(gen_jsl(ctx, site, target, m0x0, m0x1, m1x0, m1x1))

// ---------------------------------------------------------------- transfers

// Tail transfer: the callee adopts this frame's entry S and hrv through the
// pending marker and answers this body's caller; its result passes unchanged.
inline int32_t gen_tail(snes_cpu_context* ctx, const gen_frame* f, compiled_body_fn callee) {
    ctx->host_return_valid = f->entry_hrv;
    recomp_host_return_set(f->entry_s, f->entry_hrv);
    const int32_t r = callee(ctx);
    recomp_stack_pop1();
    return r;
}

#define GEN_TAIL(callee) return gen_tail(ctx, &f, callee)
#define GEN_TAIL_LONG(bank, callee)                                            \
    do {                                                                       \
        ctx->host_return_valid = f.entry_hrv;                                  \
        ctx->PB = (bank);                                                      \
        return gen_tail(ctx, &f, callee);                                      \
    } while (0)

// Jump into code without a body: the interpreter runs the rest of the routine.
inline int32_t gen_jump_no_body(snes_cpu_context* ctx, const gen_frame* f, uint32_t target, uint32_t site) {
    ctx->host_return_valid = f->entry_hrv;
    const int32_t r = interp_entry_fallback(ctx, target, site, f->entry_s, f->entry_hrv);
    recomp_stack_pop1();
    return r;
}

#define GEN_JMP_NO_BODY(site, address) return gen_jump_no_body(ctx, &f, gen_here(ctx, address), site)
#define GEN_JML_NO_BODY(site, target)                                          \
    do {                                                                       \
        ctx->host_return_valid = f.entry_hrv;                                  \
        ctx->PB = uint8_t((target) >> 16);                                     \
        return gen_jump_no_body(ctx, &f, (target), site);                      \
    } while (0)

// JMP (a,X) through a table of `count` words the generator read; `cases`
// holds the four variant bodies of each case (null: none for that width).
// An odd X does not select a case: the CPU reads the word at operand + X,
// which straddles two entries, so it goes the way of an index past the table.
inline int32_t gen_jump_table(snes_cpu_context* ctx, const gen_frame* f, uint32_t site, uint16_t operand,
                              const uint16_t* words, const compiled_body_fn (*cases)[4], uint32_t count) {
    ctx->host_return_valid = f->entry_hrv;
    const uint32_t k = ctx->X >> 1;
    if (k < count && (ctx->X & 1) == 0) {
        const compiled_body_fn body = cases[k][variant_index(ctx) & 3];
        if (body != nullptr) {
            recomp_host_return_set(f->entry_s, f->entry_hrv);
            const int32_t r = body(ctx);
            recomp_stack_pop1();
            return r;
        }
        return gen_jump_no_body(ctx, f, gen_here(ctx, words[k]), site);
    }
    recomp_stack_pop1();
    const uint16_t word = snes_read16(ctx, ctx->PB, uint16_t(operand + ctx->X));
    return interp_entry_fallback(ctx, gen_here(ctx, word), site, f->entry_s, f->entry_hrv);
}

#define GEN_JMP_TABLE(site, operand, words, cases, count) \
    return gen_jump_table(ctx, &f, site, operand, words, cases, count)

// An indirect jump the generator did not resolve: the interpreter runs the
// jump itself, charges its cycles and records where it went. Its step
// therefore charges 0 cycles, or the jump would be paid twice.
#define GEN_JMP_UNRESOLVED(site)                                                            \
    do {                                                                                    \
        recomp_stack_pop1();                                                                \
        return interp_dispatch_fallback(ctx, gen_here(ctx, uint16_t(site)), site, f.entry_s, \
                                        f.entry_hrv, 1);                                    \
    } while (0)

// ---------------------------------------------------------------- returns

inline int gen_s_at_or_above(uint16_t a, uint16_t b) { return int16_t(uint16_t(a - b)) >= 0; }

// RTS (n = 2) or RTL (n = 3) after its step: pulls the return address and
// decides where the guest goes.
inline int32_t gen_return(snes_cpu_context* ctx, const gen_frame* f, uint8_t n, uint32_t site) {
    const uint16_t s0 = ctx->S;
    uint8_t lo, hi, bank;
    if (n == 3) {
        lo = gen_pull8_wide(ctx);
        hi = gen_pull8_wide(ctx);
        bank = gen_pull8_wide(ctx);
        gen_stack_page1(ctx);
    } else {
        lo = gen_pull8(ctx);
        hi = gen_pull8(ctx);
        bank = ctx->PB;
    }
    const uint16_t s1 = ctx->S;
    const uint32_t t = uint32_t(bank) << 16 | uint16_t((hi << 8 | lo) + 1);
    const uint16_t s_after = uint16_t(f->entry_s + n);
    if (s0 == f->entry_s) {
        if (f->entry_hrv == n && t == f->expected) {
            recomp_stack_pop1();
            return 0;
        }
        if (f->entry_hrv == n && compiled_entry_available(ctx, t) == 0) {
            recomp_stack_pop1();
            return interp_call_fallback_checked(ctx, t, site);
        }
        recomp_stack_pop1();
        return compiled_entry_call(ctx, t, s_after, site);
    }
    const int32_t k = recomp_trap_ancestor(s0);
    if (k >= 0) {
        recomp_stack_pop1();
        return k;
    }
    const int above = gen_s_at_or_above(s0, f->entry_s);
    if (f->entry_hrv == n && t == f->expected && above) {
        recomp_stack_pop1();
        return 0;
    }
    if (interp_return_crosses_owner(s0, s1) != 0) {
        recomp_stack_pop0();
        return interp_trap_yield(ctx, t);
    }
    const int below = gen_s_at_or_above(f->entry_s, s0);
    // The owner test is asked at most once: S0 lies above or below entry S.
    if ((above || below) && interp_owner_frames_flat() != 0) {
        recomp_stack_pop1();
        return interp_call_fallback_checked(ctx, t, site);
    }
    if (!below) {
        recomp_stack_pop1();
        return compiled_entry_call(ctx, t, s_after, site);
    }
    if (s1 != f->entry_s && gen_s_at_or_above(s1, f->entry_s)) {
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

#define GEN_RTS(site) return gen_return(ctx, &f, 2, site)
#define GEN_RTL(site) return gen_return(ctx, &f, 3, site)

// ---------------------------------------------------------------- block move

// MVN after its step (7 cycles charged): one byte per pass, the deadline
// tested between bytes so a long move can yield mid-way and the interpreter
// resume it at the instruction. Returns 0 when done, else 1 with *exit set.
inline int gen_mvn(snes_cpu_context* ctx, uint32_t site, uint8_t destination_bank, uint8_t source_bank,
                   int32_t* exit) {
    ctx->DB = destination_bank;
    for (;;) {
        snes_write8(ctx, destination_bank, ctx->Y, snes_read8(ctx, source_bank, ctx->X));
        ctx->X = uint16_t(ctx->X + 1);
        ctx->Y = uint16_t(ctx->Y + 1);
        if (ctx->flag_x != 0) {
            ctx->X &= 0x00FF;
            ctx->Y &= 0x00FF;
        }
        ctx->A = uint16_t(ctx->A - 1);
        if (ctx->A == 0xFFFF) return 0;
        if (deadline_diag(ctx) != 0) {
            recomp_stack_pop0();
            *exit = interp_trap_yield(ctx, gen_here(ctx, uint16_t(site)));
            return 1;
        }
        gen_charge_more(ctx, 7);
    }
}

#define GEN_MVN(site, destination_bank, source_bank)                                          \
    do {                                                                                      \
        if (gen_mvn(ctx, site, destination_bank, source_bank, &gen_exit) != 0) return gen_exit; \
    } while (0)
