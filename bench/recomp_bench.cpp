// The same guest routine run as a body on the generated-code helpers and in
// the interpreter through the bridge: host time per guest instruction.
// "speedup" is interpreted time over compiled time; the goal is at least 8.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime/cart/cart.h"
#include "runtime/recomp/compiled_entry.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/hash.h"
#include "runtime/interp/interp.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/program_module.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_system.h"
#include "src/gen/gen_frame.h"

namespace {

// $00:8000, entered with 8-bit registers: 64 passes of a 16-bit
// load / add / store / logic / shift / indexed store loop, then RTS.
const uint8_t loop_routine[] = {
    0xC2, 0x30,        // $8000 REP #$30
    0xA2, 0x40, 0x00,  // $8002 LDX #$0040
    0xA5, 0x10,        // $8005 LDA $10
    0x18,              // $8007 CLC
    0x7D, 0x00, 0x10,  // $8008 ADC $1000,X
    0x85, 0x10,        // $800B STA $10
    0x49, 0x5A, 0x5A,  // $800D EOR #$5A5A
    0x0A,              // $8010 ASL A
    0x9D, 0x00, 0x10,  // $8011 STA $1000,X
    0xCA,              // $8014 DEX
    0xD0, 0xEE,        // $8015 BNE $8005
    0xE2, 0x30,        // $8017 SEP #$30
    0x60,              // $8019 RTS
};
constexpr uint64_t routine_instructions = 2 + 64 * 8 + 2;

int32_t bank_00_8000_M1X1(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_8000_M1X1", 0x8000);
    GEN_STEP(0x008000, 0x0000, 2, 3);
    gen_rep(ctx, 0x30);
    GEN_STEP(0x008002, 0x0002, 3, 3);
    gen_ldx16(ctx, 0x0040);
loop_8005:
    GEN_STEP(0x008005, 0x0005, 2, 4);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x10)));
    GEN_STEP(0x008007, 0x0007, 1, 2);
    gen_clc(ctx);
    GEN_STEP(0x008008, 0x0008, 3, 5);
    gen_adc16(ctx, gen_read16(ctx, gen_ea_abs_x(ctx, 0x1000)));
    GEN_STEP(0x00800B, 0x000B, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0x10), ctx->A);
    GEN_STEP(0x00800D, 0x000D, 3, 3);
    gen_eor16(ctx, 0x5A5A);
    GEN_STEP(0x008010, 0x0010, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    GEN_STEP(0x008011, 0x0011, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x1000), ctx->A);
    GEN_STEP(0x008014, 0x0014, 1, 2);
    gen_dex(ctx);
    GEN_STEP(0x008015, 0x0015, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, loop_8005);
    GEN_STEP(0x008017, 0x0017, 2, 3);
    gen_sep(ctx, 0x30);
    GEN_STEP(0x008019, 0x0019, 1, 6);
    GEN_RTS(0x008019);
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
    gen_push8(ctx, 0x90);
    gen_push8(ctx, 0x02);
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
