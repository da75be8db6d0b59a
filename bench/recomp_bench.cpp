// The same guest routine run as a hand-written body in the generated form and
// in the interpreter through the bridge: host time per guest instruction.
// "speedup" is interpreted time over compiled time; the goal is at least 4.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime/cart.h"
#include "runtime/compiled_entry.h"
#include "runtime/cpu_context.h"
#include "runtime/hash.h"
#include "runtime/interp.h"
#include "runtime/interp_bridge.h"
#include "runtime/program_module.h"
#include "runtime/recomp_stack.h"
#include "runtime/snes_system.h"
#include "tests/runtime/recomp_body_style.h"

namespace {

// $00:8000, 8-bit registers: 64 passes of INC $10 / DEX / BNE, then RTS.
const uint8_t loop_routine[] = {
    0xA2, 0x40,  // $8000 LDX #$40
    0xE6, 0x10,  // $8002 INC $10
    0xCA,        // $8004 DEX
    0xD0, 0xFB,  // $8005 BNE $8002
    0x60,        // $8007 RTS
};
constexpr uint64_t routine_instructions = 1 + 64 * 3 + 1;

int32_t bank_00_8000_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8000_M1X1";
    BODY_ENTER(name, 0x8000);
    GUARD(0x008000, 0x0000, 2, 2);
    ctx->X = 0x40;
    set_nz8(ctx, 0x40);
    do {
        GUARD(0x008002, 0x0002, 2, 5);
        inc_dp8(ctx, 0x10);
        GUARD(0x008004, 0x0004, 1, 2);
        dex8(ctx);
        GUARD(0x008005, 0x0005, 2, 2);
        if (ctx->flag_z == 0) body_charge(ctx, 1);
    } while (ctx->flag_z == 0);
    GUARD(0x008007, 0x0007, 1, 6);
    RETURN(2, 0x008007);
}

const compiled_entry bench_entries[] = {
    {0x008000, {}, {nullptr, nullptr, nullptr, bank_00_8000_M1X1}, 0, {}},
};
const ram_guard_record bench_guards[] = {{0xFFFFFFFF, 0, 0}};

struct bench_machine {
    std::vector<uint8_t> rom;
    program_module module{};

    bench_machine() : rom(0x8000, 0xFF) {
        memcpy(rom.data(), loop_routine, sizeof loop_routine);
        snes_sys = snes_system_init(wram);
        cart_load(snes_sys->cart, cart_type_lorom, rom.data(), uint32_t(rom.size()), 0);
        snes_cpu_context_init(&main_cpu_context, wram);
        module.module_id = "bench_loop";
        module.module_label = "";
        sha256(rom.data(), rom.size(), module.source_rom_sha256);
        compiled_entry_bind(&module, module.source_rom_sha256);
        compiled_entry_override_set(bench_entries, 1, bench_guards, 1);
    }
};

bench_machine& machine() {
    static bench_machine m;
    return m;
}

// As the interpreter leaves the context right after a JSR at $00:9000.
snes_cpu_context* ready_context() {
    machine();
    snes_cpu_context* ctx = &main_cpu_context;
    ctx->flag_e = 0;
    ctx->flag_m = 1;
    ctx->flag_x = 1;
    ctx->PB = 0;
    ctx->S = 0x01FF;
    push8(ctx, 0x90);
    push8(ctx, 0x02);
    recomp_watchdog_reset();
    return ctx;
}

uint64_t run_compiled() {
    snes_cpu_context* ctx = ready_context();
    const uint64_t start = clock_ns();
    compiled_entry_call_value(ctx, 0x008000, 2);
    return clock_ns() - start;
}

uint64_t run_interpreted() {
    snes_cpu_context* ctx = ready_context();
    const uint64_t start = clock_ns();
    interp_bridge_enter(ctx, 0x008000, ctx->S, nullptr, nullptr, interp_mode_nested, 0);
    return clock_ns() - start;
}

void report(benchmark::State& state) {
    state.counters["guest_insn_per_s"] =
        benchmark::Counter(double(routine_instructions), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_routine_compiled(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run_compiled());
    report(state);
}
BENCHMARK(BM_routine_compiled);

void BM_routine_interpreted(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run_interpreted());
    report(state);
}
BENCHMARK(BM_routine_interpreted);

// Both forms alternately; host nanoseconds per guest instruction of each and
// their ratio.
void BM_routine_speedup(benchmark::State& state) {
    uint64_t compiled_ns = 0;
    uint64_t interpreted_ns = 0;
    for (auto _ : state) {
        compiled_ns += run_compiled();
        interpreted_ns += run_interpreted();
    }
    const double runs = double(state.iterations()) * double(routine_instructions);
    state.counters["compiled_ns_per_insn"] = double(compiled_ns) / runs;
    state.counters["interpreted_ns_per_insn"] = double(interpreted_ns) / runs;
    state.counters["speedup"] = compiled_ns != 0 ? double(interpreted_ns) / double(compiled_ns) : 0.0;
}
BENCHMARK(BM_routine_speedup);

}  // namespace
