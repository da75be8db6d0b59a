// $00:85D1: empties the VRAM DMA queue. It works out how many slots are
// pending and tail-calls the ring block of the first one through the jump
// table at $85F3; an empty queue runs the ring exit at once.
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/bank00/dma_ring.h"

namespace {

struct ring_table {
    uint16_t words[dma_ring_blocks];
    compiled_body_fn cases[dma_ring_blocks][4];
};

// The words the table at $85F3 holds, and each block's M1X0 body as a case.
ring_table ring_table_build() {
    ring_table t{};
    for (uint32_t k = 0; k < dma_ring_blocks; k++) {
        t.words[k] = dma_ring_entry(k);
        t.cases[k][2] = dma_ring_member(k);
    }
    return t;
}

}  // namespace

int32_t bank_00_85D1_M0X1(snes_cpu_context* ctx) {
    static const ring_table table = ring_table_build();
    GEN_ENTER("bank_00_85D1_M0X1", 0x85D1);
    DMA_RING_STEP(0x0085D1, 2, 3);  // REP #$30
    gen_rep(ctx, 0x30);
    DMA_RING_STEP(0x0085D3, 2, 4);  // LDA $1C: write offset
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x1C)));
    DMA_RING_STEP(0x0085D5, 3, 3);  // ORA #$0200
    gen_ora16(ctx, 0x0200);
    DMA_RING_STEP(0x0085D8, 1, 2);  // SEC
    gen_sec(ctx);
    DMA_RING_STEP(0x0085D9, 2, 4);  // SBC $1A: read offset
    gen_sbc16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x1A)));
    DMA_RING_STEP(0x0085DB, 3, 3);  // AND #$01FF: bytes pending
    gen_and16(ctx, 0x01FF);
    DMA_RING_STEP(0x0085DE, 2, 2);  // BNE $85E3
    GEN_BRANCH(ctx->flag_z == 0, pending);
    DMA_RING_STEP(0x0085E0, 3, 3);  // JMP $9373
    DMA_RING_EXIT();
pending:
    DMA_RING_STEP(0x0085E3, 1, 2);  // LSR A
    gen_shift_a16(ctx, gen_lsr16);
    DMA_RING_STEP(0x0085E4, 1, 2);  // LSR A
    gen_shift_a16(ctx, gen_lsr16);
    DMA_RING_STEP(0x0085E5, 1, 2);  // LSR A: slots pending
    gen_shift_a16(ctx, gen_lsr16);
    DMA_RING_STEP(0x0085E6, 1, 2);  // TAX
    gen_tax(ctx);
    DMA_RING_STEP(0x0085E7, 2, 4);  // LDA $1A
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x1A)));
    DMA_RING_STEP(0x0085E9, 2, 4);  // STX $1A: $1A counts the slots while the ring runs
    gen_write16(ctx, gen_ea_dp(ctx, 0x1A), ctx->X);
    DMA_RING_STEP(0x0085EB, 1, 2);  // LSR A
    gen_shift_a16(ctx, gen_lsr16);
    DMA_RING_STEP(0x0085EC, 1, 2);  // LSR A
    gen_shift_a16(ctx, gen_lsr16);
    DMA_RING_STEP(0x0085ED, 1, 2);  // TAX: twice the first slot
    gen_tax(ctx);
    DMA_RING_STEP(0x0085EE, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    DMA_RING_STEP(0x0085F0, 3, 6);  // JMP ($85F3,X)
    GEN_JMP_TABLE(0x0085F0, 0x85F3, table.words, table.cases, dma_ring_blocks);
}
