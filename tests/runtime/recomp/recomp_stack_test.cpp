// The call-stack record: push and pop, the cap and its overflow pairing,
// ancestor search, the tail-call hand-off, activity names and the abandon
// audit.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_counter.h"
#include "runtime/recomp/recomp_stack.h"

namespace {

class recomp_stack_test : public ::testing::Test {
protected:
    void SetUp() override {
        recomp_watchdog_reset();
        // Cleared after the reset because the reset itself arms the watchdog, as the watchdog test
        // checks.
        watchdog_armed = 0;
        main_cpu_context.S = 0x01FF;
        main_cpu_context.host_return_valid = 0;
    }
    void TearDown() override { recomp_watchdog_reset(); }

    // A frame as a generated body records it: S and hrv from the context.
    void push(const char* name, uint16_t s, uint8_t hrv, bool tail = false) {
        // recomp_stack_push reads S and hrv from main_cpu_context, so they are set first.
        main_cpu_context.S = s;
        main_cpu_context.host_return_valid = hrv;
        // For a tail entry the marker is set before the push and taken right after it with an S
        // destination; that take is what flags the new top frame as a tail entry.
        if (tail) recomp_host_return_set(s, hrv);
        recomp_stack_push(name);
        if (tail) {
            uint16_t taken_s = 0;
            uint8_t taken_hrv = 0;
            ASSERT_EQ(recomp_host_return_take(&taken_s, &taken_hrv), 1);
        }
    }
};

TEST_F(recomp_stack_test, push_records_the_frame_and_pop_names_the_new_top) {
    push("outer_M1X1", 0x01F0, 3);
    push("inner_M0X0", 0x01EC, 1);  // a value other than 2 or 3 is stored as 0
    EXPECT_EQ(recomp_stack.depth, 2);
    EXPECT_EQ(recomp_stack.entry_s[1], 0x01EC);
    EXPECT_EQ(recomp_stack.hrv[0], 3);
    EXPECT_EQ(recomp_stack.hrv[1], 0);
    // Frames pushed with recomp_stack_push are marked; recomp_stack_push_raw leaves its frame
    // unmarked, as checked at the end.
    EXPECT_EQ(recomp_stack.marked[1], 1);
    EXPECT_STREQ(recomp_last_func, "inner_M0X0");
    recomp_stack_pop1();
    EXPECT_STREQ(recomp_last_func, "outer_M1X1");
    recomp_stack_pop0();
    EXPECT_STREQ(recomp_last_func, "(none)");
    recomp_stack_pop1();  // below empty: nothing but the name
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_STREQ(recomp_last_func, "(none)");

    recomp_stack_push_raw("interp@$008000");
    EXPECT_EQ(recomp_stack.marked[0], 0);
}

TEST_F(recomp_stack_test, pushes_refused_at_the_cap_are_paired_with_their_own_pops) {
    static char names[80][16];
    for (int i = 0; i < 64; i++) {
        snprintf(names[i], sizeof names[i], "f%d", i);
        // Sixty-four frames fill the record to its cap, with entry S values two apart.
        push(names[i], uint16_t(0x1F00 - 2 * i), 2);
    }
    // The 65th push is refused: depth stays at 64 and only overflow_depth counts it, yet
    // recomp_last_func still names it.
    push("refused_1", 0x1000, 2);
    EXPECT_EQ(recomp_stack.depth, 64);
    EXPECT_EQ(recomp_stack.overflow_depth, 1);
    EXPECT_STREQ(recomp_last_func, "refused_1");

    // While overflowed the recorded top belongs to a caller: nothing of the
    // frame in flight may land on it.
    recomp_stack_set_top_entry_s(0x1234);
    recomp_host_return_set(0x1111, 3);
    uint16_t s = 0;
    uint8_t hrv = 0;
    // The marker can be taken once and then reports nothing, and this leaves the recorded top
    // frame untouched.
    EXPECT_EQ(recomp_host_return_take(&s, &hrv), 1);
    EXPECT_EQ(recomp_host_return_take(nullptr, nullptr), 0);
    EXPECT_EQ(recomp_stack.entry_s[63], 0x1F00 - 2 * 63);
    EXPECT_EQ(recomp_stack.tail[63], 0);
    EXPECT_EQ(recomp_stack.marked[63], 1);
    // While overflowed the search finds nothing, even though f0 was recorded with entry S $1F00.
    EXPECT_EQ(recomp_trap_ancestor(0x1F00), -1);

    push("refused_2", 0x0FFE, 2);
    // The pops are paired with the refused pushes first, so overflow_depth drains to 0 before
    // depth goes down.
    recomp_stack_pop1();
    recomp_stack_pop1();
    EXPECT_EQ(recomp_stack.depth, 64);
    EXPECT_EQ(recomp_stack.overflow_depth, 0);
    EXPECT_STREQ(recomp_last_func, "f63");
    recomp_stack_pop1();
    EXPECT_EQ(recomp_stack.depth, 63);
    EXPECT_STREQ(recomp_last_func, "f62");
    // After depth drops to 63, f0 matches at $1F00, 62 levels below the top frame f62.
    EXPECT_EQ(recomp_trap_ancestor(0x1F00), 62);
}

TEST_F(recomp_stack_test, trap_ancestor_counts_the_levels_that_are_not_tail_entries) {
    // A (JSR), B (JSR), C (tail from B), D (JSR); C adopted B's entry S.
    push("A", 0x01F0, 2);
    push("B", 0x01EE, 2);
    push("C", 0x01EE, 2, true);
    push("D", 0x01EA, 2);
    EXPECT_EQ(recomp_stack.tail[2], 1);
    EXPECT_EQ(recomp_trap_ancestor(0x01F0), 2);
    EXPECT_EQ(recomp_trap_ancestor(0x01EE), 1);   // C (index 2) is the first match
    EXPECT_EQ(recomp_trap_ancestor(0x01EA), -1);  // the top frame never matches
    EXPECT_EQ(recomp_trap_ancestor(0x0100), -1);
    // By return S: the frame's entry S plus its return-address size.
    EXPECT_EQ(recomp_frame_by_return_s(0x01F2), 2);
    EXPECT_EQ(recomp_frame_by_return_s(0x01F0), 1);
}

TEST_F(recomp_stack_test, trap_ancestor_skips_unmarked_frames_and_needs_two_frames) {
    push("A", 0x01F0, 2);
    // With a single frame the search has only the top frame, which never matches.
    EXPECT_EQ(recomp_trap_ancestor(0x01F0), -1);
    recomp_stack_push_raw("interp@$008000");
    push("B", 0x01E0, 2);
    EXPECT_EQ(recomp_trap_ancestor(0x01F0), 2);  // the activity frame is a level too
    // The activity frame now has the searched entry S, but it is unmarked, so nothing is found.
    recomp_stack.entry_s[1] = 0x01E8;
    EXPECT_EQ(recomp_trap_ancestor(0x01E8), -1);  // activity frames never match
}

TEST_F(recomp_stack_test, host_return_take_without_a_marker) {
    push("A", 0x01F0, 2);
    uint16_t s = 0x5555;
    uint8_t hrv = 9;
    // With no marker, take returns 0 and leaves both outputs as they were.
    EXPECT_EQ(recomp_host_return_take(&s, &hrv), 0);
    EXPECT_EQ(s, 0x5555);
    EXPECT_EQ(hrv, 9);
    EXPECT_EQ(recomp_stack.marked[0], 1);
    // A take with null pointers and no marker unmarks the top frame.
    EXPECT_EQ(recomp_host_return_take(nullptr, nullptr), 0);
    EXPECT_EQ(recomp_stack.marked[0], 0);  // the yielding frame is unmarked

    recomp_host_return_set(0x0123, 3);
    // With a marker set, take returns 1 and writes hrv even though no S destination is given.
    EXPECT_EQ(recomp_host_return_take(nullptr, &hrv), 1);
    EXPECT_EQ(hrv, 3);
    EXPECT_EQ(recomp_stack.tail[0], 0);  // no S destination: not a tail entry
    EXPECT_EQ(recomp_pending_tail.pending, 0);
}

TEST_F(recomp_stack_test, watchdog_reset_empties_everything) {
    push("A", 0x01F0, 2);
    recomp_host_return_set(1, 2);
    host_nesting_enter();
    recomp_watchdog_reset();
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_EQ(recomp_pending_tail.pending, 0);
    EXPECT_EQ(host_nesting_active(), 0);
    EXPECT_EQ(watchdog_armed, 1);
    // The leave paired with the earlier enter still brings host_nesting_counter to 0.
    host_nesting_leave();
    EXPECT_EQ(host_nesting_counter, 0);
}

TEST_F(recomp_stack_test, print_lists_the_frames_from_the_top) {
    push("A_M1X1", 0x01F0, 2);
    push("B_M1X1", 0x01EE, 2);
    char buffer[512] = {};
    // The size is one less than the zeroed buffer, so the final NUL stays in place even if the
    // output fills the stream.
    FILE* out = fmemopen(buffer, sizeof buffer - 1, "w");
    ASSERT_NE(out, nullptr);
    recomp_stack_print_to(out);
    fclose(out);
    // The top frame is printed first, as index [0].
    EXPECT_STREQ(buffer, "Recomp call stack (2 deep):\n  [0] B_M1X1\n  [1] A_M1X1\n");
}

TEST(recomp_activity_name, names_are_interned_per_address) {
    const char* a = interp_activity_name(0x008000);
    EXPECT_STREQ(a, "interp@$008000");
    EXPECT_EQ(interp_activity_name(0x008000), a);
    // Only the low 24 bits of the address count, so the high byte does not create a new name.
    EXPECT_EQ(interp_activity_name(0xFF008000), a);  // masked to 24 bits
    // Addresses whose probe sequences would start below zero as signed
    // numbers still land inside the table and keep distinct names.
    std::set<const char*> seen;
    for (uint32_t address : {0x000001u, 0x7FFFFFu, 0xFFFFFFu, 0xC08000u, 0x7E2000u}) {
        const char* name = interp_activity_name(address);
        char expected[24];
        snprintf(expected, sizeof expected, "interp@$%06X", address);
        EXPECT_STREQ(name, expected);
        seen.insert(name);
    }
    // The five addresses get five distinct interned pointers.
    EXPECT_EQ(seen.size(), 5u);
}

class abandon_audit_test : public ::testing::Test {
protected:
    snes_cpu_context ctx{};
    void SetUp() override {
        abandon_audit_reset();
        recomp_fault_counts_reset();
        // Frame 7 is what the reports print as frame, first_frame and last_frame.
        frame_counter = 7;
    }
    void TearDown() override {
        frame_counter = 0;
        abandon_audit_reset();
        recomp_fault_counts_reset();
    }
};

TEST_F(abandon_audit_test, restores_the_callers_view_and_reports_each_site_once) {
    ctx.S = 0x01E0;
    testing::internal::CaptureStderr();
    // S becomes entry_s plus hrv: $01F0 + 2 = $01F2, and then $01F0 + 3 = $01F3 on the second
    // call.
    EXPECT_EQ(abandon_balanced(&ctx, 0x008123, 0x01F0, 2), 0);
    EXPECT_EQ(ctx.S, 0x01F2);
    EXPECT_EQ(abandon_balanced(&ctx, 0x008123, 0x01F0, 3), 0);
    EXPECT_EQ(ctx.S, 0x01F3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[unresolved-abandon] first hit site=$008123 frame=7 entry_s=$01F0 hrv=2"), std::string::npos);
    // The second hit at the same site prints no second first-hit line.
    EXPECT_EQ(err.find("first hit", err.find("first hit") + 1), std::string::npos);
    EXPECT_EQ(abandon_audit.total_hits, 2u);
    EXPECT_EQ(abandon_audit.distinct_sites, 1);
    EXPECT_EQ(abandon_audit.sites[0].hits, 2u);
    EXPECT_EQ(abandon_audit.sites[0].last_hrv, 3);
    EXPECT_EQ(recomp_faults.abandoned_frames, 2u);
}

TEST_F(abandon_audit_test, legacy_hrv_one_restores_the_entry_s_and_warns_once) {
    testing::internal::CaptureStderr();
    // An hrv of 1 restores S to entry_s exactly, and the LEGACY warning prints only once even when
    // the site differs.
    abandon_balanced(&ctx, 0x008000, 0x01F0, 1);
    EXPECT_EQ(ctx.S, 0x01F0);
    abandon_balanced(&ctx, 0x008001, 0x01F0, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t first = err.find("[abandon_balanced] LEGACY hrv==1 seen at $008000");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(err.find("[abandon_balanced]", first + 1), std::string::npos);
}

TEST_F(abandon_audit_test, sites_beyond_256_count_as_overflow_and_the_report_lists_them) {
    testing::internal::CaptureStderr();
    // Of 258 distinct sites, 256 fill the site table; the last two are counted only in
    // overflowed_hits and total_hits.
    for (uint32_t site = 0; site < 258; site++) abandon_balanced(&ctx, 0x010000 + site, 0x01F0, 2);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(abandon_audit.distinct_sites, 256);
    EXPECT_EQ(abandon_audit.overflowed_hits, 2u);
    EXPECT_EQ(abandon_audit.total_hits, 258u);

    abandon_audit_reset();
    abandon_balanced(&ctx, 0x00ABCD, 0x01F0, 2);
    abandon_balanced(&ctx, 0x00ABCE, 0x01F0, 3);
    char buffer[1024] = {};
    FILE* out = fmemopen(buffer, sizeof buffer - 1, "w");
    // Writes a JSON fragment with a trailing comma, listing each site with its hits, first and
    // last frame and last hrv.
    abandon_report_json(out);
    fclose(out);
    EXPECT_STREQ(buffer,
                 "  \"unresolved_abandons\": {\n    \"total_hits\": 2,\n    \"distinct_sites\": 2,\n"
                 "    \"overflowed_hits\": 0,\n    \"sites\": [\n"
                 "      {\"site\": \"0x00ABCD\", \"hits\": 1, \"first_frame\": 7, \"last_frame\": 7, \"last_hrv\": 2},\n"
                 "      {\"site\": \"0x00ABCE\", \"hits\": 1, \"first_frame\": 7, \"last_frame\": 7, \"last_hrv\": 3}"
                 "\n    ]\n  },\n");
}

TEST_F(abandon_audit_test, fault_counters_report_on_powers_of_two) {
    testing::internal::CaptureStderr();
    // Five bails at one site print at the 1st, 2nd and 4th, and the last line carries [x4].
    for (int i = 0; i < 5; i++) recomp_fault_bail(0x008800, 0x008100);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(recomp_faults.bail_returns, 5u);
    size_t lines = 0;
    for (size_t p = err.find("[recomp-fault]"); p != std::string::npos; p = err.find("[recomp-fault]", p + 1)) lines++;
    EXPECT_EQ(lines, 3u);  // the 1st, 2nd and 4th
    EXPECT_NE(err.find("[x4]"), std::string::npos);
}

}  // namespace
