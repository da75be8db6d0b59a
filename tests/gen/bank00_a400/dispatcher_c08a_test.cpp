// The $C08A dispatcher and its 26 handlers against the interpreter with the
// yield sweep, entered with A = case number (the handlers see A = X = 2i):
// the transfer-list walker at $976E keeps the list it is given at dp $90. Out
// of range numbers and case 0 spin until a yield; a width mismatch at the
// switch goes to the interpreter; an unwind count passes the tail jumps
// unchanged and drops by one at a long call.
#include <gtest/gtest.h>

#include "src/gen/bank00_a400/bodies.h"
#include "tests/gen/bank00_a400/decompressor_listing.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"
#include "tests/gen/bank00_a400/signal_wait_listing.h"
#include "tests/gen/bank00_a400/slot_pool_listing.h"
#include "tests/gen/bank00_8b00/bank00_8b00_listings.h"
#include "tests/gen/wide_immediate.h"

namespace {

struct stub_row {
    uint16_t entry, list;
};
const stub_row stubs[19] = {
    {0xC1BC, 0xC1C6}, {0xC1CF, 0xC1D9}, {0xC1E2, 0xC1EC}, {0xC1F5, 0xC1FF}, {0xC2BF, 0xC2D3},
    {0xC2C9, 0xC2DC}, {0xC2F2, 0xC2FC}, {0xC305, 0xC30F}, {0xC318, 0xC322}, {0xC32B, 0xC335},
    {0xC33E, 0xC348}, {0xC351, 0xC35B}, {0xC364, 0xC36E}, {0xC377, 0xC381}, {0xC38A, 0xC394},
    {0xC39D, 0xC3A7}, {0xC3B0, 0xC3BA}, {0xC3C3, 0xC3CD}, {0xC3D6, 0xC3E0},
};
const uint16_t handlers[26] = {
    0xC0C8, 0xC0CA, 0xC0D7, 0xC0FC, 0xC1BC, 0xC1CF, 0xC1E2, 0xC1F5, 0xC208, 0xC2BF, 0xC2C9, 0xC2E5, 0xC2F2,
    0xC305, 0xC318, 0xC32B, 0xC33E, 0xC351, 0xC364, 0xC377, 0xC38A, 0xC39D, 0xC3B0, 0xC3C3, 0xC3D6, 0xC3E9,
};

void place(sa1_test_image& image, const asm_listing& l) { image.place(l.origin, l.bytes); }

sa1_test_image dispatcher_image() {
    sa1_test_image image = slot_pool_kit::pool_image();
    image.place(0x00AB79, slot_pool_kit::setup_listing());
    image.place(0x00AA55, decompressor_listing());
    image.place(0x00A93D, signal_wait_listing());
    image.place(0x00FFA0, {0xB0, 0xFF});
    image.place(0x00FFB0, {0x6B});

    asm_listing d(0x00C08A);
    d.line("CMP", am::imm, 0x001A, w);
    d.line("BCS", am::rel, 0xC08D);
    d.line("ASL");
    d.line("TAX");
    d.line("JMP", am::abs_ind_x, 0xC094);
    for (uint16_t h : handlers) {
        d.bytes.push_back(uint8_t(h));
        d.bytes.push_back(uint8_t(h >> 8));
    }
    EXPECT_EQ(d.line("BRA", am::rel, 0xC0C8), 0x00C0C8u);
    d.line("LDA", am::imm, 0x38B4, w);
    d.line("LDX", am::imm, 0x00D5, w);
    d.line("LDY", am::imm, 0x0000, w);
    d.line("JML", am::lng, 0x00AB79);
    EXPECT_EQ(d.line("LDA", am::imm, 0x3C9B, w), 0x00C0D7u);
    d.line("LDX", am::imm, 0x00D8, w);
    d.line("JSL", am::lng, 0x00BED3);
    d.line("LDA", am::imm, 0xC0EB, w);
    d.line("LDX", am::imm, 0x0000, w);
    d.line("JML", am::lng, 0x00976E);
    place(image, d);

    asm_listing c3(0x00C0FC);
    c3.line("TYA");
    c3.line("ASL");
    c3.line("PHA");
    c3.line("ASL");
    c3.line("TAX");
    c3.line("LDA", am::lng_x, 0x00C135);
    c3.line("PHA");
    c3.line("LDA", am::lng_x, 0x00C137);
    c3.line("XBA");
    c3.line("ORA", am::imm, 0x0040, w);
    c3.line("XBA");
    c3.line("TAX");
    c3.line("LDY", am::imm, 0x3B07, w);
    c3.line("PLA");
    c3.line("JSL", am::lng, 0x00AA55);
    c3.line("PLA");
    c3.line("STA", am::abs, 0x72A6);
    c3.line("LDA", am::imm, 0xC127, w);
    c3.line("LDX", am::imm, 0x0000, w);
    c3.line("JSL", am::lng, 0x00A958);
    EXPECT_EQ(c3.line("RTL"), 0x00C126u);
    place(image, c3);
    // Entries of the case-3 table: stream $C2:1000 into bank $7F ($3F12 | $4000).
    image.place(0x00C135, {0x00, 0x10, 0xC2, 0x3F, 0x00, 0x10, 0xC2, 0x7F});
    image.place(0xC21000, {0x02, 0x41, 0x42, 0x43, 0xFF});
    image.place(0xD83C9B, {0x21, 0x66, 0xFF});

    asm_listing c8(0x00C208);
    c8.line("TYA");
    c8.line("ASL");
    c8.line("ASL");
    c8.line("TAX");
    c8.line("LDA", am::abs, 0x5AD3);
    c8.line("BEQ", am::rel, 0xC21D);
    c8.line("LDA", am::lng_x, 0x00C277);
    c8.line("TAY");
    c8.line("LDA", am::lng_x, 0x00C279);
    c8.line("TAX");
    c8.line("BRA", am::rel, 0xC227);
    EXPECT_EQ(c8.line("LDA", am::lng_x, 0x00C22F), 0x00C21Du);
    c8.line("TAY");
    c8.line("LDA", am::lng_x, 0x00C231);
    c8.line("TAX");
    c8.line("TYA");
    c8.line("LDY", am::imm, 0x0000, w);
    EXPECT_EQ(c8.line("JML", am::lng, 0x00AB81), 0x00C22Bu);
    place(image, c8);
    std::vector<uint8_t> tables;
    for (int i = 0; i < 36; i++) {
        tables.push_back(uint8_t(0x10 + i));
        tables.push_back(uint8_t(0x20 + i));
        tables.push_back(uint8_t(0x30 + i));
        tables.push_back(0x00);
    }
    image.place(0x00C22F, tables);

    asm_listing c11(0x00C2E5);
    c11.line("LDA", am::imm, 0x4D50, w);
    c11.line("LDX", am::imm, 0x00D1, w);
    c11.line("LDY", am::imm, 0x0000, w);
    c11.line("JML", am::lng, 0x00AB89);
    place(image, c11);

    for (const stub_row& s : stubs) {
        asm_listing l(s.entry);
        l.line("LDA", am::imm, s.list, w);
        l.line("LDX", am::imm, 0x0000, w);
        l.line("JML", am::lng, 0x00976E);
        place(image, l);
    }
    asm_listing c25(0x00C3E9);
    c25.line("LDA", am::imm, 0xC3F9, w);
    c25.line("TYX");
    c25.line("BEQ", am::rel, 0xC3F2);
    c25.line("LDA", am::imm, 0xC402, w);
    c25.line("LDX", am::imm, 0x0000, w);
    c25.line("JML", am::lng, 0x00976E);
    place(image, c25);

    asm_listing unpack(0x00BED3);
    unpack.line("LDY", am::imm, 0x0000, w);
    unpack.line("PHB");
    unpack.line("PEA", am::abs, 0x7F7F);
    unpack.line("PLB");
    unpack.line("PLB");
    unpack.line("JSL", am::lng, 0x00AA63);
    unpack.line("PLB");
    unpack.line("RTL");
    place(image, unpack);

    // The walker and its request routine; every list is empty (its end byte
    // only), so the walker keeps the list's address at dp $90 and returns.
    place_transfer_list_walker(image);
    place_vram_request(image);
    for (const stub_row& s : stubs) image.place(s.list, {0xFF});
    for (uint16_t list : {0xC0EB, 0xC3F9, 0xC402}) image.place(list, {0xFF});
    return image;
}

class DispatcherC08A : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kit_load(dispatcher_image()));
        compiled_entry_unbind();
        kit_fill_wram(8);
        for (uint16_t slot = 0; slot < 0x80; slot += 2) kit_set_wram_word(0x0022 + slot, 0xFFFF);
        kit_set_wram_word(0x352A, 0x0000);
        kit_set_wram_word(0x3524, 0xFFFF);
        kit_set_wram_word(0x72A2, 0x4040);  // the wait of case 3 finds its signal
        kit_set_wram_word(0x72A4, 0x0001);
    }
};

