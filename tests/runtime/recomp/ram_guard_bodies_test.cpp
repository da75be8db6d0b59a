// Bodies compiled from work-RAM code: accepted while the bytes match their
// guard record, refused (and the interpreter runs the live bytes) once the
// guest changed them, with the refusal printed at the 1st, 2nd, 4th ... time.
#include <gtest/gtest.h>

#include <string>

#include "tests/runtime/recomp/recomp_chain_fixture.h"

namespace {

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
    return n;
}

TEST_F(recomp_chain_test, guarded_wram_body_runs_while_its_bytes_match) {
    // ram_guard_check returns 0 here because SetUp copied chain_wram_code into $7E:2000, so the
    // live bytes hash to the value in the guard record.
    EXPECT_EQ(ram_guard_check(ctx, 0x7E2000), 0);
    EXPECT_EQ(compiled_entry_available(ctx, 0x7E2000), 1);
    guest_jsl_from(0x008000);
    ctx->PB = 0x7E;
    // guest_jsl_from pushed three return bytes and the body ends in RTL, which pops all three, so
    // S comes back to $01FF.
    ASSERT_EQ(compiled_entry_call_value(ctx, 0x7E2000, 3), 0);
    EXPECT_EQ(wram[0x29], 0x77);
    EXPECT_EQ(ctx->S, 0x01FF);
    EXPECT_EQ(compiled_dispatch_count, 1u);
    expect_no_silent_faults();
}

TEST_F(recomp_chain_test, changed_wram_code_is_refused_and_interpreted) {
    // Byte $2001 is the immediate operand of the LDA, so changing it changes the FNV hash over the
    // five guarded bytes and every later guard check fails.
    wram[0x2001] = 0x78;  // LDA #$78 now
    testing::internal::CaptureStderr();
    EXPECT_EQ(compiled_entry_available(ctx, 0x7E2000), 0);
    EXPECT_EQ(compiled_entry_body(ctx, 0x7E2000), nullptr);
    // compiled_entry_call_value still returns 0, but no body runs, as $29 staying zero shows.
    EXPECT_EQ(compiled_entry_call_value(ctx, 0x7E2000, 3), 0);  // nothing runs
    EXPECT_EQ(wram[0x29], 0x00);

    // A return dispatched there: the entry exists, so the interpreter runs it.
    guest_jsl_from(0x008000);
    // The S the caller has once the RTL pops the three bytes pushed just above; it is passed as
    // the return S for the interpreted run.
    const uint16_t s_after = uint16_t(ctx->S + 3);
    EXPECT_EQ(compiled_entry_call(ctx, 0x7E2000, s_after, 0x008604), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(wram[0x29], 0x78);
    EXPECT_EQ(ctx->S, 0x01FF);
    EXPECT_EQ(compiled_dispatch_count, 0u);
    // The expected hash comes from the guard record and the got hash is recomputed from the live
    // bytes, so the whole refusal line can be matched exactly.
    const uint32_t expected_hash = chain_guards[0].fnv_hash;
    uint8_t live[5];
    memcpy(live, wram + 0x2000, 5);
    char line[200];
    snprintf(line, sizeof line,
             "[ram-guard] $7E2000 live WRAM bytes no longer match the recompiled snapshot (expected FNV %08X, got "
             "%08X); running interpreter floor [x1]\n",
             expected_hash, fnv1a32_of(live, 5));
    // This is the first refusal for $7E2000 since SetUp reset the warn counts, hence the [x1]
    // suffix.
    EXPECT_NE(err.find(line), std::string::npos) << err;
    expect_no_silent_faults();
}

TEST_F(recomp_chain_test, refusals_are_printed_at_powers_of_two) {
    static const compiled_entry unguarded[] = {
        {0x7E3000, {}, {nullptr, nullptr, nullptr, bank_7E_2000_M1X1}, 0, {}},
    };
    // The only guard record sits at an address no entry uses, so $7E3000 has a body but no guard
    // record.
    static const ram_guard_record sentinel[] = {{0xFFFFFFFF, 0, 0}};
    compiled_entry_override_set(unguarded, 1, sentinel, 1);
    testing::internal::CaptureStderr();
    // Nine refusals print at the 1st, 2nd, 4th and 8th, giving four lines; a count such as 3 is
    // never printed.
    for (int i = 0; i < 9; i++) EXPECT_EQ(compiled_entry_available(ctx, 0x7E3000), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "[ram-guard] $7E3000 has an AOT body but no guard record"), 4u);  // 1, 2, 4, 8
    EXPECT_NE(err.find("[x8]"), std::string::npos);
    EXPECT_EQ(err.find("[x3]"), std::string::npos);
}

TEST_F(recomp_chain_test, rom_addresses_need_no_guard) {
    EXPECT_EQ(ram_guard_check(ctx, 0x008100), 0);
    EXPECT_EQ(ram_guard_check(ctx, 0xC01234), 0);
    // The lookup matches a record's start address only; $7E2001 lies inside the guarded five bytes
    // but still finds nothing.
    EXPECT_EQ(ram_guard_find(0x7E2000), &chain_guards[0]);
    EXPECT_EQ(ram_guard_find(0x7E2001), nullptr);
}

TEST(ram_guard_warn_count, thirty_two_addresses_then_slot_zero_is_shared) {
    ram_guard_warn_reset();
    // Each of the first 32 distinct addresses takes a slot of its own and starts at 1.
    for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(ram_guard_warn_count(0x7E0000 + i), 1u);
    EXPECT_EQ(ram_guard_warn_count(0x7E0000), 2u);
    // With every slot taken, a new address shares slot 0, whose count goes from 2 to 3.
    EXPECT_EQ(ram_guard_warn_count(0x7F0000), 3u);  // no free slot: slot 0's count
    EXPECT_EQ(ram_guard_warn_count(0x7E0005), 2u);
    ram_guard_warn_reset();
}

TEST(ram_guard_hash, fnv1a_reference_values) {
    // With no bytes the loop never runs and the result is the FNV-1a 32-bit offset basis.
    EXPECT_EQ(fnv1a32_of(nullptr, 0), 0x811C9DC5u);
    const uint8_t a[] = {'a'};
    EXPECT_EQ(fnv1a32_of(a, 1), 0xE40C292Cu);
    const uint8_t foobar[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    EXPECT_EQ(fnv1a32_of(foobar, 6), 0xBF9CF968u);
}

}  // namespace
