// With the program's table bound, a synthetic main program run by the
// interpreter calls every entry of this stretch that a guest can call (each
// palette command, the transfer-list dispatcher with every index that
// returns, the request pair and routine, the set-slot routine, the multitap
// test from bank $01 and the shadow reload): the interpreter enters their
// bodies through the table, every call comes back with the stack balanced,
// and no recompiled-code fault is counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "tests/gen/bank00/bank00_kit.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"
#include "tests/gen/bank00_ce80/palette_listing.h"
#include "tests/gen/bank00_ce80/sound_request_listing.h"
#include "tests/gen/bank00_ce80/transfer_list_listing.h"
#include "tests/gen/bank01_c1/bank01_c1_listing.h"
#include "tests/gen/wide_immediate.h"

namespace {

constexpr uint32_t main_program = 0x00F000;
constexpr uint16_t returns_at = 0x0400;  // one count per call that came back

struct program {
    sa1_test_image image;
    uint32_t calls = 0;
};

program build() {
    program p;
    p.image = slot_pool_kit::pool_image();
    transfer_kit::place_transfer_lists(p.image);
    palette_kit::place_palette_commands(p.image);
    sa1_test_image request = sound_request_kit::request_image();
    // The request side's pieces, copied over by address.
    for (uint32_t a : {0x00A93Du, 0x00FF00u, 0x00FFA0u, 0x00D730u, 0x00D7BDu, 0x00D927u, 0x00DAF8u}) {
        const int64_t at = sa1_rom_offset(a);
        p.image.place(a, std::vector<uint8_t>(request.bytes.begin() + at, request.bytes.begin() + at + 0x100 -
                                                                            (a == 0x00FFA0u ? 0xFE : 0)));
    }
    sound_request_kit::place_tables(p.image);
    p.image.place(0x018611, bank01_c1_kit::multitap_listing());
    p.image.place(0xC12FED, bank01_c1_kit::reload_listing());
    asm_listing stub(0x01F000);
    stub.line("JSR", am::abs, 0x8611);
    stub.line("RTL");
    p.image.place(stub.origin, stub.bytes);

    asm_listing l(main_program);
    auto counted = [&] {
        l.line("REP", am::imm, 0x30);
        l.line("INC", am::abs, returns_at);
        p.calls++;
    };
    auto long_call = [&](uint32_t target) {
        l.line("JSL", am::lng, target);
        counted();
    };
    l.line("REP", am::imm, 0x30);
    for (const palette_kit::object_entry& e : palette_kit::object_entries) {
        l.line("LDY", am::imm, e.offset, w);
        long_call(e.at);
    }
    for (const palette_kit::fixed_command& c : palette_kit::fixed_commands()) long_call(c.at);
    for (const palette_kit::table_command& t : palette_kit::table_commands) {
        l.line("LDX", am::imm, 0x0003, w);
        long_call(t.at);
    }
    for (uint16_t at : {0xD097, 0xD0C6, 0xD28C}) long_call(at);
    for (uint16_t index = 0; index < 32; index++) {
        l.line("LDA", am::imm, index, w);
        l.line("LDY", am::imm, index == 11 ? 0x0003 : 0x0000, w);
        long_call(0x00D29F);
    }
    long_call(0x00D730);
    l.line("LDA", am::imm, 0x0002, w);
    long_call(0x00D927);
    l.line("SEP", am::imm, 0x30);
    l.line("LDA", am::imm, 0x09);
    l.line("LDY", am::imm, 0x02);
    l.line("JSR", am::abs, 0xDAF8);
    counted();
    long_call(0x01F000);
    l.line("SEP", am::imm, 0x20);
    l.line("JSL", am::lng, 0xC12FED);
    counted();
    l.line("RTL");
    p.image.place(l.origin, l.bytes);
    return p;
}

TEST(gen_stretch_ce80, every_entry_called_from_interpreted_code_runs_its_body) {
    const program p = build();
    ASSERT_TRUE(kit_load(p.image));
    ASSERT_EQ(kit_bind_program_table(p.image), 1);
    // The transfer lists here are the recording runner's, not real lists:
    // the list walker at $976E stays the interpreted runner.
    uint32_t row_count = 0, guard_count = 0;
    const compiled_entry* table = compiled_entry_active_table(&row_count);
    const ram_guard_record* guards = compiled_entry_active_guards(&guard_count);
    std::vector<compiled_entry> rows(table, table + row_count);
    for (compiled_entry& row : rows)
        if (row.pc24 == 0x00976E) std::fill(std::begin(row.bodies), std::end(row.bodies), nullptr);
    compiled_entry_override_set(rows.data(), row_count, guards, guard_count);
    kit_fill_wram(3);
    kit_set_wram_word(returns_at, 0);
    kit_set_wram_word(0x53CF, 0x0001);
    kit_set_wram_word(0x5AD3, 0x0000);
    kit_set_wram_word(0x72A2, 0x0000);
    kit_set_wram_word(transfer_kit::calls_at, 0);
    for (uint16_t slot = 0; slot < 0x80; slot += 2) kit_set_wram_word(0x0022 + slot, slot < 0x0A ? 0 : 0xFFFF);
    kit_set_wram_word(0x352A, 0x0000);
    kit_set_wram_word(0x3524, 0xFFFF);
    for (uint16_t a : {0x7344, 0x7345, 0x7346}) wram[a] = 0xFF;
    recomp_fault_counts_reset();
    kit_enter_m0x0(0, 0, 0);
    const uint64_t dispatches = compiled_dispatch_count;
    const kit_end_state end = kit_run_interpreted(main_program);
    compiled_entry_override_clear();
    compiled_entry_unbind();
    EXPECT_EQ(end.result, interp_result_done);
    EXPECT_EQ(end.ctx.S, 0x1FF0) << "every call came back to its caller";
    EXPECT_EQ(kit_wram_word(returns_at), p.calls);
    EXPECT_EQ(p.calls, 73u);
    EXPECT_GE(compiled_dispatch_count - dispatches, uint64_t(p.calls)) << "each call entered a body";
    EXPECT_EQ(recomp_faults.no_entry_returns + recomp_faults.abandoned_frames + recomp_faults.bail_returns, 0u);
    EXPECT_EQ(recomp_stack.depth, 0);
}

}  // namespace
