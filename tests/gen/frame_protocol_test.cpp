// The frame protocol on bodies written as the generator writes them: calls,
// tail transfers, a jump table, unwinding past tail frames, yields anywhere
// in a call and tail chain, a chain deeper than the call-stack record, the
// stack at the top of bank $00; each compared with the interpreter running
// the same guest code, the call-stack depth balanced and no silent faults.
#include <gtest/gtest.h>

#include "tests/gen/gen_kit.h"

namespace {

#define FRAME_STEP(site, length, cycles) GEN_STEP(site, uint32_t(sa1_rom_offset(site)), length, cycles)

int32_t bank_00_A5A4_M0X0(snes_cpu_context* ctx);
int32_t bank_00_B100_M0X0(snes_cpu_context* ctx);
int32_t bank_00_B200_M0X0(snes_cpu_context* ctx);
int32_t bank_00_B300_M0X0(snes_cpu_context* ctx);

// $A000 JMP ($A100,X): case 0 $A5A4 has a body, case 1 $A7A6 has none; the
// word an odd X = 1 reads is $A6A5.
const uint16_t table_words[2] = {0xA5A4, 0xA7A6};
const compiled_body_fn table_cases[2][4] = {{bank_00_A5A4_M0X0, nullptr, nullptr, nullptr}, {}};

int32_t bank_00_A000_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_A000_M0X0", 0xA000);
    FRAME_STEP(0x00A000, 3, 6);
    GEN_JMP_TABLE(0x00A000, 0xA100, table_words, table_cases, 2);
}

// $A5A4 LDA #$0001 / STA $10 / RTS
int32_t bank_00_A5A4_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_A5A4_M0X0", 0xA5A4);
    FRAME_STEP(0x00A5A4, 3, 3);
    gen_lda16(ctx, 0x0001);
    FRAME_STEP(0x00A5A7, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0x10), ctx->A);
    FRAME_STEP(0x00A5A9, 1, 6);
    GEN_RTS(0x00A5A9);
}

// $B000 JSR $B100 / LDA #$EEEE / STA $20 / RTS
int32_t bank_00_B000_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_B000_M0X0", 0xB000);
    FRAME_STEP(0x00B000, 3, 6);
    GEN_JSR(0x00B000, 0xB100, bank_00_B100_M0X0, nullptr, nullptr, nullptr);
    FRAME_STEP(0x00B003, 3, 3);
    gen_lda16(ctx, 0xEEEE);
    FRAME_STEP(0x00B006, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0x20), ctx->A);
    FRAME_STEP(0x00B008, 1, 6);
    GEN_RTS(0x00B008);
}

// $B100 JMP $B200, a tail transfer.
int32_t bank_00_B100_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_B100_M0X0", 0xB100);
    FRAME_STEP(0x00B100, 3, 3);
    GEN_TAIL(bank_00_B200_M0X0);
}

// $B200 PLA / RTS: drops $B000's return address and returns to its caller.
int32_t bank_00_B200_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_B200_M0X0", 0xB200);
    FRAME_STEP(0x00B200, 1, 5);
    gen_pla16(ctx);
    FRAME_STEP(0x00B201, 1, 6);
    GEN_RTS(0x00B201);
}

// $B300 DEX / BEQ $B306 / JSR $B300 / RTS: X levels of recursion.
int32_t bank_00_B300_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_B300_M0X0", 0xB300);
    FRAME_STEP(0x00B300, 1, 2);
    gen_dex(ctx);
    FRAME_STEP(0x00B301, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, done);
    FRAME_STEP(0x00B303, 3, 6);
    GEN_JSR(0x00B303, 0xB300, bank_00_B300_M0X0, nullptr, nullptr, nullptr);
done:
    FRAME_STEP(0x00B306, 1, 6);
    GEN_RTS(0x00B306);
}

// $B400 JSR $A7A6 / RTS, its callee not written yet.
int32_t bank_00_B400_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_B400_M0X0", 0xB400);
    FRAME_STEP(0x00B400, 3, 6);
    GEN_JSR(0x00B400, 0xA7A6, kit_interp_floor<0x00A7A6>, nullptr, nullptr, nullptr);
    FRAME_STEP(0x00B403, 1, 6);
    GEN_RTS(0x00B403);
}

