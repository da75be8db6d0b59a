// The DMA queue ring: 64 guest blocks from $00:8673, 52 bytes each, block k
// programming channel 0 and the VRAM port from queue slot $6100 + 8k, then
// passing on to block k + 1 (block 63 to block 0) or closing the flush in the
// ring exit at $00:9373, which every block and the flush entry compile
// inline. One template serves every block; each block's body is one line.
#pragma once
#include <cstdint>

#include "src/gen/gen_frame.h"

constexpr uint16_t dma_ring_first = 0x8673;
constexpr uint16_t dma_ring_block_size = 52;
constexpr uint32_t dma_ring_blocks = 64;

constexpr uint16_t dma_ring_entry(uint32_t k) { return uint16_t(dma_ring_first + dma_ring_block_size * k); }

// The M1X0 body of block k as the compiled-entry table holds it, or null
// while that block has none: the caller then hands the block to the
// interpreter.
compiled_body_fn dma_ring_member(uint32_t k);

#define DMA_RING_STEP(site, length, cycles) GEN_STEP(site, uint32_t((site) - 0x8000), length, cycles)

// $9373-$937B: the read offset catches up with the write offset, the byte
// total is cleared, the accumulator goes back to 16 bits, and the flush
// returns to its caller.
#define DMA_RING_EXIT()                                                        \
    do {                                                                       \
        DMA_RING_STEP(0x009373, 2, 4); /* LDX $1C */                           \
        gen_ldx16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x1C)));                 \
        DMA_RING_STEP(0x009375, 2, 4); /* STX $1A */                           \
        gen_write16(ctx, gen_ea_dp(ctx, 0x1A), ctx->X);                        \
        DMA_RING_STEP(0x009377, 2, 3); /* REP #$20 */                          \
        gen_rep(ctx, 0x20);                                                    \
        DMA_RING_STEP(0x009379, 2, 4); /* STZ $1E */                           \
        gen_write16(ctx, gen_ea_dp(ctx, 0x1E), 0);                             \
        DMA_RING_STEP(0x00937B, 1, 6); /* RTS */                               \
        GEN_RTS(0x00937B);                                                     \
    } while (0)

// Passing on to block `next`: its body as a tail call, or the interpreter
// from its entry when it has none.
inline int32_t dma_ring_pass_on(snes_cpu_context* ctx, const gen_frame* f, uint32_t next, uint32_t site) {
    const compiled_body_fn body = dma_ring_member(next);
    if (body != nullptr) return gen_tail(ctx, f, body);
    return gen_jump_no_body(ctx, f, gen_here(ctx, dma_ring_entry(next)), site);
}

// Block k, entered with M = 1 and X = 0 and the slots still to transfer in
// the low byte of dp $1A.
inline int32_t dma_ring_block(snes_cpu_context* ctx, const char* name, uint32_t k) {
    const uint16_t e = dma_ring_entry(k);
    const uint16_t slot = uint16_t(0x6100 + 8 * k);
    GEN_ENTER(name, e);
    DMA_RING_STEP(e, 3, 4);  // LDA slot: kind byte
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs(ctx, slot)));
    DMA_RING_STEP(uint16_t(e + 3), 1, 2);  // TAY
    gen_tay(ctx);
    DMA_RING_STEP(uint16_t(e + 4), 3, 6);  // LDX $FF00,Y: DMAP0 and BBAD0 of the kind
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_abs_y(ctx, 0xFF00)));
    DMA_RING_STEP(uint16_t(e + 7), 3, 5);  // STX $4300
    gen_write16(ctx, gen_ea_abs(ctx, 0x4300), ctx->X);
    DMA_RING_STEP(uint16_t(e + 10), 3, 5);  // LDX slot+1: byte count
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_abs(ctx, uint16_t(slot + 1))));
    DMA_RING_STEP(uint16_t(e + 13), 3, 5);  // STX $4305
    gen_write16(ctx, gen_ea_abs(ctx, 0x4305), ctx->X);
    DMA_RING_STEP(uint16_t(e + 16), 3, 5);  // LDX slot+3: source address
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_abs(ctx, uint16_t(slot + 3))));
    DMA_RING_STEP(uint16_t(e + 19), 3, 5);  // STX $4302
    gen_write16(ctx, gen_ea_abs(ctx, 0x4302), ctx->X);
    DMA_RING_STEP(uint16_t(e + 22), 3, 5);  // LDX slot+6: VRAM word address
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_abs(ctx, uint16_t(slot + 6))));
    DMA_RING_STEP(uint16_t(e + 25), 3, 5);  // STX $2116
    gen_write16(ctx, gen_ea_abs(ctx, 0x2116), ctx->X);
    DMA_RING_STEP(uint16_t(e + 28), 3, 5);  // LDA $FF02,Y: VMAIN of the kind
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs_y(ctx, 0xFF02)));
    DMA_RING_STEP(uint16_t(e + 31), 3, 4);  // STA $2115
    gen_write8(ctx, gen_ea_abs(ctx, 0x2115), uint8_t(ctx->A));
    DMA_RING_STEP(uint16_t(e + 34), 3, 4);  // LDA slot+5: source bank
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs(ctx, uint16_t(slot + 5))));
    DMA_RING_STEP(uint16_t(e + 37), 3, 4);  // STA $4304
    gen_write8(ctx, gen_ea_abs(ctx, 0x4304), uint8_t(ctx->A));
    DMA_RING_STEP(uint16_t(e + 40), 2, 2);  // LDA #$01
    gen_lda8(ctx, 0x01);
    DMA_RING_STEP(uint16_t(e + 42), 3, 4);  // STA $420B: the transfer runs inside this write
    gen_write8(ctx, gen_ea_abs(ctx, 0x420B), uint8_t(ctx->A));
    DMA_RING_STEP(uint16_t(e + 45), 2, 5);  // DEC $1A
    gen_dec_mem8(ctx, gen_ea_dp(ctx, 0x1A));
    if (k < dma_ring_blocks - 1) {
        DMA_RING_STEP(uint16_t(e + 47), 2, 2);  // BNE next block
        if (ctx->flag_z == 0) {
            gen_charge_more(ctx, 1);
            return dma_ring_pass_on(ctx, &f, k + 1, uint16_t(e + 47));
        }
        DMA_RING_STEP(uint16_t(e + 49), 3, 3);  // JMP $9373
    } else {
        DMA_RING_STEP(uint16_t(e + 47), 2, 2);  // BEQ $9373
        if (ctx->flag_z != 0) {
            gen_charge_more(ctx, 1);
            goto ring_exit;
        }
        DMA_RING_STEP(uint16_t(e + 49), 3, 3);  // JMP $8673
        return dma_ring_pass_on(ctx, &f, 0, uint16_t(e + 49));
    }
ring_exit:
    DMA_RING_EXIT();
}

// The body of block k, named after its entry in hexadecimal.
#define DMA_RING_MEMBER(k, hex) \
    int32_t bank_00_##hex##_M1X0(snes_cpu_context* ctx) { return dma_ring_block(ctx, "bank_00_" #hex "_M1X0", k); }
