// The stream decompressor ($00:AA63, one 1 KiB literal chunk) and the colour
// block copy ($00:A694, 64 words) run as bodies and in the interpreter
// through the bridge: host time per guest instruction of each, and their
// ratio ("speedup", goal at least 4).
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
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/gen_frame.h"
#include "tests/gen/bank00_a400/colour_block_copy_listing.h"
#include "tests/gen/bank00_a400/decompressor_listing.h"

namespace {

// Guest instructions of one run: the prologue, the chunk head, header and
// dispatch, 8 per literal byte, the jump back, the end marker and return.
constexpr uint64_t decompress_instructions = 8 + 3 + 3 + 17 + 8 + 8 * 1024 + 1 + 5;
// 14 before the loop, 5 per word, the return.
constexpr uint64_t copy_instructions = 14 + 5 * 64 + 1;

const compiled_entry bench_entries[] = {
    {0x00A694, {}, {bank_00_A694_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0x00AA63, {}, {bank_00_AA63_M0X0, nullptr, nullptr, nullptr}, 0, {}},
};
const ram_guard_record bench_guards[] = {{0xFFFFFFFF, 0, 0}};

// A 64 KiB LoROM image: bank $00 $8000-$FFFF holds the routines at their
// addresses (ROM offset = address - $8000), bank $01 $8000 the data.
struct bench_machine {
    std::vector<uint8_t> rom;
    program_module module{};

    bench_machine() : rom(0x10000, 0x00) {
        const std::vector<uint8_t> copy = colour_block_copy_listing();
        const std::vector<uint8_t> decompress = decompressor_listing();
        memcpy(rom.data() + 0x2694, copy.data(), copy.size());
        memcpy(rom.data() + 0x2A55, decompress.data(), decompress.size());
        std::vector<uint8_t> stream = {0xE3, 0xFF};
        for (int i = 0; i < 1024; i++) stream.push_back(uint8_t(i * 5));
        stream.push_back(0xFF);
        memcpy(rom.data() + 0x8000, stream.data(), stream.size());
        snes_sys = snes_system_init(wram);
        cart_load(snes_sys->cart, cart_type_lorom, rom.data(), uint32_t(rom.size()), 0);
        snes_cpu_context_init(&main_cpu_context, wram);
        module.module_id = "bench_bank00_a400";
        module.module_label = "";
        sha256(rom.data(), rom.size(), module.source_rom_sha256);
        compiled_entry_bind(&module, module.source_rom_sha256);
        compiled_entry_override_set(bench_entries, 2, bench_guards, 1);
    }
};

bench_machine& machine() {
    static bench_machine m;
    return m;
}

// As the interpreter leaves the context right after a JSL at $00:9000:
// M0X0, DB $7E, source $01:8000.
snes_cpu_context* ready_context(uint16_t y) {
    machine();
    snes_cpu_context* ctx = &main_cpu_context;
    ctx->flag_e = 0;
    ctx->flag_m = 0;
    ctx->flag_x = 0;
    ctx->flag_d = 0;
    ctx->flag_i = 1;
    cpu_pack_p(ctx);
    ctx->PB = 0;
    ctx->DB = 0x7E;
    ctx->D = 0;
    ctx->A = 0x8000;
    ctx->X = 0x0001;
    ctx->Y = y;
    ctx->S = 0x01FF;
    gen_push8(ctx, 0x00);
    gen_push8(ctx, 0x90);
    gen_push8(ctx, 0x03);
    recomp_watchdog_reset();
    return ctx;
}

uint64_t run_compiled(uint32_t entry, uint16_t y) {
    snes_cpu_context* ctx = ready_context(y);
    const uint64_t start = clock_ns();
    compiled_entry_call_value(ctx, entry, 3);
    return clock_ns() - start;
}

uint64_t run_interpreted(uint32_t entry, uint16_t y) {
    snes_cpu_context* ctx = ready_context(y);
    const uint64_t start = clock_ns();
    interp_bridge_enter(ctx, entry, ctx->S, nullptr, nullptr, interp_mode_nested, 0);
    return clock_ns() - start;
}

// Both forms alternately; host nanoseconds per guest instruction and ratio.
void speedup(benchmark::State& state, uint32_t entry, uint16_t y, uint64_t instructions) {
    uint64_t compiled_ns = 0;
    uint64_t interpreted_ns = 0;
    for (auto _ : state) {
        compiled_ns += run_compiled(entry, y);
        interpreted_ns += run_interpreted(entry, y);
    }
    const double runs = double(state.iterations()) * double(instructions);
    state.counters["compiled_ns_per_insn"] = double(compiled_ns) / runs;
    state.counters["interpreted_ns_per_insn"] = double(interpreted_ns) / runs;
    state.counters["speedup"] = compiled_ns != 0 ? double(interpreted_ns) / double(compiled_ns) : 0.0;
}

// Output to $7E:2000.
void BM_decompress_1k_literal(benchmark::State& state) { speedup(state, 0x00AA63, 0x2000, decompress_instructions); }
BENCHMARK(BM_decompress_1k_literal);

// 64 words from colour 0.
void BM_colour_block_copy_64(benchmark::State& state) { speedup(state, 0x00A694, 0x0040, copy_instructions); }
BENCHMARK(BM_colour_block_copy_64);

}  // namespace
