// Fallbacks generated code calls when a target has no usable body, their
// results, and the run loop's own stops: step cap, quiescence and WAI.
#include "tests/runtime/bridge/bridge_fixture.h"

namespace {

void set_step_cap(const char* value) {
    platform_setenv("OSTREL_INTERP_STEP_CAP", value);
    interp_switches_reload();
}

}  // namespace

TEST_F(bridge_test, DispatchFallbackReturningExactlyPastItsFrameGivesZero) {
    // A body whose RTS could not be matched hands chain_c to the interpreter
    // with its entry S and hrv 2: the interpreted RTS lands on entry S + 2.
    push_outer_return();
    const uint16_t entry = ctx->S;
    EXPECT_EQ(interp_dispatch_fallback(ctx, bridge_rom::chain_c, 0x008100, entry, 2, 0), 0);
    EXPECT_EQ(ctx->S, uint16_t(entry + 2));
    EXPECT_EQ(w(0x103), 0xC1);
    EXPECT_EQ(tier_hits, 1u);
    EXPECT_EQ(abandon_audit.total_hits, 0u);
}

TEST_F(bridge_test, DispatchFallbackReturningTwoFramesUpGivesTheUnwindCount) {
    // Frames of an outer body and a caller body are on the stack; the
    // interpreted code returns to the outer body's caller.
    ctx->S = 0x01F2;
    ctx->host_return_valid = 2;
    recomp_stack_push("outer");
    ctx->S = 0x01EE;
    recomp_stack_push("inner");
    // unw_c pulls four bytes and returns with RTS: S ends at $01EE + 6, just
    // past the outer frame's return address.
    wram[0x01F3] = 0xFF;
    wram[0x01F4] = 0x7F;
    const int32_t r = interp_dispatch_fallback(ctx, 0x008500, 0x008480, 0x01EE, 2, 0);
    EXPECT_EQ(ctx->S, 0x01F4);
    EXPECT_EQ(r, 1);
    recomp_watchdog_reset();
}

TEST_F(bridge_test, BailInADispatchIsAnAuditedAbandon) {
    set_step_cap("10");  // below the minimum: 1,000
    ASSERT_EQ(interp_step_cap(), 1000u);
    push_outer_return();
    const uint16_t entry = ctx->S;
    EXPECT_EQ(interp_dispatch_fallback(ctx, bridge_rom::spin_here, 0x008123, entry, 2, 0), 0);
    EXPECT_EQ(ctx->S, uint16_t(entry + 2));
    EXPECT_EQ(abandon_audit.total_hits, 1u);
    EXPECT_EQ(abandon_audit.distinct_sites, 1);
    EXPECT_EQ(abandon_audit.sites[0].site, 0x008123u);
}

struct call_bail_case {
    const char* name;
    int which;  // 0 call, 1 checked, 2 adjust
    int16_t s_delta;  // expected S after, relative to S before the call
};

class bridge_call_bail_test : public bridge_test, public ::testing::WithParamInterface<call_bail_case> {};

TEST_P(bridge_call_bail_test, BailIsCountedAndSIsRepaired) {
    set_step_cap("1000");
    const call_bail_case& c = GetParam();
    ctx->S = 0x01F0;
    int32_t r = -1;
    switch (c.which) {
    case 0: r = interp_call_fallback(ctx, bridge_rom::spin_here, 0x008200, 0x01F2); break;
    case 1: r = interp_call_fallback_checked(ctx, bridge_rom::spin_here, 0x008200); break;
    default: r = interp_call_fallback_adjust(ctx, bridge_rom::spin_here, 0x008200, 3, nullptr); break;
    }
    EXPECT_EQ(r, 0);
    EXPECT_EQ(ctx->S, uint16_t(0x01F0 + c.s_delta));
    EXPECT_EQ(recomp_faults.bail_returns, 1u);
}

