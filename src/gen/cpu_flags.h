// The three status and accumulator helpers every generated body uses. The
// flag bytes are the status; P is a copy rebuilt only where an instruction
// needs it (PHP, REP, SEP, XCE into emulation mode).
#pragma once
#include <cstdint>

#include "runtime/cpu/cpu_context.h"

// P from the flag bytes (E takes no part).
inline void cpu_pack_p(snes_cpu_context* ctx) {
    ctx->P = uint8_t((ctx->flag_n != 0) << 7 | (ctx->flag_v != 0) << 6 | (ctx->flag_m != 0) << 5 |
                     (ctx->flag_x != 0) << 4 | (ctx->flag_d != 0) << 3 | (ctx->flag_i != 0) << 2 |
                     (ctx->flag_z != 0) << 1 | (ctx->flag_c != 0));
}

// The flag bytes from P; 8-bit index registers lose their high bytes.
inline void cpu_unpack_p(snes_cpu_context* ctx) {
    const uint8_t p = ctx->P;
    ctx->flag_m = (p >> 5) & 1;
    ctx->flag_x = (p >> 4) & 1;
    ctx->flag_c = p & 1;
    ctx->flag_z = (p >> 1) & 1;
    ctx->flag_i = (p >> 2) & 1;
    ctx->flag_d = (p >> 3) & 1;
    ctx->flag_v = (p >> 6) & 1;
    ctx->flag_n = (p >> 7) & 1;
    if (ctx->flag_x != 0) {
        ctx->X &= 0x00FF;
        ctx->Y &= 0x00FF;
    }
}

// Accumulator write under the live M flag: an 8-bit accumulator keeps B.
inline void cpu_set_a(snes_cpu_context* ctx, uint16_t value) {
    if (ctx->flag_m != 0) {
        ctx->A = uint16_t((ctx->A & 0xFF00) | (value & 0x00FF));
    } else {
        ctx->A = value;
    }
}
