// The flush entry at $00:85D1 with its jump table, the 64 ring blocks and
// the ring exit as the game's listing has them, and a two-kind transfer
// table at $00:FF00: the image the ring's bodies are checked against (and
// benchmarked on, so no test framework here).
#pragma once
#include <cstdint>

#include "src/gen/bank00/dma_ring.h"
#include "tests/gen/bank00_a400/listing_check.h"
#include "tests/support/asm65816.h"
#include "tests/support/sa1_test_image.h"

inline void place_ring_exit(sa1_test_image& image) {
    asm_listing x(0x009373);
    x.line("LDX", am::dp, 0x1C);
    x.line("STX", am::dp, 0x1A);
    x.line("REP", am::imm, 0x20);
    x.line("STZ", am::dp, 0x1E);
    x.line("RTS");
    image.place(x.origin, x.bytes);
}

inline sa1_test_image flush_image() {
    sa1_test_image image;
    asm_listing d(0x0085D1);
    d.line("REP", am::imm, 0x30);
    d.line("LDA", am::dp, 0x1C);
    d.line("ORA", am::imm, 0x0200, true);
    d.line("SEC");
    d.line("SBC", am::dp, 0x1A);
    d.line("AND", am::imm, 0x01FF, true);
    d.line("BNE", am::rel, 0x85E3);
    d.line("JMP", am::abs, 0x9373);
    d.line("LSR");
    d.line("LSR");
    d.line("LSR");
    d.line("TAX");
    d.line("LDA", am::dp, 0x1A);
    d.line("STX", am::dp, 0x1A);
    d.line("LSR");
    d.line("LSR");
    d.line("TAX");
    d.line("SEP", am::imm, 0x20);
    d.line("JMP", am::abs_ind_x, 0x85F3);
    asm_expect_at(d.here(), 0x0085F3);
    for (uint32_t k = 0; k < 64; k++) {
        d.bytes.push_back(uint8_t(dma_ring_entry(k)));
        d.bytes.push_back(uint8_t(dma_ring_entry(k) >> 8));
    }
    image.place(d.origin, d.bytes);
    for (uint32_t k = 0; k < 64; k++) {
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
        if (k < 63) {
            b.line("BNE", am::rel, dma_ring_entry(k + 1));
            b.line("JMP", am::abs, 0x9373);
        } else {
            b.line("BEQ", am::rel, 0x9373);
            b.line("JMP", am::abs, 0x8673);
        }
        asm_expect_at(uint32_t(b.bytes.size()), 52);
        image.place(b.origin, b.bytes);
    }
    place_ring_exit(image);
    // Kind table: kind 0 writes VRAM words (DMAP $01, B-bus $18, VMAIN $80),
    // kind 4 writes the low bytes only.
    image.place(0x00FF00, {0x01, 0x18, 0x80, 0x00, 0x00, 0x18, 0x00});
    return image;
}
