// $00:AB79, $AB81 and $AB89: three entries that differ only in the constant
// they put in Y before the shared part at $AB97, which takes a slot of type
// 0 from the allocator and fills nine of its words.
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"
#include "src/gen/bank00_e93c/slot_pool.h"

namespace {

// $AB97-$ABE5 in the frame of the entry that branched here.
int32_t slot_setup_shared(snes_cpu_context* ctx, gen_frame& f) {
    // Sets up a new slot from the caller's registers. Each entry keeps the caller's Y in $0004 and
    // loads its constant into Y. The shared part keeps that constant in $0002 and rebuilds X as
    // $7F00 plus its low byte. It then pushes 0, that word and A across the allocator call at
    // $E98A. The slot words are then indexed by the X the allocator returns.
    int32_t gen_exit = 0;
    STEP00(0x00AB97, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x0002), ctx->Y);
    STEP00(0x00AB9A, 1, 4);
    gen_pha16(ctx);
    STEP00(0x00AB9B, 1, 2);
    // Example: X = $1234 becomes $0034, then $3400, then $347F, and finally $7F34 after the second
    // XBA.
    gen_txa(ctx);
    STEP00(0x00AB9C, 3, 3);
    gen_and16(ctx, 0x00FF);
    STEP00(0x00AB9F, 1, 3);
    gen_xba(ctx);
    STEP00(0x00ABA0, 3, 3);
    gen_ora16(ctx, 0x007F);
    STEP00(0x00ABA3, 1, 3);
    gen_xba(ctx);
    STEP00(0x00ABA4, 1, 2);
    gen_tax(ctx);
    STEP00(0x00ABA5, 1, 5);
    gen_pla16(ctx);
    STEP00(0x00ABA6, 3, 3);
    gen_ldy16(ctx, 0x0000);
    STEP00(0x00ABA9, 2, 3);
    gen_rep(ctx, 0x30);
    STEP00(0x00ABAB, 1, 4);
    gen_phy16(ctx);
    STEP00(0x00ABAC, 1, 4);
    gen_phx16(ctx);
    STEP00(0x00ABAD, 1, 4);
    gen_pha16(ctx);
    STEP00(0x00ABAE, 3, 3);
    gen_lda16(ctx, 0x0000);
    STEP00(0x00ABB1, 4, 8);
    // A = 0 asks for type 0, and the three pushed words stay on the stack across the call.
    GEN_JSL(0x00ABB1, 0x00E98A, bank_00_E98A_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00ABB5, 1, 5);
    // Pulls come back last-pushed first: the caller's A goes to $0D22, the $7Fxx word to $0DA2,
    // and 0 to both $0E22 and $0AA2.
    gen_pla16(ctx);
    STEP00(0x00ABB6, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0D22), ctx->A);
    STEP00(0x00ABB9, 1, 5);
    gen_pla16(ctx);
    STEP00(0x00ABBA, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0DA2), ctx->A);
    STEP00(0x00ABBD, 1, 5);
    gen_pla16(ctx);
    STEP00(0x00ABBE, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0E22), ctx->A);
    STEP00(0x00ABC1, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0AA2), ctx->A);
    STEP00(0x00ABC4, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x0002)));
    STEP00(0x00ABC7, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0EA2), ctx->A);
    STEP00(0x00ABCA, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x0004)));
    STEP00(0x00ABCD, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0F22), ctx->A);
    STEP00(0x00ABD0, 3, 3);
    gen_lda16(ctx, 0x0000);
    STEP00(0x00ABD3, 3, 5);
    // This also clears the scratch word DB:$0000, which lies outside the slot.
    gen_write16(ctx, gen_ea_abs(ctx, 0x0000), ctx->A);
    STEP00(0x00ABD6, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x10A2), ctx->A);
    STEP00(0x00ABD9, 3, 3);
    gen_lda16(ctx, 0x0000);
    STEP00(0x00ABDC, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0722), ctx->A);
    STEP00(0x00ABDF, 3, 3);
    gen_lda16(ctx, 0x0001);
    STEP00(0x00ABE2, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0A22), ctx->A);
    STEP00(0x00ABE5, 1, 6);
    GEN_RTL(0x00ABE5);
}

// The entry's own three instructions, then the shared part.
int32_t slot_setup_entry(snes_cpu_context* ctx, gen_frame& f, uint16_t entry, uint16_t constant) {
    int32_t gen_exit = 0;
    STEP00(entry, 3, 5);
    // The caller's Y is parked at $0004 because Y is about to be overwritten; the shared part
    // later stores it at $0F22.
    gen_write16(ctx, gen_ea_abs(ctx, 0x0004), ctx->Y);
    STEP00(entry + 3u, 3, 3);
    gen_ldy16(ctx, constant);
    STEP00(entry + 6u, 2, 3);
    // The shared part ends in the RTL, so its result is the entry's result.
    return slot_setup_shared(ctx, f);
}

}  // namespace

int32_t bank_00_AB79_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_AB79_M0X0", 0xAB79);
    // The entries are 8 bytes apart (3 + 3 + 2), and they differ only in the constant stored at
    // $0EA2, which is $0800 here.
    return slot_setup_entry(ctx, f, 0xAB79, 0x0800);
}

int32_t bank_00_AB81_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_AB81_M0X0", 0xAB81);
    return slot_setup_entry(ctx, f, 0xAB81, 0x0400);
}

int32_t bank_00_AB89_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_AB89_M0X0", 0xAB89);
    return slot_setup_entry(ctx, f, 0xAB89, 0x0200);
}
