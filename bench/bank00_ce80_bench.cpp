// The multitap test ($01:8611, no multitap) and the PPU shadow reload
// ($C1:2FED, full path) as bodies and in the interpreter through the bridge:
// host time per guest instruction and the ratio ("speedup", goal at least 4);
// and the boot-ROM upload ($00:DE47) of a 4 KiB block list against the sound
// CPU model: host time per byte sent and the ratio (goal at least 2, the
// port waits bound it).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime/apu/apu.h"
#include "runtime/cart/cart_load.h"
#include "runtime/recomp/compiled_entry.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/hash.h"
#include "runtime/interp/interp.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/program_module.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_system.h"
#include "src/gen/bank00_ce80/bodies.h"
#include "src/gen/bank01_c1/bodies.h"
#include "src/gen/gen_frame.h"
#include "tests/support/asm65816.h"
#include "tests/support/sa1_test_image.h"

namespace {

// PHB .. STA $4016 (9), two sampling loops (1 + 8 x 10 each), the latch
// release, the two port tests without a multitap (6), the end (5).
constexpr uint64_t multitap_instructions = 9 + 81 + 1 + 81 + 6 + 5;
// Gate (5), colour DMA (15), BG1 base (2), scroll test (2), shadow scroll
// (9), register loads (28), end (3).
constexpr uint64_t reload_instructions = 5 + 15 + 2 + 2 + 9 + 28 + 3;
// Only the four 1 KiB payloads count toward this total. The headers and the 8-byte closing program
// do not.
constexpr uint32_t upload_bytes = 4096;

// Each body sits in the slot that matches its mode suffix: the M0X0 bodies go first and the
// reload's M1X0 body goes third. The count 3 given to compiled_entry_override_set matches these
// rows.
const compiled_entry bench_entries[] = {
    {0x00DE47, {}, {bank_00_DE47_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0x018611, {}, {bank_01_8611_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0xC12FED, {}, {nullptr, nullptr, bank_C1_2FED_M1X0, nullptr}, 0, {}},
};
const ram_guard_record bench_guards[] = {{0xFFFFFFFF, 0, 0}};

// The routines' guest bytes, assembled as the tests do.
std::vector<uint8_t> multitap_bytes() {
    // Assembles the multitap test. PEA/PLB/PLB sets DB to $00. $4016 is cleared, set to 1 for the
    // first eight-pass loop, and cleared again for the second.
    asm_listing l(0x018611);
    l.line("PHB");
    l.line("PEA", am::abs, 0x0000);
    l.line("PLB");
    l.line("PLB");
    l.line("SEP", am::imm, 0x30);
    l.line("STZ", am::dp, 0x08);
    l.line("STZ", am::abs, 0x4016);
    l.line("LDA", am::imm, 0x01);
    l.line("STA", am::abs, 0x4016);
    for (uint8_t first : {0x00, 0x04}) {
        if (first == 0x04) l.line("STZ", am::abs, 0x4016);
        l.line("LDX", am::imm, 0x08);
        // here() is read before the body so that BNE can branch back to it. Each pass is 2 × 4 +
        // DEX + BNE = 10 instructions, and LDX adds 1, giving 81 per loop.
        const uint32_t loop = l.here();
        for (uint8_t k = 0; k < 2; k++) {
            l.line("LDA", am::abs, 0x4016u + k);
            l.line("LSR");
            l.line("LSR");
            // Bit 1 of each port is shifted in by LSR, LSR, ROL. The first loop fills $00 and $02,
            // and the second fills $04 and $06.
            l.line("ROL", am::dp, uint32_t(first + 2 * k));
        }
        l.line("DEX");
        l.line("BNE", am::rel, loop);
    }
    for (uint8_t k = 0; k < 2; k++) {
        // $865C is the start of the port-2 test and $866E is the REP after it, so a failed test
        // skips only that port's flag write. With no multitap, each port runs LDA, CMP, BNE.
        const uint16_t next = k == 0 ? 0x865C : 0x866E;
        l.line("LDA", am::dp, 2u * k);
        l.line("CMP", am::imm, 0xFF);
        l.line("BNE", am::rel, next);
        l.line("LDA", am::dp, 4u + 2 * k);
        l.line("CMP", am::imm, 0xFF);
        l.line("BEQ", am::rel, next);
        l.line("LDA", am::imm, k == 0 ? 0x80u : 0x40u);
        // The OR keeps port 1's $80, so both flags can be set together.
        if (k == 1) l.line("ORA", am::dp, 0x08);
        l.line("STA", am::dp, 0x08);
    }
    l.line("REP", am::imm, 0x30);
    l.line("PLB");
    l.line("LDA", am::dp, 0x08);
    // A is 16-bit here, so the AND drops the byte read from $09, leaving 0, $40, $80 or $C0.
    l.line("AND", am::imm, 0x00FF, true);
    l.line("RTS");
    return l.bytes;
}

// Returns at $2FF7 unless $6002 AND #$30 is nonzero. Otherwise it runs a colour DMA, sets the BG1
// base, takes one of two scroll sources according to $40:001C, and copies 14 shadow bytes to
// registers.
std::vector<uint8_t> reload_bytes() {
    asm_listing l(0xC12FED);
    l.line("PHP");
    l.line("SEP", am::imm, 0x20);
    l.line("LDA", am::abs, 0x6002);
    l.line("AND", am::imm, 0x30);
    l.line("BNE", am::rel, 0x2FF9);
    l.line("PLP");
    l.line("RTL");
    // Each row is {value, register}, where -1 means STZ. The rows set up 96 bytes from $40:6300
    // through $2122 from colour 0, started on channel 2. Six LDA/STA pairs and three STZ make 15
    // instructions.
    const int dma[9][2] = {{0x60, 0x4325}, {-1, 0x4326}, {0x00, 0x4322}, {0x63, 0x4323}, {0x40, 0x4324},
                           {0x22, 0x4321}, {-1, 0x4320}, {-1, 0x2121},   {0x04, 0x420B}};
    for (const auto& s : dma) {
        if (s[0] < 0) {
            l.line("STZ", am::abs, uint32_t(s[1]));
        } else {
            l.line("LDA", am::imm, uint32_t(s[0]));
            l.line("STA", am::abs, uint32_t(s[1]));
        }
    }
    l.line("LDA", am::abs, 0x6050);
    l.line("STA", am::abs, 0x2107);
    l.line("LDA", am::lng, 0x40001C);
    // If $40:001C is zero, the code branches to $304A and copies from $606F-$6074. Otherwise it
    // copies $40:36ED-$36F2 and jumps to $3064, where the register loads start.
    l.line("BEQ", am::rel, 0x304A);
    for (uint32_t source : {0x4036EDu, 0x4036EEu, 0x4036F1u, 0x4036F2u}) {
        l.line("LDA", am::lng, source);
        l.line("STA", am::abs, source < 0x4036F1 ? 0x210Du : 0x210Eu);
    }
    l.line("BRA", am::rel, 0x3064);
    for (uint16_t source : {0x606F, 0x6070, 0x6073, 0x6074}) {
        if (source == 0x6073) l.line("LDA", am::imm, 0x58);
        l.line("LDA", am::abs, source);
        l.line("STA", am::abs, source < 0x6073 ? 0x210Du : 0x210Eu);
    }
    const uint16_t pairs[14][2] = {{0x6058, 0x2125}, {0x6063, 0x2130}, {0x604F, 0x2106}, {0x6056, 0x2123},
                                   {0x6057, 0x2124}, {0x6058, 0x2125}, {0x6059, 0x2126}, {0x605A, 0x2127},
                                   {0x605B, 0x2128}, {0x605C, 0x2129}, {0x6066, 0x2133}, {0x605F, 0x212C},
                                   {0x6060, 0x212D}, {0x604C, 0x2100}};
    for (const auto& p : pairs) {
        l.line("LDA", am::abs, p[0]);
        l.line("STA", am::abs, p[1]);
    }
    l.line("REP", am::imm, 0x20);
    // PLP restores the flags pushed on entry, which undoes both width changes.
    l.line("PLP");
    l.line("RTL");
    return l.bytes;
}

// $DE47 as the tests place it.
std::vector<uint8_t> upload_bytes_listing() {
    // [$00],Y starts at $D0:3EFC, where the block list is placed. A starts at $CC, the first value
    // written to port 0.
    asm_listing l(0x00DE47);
    l.line("LDY", am::imm, 0x0000, true);
    l.line("LDA", am::imm, 0x3EFC, true);
    l.line("STA", am::dp, 0x00);
    l.line("LDA", am::imm, 0x00D0, true);
    l.line("STA", am::dp, 0x02);
    l.line("SEP", am::imm, 0x20);
    l.line("LDA", am::imm, 0xCC);
    l.line("BRA", am::rel, 0xDE80);
    l.line("LDA", am::dp_ind_long_y, 0x00);
    l.line("INY");
    l.line("XBA");
    l.line("LDA", am::imm, 0x00);
    l.line("BRA", am::rel, 0xDE6D);
    l.line("XBA");
    l.line("LDA", am::dp_ind_long_y, 0x00);
    l.line("INY");
    l.line("XBA");
    l.line("CMP", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDE67);
    l.line("INC");
    l.line("REP", am::imm, 0x20);
    // One 16-bit store sends the running index to port 0 and the data byte, moved into B by XBA,
    // to port 1.
    l.line("STA", am::abs, 0x2140);
    l.line("SEP", am::imm, 0x20);
    l.line("DEX");
    l.line("BNE", am::rel, 0xDE62);
    l.line("CMP", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDE77);
    l.line("ADC", am::imm, 0x03);
    l.line("BEQ", am::rel, 0xDE7C);
    l.line("PHA");
    l.line("REP", am::imm, 0x20);
    l.line("LDA", am::dp_ind_long_y, 0x00);
    l.line("INY");
    l.line("INY");
    // A header is two words: the count goes to X and the destination goes to ports 2-3.
    l.line("TAX");
    l.line("LDA", am::dp_ind_long_y, 0x00);
    l.line("INY");
    l.line("INY");
    l.line("STA", am::abs, 0x2142);
    l.line("SEP", am::imm, 0x20);
    // Carry is set for any nonzero count, and ROL turns it into 1 in port 1. ADC #$7F then sets V
    // only for 1 ($01 + $7F = $80), so BVS keeps sending, while a count of 0 ends the list.
    l.line("CPX", am::imm, 0x0001, true);
    l.line("LDA", am::imm, 0x00);
    l.line("ROL");
    l.line("STA", am::abs, 0x2141);
    l.line("ADC", am::imm, 0x7F);
    l.line("PLA");
    l.line("STA", am::abs, 0x2140);
    l.line("CMP", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDEA0);
    l.line("BVS", am::rel, 0xDE5A);
    l.line("REP", am::imm, 0x20);
    // Reads ports 0 and 1 as one word and waits until both are zero.
    l.line("LDA", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDEA9);
    l.line("RTS");
    return l.bytes;
}

// Four 1 KiB blocks, then a program at $0200 that clears ports 0 and 1 and
// stops, which ends the upload's last wait.
void place_upload_list(sa1_test_image& image) {
    std::vector<uint8_t> list;
    for (uint16_t b = 0; b < 4; b++) {
        // The headers have count $0400 and destinations $1000, $1400, $1800 and $1C00.
        const uint16_t at = uint16_t(0x1000 + 0x400 * b);
        list.insert(list.end(), {0x00, 0x04, uint8_t(at), uint8_t(at >> 8)});
        for (int i = 0; i < 1024; i++) list.push_back(uint8_t(i * 3 + b));
    }
    const std::vector<uint8_t> program = {0x8F, 0x00, 0xF4, 0x8F, 0x00, 0xF5, 0x2F, 0xFE};
    list.insert(list.end(), {uint8_t(program.size()), 0x00, 0x00, 0x02});
    list.insert(list.end(), program.begin(), program.end());
    // This count-0 header at $0200 is what gives the 0 in port 1 and ends the upload.
    list.insert(list.end(), {0x00, 0x00, 0x00, 0x02});
    image.place(0xD03EFC, list);
}

struct bench_machine {
    sa1_test_image image;
    program_module module{};

    bench_machine() {
        image.place(0x018611, multitap_bytes());
        image.place(0xC12FED, reload_bytes());
        image.place(0x00DE47, upload_bytes_listing());
        place_upload_list(image);
        snes_sys = snes_system_init(wram);
        snes_load(snes_sys, image.bytes.data(), int32_t(image.bytes.size()));
        snes_system_reset(snes_sys, true);
        snes_cpu_context_init(&main_cpu_context, wram);
        module.module_id = "bench_bank00_ce80";
        module.module_label = "";
        // The hash is taken after every place call, so it covers all three listings and the block
        // list.
        sha256(image.bytes.data(), image.bytes.size(), module.source_rom_sha256);
        compiled_entry_bind(&module, module.source_rom_sha256);
        compiled_entry_override_set(bench_entries, 3, bench_guards, 1);
        // Timer IRQ bit in the NMITIMEN shadow: the reload takes its full path.
        snes_write8(&main_cpu_context, 0x00, 0x2226, 0x80);
        // $20 AND #$30 is $20, so the reload's BNE is taken into the DMA.
        snes_write8(&main_cpu_context, 0x00, 0x6002, 0x20);
    }
};

bench_machine& machine() {
    static bench_machine m;
    return m;
}

// M0X0 (or M1X0) registers, DB $00, the caller's return on the stack.
snes_cpu_context* ready_context(uint8_t bank, uint8_t return_size, bool m) {
    // The bank comes from the entry: $01, $C1 or $00.
    machine();
    snes_cpu_context* ctx = &main_cpu_context;
    ctx->flag_e = 0;
    // The reload body is the M1X0 variant, so it is entered with an 8-bit accumulator.
    ctx->flag_m = m;
    ctx->flag_x = 0;
    ctx->flag_d = 0;
    ctx->flag_i = 1;
    cpu_pack_p(ctx);
    ctx->PB = bank;
    ctx->DB = 0x00;
    ctx->D = 0;
    ctx->S = 0x01FF;
    // RTL pops three bytes and RTS pops two, so the bank is pushed only for the reload. This
    // leaves $C1:9003 on the stack for it, or $9003 for the others.
    if (return_size == 3) gen_push8(ctx, bank);
    gen_push8(ctx, 0x90);
    gen_push8(ctx, 0x03);
    recomp_watchdog_reset();
    return ctx;
}

// Setup happens before the first clock read, so only the call itself is timed.
uint64_t run(uint32_t entry, uint8_t return_size, bool m, bool compiled) {
    snes_cpu_context* ctx = ready_context(uint8_t(entry >> 16), return_size, m);
    const uint64_t start = clock_ns();
    if (compiled) {
        compiled_entry_call_value(ctx, entry, return_size);
    } else {
        interp_bridge_enter(ctx, entry, ctx->S, nullptr, nullptr, interp_mode_nested, 0);
    }
    return clock_ns() - start;
}

void speedup(benchmark::State& state, uint32_t entry, uint8_t return_size, bool m, uint64_t instructions) {
    uint64_t compiled_ns = 0;
    uint64_t interpreted_ns = 0;
    for (auto _ : state) {
        compiled_ns += run(entry, return_size, m, true);
        interpreted_ns += run(entry, return_size, m, false);
    }
    // Per run, the multitap test is 9 + 81 + 1 + 81 + 6 + 5 = 183 instructions and the reload is 5
    // + 15 + 2 + 2 + 9 + 28 + 3 = 64.
    const double runs = double(state.iterations()) * double(instructions);
    state.counters["compiled_ns_per_insn"] = double(compiled_ns) / runs;
    state.counters["interpreted_ns_per_insn"] = double(interpreted_ns) / runs;
    // A zero compiled sum reports 0 instead of dividing by zero.
    state.counters["speedup"] = compiled_ns != 0 ? double(interpreted_ns) / double(compiled_ns) : 0.0;
}

void BM_multitap_detection(benchmark::State& state) { speedup(state, 0x018611, 2, false, multitap_instructions); }
BENCHMARK(BM_multitap_detection);

void BM_ppu_shadow_reload(benchmark::State& state) { speedup(state, 0xC12FED, 3, true, reload_instructions); }
BENCHMARK(BM_ppu_shadow_reload);

// A fresh sound CPU whose boot ROM waits ($BBAA in ports 0-1), run by the
// guest clock as inside a frame.
void sound_cpu_at_boot_rom() {
    machine();
    snes_system_reset(snes_sys, false);
    snes_cpu_context_init(&main_cpu_context, wram);
    snes_apu* apu = snes_sys->apu;
    apu_enable_guest_clock();
    apu_in_frame = 1;
    apu_gc_frame_start_clock = main_cpu_context.master_clock;
    apu_gc_frame_start_target = apu->cycles;
    apu->map_valid = 1;
    // All four timing fields start at the sound CPU's current cycle. The $2140 read after the
    // 400,000-cycle clock advance happens that far past the frame start recorded here.
    apu->map_apu_base = apu->map_guest_base = apu->last_push_time = apu->cycles;
    if (apu->queue_read == apu->queue_write) apu->max_due = apu->cycles;
    main_cpu_context.master_clock += 400000;
    snes_read16(&main_cpu_context, 0x00, 0x2140);
}

void BM_ipl_upload_4k(benchmark::State& state) {
    uint64_t compiled_ns = 0;
    uint64_t interpreted_ns = 0;
    for (auto _ : state) {
        // Each form needs a fresh sound CPU, because a finished upload leaves it running the
        // program at $0200 instead of the boot ROM. Pausing keeps this setup out of the
        // framework's timer, and the sums come only from run's clock reads.
        state.PauseTiming();
        sound_cpu_at_boot_rom();
        state.ResumeTiming();
        compiled_ns += run(0x00DE47, 2, false, true);
        state.PauseTiming();
        sound_cpu_at_boot_rom();
        state.ResumeTiming();
        interpreted_ns += run(0x00DE47, 2, false, false);
    }
    // The divisor is 4096 bytes per iteration, so 10 iterations give 40,960.
    const double bytes = double(state.iterations()) * upload_bytes;
    state.counters["compiled_ns_per_byte"] = double(compiled_ns) / bytes;
    state.counters["interpreted_ns_per_byte"] = double(interpreted_ns) / bytes;
    state.counters["speedup"] = compiled_ns != 0 ? double(interpreted_ns) / double(compiled_ns) : 0.0;
}
BENCHMARK(BM_ipl_upload_4k);

}  // namespace