TEST_F(DispatcherC08A, EveryCaseMatchesTheInterpreter) {
    for (uint16_t k = 1; k < 26; k++) {
        for (uint16_t y : {0x0000, 0x0001}) {
            SCOPED_TRACE(testing::Message() << "case " << k << " Y " << y);
            SetUp();
            kit_set_wram_word(0x5AD3, y);
            kit_enter_m0x0(k, 0x1234, y);
            // The sweep for the routines of their own and one stub of each kind.
            const bool sweep = y == 0 && (k <= 4 || k == 8 || k == 11 || k == 25);
            EXPECT_EQ(kit_long_differential(bank_00_C08A_M0X0, 0x00C08A, nullptr, sweep), "");
            const kit_end_state e = kit_run_body_long(bank_00_C08A_M0X0, 0x00C08A);
            EXPECT_EQ(e.result, 0);
            EXPECT_EQ(recomp_stack.depth, 0);
            EXPECT_EQ(e.ctx.S, 0x1FF0);
            const stub_row* stub = nullptr;
            for (const stub_row& s : stubs)
                if (s.entry == handlers[k]) stub = &s;
            if (stub != nullptr) {
                EXPECT_EQ(kit_wram_word(0x0090), stub->list);
                EXPECT_EQ(kit_wram_word(0x0092), 0x0000);
                EXPECT_EQ(e.ctx.DB, 0x40);
            }
            if (k == 25) {
                EXPECT_EQ(kit_wram_word(0x0090), y == 0 ? 0xC3F9 : 0xC402);
            }
        }
    }
}

