// The reset routine at $00:8000 in both variants against the interpreter on
// its listing: the cleared ranges, the initialisation table in order, the
// 36-byte table copy, the three long calls by width, a yield before every
// instruction and every pass of the table copy (and inside the block
// moves) and the hand-over to $C1:0012.
#include <gtest/gtest.h>

#include <cstring>

#include "src/gen/bank00/bank00_bodies.h"
#include "tests/gen/bank00/bank00_listings.h"

namespace {

// The routine's instruction addresses in the order it runs them, decoded
// from the listing with the widths its SEP and REP select; the table copy's
// six instructions from $81E3 run 18 times.
std::vector<uint32_t> reset_run_order(const sa1_test_image& image) {
    std::vector<uint32_t> linear;
    bool m8 = true;
    bool x8 = true;
    for (uint32_t at = 0x008000; at < 0x008216;) {
        linear.push_back(at);
        const uint8_t* code = &image.bytes[size_t(sa1_rom_offset(at))];
        const asm_form* form = nullptr;
        for (const asm_form& f : asm_forms())
            if (f.opcode == code[0]) form = &f;
        if (form == nullptr) {
            ADD_FAILURE() << "no form for opcode " << int(code[0]) << " at " << std::hex << at;
            return {};
        }
        const std::string m = form->mnemonic;
        bool wide = false;
        if (form->mode == am::imm) {
            if (m == "REP" || m == "SEP") {
                if (code[1] & 0x20) m8 = m == "SEP";
                if (code[1] & 0x10) x8 = m == "SEP";
            } else {
                wide = (m == "LDX" || m == "LDY" || m == "CPX" || m == "CPY") ? !x8 : !m8;
            }
        }
        at += 1 + asm_operand_size(form->mode, wide);
    }
    std::vector<uint32_t> order;
    for (uint32_t at : linear) {
        order.push_back(at);
        if (at != 0x0081F0) continue;
        for (int pass = 1; pass < 18; pass++)
            for (uint32_t again : linear)
                if (again >= 0x0081E3 && again <= 0x0081F0) order.push_back(again);
    }
    return order;
}

// The block moves: each tests the deadline between its bytes.
struct block_move {
    uint32_t address;
    uint32_t tests_between_bytes;
};
constexpr block_move reset_moves[3] = {{0x008019, 254}, {0x008039, 8189}, {0x0081D8, 57326}};

sa1_test_image reset_image() {
    sa1_test_image image;
    place_reset(image);
    return image;
}

class reset_routine : public ::testing::Test {
protected:
    snes_cpu_context* ctx = &main_cpu_context;
    void SetUp() override {
        static const sa1_test_image image = reset_image();
        ASSERT_TRUE(kit_load(image));
        kit_fill_wram(105);
        recomp_fault_counts_reset();
    }
    // Entered as a call would leave it, with S = $1FFF: the routine's own
    // S = $1FFF then never lies above the run's entry S.
    void enter(int mx, bool emulation) {
        ctx->flag_e = emulation;
        ctx->flag_m = uint8_t(mx);
        ctx->flag_x = uint8_t(mx);
        ctx->flag_c = 1;
        ctx->flag_i = 1;
        ctx->flag_d = 0;
        ctx->A = 0x5555;
        ctx->X = mx ? 0x11 : 0x1111;
        ctx->Y = mx ? 0x22 : 0x2222;
        ctx->D = 0x0000;
        ctx->DB = 0x00;
        cpu_pack_p(ctx);
        ctx->S = 0x2001;
        kit_push_jsr_return(0x8FFD);
        if (emulation) ctx->S = 0x01FF;
        snes_write8(ctx, 0x00, 0x2226, 0x80);
        snes_write8(ctx, 0x40, 0x7FFF, 0xEE);
    }
};

const compiled_body_fn reset_bodies[2] = {I_RESET_M0X0, I_RESET_M1X1};

TEST_F(reset_routine, both_variants_match_the_interpreter) {
    for (int mx : {0, 1}) {
        SCOPED_TRACE(mx ? "M1X1" : "M0X0");
        SetUp();
        enter(mx, false);
        ASSERT_EQ(bank00_differential(reset_bodies[mx], 0x008000), "");
        const uint64_t cycles = ctx->cpu_cycles;
        const kit_end_state e = kit_run_body(reset_bodies[mx], 0x008000);
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(recomp_stack.depth, 0);
        // Routine 461,486 + SA-1 start-up 135 + two stubs (3+3+4+6 each,
        // dp $3600 low byte 0) + the main program's RTS.
        EXPECT_EQ(e.ctx.cpu_cycles - cycles, 461486u + 135u + 2 * 16u + 6u);
        // Cleared ranges and what stays.
        // The stack page below what the calls push stays clear.
        for (uint32_t a = 0x1F00; a < 0x1FFA; a++) ASSERT_EQ(wram[a], 0) << std::hex << a;
        for (uint32_t a = 0x2000; a < 0xFFF0; a++) ASSERT_EQ(wram[a], 0) << std::hex << a;
        EXPECT_EQ(snes_read8(ctx, 0x40, 0x7FFF), 0xEE) << "the BW-RAM clear stops one short";
        for (uint16_t a = 0x6098; a < 0x7FFF; a++) {
            if (a == 0x72AC) a = 0x72B0;  // the SA-1 start-up's $FFFF words
            ASSERT_EQ(snes_read8(ctx, 0x40, a), 0) << std::hex << a;
        }
        for (int i = 0; i < 35; i++) EXPECT_EQ(wram[0x0220 + i], 0xA0 + i) << i;
        EXPECT_EQ(wram[0x0243], 0x08) << "the first byte of the SA-1 start-up (PHP)";
        EXPECT_EQ(snes_read8(ctx, 0x40, 0x6002), 0x01);
        EXPECT_EQ(snes_read8(ctx, 0x00, 0x6016), 0x75);
        EXPECT_EQ(snes_read8(ctx, 0x00, 0x6017), 0x83);
        EXPECT_EQ(e.ctx.DB, 0x40);
        EXPECT_EQ(e.ctx.D, 0x3600);
        EXPECT_EQ(e.ctx.flag_e, 0);
        EXPECT_EQ(e.ctx.flag_m, 0);
        EXPECT_EQ(e.ctx.flag_x, 0);
        EXPECT_EQ(snes_read8(ctx, 0x00, 0x3610), 0x61) << "sound start-up ran";
        EXPECT_EQ(snes_read8(ctx, 0x00, 0x3612), 0x11) << "warm-reset check ran";
    }
}

TEST_F(reset_routine, work_ram_outside_the_clear_stays) {
    enter(0, false);
    for (uint32_t a : {0xFFF0u, 0xFFF5u, 0xFFFFu, 0x0000u, 0x0005u, 0x1EFFu, 0x10000u, 0x1FFFFu}) wram[a] = 0xEE;
    const kit_end_state e = kit_run_body(I_RESET_M0X0, 0x008000);
    EXPECT_EQ(e.result, 0);
    for (uint32_t a : {0xFFF0u, 0xFFF5u, 0xFFFFu, 0x0000u, 0x0005u, 0x1EFFu, 0x10000u, 0x1FFFFu})
        EXPECT_EQ(wram[a], 0xEE) << std::hex << a;
}

TEST_F(reset_routine, initialisation_table_is_written_in_order) {
    enter(0, false);
    kit_run_body(I_RESET_M0X0, 0x008000);
    std::vector<bus_trace_entry> regs;
    for (const bus_trace_entry& w : bank00_ordered_writes()) {
        const uint16_t a = uint16_t(w.address);
        if ((w.address >> 16) == 0 && ((a >= 0x2100 && a < 0x2140) || (a >= 0x4200 && a < 0x4210))) regs.push_back(w);
    }
    ASSERT_GE(regs.size(), 10u);
    EXPECT_EQ(regs.front(), (bus_trace_entry{0x004200, 0x00}));
    EXPECT_EQ(regs[1], (bus_trace_entry{0x002100, 0x80}));
    const bus_trace_entry m7a[2] = {{0x00211B, 0x00}, {0x00211B, 0x01}};
    const auto at = std::search(regs.begin(), regs.end(), m7a, m7a + 2);
    EXPECT_NE(at, regs.end()) << "M7A gets $00 then $01";
    const bus_trace_entry mul[2] = {{0x004202, 0xFF}, {0x004202, 0x00}};
    EXPECT_NE(std::search(regs.begin(), regs.end(), mul, mul + 2), regs.end());
    for (const bus_trace_entry& w : regs) {
        EXPECT_NE(w.address, 0x004201u) << "WRIO is not written";
        EXPECT_NE(w.address, 0x002104u);
        EXPECT_NE(w.address, 0x002118u);
        EXPECT_NE(w.address, 0x002122u);
    }
    EXPECT_EQ(regs.back(), (bus_trace_entry{0x00420D, 0x00}));
}

TEST_F(reset_routine, a_yield_inside_the_work_ram_clear_resumes_there) {
    enter(0, false);
    const kit_snapshot start = kit_take();
    const kit_end_state straight = kit_run_interpreted(0x008000);
    // Deadline tests: entry, the 165 instructions from $8000 to the move at
    // $81D8, 254 between the first move's bytes, the SA-1 start-up's 40,
    // 8,189 between the second move's bytes: the next ones lie between the
    // work-RAM clear's bytes.
    const uint32_t k = 1 + 165 + 254 + 40 + 8189 + 1000;
    kit_restore(start);
    bool forced = false;
    snes_cpu_context at_yield{};
    // The split run, with a look at the registers where the body stopped.
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    ctx->PB = 0x00;
    ctx->host_return_valid = 2;
    interp_force_yield_at_test(k);
    const int32_t r = I_RESET_M0X0(ctx);
    interp_force_yield_clear();
    forced = yield_pending != 0 && yield_by_deadline != 0;
    at_yield = *ctx;
    EXPECT_EQ(r, 0x40000000);
    EXPECT_TRUE(forced);
    EXPECT_EQ(yield_resume_pc, 0x0081D8u);
    EXPECT_EQ(at_yield.DB, 0x7E);
    const uint32_t moved = at_yield.X - 0x2000u;
    EXPECT_GT(moved, 1u);
    EXPECT_EQ(at_yield.Y, 0x2001 + moved);
    EXPECT_EQ(at_yield.A, 0xDFEE - moved);
    EXPECT_EQ(wram[0x0220], start.wram_bytes[0x0220]) << "no table copy yet";
    EXPECT_EQ(recomp_stack.depth, 0);
    interp_bridge_reset_activation();
    const int32_t rest = interp_bridge_enter(ctx, 0x0081D8, 0x1FFF, nullptr, nullptr, interp_mode_nested, 0);
    const kit_end_state split = kit_end(rest, 0x0081D8);
    EXPECT_EQ(kit_compare(split, straight), "");
}

// A yield at every deadline test in turn: frame entry, each instruction's
// guard, each pass of the table copy, the SA-1 start-up's tests, and the
// first and last test between the bytes of each block move. Each split run
// (the interpreter finishing) ends as the straight interpreted run.
TEST_F(reset_routine, a_yield_before_every_instruction_resumes_in_the_interpreter) {
    static const sa1_test_image image = reset_image();
    const std::vector<uint32_t> order = reset_run_order(image);
    ASSERT_EQ(order.size(), 187u + 17 * 6);
    // Resume points inside the routine, in order: the entry's test, then each
    // instruction, a block move's address again for its first and last test
    // between bytes.
    std::vector<uint32_t> expected = {0x008000};
    for (uint32_t at : order) {
        expected.push_back(at);
        for (const block_move& move : reset_moves)
            if (at == move.address) expected.insert(expected.end(), 2, at);
    }
    enter(0, false);
    const kit_snapshot start = kit_take();
    const kit_end_state straight = kit_run_interpreted(0x008000);
    std::vector<uint32_t> seen;
    uint32_t sa1_start_up_tests = 0;
    bool forced = true;
    for (uint32_t k = 0; forced; k++) {
        kit_restore(start);
        const kit_end_state split = bank00_run_with_yield(I_RESET_M0X0, 0x008000, k, 2, &forced);
        if (!forced) break;
        ASSERT_EQ(kit_compare(split, straight), "") << "yield at test " << k << " resuming at " << std::hex
                                                     << split.resume;
        ASSERT_EQ(recomp_stack.depth, 0) << k;
        ASSERT_EQ(bank00_fault_counts(), "") << k;
        if (split.resume >= 0x008239 && split.resume < 0x008294) {
            sa1_start_up_tests++;
            continue;
        }
        seen.push_back(split.resume);
        // Past the first test between a move's bytes, on to its last.
        for (const block_move& move : reset_moves) {
            const size_t n = seen.size();
            if (n >= 2 && seen[n - 1] == move.address && seen[n - 2] == move.address &&
                (n < 3 || seen[n - 3] != move.address))
                k += move.tests_between_bytes - 2;
        }
    }
    EXPECT_EQ(sa1_start_up_tests, 40u);
    EXPECT_EQ(seen, expected);
    kit_restore(start);
}

TEST_F(reset_routine, row_holds_the_two_planned_variants) {
    static const sa1_test_image image = reset_image();
    ASSERT_EQ(kit_bind_program_table(image), 1);
    const compiled_entry* row = compiled_entry_find(0x008000);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->bodies[0], I_RESET_M0X0);
    EXPECT_EQ(row->bodies[1], nullptr);
    EXPECT_EQ(row->bodies[2], nullptr);
    EXPECT_EQ(row->bodies[3], I_RESET_M1X1);
    compiled_entry_unbind();
}

}  // namespace
