// The differential kit's comparisons of I/O write order and of the picture
// unit's memories, each shown catching the fault it is there for while
// every other comparison (registers, cycles, memory, writes per address)
// still passes: a copy of the SA-1 start-up body with two register writes
// swapped, and the VRAM queue flush with one VRAM word dropped.
#include <gtest/gtest.h>

#include "src/gen/bank00/bank00_bodies.h"
#include "tests/gen/bank00/bank00_listings.h"
#include "tests/gen/bank00/dma_ring_listing.h"

namespace {

#define PLANTED_STEP(site, length, cycles) GEN_STEP(site, uint32_t((site) - 0x8000), length, cycles)

struct register_store {
    uint16_t at;
    uint16_t reg;
    int16_t value;  // -1: STZ, else LDA #value / STA
};

// The SA-1 start-up's stores from $8243, with DXB ($2221) and EXB ($2222)
// written the other way round.
constexpr register_store swapped_registers[11] = {
    {0x8243, 0x2200, 0x20}, {0x8248, 0x2201, -1},   {0x824B, 0x2202, 0xA0}, {0x8250, 0x2220, -1},
    {0x8253, 0x2222, 0x02}, {0x8258, 0x2221, 0x01}, {0x825D, 0x2223, 0x03}, {0x8262, 0x2224, 0x03},
    {0x8267, 0x2228, 0x02}, {0x826C, 0x2226, 0x80}, {0x8271, 0x2229, 0xFF},
};

// A copy of the body of $00:8239 but for the swapped stores.
int32_t sa1_init_swapped(snes_cpu_context* ctx) {
    GEN_ENTER("sa1_init_swapped", 0x8239);
    PLANTED_STEP(0x008239, 1, 3);  // PHP
    gen_php(ctx);
    PLANTED_STEP(0x00823A, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    PLANTED_STEP(0x00823C, 2, 3);  // REP #$10
    gen_rep(ctx, 0x10);
    PLANTED_STEP(0x00823E, 1, 3);  // PHB
    gen_phb(ctx);
    PLANTED_STEP(0x00823F, 2, 2);  // LDA #$00
    gen_lda8(ctx, 0x00);
    PLANTED_STEP(0x008241, 1, 3);  // PHA
    gen_pha8(ctx);
    PLANTED_STEP(0x008242, 1, 4);  // PLB
    gen_plb(ctx);
    for (const register_store& r : swapped_registers) {
        if (r.value < 0) {
            PLANTED_STEP(r.at, 3, 4);  // STZ reg
            gen_write8(ctx, gen_ea_abs(ctx, r.reg), 0);
            continue;
        }
        PLANTED_STEP(r.at, 2, 2);  // LDA #value
        gen_lda8(ctx, uint8_t(r.value));
        PLANTED_STEP(uint16_t(r.at + 2), 3, 4);  // STA reg
        gen_write8(ctx, gen_ea_abs(ctx, r.reg), uint8_t(ctx->A));
    }
    PLANTED_STEP(0x008276, 3, 3);  // LDX #$0000
    gen_ldx16(ctx, 0x0000);
    PLANTED_STEP(0x008279, 3, 5);  // STX $72A4
    gen_write16(ctx, gen_ea_abs(ctx, 0x72A4), ctx->X);
    PLANTED_STEP(0x00827C, 3, 5);  // STX $72A2
    gen_write16(ctx, gen_ea_abs(ctx, 0x72A2), ctx->X);
    PLANTED_STEP(0x00827F, 3, 3);  // LDX #$FFFF
    gen_ldx16(ctx, 0xFFFF);
    PLANTED_STEP(0x008282, 3, 5);  // STX $72AC
    gen_write16(ctx, gen_ea_abs(ctx, 0x72AC), ctx->X);
    PLANTED_STEP(0x008285, 3, 5);  // STX $72AE
    gen_write16(ctx, gen_ea_abs(ctx, 0x72AE), ctx->X);
    PLANTED_STEP(0x008288, 3, 3);  // LDX #$8294
    gen_ldx16(ctx, 0x8294);
    PLANTED_STEP(0x00828B, 3, 5);  // STX $2203
    gen_write16(ctx, gen_ea_abs(ctx, 0x2203), ctx->X);
    PLANTED_STEP(0x00828E, 3, 4);  // STZ $2200
    gen_write8(ctx, gen_ea_abs(ctx, 0x2200), 0);
    PLANTED_STEP(0x008291, 1, 4);  // PLB
    gen_plb(ctx);
    PLANTED_STEP(0x008292, 1, 4);  // PLP
    gen_plp(ctx);
    PLANTED_STEP(0x008293, 1, 6);  // RTL
    GEN_RTL(0x008293);
}

#undef PLANTED_STEP

TEST(planted_faults, two_register_writes_swapped_are_told_by_the_write_order_alone) {
    static const sa1_test_image image = [] {
        sa1_test_image i;
        place_sa1_init(i);
        return i;
    }();
    for (compiled_body_fn body : {SA1_Init_M0X0, sa1_init_swapped}) {
        ASSERT_TRUE(kit_load(image));
        kit_fill_wram(106);
        snes_cpu_context* ctx = &main_cpu_context;
        ctx->flag_e = 0;
        ctx->flag_m = 0;
        ctx->flag_x = 0;
        ctx->flag_i = 1;
        cpu_pack_p(ctx);
        ctx->S = 0x1FF0;
        bank00_push_jsl_return(0x8024);
        const std::string d = bank00_differential(body, 0x008239, 3);
        if (body == SA1_Init_M0X0)
            EXPECT_EQ(d, "");
        else
            EXPECT_EQ(d, "I/O write 4 of 14/14 body 002222=02 interp 002221=01; ");
    }
}

class planted_vram_fault : public dma_queue_fixture {};

// The flush of $00:85D1, then the one VRAM word it wrote put back.
int32_t flush_dropping_a_vram_word(snes_cpu_context* ctx) {
    uint16_t& word = snes_sys->ppu->vram[0x2000];
    const uint16_t before = word;
    const int32_t result = bank_00_85D1_M0X1(ctx);
    word = before;
    return result;
}

TEST_F(planted_vram_fault, one_vram_word_dropped_is_told_by_the_video_memory_alone) {
    // Slot 0 moves the two bytes at $7E:1000 to VRAM word $2000.
    wram[0x1000] = 0x34;
    wram[0x1001] = 0x12;
    snes_sys->ppu->vram[0x2000] = 0x0000;
    queue(0x0000, 0x0008);
    kit_push_jsr_return(0x8FFD);
    EXPECT_EQ(bank00_differential(bank_00_85D1_M0X1, 0x0085D1), "");
    EXPECT_EQ(snes_sys->ppu->vram[0x2000], 0x0000) << "the start state is back after the runs";
    EXPECT_EQ(bank00_differential(flush_dropping_a_vram_word, 0x0085D1), "vram[2000] body=0000 interp=1234; ");
}

}  // namespace
