// Two routines of the game's bank $00 as compiled bodies and in the
// interpreter, on a synthetic SA-1 image holding their listings: the
// picture-register upload at $00:83CE and the DMA queue flush at $00:85D1
// with eight queued slots. Host time per guest instruction; "speedup" is
// interpreted time over compiled time, the goal at least 4.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/cart/cart_load.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/interp/interp.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_system.h"
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/bank00/dma_ring.h"
#include "tests/support/asm65816.h"
#include "tests/support/sa1_test_image.h"

namespace {

// Assembles the upload at $00:83CE. With $2E zero the BEQ lands on $83F8, the REP #$30, so the
// fade tick costs 3 instructions. The rest is 1 + 28 word moves + 1 + 24 scroll moves + 2 for the
// $8A test + 26 Mode 7 moves + RTS, which is 83.
void upload_listing(sa1_test_image& image) {
    asm_listing u(0x0083CE);
    u.line("SEP", am::imm, 0x20);
    u.line("LDA", am::dp, 0x2E);
    u.line("BEQ", am::rel, 0x83F8);
    u.line("DEC", am::dp, 0x2F);
    u.line("BPL", am::rel, 0x83F8);
    u.line("LDA", am::dp, 0x2D);
    u.line("STA", am::dp, 0x2F);
    u.line("LDA", am::dp, 0x4C);
    u.line("AND", am::imm, 0x0F);
    u.line("CLC");
    u.line("ADC", am::dp, 0x2E);
    u.line("BPL", am::rel, 0x83EC);
    u.line("LDA", am::imm, 0x80);
    u.line("STZ", am::abs, 0x6003);
    u.line("BRA", am::rel, 0x83F2);
    u.line("CMP", am::imm, 0x0F);
    u.line("BCC", am::rel, 0x83F6);
    u.line("LDA", am::imm, 0x0F);
    u.line("STZ", am::dp, 0x2E);
    u.line("STZ", am::dp, 0x2F);
    u.line("STA", am::dp, 0x4C);
    u.line("REP", am::imm, 0x30);
    const uint8_t words[14] = {0x4C, 0x4E, 0x50, 0x52, 0x54, 0x56, 0x57, 0x59, 0x5B, 0x5D, 0x5F, 0x61, 0x63, 0x65};
    const uint16_t word_regs[14] = {0x2100, 0x2105, 0x2107, 0x2109, 0x210B, 0x2123, 0x2124,
                                    0x2126, 0x2128, 0x212A, 0x212C, 0x212E, 0x2130, 0x2132};
    for (int i = 0; i < 14; i++) {
        u.line("LDA", am::dp, words[i]);
        u.line("STA", am::abs, word_regs[i]);
    }
    u.line("SEP", am::imm, 0x20);
    const uint8_t scrolls[12] = {0x6F, 0x70, 0x73, 0x74, 0x77, 0x78, 0x7B, 0x7C, 0x7F, 0x80, 0x83, 0x84};
    for (int i = 0; i < 12; i++) {
        u.line("LDA", am::dp, scrolls[i]);
        // i / 2 gives each register two consecutive writes: i = 0 and 1 go to $210D, and i = 10
        // and 11 go to $2112.
        u.line("STA", am::abs, 0x210D + i / 2);
    }
    u.line("LDA", am::dp, 0x8A);
    // $84C3 is the RTS, so bit 7 set in $8A skips all 13 Mode 7 writes.
    u.line("BMI", am::rel, 0x84C3);
    const uint8_t m7[13] = {0x89, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96};
    const uint16_t m7_regs[13] = {0x211A, 0x211F, 0x211F, 0x2120, 0x2120, 0x211B, 0x211B,
                                  0x211C, 0x211C, 0x211D, 0x211D, 0x211E, 0x211E};
    for (int i = 0; i < 13; i++) {
        u.line("LDA", am::dp, m7[i]);
        u.line("STA", am::abs, m7_regs[i]);
    }
    u.line("RTS");
    image.place(u.origin, u.bytes);
}

// Assembles the flush at $00:85D1. Its 64-entry jump table follows the JMP ($85F3,X), and there is
// one block per ring slot, the exit at $00:9373 and a three-byte table at $00:FF00.
void flush_listing(sa1_test_image& image) {
    asm_listing d(0x0085D1);
    d.line("REP", am::imm, 0x30);
    d.line("LDA", am::dp, 0x1C);
    // ORA #$0200 and then AND #$01FF give tail minus head modulo $200, so a tail that has wrapped
    // still counts. For example, head $01F8 and tail $0008 give $0208 - $01F8 = $0010, which is
    // two slots.
    d.line("ORA", am::imm, 0x0200, true);
    d.line("SEC");
    d.line("SBC", am::dp, 0x1A);
    d.line("AND", am::imm, 0x01FF, true);
    d.line("BNE", am::rel, 0x85E3);
    d.line("JMP", am::abs, 0x9373);
    // Bytes divided by 8 is the slot count. STX stores it in $1A, and the blocks count it down.
    for (const char* m : {"LSR", "LSR", "LSR", "TAX"}) d.line(m);
    d.line("LDA", am::dp, 0x1A);
    d.line("STX", am::dp, 0x1A);
    // The old head divided by 4 is the table offset, since a slot is 8 bytes and a table entry is
    // 2. Head $0010 picks entry 2.
    for (const char* m : {"LSR", "LSR", "TAX"}) d.line(m);
    d.line("SEP", am::imm, 0x20);
    d.line("JMP", am::abs_ind_x, 0x85F3);
    for (uint32_t k = 0; k < 64; k++) {
        d.bytes.push_back(uint8_t(dma_ring_entry(k)));
        d.bytes.push_back(uint8_t(dma_ring_entry(k) >> 8));
    }
    image.place(d.origin, d.bytes);
    for (uint32_t k = 0; k < 64; k++) {
        // Block k reads slot $6100 + 8k: +0 indexes the $00:FF00 table, +1 is the byte count, +3
        // is the source address, +5 is the source bank and +6 is the VRAM address.
        const uint16_t slot = uint16_t(0x6100 + 8 * k);
        asm_listing b(dma_ring_entry(k));
        b.line("LDA", am::abs, slot);
        b.line("TAY");
        b.line("LDX", am::abs_y, 0xFF00);
        b.line("STX", am::abs, 0x4300);
        b.line("LDX", am::abs, slot + 1);
        b.line("STX", am::abs, 0x4305);
        b.line("LDX", am::abs, slot + 3);
        b.line("STX", am::abs, 0x4302);
        b.line("LDX", am::abs, slot + 6);
        b.line("STX", am::abs, 0x2116);
        b.line("LDA", am::abs_y, 0xFF02);
        b.line("STA", am::abs, 0x2115);
        b.line("LDA", am::abs, slot + 5);
        b.line("STA", am::abs, 0x4304);
        b.line("LDA", am::imm, 0x01);
        b.line("STA", am::abs, 0x420B);
        b.line("DEC", am::dp, 0x1A);
        // Block 63 reverses the test: it goes to $9373 when $1A reaches zero and jumps to $8673
        // while slots remain.
        b.line(k < 63 ? "BNE" : "BEQ", am::rel, k < 63 ? dma_ring_entry(k + 1) : 0x9373);
        b.line("JMP", am::abs, k < 63 ? 0x9373 : 0x8673);
        image.place(b.origin, b.bytes);
    }
    // The exit copies the tail into the head, which empties the queue.
    asm_listing x(0x009373);
    x.line("LDX", am::dp, 0x1C);
    x.line("STX", am::dp, 0x1A);
    x.line("REP", am::imm, 0x20);
    x.line("STZ", am::dp, 0x1E);
    x.line("RTS");
    image.place(x.origin, x.bytes);
    // With Y = 0, LDX $FF00,Y reads $1801 for $4300/$4301 and LDA $FF02,Y reads $80 for $2115.
    image.place(0x00FF00, {0x01, 0x18, 0x80});
}

struct bench_machine {
    sa1_test_image image;
    bench_machine() {
        upload_listing(image);
        flush_listing(image);
        snes_sys = snes_system_init(wram);
        snes_load(snes_sys, image.bytes.data(), int32_t(image.bytes.size()));
        snes_system_reset(snes_sys, true);
        snes_cpu_context_init(&main_cpu_context, wram);
        // Makes BW-RAM writable before the slots at $6100-$613F are stored.
        snes_write8(&main_cpu_context, 0x00, 0x2226, 0x80);
        // Eight slots of two bytes each from work RAM to VRAM.
        for (uint32_t k = 0; k < 8; k++)
            for (uint32_t i = 0; i < 8; i++) {
                // For slot k the bytes are: count $0002, source $7E:1000, and VRAM address $2000 +
                // k (k = 3 gives $2003).
                const uint8_t bytes[8] = {0, 0x02, 0x00, 0x00, 0x10, 0x7E, uint8_t(k), 0x20};
                snes_write8(&main_cpu_context, 0x00, uint16_t(0x6100 + 8 * k + i), bytes[i]);
            }
    }
};

// As a function-local static, the machine is built on the first call from ready_context, so the
// image and slot seeding happen once per process.
bench_machine& machine() {
    static bench_machine m;
    return m;
}

enum class routine { upload, flush };

// As the interpreter leaves the context right after a JSR at $00:8FFD.
snes_cpu_context* ready_context(routine r) {
    machine();
    snes_cpu_context* ctx = &main_cpu_context;
    ctx->flag_e = 0;
    ctx->flag_m = 0;
    // The flush body is the M0X1 variant, so it is entered with X = 1, and its first REP #$30
    // clears it.
    ctx->flag_x = r == routine::flush ? 1 : 0;
    ctx->flag_d = 0;
    ctx->flag_i = 1;
    cpu_pack_p(ctx);
    ctx->PB = 0;
    ctx->DB = 0;
    ctx->D = 0;
    ctx->S = 0x1FF0;
    // These two pushes leave $8FFF, the last byte of a JSR at $8FFD, as the address that the final
    // RTS pops.
    gen_push8(ctx, 0x8F);
    gen_push8(ctx, 0xFF);
    wram[0x2E] = 0;     // no fade running
    wram[0x8A] = 0;     // Mode 7 written
    wram[0x1A] = 0x00;  // eight slots queued from slot 0
    // This is reset on every run because the exit copies $1C into $1A. Without it, a repeat run
    // would find the queue empty and take JMP $9373 at once.
    wram[0x1B] = 0x00;
    // Tail $0040 minus head $0000 is $40 bytes, which the flush shifts down to 8 slots.
    wram[0x1C] = 0x40;
    wram[0x1D] = 0x00;
    recomp_watchdog_reset();
    return ctx;
}

// Guest instructions run: the upload with no fade running (3 of the fade
// tick, 83 of the uploads); the flush's entry road (18), seven passing
// blocks (18), the closing block (19) and the ring exit (5).
uint64_t instructions(routine r) { return r == routine::upload ? 86 : 18 + 7 * 18 + 19 + 5; }

// The body is called directly, with only that call between the clock reads.
uint64_t run_compiled(routine r) {
    snes_cpu_context* ctx = ready_context(r);
    ctx->host_return_valid = 2;
    const uint64_t start = clock_ns();
    (r == routine::upload ? bank_00_83CE_M0X0 : bank_00_85D1_M0X1)(ctx);
    return clock_ns() - start;
}

uint64_t run_interpreted(routine r) {
    snes_cpu_context* ctx = ready_context(r);
    const uint32_t at = r == routine::upload ? 0x0083CE : 0x0085D1;
    const uint64_t start = clock_ns();
    interp_bridge_enter(ctx, at, ctx->S, nullptr, nullptr, interp_mode_nested, 0);
    return clock_ns() - start;
}

void speedup(benchmark::State& state, routine r) {
    uint64_t compiled_ns = 0;
    uint64_t interpreted_ns = 0;
    for (auto _ : state) {
        compiled_ns += run_compiled(r);
        interpreted_ns += run_interpreted(r);
    }
    // The flush counts 18 + 7 × 18 + 19 + 5 = 168 instructions per run, so 1,000 iterations divide
    // by 168,000.
    const double runs = double(state.iterations()) * double(instructions(r));
    state.counters["compiled_ns_per_insn"] = double(compiled_ns) / runs;
    state.counters["interpreted_ns_per_insn"] = double(interpreted_ns) / runs;
    state.counters["speedup"] = compiled_ns != 0 ? double(interpreted_ns) / double(compiled_ns) : 0.0;
}

void BM_picture_upload_speedup(benchmark::State& state) { speedup(state, routine::upload); }
BENCHMARK(BM_picture_upload_speedup);

void BM_dma_flush_speedup(benchmark::State& state) { speedup(state, routine::flush); }
BENCHMARK(BM_dma_flush_speedup);

}  // namespace
