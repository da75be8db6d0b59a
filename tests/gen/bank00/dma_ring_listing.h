// The flush entry at $00:85D1 with its jump table, the 64 ring blocks and
// the ring exit as the game's listing has them, and a two-kind transfer
// table at $00:FF00: the image the ring's bodies are checked against.
#pragma once
#include <gtest/gtest.h>

#include "src/gen/bank00/dma_ring.h"
#include "tests/gen/bank00/bank00_kit.h"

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
    EXPECT_EQ(d.here(), 0x0085F3u);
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
        EXPECT_EQ(b.bytes.size(), 52u);
        image.place(b.origin, b.bytes);
    }
    place_ring_exit(image);
    // Kind table: kind 0 writes VRAM words (DMAP $01, B-bus $18, VMAIN $80),
    // kind 4 writes the low bytes only.
    image.place(0x00FF00, {0x01, 0x18, 0x80, 0x00, 0x00, 0x18, 0x00});
    return image;
}

// The image loaded, every slot filled (kind 0 or 4, two bytes from work RAM
// to one VRAM word), M0X1 registers as the flush entry expects them.
class dma_queue_fixture : public ::testing::Test {
protected:
    snes_cpu_context* ctx = &main_cpu_context;
    void SetUp() override {
        static const sa1_test_image image = flush_image();
        ASSERT_TRUE(kit_load(image));
        fill_slots();
    }
    // After the image is loaded: work RAM noise, the slots and registers.
    void fill_slots() {
        kit_fill_wram(110);
        snes_write8(ctx, 0x00, 0x2226, 0x80);  // BW-RAM writable from this CPU
        snes_write8(ctx, 0x00, 0x2222, 0x80);  // bank $80 mirrors bank $00 (fast-ROM runs)
        recomp_fault_counts_reset();
        // Every slot: kind 0 or 4, two bytes from work RAM to a VRAM word.
        for (uint32_t k = 0; k < 64; k++) {
            const uint16_t slot = uint16_t(0x6100 + 8 * k);
            const uint8_t bytes[8] = {uint8_t(k & 1 ? 4 : 0), 0x02, 0x00, uint8_t(k * 2), 0x10, 0x7E,
                                      uint8_t(k), 0x20};
            for (int i = 0; i < 8; i++) snes_write8(ctx, 0x00, uint16_t(slot + i), bytes[i]);
        }
        ctx->flag_e = 0;
        ctx->flag_m = 0;
        ctx->flag_x = 1;
        ctx->flag_d = 0;
        ctx->flag_i = 1;
        ctx->X &= 0xFF;
        ctx->Y &= 0xFF;
        cpu_pack_p(ctx);
        ctx->S = 0x1FF0;
        ctx->D = 0x0000;
        ctx->DB = 0x00;
        ctx->PB = 0x00;
    }
    void queue(uint16_t read, uint16_t write) {
        wram[uint16_t(ctx->D + 0x1A)] = uint8_t(read);
        wram[uint16_t(ctx->D + 0x1B)] = uint8_t(read >> 8);
        wram[uint16_t(ctx->D + 0x1C)] = uint8_t(write);
        wram[uint16_t(ctx->D + 0x1D)] = uint8_t(write >> 8);
        wram[uint16_t(ctx->D + 0x1E)] = 0x34;
        wram[uint16_t(ctx->D + 0x1F)] = 0x12;
    }
    uint16_t dp_word(uint8_t offset) const {
        return uint16_t(wram[uint16_t(ctx->D + offset)] | wram[uint16_t(ctx->D + offset + 1)] << 8);
    }
};
