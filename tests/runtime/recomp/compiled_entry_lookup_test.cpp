// Compiled-entry lookup and dispatch: entries without bodies, addresses
// without entries, the ROM digest rule, flags and coverage reasons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/runtime/recomp/recomp_chain_fixture.h"

TEST_F(recomp_chain_test, entry_without_bodies_goes_to_the_interpreter) {
    guest_jsr_from(0x8000);
    // s_after is S two bytes higher, where it stands once the return address is removed.
    const uint16_t s_after = uint16_t(ctx->S + 2);
    EXPECT_EQ(compiled_entry_available(ctx, 0x008800), 0);
    // Zero means no compiled body ran. The expectations then show the interpreter ran the routine:
    // $12 lands in wram[$2A], the stack returns to $01FF, one interpreted dispatch is counted and
    // the recomp stack stays empty.
    EXPECT_EQ(compiled_entry_call(ctx, 0x008800, s_after, 0x00810E), 0);
    EXPECT_EQ(wram[0x2A], 0x12);
    EXPECT_EQ(ctx->S, 0x01FF);
    EXPECT_EQ(interpreted_dispatch_count, 1u);
    EXPECT_EQ(recomp_stack.depth, 0);
    expect_no_silent_faults();
}

TEST_F(recomp_chain_test, dispatch_to_an_address_without_entry_is_counted) {
    testing::internal::CaptureStderr();
    // With no entry the call still returns 0 and leaves S at the value passed. One no-entry fault
    // is counted and reported on stderr with the address.
    EXPECT_EQ(compiled_entry_call(ctx, 0x00ABCD, 0x01F0, 0x00810E), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ctx->S, 0x01F0);
    EXPECT_EQ(recomp_faults.no_entry_returns, 1u);
    EXPECT_NE(err.find("[recomp-fault] no compiled entry at $00ABCD"), std::string::npos) << err;
}

TEST_F(recomp_chain_test, bodies_never_run_for_another_rom) {
    static program_module other = {"recomp_other", "", chain_entries, chain_entry_count, chain_guards, 1,
                                   0x10000, {}, "", ""};
    // Flipping the first digest byte guarantees the module's digest differs from the fixture's.
    other.source_rom_sha256[0] = uint8_t(digest[0] ^ 0xFF);
    testing::internal::CaptureStderr();
    EXPECT_EQ(compiled_entry_bind(&other, digest), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[compiled-entry]"), std::string::npos);
    // The mismatch is reported exactly once, counted as a single newline.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_STREQ(compiled_entry_disabled_reason(), "ROM digest mismatch");

    EXPECT_EQ(compiled_entry_available(ctx, 0x008100), 0);
    EXPECT_EQ(compiled_entry_find(0x008100), nullptr);
    guest_jsr_from(0x8000);
    EXPECT_EQ(compiled_entry_call_value(ctx, 0x008100, 2), 0);
    EXPECT_EQ(compiled_dispatch_count, 0u);
    // wram[$20] stays 0, so no compiled body wrote memory.
    EXPECT_EQ(wram[0x20], 0x00);
}

// Without the supported digest, binding fails and policy reports rom_digest_mismatch. Binding
// nullptr afterwards turns the reason into missing_entry.
TEST_F(recomp_chain_test, a_module_built_without_the_supported_digest_runs_nothing) {
    static program_module unnamed = {"recomp_unnamed", "", chain_entries, chain_entry_count, chain_guards, 1,
                                     0x10000, {}, "", ""};
    testing::internal::CaptureStderr();
    EXPECT_EQ(compiled_entry_bind(&unnamed, digest), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[compiled-entry] module 'recomp_unnamed' was built without the supported ROM's SHA-256"),
              std::string::npos)
        << err;
    EXPECT_EQ(compiled_entry_enabled(), 0);
    EXPECT_EQ(compiled_entry_available(ctx, 0x008100), 0);
    EXPECT_STREQ(compiled_entry_policy(0x008100, 3), "rom_digest_mismatch");

    testing::internal::CaptureStderr();
    EXPECT_EQ(compiled_entry_bind(nullptr, digest), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(compiled_entry_policy(0x008100, 3), "missing_entry");
}

TEST_F(recomp_chain_test, flags_and_coverage_reasons) {
    static const compiled_entry flagged[] = {
        {0x008100, {}, {nullptr, nullptr, nullptr, bank_00_8100_M1X1}, 2, {}},
        {0x008800, {}, {nullptr, nullptr, nullptr, nullptr}, 0, {}},
        {0x7E2000, {}, {nullptr, nullptr, nullptr, bank_7E_2000_M1X1}, 0, {}},
        {0x7E3000, {}, {nullptr, nullptr, nullptr, bank_7E_2000_M1X1}, 0, {}},
    };
    // $008100 has a body only in its fourth slot, so asking for variant 0 yields
    // missing_exact_variant, and $008800 has none at all. The expectations show the guards cover
    // $7E2000 but not $7E3000. Writing $78 to wram[$2001] turns $7E2000's guard into a mismatch.
    compiled_entry_override_set(flagged, 4, chain_guards, 1);
    EXPECT_EQ(compiled_entry_flags(0x008100), 2);
    EXPECT_EQ(compiled_entry_flags(0x808100), 2);  // through the mirror
    EXPECT_EQ(compiled_entry_flags(0x008101), 0);

    EXPECT_STREQ(compiled_entry_policy(0x00ABCD, 3), "missing_entry");
    EXPECT_STREQ(compiled_entry_policy(0x808100, 3), "compiled_entry_available_check_policy");
    EXPECT_STREQ(compiled_entry_policy(0x008100, 0), "missing_exact_variant");
    EXPECT_STREQ(compiled_entry_policy(0x008800, 3), "missing_exact_variant");
    EXPECT_STREQ(compiled_entry_policy(0x7E2000, 3), "compiled_entry_available_check_policy");
    EXPECT_STREQ(compiled_entry_policy(0x7E3000, 3), "ram_guard_missing");
    wram[0x2001] = 0x78;
    EXPECT_STREQ(compiled_entry_policy(0x7E2000, 3), "ram_guard_mismatch");
}
