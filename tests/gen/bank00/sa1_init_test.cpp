// The SA-1 start-up at $00:8239 in both variants against the interpreter on
// its listing: the SA-1 register writes in order, the BW-RAM words, the
// registers the caller gets back, 135 cycles, and yields at every
// instruction (one between the two CCNT stores among them).
#include <gtest/gtest.h>

#include <random>

#include "src/gen/bank00/bank00_bodies.h"
#include "tests/gen/bank00/bank00_listings.h"

namespace {

// Builds an image that holds only the SA-1 start-up listing. SetUp keeps the result in a
// function-local static, so the listing is assembled once and the same image is reloaded for every
// test and every variant.
sa1_test_image sa1_init_image() {
    sa1_test_image image;
    place_sa1_init(image);
    return image;
}

class sa1_init : public ::testing::Test {
protected:
    snes_cpu_context* ctx = &main_cpu_context;
    void SetUp() override {
        // Each call reloads the image, fills WRAM with 106 and clears the fault counters. The
        // tests call SetUp again inside their loops, so the M1X1 pass starts from the same memory
        // as the M0X0 pass.
        static const sa1_test_image image = sa1_init_image();
        ASSERT_TRUE(kit_load(image));
        kit_fill_wram(106);
        recomp_fault_counts_reset();
    }
    // Entry registers for one variant, with M and X both equal to mx. In the 8-bit form X and Y
    // keep only their low bytes ($0056, $0078), so the expected X and Y at the end can be checked
    // against the same constants.
    void state(int mx, uint8_t bank) {
        ctx->flag_e = 0;
        ctx->flag_m = uint8_t(mx);
        ctx->flag_x = uint8_t(mx);
        ctx->A = 0x1234;
        ctx->X = mx ? 0x0056 : 0x3456;
        ctx->Y = mx ? 0x0078 : 0x5678;
        ctx->D = 0x0100;
        ctx->DB = 0x7F;
        ctx->flag_c = 1;
        ctx->flag_d = 0;
        ctx->flag_i = 1;
        // P is packed from the flags set above before the JSL frame is pushed.
        cpu_pack_p(ctx);
        ctx->S = 0x1FF0;
        // Pushes a JSL return frame for $8024 in `bank`. The body must end by pulling it, which is
        // why S is expected back at $1FF0.
        bank00_push_jsl_return(0x8024, bank);
    }
};

// Indexed by mx: 0 gives the M0X0 body and 1 gives the M1X1 body.
const compiled_body_fn bodies[2] = {SA1_Init_M0X0, SA1_Init_M1X1};

TEST_F(sa1_init, both_variants_match_the_interpreter_and_yield_anywhere) {
    // Bank $00 only: the routine itself sets EXB to block 2, so bank $80
    // stops mirroring this code half-way.
    for (int mx : {0, 1}) {
        SCOPED_TRACE(mx ? "M1X1" : "M0X0");
        SetUp();
        state(mx, 0x00);
        ASSERT_EQ(bank00_differential(bodies[mx], 0x008239, 3), "");
        std::vector<uint32_t> resumes;
        ASSERT_EQ(bank00_yield_sweep(bodies[mx], 0x008239, &resumes, 3), "");
        // One resume point for the entry plus one after each of the 39 instructions. This includes
        // the point that falls between the two CCNT stores.
        EXPECT_EQ(resumes.size(), 40u) << "entry and 39 instructions";
    }
}

TEST_F(sa1_init, writes_the_sa1_registers_in_order_and_returns_the_callers_state) {
    for (int mx : {0, 1}) {
        SetUp();
        state(mx, 0x00);
        // Cycles are counted from just before the body runs, so the setup pushes are not included.
        const uint64_t cycles = ctx->cpu_cycles;
        const kit_end_state e = bank00_run_body(bodies[mx], 0x008239, 3);
        EXPECT_EQ(e.result, 0);
        std::vector<bus_trace_entry> io;
        // Only writes to $2200-$22FF are kept. $2200 appears twice in the wanted order: $20 first
        // and $00 last.
        for (const bus_trace_entry& w : bank00_ordered_writes())
            if (w.address >= 0x002200 && w.address < 0x002300) io.push_back(w);
        const std::vector<bus_trace_entry> want = {
            {0x2200, 0x20}, {0x2201, 0x00}, {0x2202, 0xA0}, {0x2220, 0x00}, {0x2221, 0x01}, {0x2222, 0x02},
            {0x2223, 0x03}, {0x2224, 0x03}, {0x2228, 0x02}, {0x2226, 0x80}, {0x2229, 0xFF}, {0x2203, 0x94},
            {0x2204, 0x82}, {0x2200, 0x00}};
        EXPECT_EQ(io, want);
        // The call from entry to return takes 135 cycles.
        EXPECT_EQ(e.ctx.cpu_cycles - cycles, 135u);
        // The high byte $12 of the entry A is kept and the low byte ends as $FF.
        EXPECT_EQ(e.ctx.A, 0x12FF);
        // X ends holding the bytes written to $2203/$2204 ($94, then $82). In the 8-bit form only
        // $94 remains.
        EXPECT_EQ(e.ctx.X, mx ? 0x0094 : 0x8294);
        EXPECT_EQ(e.ctx.Y, mx ? 0x0078 : 0x5678);
        EXPECT_EQ(e.ctx.DB, 0x7F);
        EXPECT_EQ(e.ctx.D, 0x0100);
        EXPECT_EQ(e.ctx.flag_m, mx);
        EXPECT_EQ(e.ctx.flag_x, mx);
        EXPECT_EQ(e.ctx.flag_c, 1);
        EXPECT_EQ(e.ctx.S, 0x1FF0) << "the return address pulled";
        // BW-RAM block 3 through the window, and its own offsets in bank $40.
        for (uint16_t a : {0x72A2, 0x72A3, 0x72A4, 0x72A5}) EXPECT_EQ(snes_read8(ctx, 0x40, a), 0x00) << a;
        for (uint16_t a : {0x72AC, 0x72AD, 0x72AE, 0x72AF}) EXPECT_EQ(snes_read8(ctx, 0x40, a), 0xFF) << a;
        // No compiled frames remain after the return.
        EXPECT_EQ(recomp_stack.depth, 0);
    }
}

// The variant slot follows 2*M + X, so M0X0 sits in slot 0 and M1X1 in slot 3. Slots 1 and 2 must
// stay empty.
TEST_F(sa1_init, row_holds_the_two_planned_variants) {
    static const sa1_test_image image = sa1_init_image();
    ASSERT_EQ(kit_bind_program_table(image), 1);
    const compiled_entry* row = compiled_entry_find(0x008239);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->bodies[0], SA1_Init_M0X0);
    EXPECT_EQ(row->bodies[1], nullptr);
    EXPECT_EQ(row->bodies[2], nullptr);
    EXPECT_EQ(row->bodies[3], SA1_Init_M1X1);
    // Unbinding keeps the table from reaching later tests.
    compiled_entry_unbind();
}

}  // namespace
