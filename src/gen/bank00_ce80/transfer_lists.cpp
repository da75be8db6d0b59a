// $00:D29F-$D72F: the transfer-list dispatcher, its endless loop and the 32
// routines it jumps to. Each routine points the list runner at $00:976E at
// a list in bank $00 (or has a block unpacked or registered first). The
// runner is found in the compiled-entry table at run time; without its body
// the interpreter runs it.
#include "src/gen/bank00/table_callee.h"
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"
#include "src/gen/bank00_ce80/bodies.h"

namespace {

constexpr uint32_t list_runner = 0x00976E;

// LDX #$0000 at `at`, then JML $00:976E.
int32_t run_list(snes_cpu_context* ctx, gen_frame& f, uint16_t at) {
    int32_t gen_exit = 0;
    STEP00(at, 3, 3);
    gen_ldx16(ctx, 0x0000);
    STEP00(at + 3u, 4, 4);
    const compiled_body_fn runner = table_callee(list_runner, 0);
    if (runner != nullptr) GEN_TAIL_LONG(0x00, runner);
    GEN_JML_NO_BODY(uint32_t(at + 3u), list_runner);
}

// LDA #list; LDX #$0000; JML $00:976E.
int32_t plain_list(snes_cpu_context* ctx, gen_frame& f, uint16_t entry, uint16_t list) {
    int32_t gen_exit = 0;
    STEP00(entry, 3, 3);
    gen_lda16(ctx, list);
    return run_list(ctx, f, entry + 3u);
}

// LDA #first; TYX; BEQ; LDA #second; then the runner: Y zero picks `first`.
int32_t list_by_y(snes_cpu_context* ctx, gen_frame& f, uint16_t entry, uint16_t first, uint16_t second) {
    int32_t gen_exit = 0;
    STEP00(entry, 3, 3);
    gen_lda16(ctx, first);
    STEP00(entry + 3u, 1, 2);
    gen_tyx(ctx);
    STEP00(entry + 4u, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, chosen);
    STEP00(entry + 6u, 3, 3);
    gen_lda16(ctx, second);
chosen:
    return run_list(ctx, f, entry + 9u);
}

}  // namespace

#define PLAIN_LIST(entry, list)                                               \
    int32_t bank_00_##entry##_M0X0(snes_cpu_context* ctx) {                   \
        GEN_ENTER("bank_00_" #entry "_M0X0", 0x##entry);                      \
        return plain_list(ctx, f, 0x##entry, list);                           \
    }

PLAIN_LIST(D2ED, 0xD2F7)
PLAIN_LIST(D300, 0xD30A)
PLAIN_LIST(D31D, 0xD327)
PLAIN_LIST(D369, 0xD373)
PLAIN_LIST(D37C, 0xD386)
PLAIN_LIST(D38F, 0xD399)
PLAIN_LIST(D3A2, 0xD3AC)
PLAIN_LIST(D3B5, 0xD3BF)
PLAIN_LIST(D3F0, 0xD3FA)
PLAIN_LIST(D586, 0xD5A4)
PLAIN_LIST(D590, 0xD5BD)
PLAIN_LIST(D59A, 0xD5C6)
PLAIN_LIST(D5CF, 0xD5D9)
PLAIN_LIST(D5E2, 0xD5EC)
PLAIN_LIST(D5F5, 0xD5FF)
PLAIN_LIST(D608, 0xD612)
PLAIN_LIST(D61B, 0xD625)
PLAIN_LIST(D62E, 0xD638)
PLAIN_LIST(D641, 0xD64B)
PLAIN_LIST(D654, 0xD65E)
PLAIN_LIST(D667, 0xD671)
PLAIN_LIST(D67A, 0xD684)
PLAIN_LIST(D68D, 0xD697)
PLAIN_LIST(D6A0, 0xD6AA)
PLAIN_LIST(D6B3, 0xD6BD)
PLAIN_LIST(D6C6, 0xD6D0)
PLAIN_LIST(D6FB, 0xD705)

#undef PLAIN_LIST

int32_t bank_00_D6D9_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D6D9_M0X0", 0xD6D9);
    return list_by_y(ctx, f, 0xD6D9, 0xD6E9, 0xD6F2);
}

int32_t bank_00_D70E_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D70E_M0X0", 0xD70E);
    return list_by_y(ctx, f, 0xD70E, 0xD71E, 0xD727);
}

// Two lists in turn: the first by JSL, the second by the tail jump.
int32_t bank_00_D3C8_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D3C8_M0X0", 0xD3C8);
    STEP00(0x00D3C8, 3, 3);
    gen_lda16(ctx, 0xD3DC);
    STEP00(0x00D3CB, 3, 3);
    gen_ldx16(ctx, 0x0000);
    STEP00(0x00D3CE, 4, 8);
    GEN_JSL(0x00D3CE, list_runner, table_callee(list_runner, 0), table_callee(list_runner, 1),
            table_callee(list_runner, 2), table_callee(list_runner, 3));
    return plain_list(ctx, f, 0xD3D2, 0xD3E7);
}

// Command 3: the packed block of row $53CF of the table at $00:D35A is
// unpacked to $7F:0000, then list $D351 runs.
int32_t bank_00_D330_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D330_M0X0", 0xD330);
    STEP00(0x00D330, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x53CF)));
    STEP00(0x00D333, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00D334, 3, 5);
    gen_adc16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x53CF)));
    STEP00(0x00D337, 1, 2);
    gen_tax(ctx);
    STEP00(0x00D338, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00D35A)));
    STEP00(0x00D33C, 1, 4);
    gen_pha16(ctx);
    STEP00(0x00D33D, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00D35C)));
    STEP00(0x00D341, 1, 2);
    gen_tax(ctx);
    STEP00(0x00D342, 1, 5);
    gen_pla16(ctx);
    STEP00(0x00D343, 4, 8);
    GEN_JSL(0x00D343, 0x00BED3, bank_00_BED3_M0X0, nullptr, nullptr, nullptr);
    return plain_list(ctx, f, 0xD347, 0xD351);
}

