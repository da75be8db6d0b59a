// Three routines of the game's bank $00 $8B00-$97FF as compiled bodies and
// in the interpreter, on a synthetic SA-1 image holding their listings: the
// BG1 layer set-up at $00:95BC, the HDMA commit at $00:937C with both
// blocks pending, and a flush of 63 queued slots through the ring. Host
// time per guest instruction; "speedup" is interpreted time over compiled
// time, the goal at least 4.
#include <benchmark/benchmark.h>

#include "runtime/cart/cart_load.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/interp/interp.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_system.h"
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/bank00_8b00/bodies.h"
#include "tests/gen/bank00/dma_ring_code.h"
#include "tests/gen/bank00_8b00/bank00_8b00_listings.h"

namespace {

struct bench_machine {
    sa1_test_image image = flush_image();
    bench_machine() {
        place_hdma_commit(image);
        place_layer_routine(image, layer_listings[0]);
        snes_sys = snes_system_init(wram);
        snes_load(snes_sys, image.bytes.data(), int32_t(image.bytes.size()));
        snes_system_reset(snes_sys, true);
        snes_cpu_context_init(&main_cpu_context, wram);
        snes_write8(&main_cpu_context, 0x00, 0x2226, 0x80);
        // Every slot: two bytes from work RAM to a VRAM word.
        for (uint32_t k = 0; k < 64; k++) {
            const uint8_t bytes[8] = {0, 0x02, 0x00, uint8_t(2 * k), 0x10, 0x7E, uint8_t(k), 0x20};
            for (uint32_t i = 0; i < 8; i++)
                snes_write8(&main_cpu_context, 0x00, uint16_t(0x6100 + 8 * k + i), bytes[i]);
        }
    }
};

bench_machine& machine() {
    static bench_machine m;
    return m;
}

enum class routine { layer, hdma, flush };

struct routine_info {
    uint32_t address;
    compiled_body_fn body;
    uint8_t return_size;
    uint64_t instructions;
};

// The layer routine's 39; the commit's 34 with both blocks; the flush of
// slots 1-63: its entry road (18), 63 blocks of 18 and the ring exit (5).
routine_info info(routine r) {
    switch (r) {
    case routine::layer: return {0x0095BC, bank_00_95BC_M0X0, 3, 39};
    case routine::hdma: return {0x00937C, bank_00_937C_M1X0, 2, 34};
    default: return {0x0085D1, bank_00_85D1_M0X1, 2, 18 + 63 * 18 + 5};
    }
}

// As the interpreter leaves the context right after the routine's call.
snes_cpu_context* ready_context(routine r) {
    machine();
    snes_cpu_context* ctx = &main_cpu_context;
    ctx->flag_e = 0;
    ctx->flag_m = 0;
    ctx->flag_x = r == routine::flush ? 1 : 0;
    ctx->flag_d = 0;
    ctx->flag_i = 1;
    cpu_pack_p(ctx);
    ctx->PB = 0;
    ctx->DB = r == routine::layer ? 0x7E : 0x00;
    ctx->D = 0;
    ctx->S = 0x1FF0;
    ctx->A = 0x0001;
    ctx->X = r == routine::flush ? 0x0000 : 0x5000;
    ctx->Y = r == routine::flush ? 0x0000 : 0x7F00;
    if (info(r).return_size == 3) gen_push8(ctx, 0x00);
    gen_push8(ctx, 0x8F);
    gen_push8(ctx, 0xFF);
    // HDMA: both blocks pending for channels 2 and 5, HDMAEN written.
    wram[0x05] = 0x24;
    wram[0x10] = 0x20;
    wram[0x11] = 0x43;
    wram[0x12] = 0x50;
    wram[0x13] = 0x43;
    wram[0x4C] = 0x00;
    // The ring: slots 1-63 queued.
    wram[0x1A] = 0x08;
    wram[0x1B] = 0x00;
    wram[0x1C] = 0x00;
    wram[0x1D] = 0x00;
    recomp_watchdog_reset();
    return ctx;
}

uint64_t run_compiled(routine r) {
    snes_cpu_context* ctx = ready_context(r);
    ctx->host_return_valid = info(r).return_size;
    const uint64_t start = clock_ns();
    info(r).body(ctx);
    return clock_ns() - start;
}

uint64_t run_interpreted(routine r) {
    snes_cpu_context* ctx = ready_context(r);
    const uint64_t start = clock_ns();
    interp_bridge_enter(ctx, info(r).address, ctx->S, nullptr, nullptr, interp_mode_nested, 0);
    return clock_ns() - start;
}

void speedup(benchmark::State& state, routine r) {
    uint64_t compiled_ns = 0;
    uint64_t interpreted_ns = 0;
    for (auto _ : state) {
        compiled_ns += run_compiled(r);
        interpreted_ns += run_interpreted(r);
    }
    const double runs = double(state.iterations()) * double(info(r).instructions);
    state.counters["compiled_ns_per_insn"] = double(compiled_ns) / runs;
    state.counters["interpreted_ns_per_insn"] = double(interpreted_ns) / runs;
    state.counters["speedup"] = compiled_ns != 0 ? double(interpreted_ns) / double(compiled_ns) : 0.0;
}

void BM_bg1_layer_setup_speedup(benchmark::State& state) { speedup(state, routine::layer); }
BENCHMARK(BM_bg1_layer_setup_speedup);

void BM_hdma_commit_speedup(benchmark::State& state) { speedup(state, routine::hdma); }
BENCHMARK(BM_hdma_commit_speedup);

void BM_ring_flush_63_slots_speedup(benchmark::State& state) { speedup(state, routine::flush); }
BENCHMARK(BM_ring_flush_63_slots_speedup);

}  // namespace
