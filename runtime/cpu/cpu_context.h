// The 65816 register block that generated code, the interpreter bridge, the
// frame driver and the memory bus all work on; one global instance.
#pragma once
#include <cstddef>
#include <cstdint>

struct snes_cpu_context {
    uint16_t A;
    uint16_t X;
    uint16_t Y;
    uint16_t S;
    uint16_t D;
    uint8_t DB;
    uint8_t PB;
    // 2 after JSR, 3 after JSL, 0 when no return address was pushed for the
    // compiled frame being entered.
    uint8_t host_return_valid;
    uint8_t P;  // packed: C Z I D X M V N from bit 0
    uint8_t flag_m;
    uint8_t flag_x;
    uint8_t flag_e;
    uint8_t flag_n;
    uint8_t flag_v;
    uint8_t flag_z;
    uint8_t flag_c;
    uint8_t flag_i;
    uint8_t flag_d;
    uint8_t open_bus;  // last value seen on the data bus
    uint8_t* wram;     // the 131,072-byte work RAM
    uint64_t cpu_cycles;
    uint64_t master_clock;      // CPU time in master cycles
    uint64_t insn_start_clock;  // master_clock when the current instruction began
};

static_assert(offsetof(snes_cpu_context, DB) == 10);
static_assert(offsetof(snes_cpu_context, P) == 13);
static_assert(offsetof(snes_cpu_context, flag_m) == 14);
static_assert(offsetof(snes_cpu_context, open_bus) == 23);
static_assert(offsetof(snes_cpu_context, wram) == 24);
static_assert(offsetof(snes_cpu_context, master_clock) == 40);
static_assert(sizeof(snes_cpu_context) == 56);

extern snes_cpu_context main_cpu_context;

// Every generated function: one context argument, a signed 32-bit result.
using compiled_body_fn = int32_t (*)(snes_cpu_context* ctx);

// Result that unwinds every native level up to the bridge or frame driver.
constexpr int32_t yield_code = 0x40000000;

// Power-on values: A = X = Y = 0, S = $01FF, P = $34 (M, X, E, I set),
// open bus 0, all clocks 0, wram bound.
void snes_cpu_context_init(snes_cpu_context* ctx, uint8_t* wram);

// P from the nine flag bytes (E is not part of P).
inline void cpu_context_pack_p(snes_cpu_context* ctx) {
    ctx->P = uint8_t((ctx->flag_c != 0) | (ctx->flag_z != 0) << 1 | (ctx->flag_i != 0) << 2 |
                     (ctx->flag_d != 0) << 3 | (ctx->flag_x != 0) << 4 | (ctx->flag_m != 0) << 5 |
                     (ctx->flag_v != 0) << 6 | (ctx->flag_n != 0) << 7);
}

// Host-owned interpreter runs in progress (cleared at every frame start).
extern int32_t host_nesting_counter;
int host_nesting_active();
void host_nesting_enter();
// Never below 0.
void host_nesting_leave();

// Selects the body of a compiled entry: (M << 1) | X, 0..3.
inline int variant_index(const snes_cpu_context* ctx) { return (ctx->flag_m << 1) | ctx->flag_x; }

