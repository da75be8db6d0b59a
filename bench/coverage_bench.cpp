// Host time per interpreted guest instruction through the bridge's run loop
// with coverage capture off and on, alternately in one run. Goal: "ratio"
// (on over off) at most 1.5. "off_ns_per_insn" compares with the
// interpreter bench's CPU-bus figure.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "diagnostics/coverage/coverage_capture.h"
#include "diagnostics/coverage/coverage_machine_hooks.h"
#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/interp/interp.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_system.h"

namespace {

// $00:8000, 8-bit registers: 255 passes of INC $10 / DEX / BNE, then RTS.
const uint8_t loop_routine[] = {
    0xA2, 0xFF,  // $8000 LDX #$FF
    0xE6, 0x10,  // $8002 INC $10
    0xCA,        // $8004 DEX
    0xD0, 0xFB,  // $8005 BNE $8002
    0x60,        // $8007 RTS
};
constexpr uint64_t routine_instructions = 1 + 255 * 3 + 1;

struct bench_machine {
    std::vector<uint8_t> rom;

    bench_machine() : rom(0x8000, 0xFF) {
        memcpy(rom.data(), loop_routine, sizeof loop_routine);
        snes_sys = snes_system_init(wram);
        cart_load(snes_sys->cart, cart_type_lorom, rom.data(), uint32_t(rom.size()), 0);
        snes_cpu_context_init(&main_cpu_context, wram);
    }
};

// As the interpreter leaves the context right after a JSR at $00:9000.
snes_cpu_context* ready_context() {
    static bench_machine machine;
    snes_cpu_context* ctx = &main_cpu_context;
    ctx->flag_e = 0;
    ctx->flag_m = 1;
    ctx->flag_x = 1;
    ctx->PB = 0;
    ctx->S = 0x01FF;
    wram[0x01FF] = 0x90;
    wram[0x01FE] = 0x02;
    ctx->S = 0x01FD;
    recomp_watchdog_reset();
    return ctx;
}

uint64_t run_interpreted(int capture) {
    coverage_install_machine_hooks();
    tier2_set_launch(0, -1, capture);
    snes_cpu_context* ctx = ready_context();
    const uint64_t start = clock_ns();
    interp_bridge_enter(ctx, 0x008000, ctx->S, nullptr, nullptr, interp_mode_nested, 0);
    return clock_ns() - start;
}

void BM_interp_capture_off_and_on(benchmark::State& state) {
    uint64_t off_ns = 0;
    uint64_t on_ns = 0;
    for (auto _ : state) {
        off_ns += run_interpreted(0);
        on_ns += run_interpreted(1);
    }
    tier2_set_launch(0, -1, 0);
    const double instructions = double(state.iterations()) * double(routine_instructions);
    state.counters["off_ns_per_insn"] = double(off_ns) / instructions;
    state.counters["on_ns_per_insn"] = double(on_ns) / instructions;
    state.counters["ratio"] = off_ns != 0 ? double(on_ns) / double(off_ns) : 0.0;
}
BENCHMARK(BM_interp_capture_off_and_on);

}  // namespace
