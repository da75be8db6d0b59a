// Yields: a body called out from a scheduler run gives control back at the
// frame deadline or when an unmasked IRQ is pending, and the run records
// where to resume; yields raised under a nested run travel outwards.
#include "runtime/system/frame_driver.h"
#include "tests/runtime/bridge/bridge_fixture.h"

namespace {

bool spin_address(uint32_t pc) { return pc == bridge_rom::spin_body || pc == bridge_rom::spin_body + 3; }

}  // namespace

TEST_F(bridge_test, BodyYieldsAtTheDeadlineAndTheSchedulerRecordsTheResumePoint) {
    interp_set_deadline(ctx->master_clock + 20000);
    EXPECT_EQ(interp_run_sched(ctx, bridge_rom::stub_spin), interp_result_done);
    interp_set_deadline(0);
    // The body counted until the deadline, then the yield unwound it.
    EXPECT_GT(w(0x130), 0);
    EXPECT_TRUE(spin_address(interp_resume_pc())) << std::hex << interp_resume_pc();
    EXPECT_EQ(yield_pending, 0u);
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_EQ(interp_sched_depth, 0);
    EXPECT_EQ(bounce_owner_depth, 0);
    EXPECT_EQ(ctx->S, 0x01FD);  // the stub's return address is still on the stack
    const interp_resume_record& last = resume_ring[(resume_ring_count - 1) % resume_ring_size];
    EXPECT_EQ(last.reason, resume_deadline_unwind);
    EXPECT_EQ(last.to, interp_resume_pc());
    EXPECT_EQ(abandon_audit.total_hits, 0u);

    // The next pass continues interpreted from the resume point, with the
    // count where the body left it.
    const uint8_t counted = w(0x130);
    interp_set_deadline(ctx->master_clock + 2000);
    EXPECT_EQ(interp_run_sched(ctx, interp_resume_pc()), interp_result_done);
    interp_set_deadline(0);
    EXPECT_GT(uint8_t(w(0x130) - counted), 0);
    EXPECT_EQ(resume_ring[(resume_ring_count - 1) % resume_ring_size].reason, resume_deadline);
}

TEST_F(bridge_test, BodyYieldsWhenAnUnmaskedIrqIsPending) {
    ctx->flag_i = 0;
    cpu_context_pack_p(ctx);
    interp_set_deadline(ctx->master_clock + 10000000);
    sys->irq_flag = 1;
    // The IRQ is raised before the run: the first instruction (i = 0) is not
    // stopped by it, the body's first deadline test is.
    EXPECT_EQ(interp_run_sched(ctx, bridge_rom::stub_spin), interp_result_done);
    interp_set_deadline(0);
    sys->irq_flag = 0;
    EXPECT_EQ(interp_resume_pc(), bridge_rom::spin_body);
    EXPECT_EQ(w(0x130), 0);  // yielded at frame entry, before any instruction
    EXPECT_EQ(resume_ring[(resume_ring_count - 1) % resume_ring_size].reason, resume_deadline_unwind);
    EXPECT_EQ(recomp_stack.depth, 0);
}

TEST_F(bridge_test, DeadlineDiagNeverFiresWithoutACallOut) {
    interp_set_deadline(1);
    ctx->master_clock = 1000;
    EXPECT_EQ(deadline_diag(ctx), 0);
    interp_sched_depth = 1;
    EXPECT_EQ(deadline_diag(ctx), 0);
    bounce_owner_depth = 1;
    EXPECT_EQ(deadline_diag(ctx), 1);
    EXPECT_EQ(deadline_fired, 1);
    interp_bridge_reset_activation();
    EXPECT_EQ(deadline_diag(ctx), 0);
}

TEST_F(bridge_test, DeadlineDiagnosticsFollowSwitchesReadAfterQuietTests) {
    interp_set_deadline(1);
    ctx->master_clock = 1000;
    EXPECT_EQ(deadline_diag(ctx), 0);
    EXPECT_EQ(deadline_diag(ctx), 0);
    platform_setenv("OSTREL_DEADLINE_DIAG", "1");
    interp_switches_reload();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(deadline_diag(ctx), 0);
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    EXPECT_EQ(deadline_diag(ctx), 1);
    const std::string text = ::testing::internal::GetCapturedStderr();
    platform_setenv("OSTREL_DEADLINE_DIAG", nullptr);
    interp_switches_reload();
    EXPECT_NE(text.find("[deadline_diag] past deadline but suppressed: sched_depth=0 bounce_owner_depth=0 "
                        "master=1000 deadline=1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[deadline_diag] FIRED master=1000 deadline=1 sched=1 bounce=1 "), std::string::npos) << text;
    interp_bridge_reset_activation();
}

TEST_F(bridge_test, DeadlineDiagCountsForcedTestsAndThenAnswersByTheClock) {
    interp_set_deadline(ctx->master_clock + 100);
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_test(2);
    EXPECT_EQ(deadline_diag(ctx), 0);
    EXPECT_EQ(deadline_diag(ctx), 0);
    EXPECT_EQ(deadline_diag(ctx), 1) << "the third test is the forced one";
    EXPECT_EQ(deadline_diag(ctx), 0) << "one shot";
    ctx->master_clock += 100;
    EXPECT_EQ(deadline_diag(ctx), 1);
    sys->irq_flag = 1;
    ctx->master_clock -= 1;
    ctx->flag_i = 1;
    EXPECT_EQ(deadline_diag(ctx), 0) << "the IRQ is masked";
    ctx->flag_i = 0;
    EXPECT_EQ(deadline_diag(ctx), 1);
    sys->irq_flag = 0;
    interp_bridge_reset_activation();
}

