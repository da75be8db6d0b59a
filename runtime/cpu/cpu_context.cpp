/*
 * Holds the single global CPU register block with its power-on setup, and a count of nested host
 * interpreter runs that never drops below zero.
 */
#include "runtime/cpu/cpu_context.h"

snes_cpu_context main_cpu_context;

void snes_cpu_context_init(snes_cpu_context* ctx, uint8_t* wram) {
    *ctx = snes_cpu_context{};
    ctx->S = 0x01FF;
    // $34 sets bits 2, 4 and 5 (I, X, M), matching the flag bytes set next; E is not part of P.
    ctx->P = 0x34;
    ctx->flag_m = 1;
    ctx->flag_x = 1;
    ctx->flag_e = 1;
    ctx->flag_i = 1;
    ctx->wram = wram;
}

int32_t host_nesting_counter = 0;

int host_nesting_active() { return host_nesting_counter != 0 ? 1 : 0; }

void host_nesting_enter() { host_nesting_counter++; }

void host_nesting_leave() {
    if (host_nesting_counter > 0) host_nesting_counter--;
}