// $B500 JMP ($A100,X), a jump the generator left unresolved; the
// interpreter charges it.
int32_t bank_00_B500_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_B500_M0X0", 0xB500);
    FRAME_STEP(0x00B500, 3, 0);
    GEN_JMP_UNRESOLVED(0x00B500);
}

// $C1:0100 LDA #$0005 / STA $16 / RTL, reached by a long call.
int32_t bank_C1_0100_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_C1_0100_M0X0", 0x0100);
    FRAME_STEP(0xC10100, 3, 3);
    gen_lda16(ctx, 0x0005);
    FRAME_STEP(0xC10103, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0x16), ctx->A);
    FRAME_STEP(0xC10105, 1, 6);
    GEN_RTL(0xC10105);
}

// $B600 JSL $C10100 / PHK / PLB / RTS: PB is back when the callee returns.
int32_t bank_00_B600_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_B600_M0X0", 0xB600);
    FRAME_STEP(0x00B600, 4, 8);
    GEN_JSL(0x00B600, 0xC10100, bank_C1_0100_M0X0, nullptr, nullptr, nullptr);
    FRAME_STEP(0x00B604, 1, 3);
    gen_phk(ctx);
    FRAME_STEP(0x00B605, 1, 4);
    gen_plb(ctx);
    FRAME_STEP(0x00B606, 1, 6);
    GEN_RTS(0x00B606);
}

#undef FRAME_STEP