TEST_F(bridge_test, TrapYieldTwiceChainsTheResumeRecords) {
    EXPECT_EQ(interp_trap_yield(ctx, 0x008123), yield_code);
    EXPECT_EQ(interp_trap_yield(ctx, 0x008456), yield_code);
    const interp_resume_record& first = resume_ring[0];
    const interp_resume_record& second = resume_ring[1];
    EXPECT_EQ(first.from, 0u);
    EXPECT_EQ(first.to, 0x008123u);
    EXPECT_EQ(second.from, 0x008123u);
    EXPECT_EQ(second.to, 0x008456u);
    EXPECT_EQ(second.reason, resume_yield_primitive);
    EXPECT_EQ(second.kind, resume_unwind_arm);
    EXPECT_EQ(yield_resume_pc, 0x008456u);
}

TEST_F(bridge_test, StaleYieldIsClearedAtSchedulerExit) {
    // A yield nobody consumes must not leak into the next frame.
    yield_pending = 1;
    yield_resume_pc = 0x008820;
    interp_set_deadline(ctx->master_clock + 100);
    interp_run_sched(ctx, bridge_rom::spin_here);
    interp_set_deadline(0);
    EXPECT_EQ(yield_pending, 0u);
    EXPECT_EQ(yield_owner_depth, 0u);
}

TEST_F(bridge_test, WatchdogStyleLongJumpLeavesStateThatTheResetClears) {
    // A long jump out of the middle of a call-out (as the watchdog makes)
    // skips every restore; the reset puts the bridge back to idle.
    static jmp_buf escape;
    static const compiled_entry table[] = {
        {0x008700, {}, {nullptr, nullptr, nullptr, [](snes_cpu_context*) -> int32_t { longjmp(escape, 1); }}, 0, {}},
    };
    compiled_entry_override_set(table, 1, nullptr, 0);
    interp_set_deadline(ctx->master_clock + 100000);
    if (setjmp(escape) == 0) {
        interp_run_sched(ctx, bridge_rom::stub_spin);
        FAIL() << "the body did not jump";
    }
    EXPECT_EQ(interp_activation_depth, 1);
    EXPECT_EQ(interp_sched_depth, 1);
    EXPECT_GT(bounce_owner_depth, 0);
    interp_bridge_reset_activation();
    recomp_watchdog_reset();
    EXPECT_EQ(interp_activation_depth, 0);
    EXPECT_EQ(interp_sched_depth, 0);
    EXPECT_EQ(interp_inside, 0);
    EXPECT_EQ(bounce_owner_depth, 0);
    EXPECT_EQ(bounce_owner_frame, 0);
    EXPECT_EQ(interp_active, 0);
    EXPECT_EQ(yield_pending, 0u);
    EXPECT_EQ(insn_accounting, 0);
    EXPECT_EQ(bridge_deadline, 0u);
    // The next run behaves as on a fresh frame: deadline_diag is quiet
    // outside call-outs, and a nested stub runs to its end.
    set_bodies(true);
    memset(wram, 0, 0x200);
    ctx->S = 0x01FF;
    EXPECT_EQ(run_stub(bridge_rom::stub_chain), interp_result_done);
    EXPECT_EQ(w(0x101), 0xA1);
    EXPECT_EQ(recomp_stack.depth, 0);
}

TEST_F(bridge_test, IrqRaisedDeepInsideANestedRunUnwindsToTheScheduler) {
    // scheduler stub -> body chain_a -> interpreted chain_b (fallback) ->
    // body chain_c, which finds an IRQ pending at its entry.
    static const compiled_entry table[] = {
        {0x008100, {}, {nullptr, nullptr, nullptr, bridge_bodies::bank_00_8100_M1X1}, 0, {}},
        {0x008300,
         {},
         {nullptr, nullptr, nullptr,
          [](snes_cpu_context* c) -> int32_t {
              snes_sys->irq_flag = 1;
              return bridge_bodies::bank_00_8300_M1X1(c);
          }},
         0,
         {}},
    };
    compiled_entry_override_set(table, 2, nullptr, 0);
    ctx->flag_i = 0;
    cpu_context_pack_p(ctx);
    push_outer_return();
    interp_set_deadline(ctx->master_clock + 10000000);
    EXPECT_EQ(interp_run_sched(ctx, bridge_rom::stub_chain), interp_result_done);
    sys->irq_flag = 0;
    EXPECT_EQ(interp_resume_pc(), bridge_rom::chain_c);
    EXPECT_EQ(ctx->S, 0x01FD - 6);  // three return addresses on the guest stack
    EXPECT_EQ(w(0x103), 0);         // chain_c did not run yet
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_EQ(interp_activation_depth, 0);
    EXPECT_EQ(yield_pending, 0u);
    EXPECT_EQ(resume_ring[(resume_ring_count - 1) % resume_ring_size].reason, resume_deadline_unwind);

    // The next pass resumes interpreted at chain_c and returns through the
    // real return addresses: every routine finishes.
    EXPECT_EQ(interp_run_sched(ctx, interp_resume_pc()), interp_result_done);
    interp_set_deadline(0);
    EXPECT_EQ(w(0x103), 0xC1);
    EXPECT_EQ(w(0x102), 0xB1);
    EXPECT_EQ(w(0x101), 0xA1);
    EXPECT_EQ(abandon_audit.total_hits, 0u);
    EXPECT_EQ(recomp_faults.bail_returns, 0u);
}