INSTANTIATE_TEST_SUITE_P(Fallbacks, bridge_call_bail_test,
                         ::testing::Values(call_bail_case{"call", 0, 2}, call_bail_case{"checked", 1, 0},
                                           call_bail_case{"adjust", 2, 3}),
                         [](const ::testing::TestParamInfo<call_bail_case>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(bridge_test, CallFallbackAdjustRunsTheCalleeAndReturnsZero) {
    // chain_b called by a body that has no body for it: the JSR already
    // pushed the return address.
    push_outer_return();
    EXPECT_EQ(interp_call_fallback_adjust(ctx, bridge_rom::chain_b, 0x008100, 2, nullptr), 0);
    EXPECT_EQ(ctx->S, 0x01FF);
    EXPECT_EQ(w(0x102), 0xB1);
    EXPECT_EQ(w(0x103), 0xC1);  // chain_c ran as a body called out
}

TEST_F(bridge_test, EntryFallbackYieldsDuringACallOut) {
    bounce_owner_depth = 1;
    EXPECT_EQ(interp_entry_fallback(ctx, 0x008820, 0x008100, ctx->S, 2), yield_code);
    EXPECT_EQ(yield_pending, 1u);
    EXPECT_EQ(yield_resume_pc, 0x008820u);
}

TEST_F(bridge_test, NoEntryAtAllIsReportedNotSilent) {
    // A return dispatched to an address without any entry is counted.
    EXPECT_EQ(compiled_entry_call(ctx, 0x009000, 0x01F0, 0x008108), 0);
    EXPECT_EQ(ctx->S, 0x01F0);
    EXPECT_EQ(recomp_faults.no_entry_returns, 1u);
}

TEST_F(bridge_test, NestedRunBailsAtTheStepCap) {
    set_step_cap("1000");
    push_outer_return();
    EXPECT_EQ(interp_bridge_enter(ctx, bridge_rom::spin_here, ctx->S, nullptr, nullptr, interp_mode_nested, 0),
              interp_result_bail);
    EXPECT_EQ(interp_resume_pc(), bridge_rom::spin_here);
    EXPECT_EQ(resume_ring[(resume_ring_count - 1) % resume_ring_size].reason, resume_step_cap);
}

TEST_F(bridge_test, SchedulerStopsASpinWithoutSideEffectsAsQuiescent) {
    interp_set_deadline(ctx->master_clock + 1000000);
    const uint64_t start = ctx->master_clock;
    EXPECT_EQ(interp_run_sched(ctx, bridge_rom::spin_here), interp_result_done);
    interp_set_deadline(0);
    EXPECT_EQ(resume_ring[(resume_ring_count - 1) % resume_ring_size].reason, resume_quiescent);
    EXPECT_EQ(interp_resume_pc(), bridge_rom::spin_here);
    // Stopped once the loop's first recorded pass left the 64-step ring
    // (a BRA costs 22 master cycles), long before the deadline.
    EXPECT_LT(ctx->master_clock - start, 100u * 22u);
}

TEST_F(bridge_test, SchedulerRunThatWritesEveryFewStepsNeverBails) {
    set_step_cap("1000");
    interp_set_deadline(ctx->master_clock + 200000);  // ~20,000 instructions of INC/BRA
    EXPECT_EQ(interp_run_sched(ctx, bridge_rom::spin_body), interp_result_done);
    interp_set_deadline(0);
    EXPECT_EQ(resume_ring[(resume_ring_count - 1) % resume_ring_size].reason, resume_deadline);
}

TEST_F(bridge_test, WaiStopsTheSchedulerWithAPendingYield) {
    interp_set_deadline(ctx->master_clock + 100000);
    push_outer_return();
    EXPECT_EQ(interp_run_sched(ctx, bridge_rom::stub_wai), interp_result_done);
    interp_set_deadline(0);
    EXPECT_EQ(interp_take_pending_yield(), 1u);
    EXPECT_EQ(interp_take_pending_yield(), 0u);
    EXPECT_EQ(interp_resume_pc(), bridge_rom::stub_wai + 1);
    EXPECT_EQ(resume_ring[(resume_ring_count - 1) % resume_ring_size].reason, resume_wai);
}

TEST_F(bridge_test, OwnerQueriesFollowTheCallOutFrames) {
    EXPECT_EQ(interp_owner_frames_flat(), 0);  // no call-out
    ctx->S = 0x01F0;
    recomp_stack_push("owner");
    recomp_stack_push("same-s");
    bounce_owner_depth = 1;
    bounce_owner_frame = 0;
    EXPECT_EQ(interp_owner_frames_flat(), 1);
    ctx->S = 0x01E0;
    recomp_stack_push("deeper");
    EXPECT_EQ(interp_owner_frames_flat(), 0);
    // Crossing: S above the owner's entry S, outside a nested activation.
    interp_inside = 1;
    interp_entry_sched = 1;
    EXPECT_EQ(interp_return_crosses_owner(0x01F4, 0x01F6), 1);
    EXPECT_EQ(interp_return_crosses_owner(0x01F0, 0x01F2), 0);  // at the owner's S
    interp_entry_sched = 0;
    interp_entry_s = 0x01F2;
    EXPECT_EQ(interp_s_above_entry(0x01F6), 1);
    EXPECT_EQ(interp_s_above_entry(0x01F2), 0);
    EXPECT_EQ(interp_return_crosses_owner(0x01F4, 0x01F6), 0);  // lands inside the nested run
    recomp_watchdog_reset();
}