// Case 0 and numbers past the table spin; a forced yield leaves the loop at
// its own address with A, X and Y as they were.
TEST_F(DispatcherC08A, OutOfRangeAndCaseZeroSpinUntilAYield) {
    const struct {
        uint16_t a;
        uint32_t resume;
    } rows[] = {{0x0000, 0x00C0C8}, {0x001A, 0x00C08D}, {0x0100, 0x00C08D}, {0xFFFF, 0x00C08D}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.a);
        kit_enter_m0x0(row.a, 0x4321, 0x5678);
        snes_cpu_context* ctx = &main_cpu_context;
        kit_refresh_neutralise();
        ctx->PB = 0;
        ctx->host_return_valid = 3;
        interp_sched_depth = 1;
        bounce_owner_depth = 1;
        interp_force_yield_at_test(300);
        const uint64_t before = ctx->master_clock;
        const int32_t r = bank_00_C08A_M0X0(ctx);
        interp_force_yield_clear();
        EXPECT_NE(r, 0);
        EXPECT_EQ(yield_resume_pc, row.resume);
        EXPECT_EQ(recomp_stack.depth, 0);
        EXPECT_EQ(ctx->Y, 0x5678);
        if (row.a != 0) {
            EXPECT_EQ(ctx->A, row.a);
            EXPECT_EQ(ctx->X, 0x4321);
        }
        EXPECT_GT(ctx->master_clock - before, 24u * 250);
        interp_bridge_reset_activation();
    }
}

// With M or X set at the switch the case runs in the interpreter. The
// handler of case 4 is an RTL here, so that the interpreter, like the
// guest, can run it at either width.
TEST_F(DispatcherC08A, WidthMismatchAtTheSwitchGoesToTheInterpreter) {
    sa1_test_image image = dispatcher_image();
    image.place(0x00C1BC, {0x6B});
    ASSERT_TRUE(kit_load(image));
    compiled_entry_unbind();
    // X set (M set would change the length of CMP #$001A itself).
    kit_enter_m0x0(4, 0, 0);
    main_cpu_context.flag_x = 1;
    cpu_pack_p(&main_cpu_context);
    EXPECT_EQ(kit_long_differential(bank_00_C08A_M0X0, 0x00C08A, nullptr, false), "");
}

// A handler's unwind count passes the dispatcher's tail jump unchanged, and
// a long call inside a handler (case 3 at $C114) takes one off.

TEST_F(DispatcherC08A, UnwindCountsThroughTailsAndCalls) {
    // Case 1 tail-jumps to $AB79, which long-calls the allocator: an
    // allocator result n comes out of the dispatcher as n - 1.
    kit_enter_m0x0(1, 0, 0);
    for (uint16_t slot = 0; slot < 0x80; slot += 2) kit_set_wram_word(0x0022 + slot, 0x0000);
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    ctx->PB = 0;
    ctx->host_return_valid = 3;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    // The full pool makes the allocator spin; its yield is the count that
    // comes back through $ABB1 (one less) and the two tail jumps (unchanged).
    interp_force_yield_at_test(400);
    const int32_t r = bank_00_C08A_M0X0(ctx);
    interp_force_yield_clear();
    EXPECT_EQ(r, 0x40000000 - 1);
    EXPECT_EQ(recomp_stack.depth, 0);
    interp_bridge_reset_activation();
}

}  // namespace
