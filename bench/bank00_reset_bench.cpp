// The reset routine at $00:8000 as a compiled body and in the interpreter,
// on a synthetic SA-1 image holding its listing, from entry to the main
// program's first return: host time of one whole run of each and their
// ratio ("speedup"). The three block moves (65,772 bytes) dominate both.
#include <benchmark/benchmark.h>

#include "runtime/cart/cart_load.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/interp/interp.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_system.h"
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/gen_frame.h"
#include "tests/gen/bank00/reset_listing.h"

namespace {

struct bench_machine {
    sa1_test_image image;
    bench_machine() {
        place_reset(image);
        snes_sys = snes_system_init(wram);
        snes_load(snes_sys, image.bytes.data(), int32_t(image.bytes.size()));
        snes_system_reset(snes_sys, true);
        snes_cpu_context_init(&main_cpu_context, wram);
    }
};

bench_machine& machine() {
    static bench_machine m;
    return m;
}

// As the interpreter leaves the context right after a JSR at $00:8FFD, with
// 16-bit registers and S = $1FFF after the push.
snes_cpu_context* ready_context() {
    machine();
    snes_cpu_context* ctx = &main_cpu_context;
    ctx->flag_e = 0;
    ctx->flag_m = 0;
    ctx->flag_x = 0;
    ctx->flag_i = 1;
    ctx->flag_d = 0;
    cpu_pack_p(ctx);
    ctx->PB = 0;
    ctx->DB = 0;
    ctx->D = 0;
    ctx->S = 0x2001;
    gen_push8(ctx, 0x8F);
    gen_push8(ctx, 0xFF);
    snes_write8(ctx, 0x00, 0x2226, 0x80);  // BW-RAM writable
    recomp_watchdog_reset();
    return ctx;
}

uint64_t run_compiled() {
    snes_cpu_context* ctx = ready_context();
    ctx->host_return_valid = 2;
    const uint64_t start = clock_ns();
    I_RESET_M0X0(ctx);
    return clock_ns() - start;
}

uint64_t run_interpreted() {
    snes_cpu_context* ctx = ready_context();
    const uint64_t start = clock_ns();
    interp_bridge_enter(ctx, 0x008000, ctx->S, nullptr, nullptr, interp_mode_nested, 0);
    return clock_ns() - start;
}

void BM_reset_routine_speedup(benchmark::State& state) {
    uint64_t compiled_ns = 0;
    uint64_t interpreted_ns = 0;
    for (auto _ : state) {
        compiled_ns += run_compiled();
        interpreted_ns += run_interpreted();
    }
    const double runs = double(state.iterations());
    state.counters["compiled_us_per_run"] = double(compiled_ns) / runs / 1000.0;
    state.counters["interpreted_us_per_run"] = double(interpreted_ns) / runs / 1000.0;
    state.counters["speedup"] = compiled_ns != 0 ? double(interpreted_ns) / double(compiled_ns) : 0.0;
}
BENCHMARK(BM_reset_routine_speedup)->Unit(benchmark::kMillisecond);

}  // namespace