// Command 11: a cell of the tables at $00:D466/$D4F6 (by Y, the region byte
// of the header and the word at $5AD3) goes to the loader at $00:AB81 with
// Y = $4000; a negative Y runs list $D454 or $D45D instead.
int32_t bank_00_D40B_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D40B_M0X0", 0xD40B);
    STEP00(0x00D40B, 1, 2);
    gen_tya(ctx);
    STEP00(0x00D40C, 2, 2);
    GEN_BRANCH(ctx->flag_n != 0, list_path);
    STEP00(0x00D40E, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00D40F, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00D410, 1, 2);
    gen_tax(ctx);
    STEP00(0x00D411, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, 0xC07FD9));
    STEP00(0x00D415, 3, 3);
    gen_and16(ctx, 0x00FF);
    STEP00(0x00D418, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, cell_chosen);
    STEP00(0x00D41A, 1, 2);
    gen_inx(ctx);
    STEP00(0x00D41B, 1, 2);
    gen_inx(ctx);
cell_chosen:
    STEP00(0x00D41C, 1, 2);
    gen_txa(ctx);
    STEP00(0x00D41D, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00D41E, 1, 2);
    gen_tax(ctx);
    STEP00(0x00D41F, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x5AD3)));
    STEP00(0x00D422, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, second_table);
    STEP00(0x00D424, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00D466)));
    STEP00(0x00D428, 1, 2);
    gen_tay(ctx);
    STEP00(0x00D429, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00D468)));
    STEP00(0x00D42D, 1, 2);
    gen_tax(ctx);
    STEP00(0x00D42E, 2, 3);
    goto load;
second_table:
    STEP00(0x00D430, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00D4F6)));
    STEP00(0x00D434, 1, 2);
    gen_tay(ctx);
    STEP00(0x00D435, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00D4F8)));
    STEP00(0x00D439, 1, 2);
    gen_tax(ctx);
load:
    STEP00(0x00D43A, 1, 2);
    gen_tya(ctx);
    STEP00(0x00D43B, 3, 3);
    gen_ldy16(ctx, 0x4000);
    STEP00(0x00D43E, 4, 4);
    GEN_TAIL_LONG(0x00, bank_00_AB81_M0X0);
list_path:
    STEP00(0x00D442, 3, 3);
    gen_lda16(ctx, 0xD454);
    STEP00(0x00D445, 3, 5);
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x5AD3)));
    STEP00(0x00D448, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, list_chosen);
    STEP00(0x00D44A, 3, 3);
    gen_lda16(ctx, 0xD45D);
list_chosen:
    return run_list(ctx, f, 0xD44D);
}

// Index 32 of the dispatcher: BRA to itself until a yield.
int32_t bank_00_D2EB_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D2EB_M0X0", 0xD2EB);
    for (;;) STEP00(0x00D2EB, 2, 3);
}

namespace {

const uint16_t d29f_words[33] = {
    0xD2ED, 0xD300, 0xD31D, 0xD330, 0xD369, 0xD37C, 0xD38F, 0xD3A2, 0xD3B5, 0xD3C8, 0xD3F0,
    0xD40B, 0xD586, 0xD590, 0xD59A, 0xD5CF, 0xD5E2, 0xD5F5, 0xD608, 0xD61B, 0xD62E, 0xD641,
    0xD654, 0xD667, 0xD67A, 0xD68D, 0xD6A0, 0xD6B3, 0xD6C6, 0xD6D9, 0xD6FB, 0xD70E, 0xD2EB,
};

#define CASE(entry) {bank_00_##entry##_M0X0, nullptr, nullptr, nullptr}
const compiled_body_fn d29f_cases[33][4] = {
    CASE(D2ED), CASE(D300), CASE(D31D), CASE(D330), CASE(D369), CASE(D37C), CASE(D38F), CASE(D3A2), CASE(D3B5),
    CASE(D3C8), CASE(D3F0), CASE(D40B), CASE(D586), CASE(D590), CASE(D59A), CASE(D5CF), CASE(D5E2), CASE(D5F5),
    CASE(D608), CASE(D61B), CASE(D62E), CASE(D641), CASE(D654), CASE(D667), CASE(D67A), CASE(D68D), CASE(D6A0),
    CASE(D6B3), CASE(D6C6), CASE(D6D9), CASE(D6FB), CASE(D70E), CASE(D2EB),
};
#undef CASE

}  // namespace

// Index 0-32 in A through the table at $00:D2A9; 33 or more spins at $D2A2.
int32_t bank_00_D29F_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D29F_M0X0", 0xD29F);
    STEP00(0x00D29F, 3, 3);
    gen_cmp16(ctx, ctx->A, 0x0021);
out_of_range:
    STEP00(0x00D2A2, 2, 2);
    GEN_BRANCH(ctx->flag_c != 0, out_of_range);
    STEP00(0x00D2A4, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00D2A5, 1, 2);
    gen_tax(ctx);
    STEP00(0x00D2A6, 3, 6);
    GEN_JMP_TABLE(0x00D2A6, 0xD2A9, d29f_words, d29f_cases, 33);
}