const compiled_entry frame_entries[] = {
    {0x00A000, {}, {bank_00_A000_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0x00A5A4, {}, {bank_00_A5A4_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0x00A7A6, {}, {nullptr, nullptr, nullptr, nullptr}, 0, {}},
    {0x00B000, {}, {bank_00_B000_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0x00B100, {}, {bank_00_B100_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0x00B200, {}, {bank_00_B200_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0x00B300, {}, {bank_00_B300_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0x00B400, {}, {bank_00_B400_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0x00B500, {}, {bank_00_B500_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0x00B600, {}, {bank_00_B600_M0X0, nullptr, nullptr, nullptr}, 0, {}},
    {0xC10100, {}, {bank_C1_0100_M0X0, nullptr, nullptr, nullptr}, 0, {}},
};
const ram_guard_record frame_guards[] = {{0xFFFFFFFF, 0, 0}};

sa1_test_image frame_image() {
    sa1_test_image image;
    asm_listing table(0x00A000);
    table.line("JMP", am::abs_ind_x, 0xA100);
    image.place(table.origin, table.bytes);
    image.place(0x00A100, {0xA4, 0xA5, 0xA6, 0xA7});
    image.place(0x00A200, {0xA6, 0xA7});  // the word an index of 128 reads
    for (const auto& [origin, value, dp] :
         {std::tuple{0x00A5A4u, 0x0001u, 0x10u}, {0x00A6A5u, 0x0003u, 0x14u}, {0x00A7A6u, 0x0002u, 0x12u}}) {
        asm_listing l(origin);
        l.line("LDA", am::imm, value, true);
        l.line("STA", am::dp, dp);
        l.line("RTS");
        image.place(origin, l.bytes);
    }
    asm_listing b0(0x00B000);
    b0.line("JSR", am::abs, 0xB100);
    b0.line("LDA", am::imm, 0xEEEE, true);
    b0.line("STA", am::dp, 0x20);
    b0.line("RTS");
    image.place(b0.origin, b0.bytes);
    asm_listing b1(0x00B100);
    b1.line("JMP", am::abs, 0xB200);
    image.place(b1.origin, b1.bytes);
    asm_listing b2(0x00B200);
    b2.line("PLA");
    b2.line("RTS");
    image.place(b2.origin, b2.bytes);
    asm_listing b3(0x00B300);
    b3.line("DEX");
    b3.line("BEQ", am::rel, 0xB306);
    b3.line("JSR", am::abs, 0xB300);
    b3.line("RTS");
    image.place(b3.origin, b3.bytes);
    asm_listing b4(0x00B400);
    b4.line("JSR", am::abs, 0xA7A6);
    b4.line("RTS");
    image.place(b4.origin, b4.bytes);
    asm_listing b5(0x00B500);
    b5.line("JMP", am::abs_ind_x, 0xA100);
    image.place(b5.origin, b5.bytes);
    asm_listing b6(0x00B600);
    b6.line("JSL", am::lng, 0xC10100);
    b6.line("PHK");
    b6.line("PLB");
    b6.line("RTS");
    image.place(b6.origin, b6.bytes);
    asm_listing c1(0xC10100);
    c1.line("LDA", am::imm, 0x0005, true);
    c1.line("STA", am::dp, 0x16);
    c1.line("RTL");
    image.place(c1.origin, c1.bytes);
    image.place(0x00FFFF, {0xFF});
    return image;
}

class frame_protocol;
frame_protocol* current_test = nullptr;
void interpreter_only(bool on);

class frame_protocol : public ::testing::Test {
protected:
    snes_cpu_context* ctx = &main_cpu_context;
    program_module module{};
    uint8_t digest[32] = {};

    void SetUp() override {
        current_test = this;
        static const sa1_test_image image = frame_image();
        ASSERT_TRUE(kit_load(image));
        sha256(image.bytes.data(), image.bytes.size(), digest);
        module.module_id = "frame_protocol";
        module.module_label = "";
        memcpy(module.source_rom_sha256, digest, 32);
        bind();
        ctx->flag_e = 0;
        ctx->flag_m = 0;
        ctx->flag_x = 0;
        ctx->S = 0x1FF0;
        ctx->D = 0;
        ctx->DB = 0x7E;
        ctx->flag_i = 1;
    }
    void TearDown() override {
        compiled_entry_override_clear();
        compiled_entry_unbind();
    }

public:
    void bind() {
        ASSERT_EQ(compiled_entry_bind(&module, digest), 1);
        compiled_entry_override_set(frame_entries, sizeof frame_entries / sizeof frame_entries[0], frame_guards, 1);
    }

protected:
    // The guest code interpreted through and through: no body may run.
    kit_end_state interpreted(uint32_t address) {
        compiled_entry_override_clear();
        compiled_entry_unbind();
        kit_end_state e = kit_run_interpreted(address);
        bind();
        return e;
    }

    // Body and interpreter from one state; the end states must agree.
    void expect_same_as_interpreted(compiled_body_fn body, uint32_t address) {
        kit_push_jsr_return(0x8FFD);
        const kit_snapshot start = kit_take();
        const kit_end_state b = kit_run_body(body, address);
        EXPECT_EQ(b.result, 0);
        EXPECT_EQ(recomp_stack.depth, 0);
        EXPECT_STREQ(recomp_last_func, "(none)");
        kit_restore(start);
        const kit_end_state i = interpreted(address);
        EXPECT_EQ(kit_compare(b, i), "");
        EXPECT_EQ(recomp_faults.no_entry_returns + recomp_faults.abandoned_frames + recomp_faults.bail_returns, 0u);
    }
};

void interpreter_only(bool on) {
    if (on) {
        compiled_entry_override_clear();
        compiled_entry_unbind();
    } else {
        current_test->bind();
    }
}

TEST_F(frame_protocol, jump_table_cases_with_and_without_bodies_and_past_the_table) {
    struct row {
        uint16_t x;
        uint16_t dp;      // where the case leaves its mark
        uint16_t mark;
    };
    const row rows[] = {{0x0000, 0x10, 0x0001}, {0x0001, 0x14, 0x0003}, {0x0002, 0x12, 0x0002}, {0x0100, 0x12, 0x0002}};
    for (const row& r : rows) {
        ctx->X = r.x;
        for (int i = 0x10; i < 0x16; i++) wram[i] = 0;
        expect_same_as_interpreted(bank_00_A000_M0X0, 0x00A000);
        EXPECT_EQ(wram[r.dp] | wram[r.dp + 1] << 8, r.mark) << r.x;
    }
}

TEST_F(frame_protocol, a_callee_on_the_interpreter_floor_runs_interpreted) {
    wram[0x12] = wram[0x13] = 0;
    expect_same_as_interpreted(bank_00_B400_M0X0, 0x00B400);
    EXPECT_EQ(wram[0x12], 0x02);
}

TEST_F(frame_protocol, an_unresolved_indirect_jump_is_run_by_the_interpreter) {
    ctx->X = 0x0002;
    wram[0x12] = wram[0x13] = 0;
    expect_same_as_interpreted(bank_00_B500_M0X0, 0x00B500);
    EXPECT_EQ(wram[0x12], 0x02);
}

TEST_F(frame_protocol, a_long_call_and_its_long_return) {
    wram[0x16] = wram[0x17] = 0;
    ctx->DB = 0x7E;
    expect_same_as_interpreted(bank_00_B600_M0X0, 0x00B600);
    EXPECT_EQ(wram[0x16], 0x05);
    EXPECT_EQ(ctx->DB, 0x00);  // PHK / PLB saw PB back at $00
}

TEST_F(frame_protocol, a_return_past_a_tail_frame_unwinds_to_the_callers_caller) {
    wram[0x20] = wram[0x21] = 0;
    expect_same_as_interpreted(bank_00_B000_M0X0, 0x00B000);
    EXPECT_EQ(wram[0x20], 0);  // $B000's rest never ran
    EXPECT_EQ(ctx->S, 0x1FF0);
}

TEST_F(frame_protocol, a_chain_deeper_than_the_call_stack_record_stays_balanced) {
    for (uint16_t depth : {uint16_t(1), uint16_t(64), uint16_t(72)}) {
        ctx->X = depth;
        expect_same_as_interpreted(bank_00_B300_M0X0, 0x00B300);
        EXPECT_EQ(recomp_stack.overflow_depth, 0);
    }
}

TEST_F(frame_protocol, yields_anywhere_in_a_call_and_tail_chain_resume_to_the_same_end_state) {
    kit_push_jsr_return(0x8FFD);
    const kit_snapshot start = kit_take();
    const kit_end_state straight = interpreted(0x00B000);
    // Deadline tests: $B000 entry, JSR, $B100 entry, JMP, $B200 entry, PLA, RTS.
    const uint32_t resumes[] = {0x00B000, 0x00B000, 0x00B100, 0x00B100, 0x00B200, 0x00B200, 0x00B201};
    for (uint32_t k = 0; k < 7; k++) {
        kit_restore(start);
        const kit_end_state split = kit_run_with_yield(bank_00_B000_M0X0, 0x00B000, k, interpreter_only);
        EXPECT_EQ(split.resume, resumes[k]) << k;
        EXPECT_EQ(kit_compare(split, straight), "") << k;
        EXPECT_EQ(recomp_stack.depth, 0) << k;
        EXPECT_EQ(recomp_pending_tail.pending, 0) << k;
    }
}

TEST_F(frame_protocol, the_yield_code_loses_one_per_call_site_and_none_per_tail_transfer) {
    kit_push_jsr_return(0x8FFD);
    ctx->host_return_valid = 2;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_address(0x00B200);  // inside the tail callee, below one call site
    const int32_t r = bank_00_B000_M0X0(ctx);
    EXPECT_EQ(r, yield_code - 1);
    EXPECT_NE(yield_pending, 0u);
    EXPECT_EQ(yield_resume_pc, 0x00B200u);
    EXPECT_EQ(recomp_stack.depth, 0);
    interp_bridge_reset_activation();
}

TEST_F(frame_protocol, entry_at_the_top_of_bank_00_reads_the_return_address_across_the_wrap) {
    // Return address bytes at $00:FFFF (ROM, the image's $FF) and $00:0000.
    wram[0x0000] = 0x12;
    ctx->S = 0xFFFE;
    ctx->PB = 0x00;
    ctx->host_return_valid = 2;
    gen_frame f;
    int32_t exit = -1;
    ASSERT_EQ(gen_enter(ctx, "bank_00_B300_M0X0", 0xB300, &f, &exit), 0);
    EXPECT_EQ(f.entry_s, 0xFFFE);
    EXPECT_EQ(f.expected, 0x001300u);
    recomp_stack_pop1();
    // A pulled $FFFF lands on $0000 of the same bank.
    wram[0x0000] = 0xFF;
    ASSERT_EQ(gen_enter(ctx, "bank_00_B300_M0X0", 0xB300, &f, &exit), 0);
    EXPECT_EQ(f.expected, 0x000000u);
    recomp_stack_pop1();
    EXPECT_EQ(recomp_stack.depth, 0);
}

}  // namespace

namespace {

// The return sequence decided on a prepared stack: one row per rule that the
// tables of this image can reach. Words sit at S0 + 1, + 3, ... (each a
// return address minus one); S0 is where the guest's RTS finds S.
struct return_row {
    const char* rule;
    uint8_t hrv;
    uint32_t expected;
    std::vector<uint16_t> words;
    int s0_offset;        // S0 - entry S
    int32_t result;
    int final_s_offset;   // S - entry S afterwards
    uint16_t mark_at;     // work RAM byte the routine that ran sets, or 0
};

TEST_F(frame_protocol, one_row_per_return_rule) {
    const uint16_t e = 0x1F00;
    const return_row rows[] = {
        {"1.1 expected return", 2, 0x00B106, {0xB105}, 0, 0, 2, 0},
        {"1.2 replaced address without a body", 2, 0x009000, {0xA7A5, 0x8FFF}, 0, 1, 4, 0x12},
        {"1.3 replaced address with a body", 2, 0x009000, {0xA5A3, 0xA7A5, 0x8FFF}, 0, 0, 6, 0x10},
        {"2.2 extra pull, expected return", 2, 0x00B106, {0xB105}, 2, 0, 4, 0},
        {"2.6 extra pull, other address", 2, 0x00B106, {0xA7A5, 0x8FFF}, 2, 0, 6, 0x12},
        {"2.7 return one byte below", 2, 0x00B106, {0xA7A5, 0x8FFF}, -1, 1, 3, 0x12},
        {"2.8 extra push, address with a body", 2, 0x00B106, {0xA5A3, 0xA7A5, 0x8FFF}, -2, 0, 4, 0x10},
        {"2.9 extra push, no body", 2, 0x00B106, {0xA7A5, 0xB105}, -2, 0, 2, 0x12},
    };
    for (const return_row& r : rows) {
        recomp_watchdog_reset();
        recomp_fault_counts_reset();
        for (int i = 0x10; i < 0x16; i++) wram[i] = 0;
        // Words from S0 + 1 upwards.
        const uint16_t s0 = uint16_t(e + r.s0_offset);
        for (size_t i = 0; i < r.words.size(); i++) {
            wram[uint16_t(s0 + 1 + 2 * i)] = uint8_t(r.words[i]);
            wram[uint16_t(s0 + 2 + 2 * i)] = uint8_t(r.words[i] >> 8);
        }
        ctx->S = e;
        ctx->PB = 0x00;
        ctx->host_return_valid = r.hrv;
        recomp_stack_push("returning_M0X0");
        gen_frame f{e, r.hrv, r.expected};
        ctx->S = s0;
        const int32_t result = gen_return(ctx, &f, 2, 0x00B105);
        EXPECT_EQ(result, r.result) << r.rule;
        EXPECT_EQ(ctx->S, uint16_t(e + r.final_s_offset)) << r.rule;
        EXPECT_EQ(recomp_stack.depth, 0) << r.rule;
        if (r.mark_at != 0) {
            EXPECT_NE(wram[r.mark_at], 0) << r.rule;
        }
        EXPECT_EQ(recomp_faults.no_entry_returns + recomp_faults.abandoned_frames + recomp_faults.bail_returns, 0u)
            << r.rule;
    }
}

}  // namespace
