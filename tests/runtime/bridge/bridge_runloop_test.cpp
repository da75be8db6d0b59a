// Run-loop details: the idle-loop skip of the game's wait loop, forced
// interpreter targets, poll addresses and the APU flush threshold.
#include <sys/stat.h>

#include <fstream>

#include "tests/runtime/bridge/bridge_fixture.h"
#include "tests/support/child_deadline.h"

namespace {

// A 64 KiB HiROM image whose bank $C0 holds the wait loop at $84B2
// (LDA $D9 / BEQ $84B2) followed by STP.
std::vector<uint8_t> wait_loop_rom() {
    // The rest of the 64 KiB image is one repeated byte; the five code bytes go at file offset
    // 0x84B2, the same offset as the loop's address in bank $C0.
    std::vector<uint8_t> rom(0x10000, 0xEA);
    const uint8_t code[] = {0xA5, 0xD9, 0xF0, 0xFC, 0xDB};
    memcpy(rom.data() + 0x84B2, code, sizeof code);
    return rom;
}

}  // namespace

// Sets up native mode with 8-bit registers and flag_i clear. D = 0, so the loop's direct-page read
// hits wram[0xD9]. The timer IRQ is enabled but not pending, and $D9 is zero so the loop keeps
// spinning.
class bridge_idle_test : public machine_test {
protected:
    std::vector<uint8_t> image = wait_loop_rom();

    void SetUp() override {
        machine_test::SetUp();
        ASSERT_EQ(cart_load(sys->cart, cart_type_hirom, image.data(), uint32_t(image.size()), 0), 1);
        recomp_watchdog_reset();
        interp_bridge_reset_activation();
        interp_rings_clear();
        interp_run_counters_clear();
        ctx->flag_e = 0;
        ctx->flag_m = 1;
        ctx->flag_x = 1;
        ctx->flag_i = 0;
        cpu_context_pack_p(ctx);
        ctx->D = 0;
        ctx->S = 0x01FF;
        sys->virq_enable = 1;
        sys->vtime = 216;
        sys->irq_flag = 0;
        wram[0xD9] = 0;
    }
    // The deadline and virq_enable are global, so both are cleared here so that they do not leak
    // into later tests.
    void TearDown() override {
        interp_set_deadline(0);
        sys->virq_enable = 0;
        machine_test::TearDown();
    }
    // The newest resume record sits at count - 1, taken modulo the ring size because the ring
    // wraps.
    uint8_t last_reason() const { return resume_ring[(resume_ring_count - 1) % resume_ring_size].reason; }
};

TEST_F(bridge_idle_test, WaitLoopRunsToTheDeadlineWithoutInterpreting) {
    // 36 master cycles per pass, so this deadline allows 1,000 passes.
    interp_set_deadline(ctx->master_clock + 36 * 1000);
    const uint64_t steps_before = step_ring_count;
    EXPECT_EQ(interp_run_sched(ctx, 0xC084B2), interp_result_done);
    EXPECT_EQ(last_reason(), resume_d9_deadline);
    const uint32_t stop = interp_resume_pc();
    // The skip may stop on either instruction of the loop, the LDA or the BEQ.
    EXPECT_TRUE(stop == 0xC084B2 || stop == 0xC084B4) << std::hex << stop;
    EXPECT_GE(ctx->master_clock, bridge_deadline);
    // Each pass costs LDA 18 + taken BEQ 18 master cycles; no interpreted steps.
    EXPECT_LT(ctx->master_clock - bridge_deadline, 36u);
    // The skip advances the clock without recording any interpreted step.
    EXPECT_EQ(step_ring_count, steps_before);
}

TEST_F(bridge_idle_test, WaitLoopStopsForAnIrq) {
    interp_set_deadline(ctx->master_clock + 100000);
    // With an IRQ pending, the skip leaves at the loop head with reason resume_d9_irq.
    sys->irq_flag = 1;
    EXPECT_EQ(interp_run_sched(ctx, 0xC084B2), interp_result_done);
    EXPECT_EQ(last_reason(), resume_d9_irq);
    EXPECT_EQ(interp_resume_pc(), 0xC084B2u);
    sys->irq_flag = 0;
}

TEST_F(bridge_idle_test, WaitLoopLeavesAtItsExitOnceTheFlagIsSet) {
    // A nonzero flag makes BEQ fall through, so the loop is interpreted once and leaves.
    wram[0xD9] = 1;
    interp_set_deadline(ctx->master_clock + 100000);
    EXPECT_EQ(interp_run_sched(ctx, 0xC084B2), interp_result_done);
    // The STP after the loop then stops the CPU.
    EXPECT_EQ(last_reason(), resume_stp);
    // The STP is one byte at $84B6, so resume stops one past it at $84B7; A holds the 1 loaded
    // from $D9.
    EXPECT_EQ(interp_resume_pc(), 0xC084B7u);
    EXPECT_TRUE(main_cpu_stopped());
    EXPECT_EQ(ctx->A & 0xFF, 1);
    bool exit_seen = false;
    // Only min(count, size) entries hold records, so the scan stops there.
    for (uint64_t k = 0; k < step_ring_count && k < step_ring_size; k++) exit_seen |= step_ring[k].address == 0xC084B6;
    EXPECT_TRUE(exit_seen);
}

// The list mixes a comment, a bare hex line, a line that is not hex, and a 0x-prefixed line. Both
// address forms force their target, while an address not listed does not.
TEST_F(bridge_test, ForcedTargetIsInterpretedAndNotRecordedAsASite) {
    const std::string dir = test_temp_dir("bridge_targets");
    const std::string path = dir + "/targets.txt";
    {
        std::ofstream out(path);
        out << "# interpreted always\n" << "008300\n" << "xyz\n" << "0x7E2000\n";
    }
    platform_setenv("OSTREL_LLE_INTERP_TARGET_FILE", path.c_str());
    interp_switches_reload();
    EXPECT_EQ(interp_target_forced(0x008300), 1);
    EXPECT_EQ(interp_target_forced(0x7E2000), 1);
    EXPECT_EQ(interp_target_forced(0x008100), 0);
    // chain_c has a body but runs interpreted: the chain's effects still hold.
    EXPECT_EQ(run_stub(bridge_rom::stub_chain), interp_result_done);
    EXPECT_EQ(w(0x103), 0xC1);
    // chain_c was forced to run interpreted, so no edge shows it called out as a body.
    for (uint64_t k = 0; k < edge_ring_count; k++) {
        EXPECT_FALSE(edge_ring[k].kind == edge_aot_call && edge_ring[k].to == bridge_rom::chain_c);
    }
    // Unsetting the variable and reloading empties the list again.
    platform_setenv("OSTREL_LLE_INTERP_TARGET_FILE", nullptr);
    interp_switches_reload();
    EXPECT_EQ(interp_target_forced(0x008300), 0);
}

// The list is read only from a regular file: a FIFO named by mistake forces
// nothing and is not waited on (a plain open would wait for a writer for
// good, so this runs in a child with a deadline).
TEST_F(bridge_test, ForcedTargetListThatIsAFifoIsNotWaitedOn) {
    const std::string path = test_temp_dir("bridge_targets_fifo") + "/targets.fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // The open runs in a child with a deadline, so a blocking open would only time out the child.
    // The answer string shows whether anything was forced.
    const std::string answer = answer_of_child_within_deadline([&] {
        platform_setenv("OSTREL_LLE_INTERP_TARGET_FILE", path.c_str());
        interp_switches_reload();
        return "forced " + std::to_string(interp_target_forced(0x008300));
    });
    EXPECT_EQ(answer, "forced 0");
}

TEST(BridgeRunLoop, PollAddressesOfTheSystemBanks) {
    struct poll_case { uint32_t address; int poll; };
    const poll_case cases[] = {
        {0x000000, 1}, {0x001FFF, 1}, {0x002000, 0}, {0x002134, 1}, {0x00217F, 1}, {0x002180, 0},
        {0x003000, 1}, {0x0032FF, 1}, {0x004016, 1}, {0x004017, 1}, {0x004212, 1}, {0x004211, 0},
        {0x808000, 0}, {0x801000, 1}, {0x7E0000, 0}, {0xC00000, 0},
    };
    // Each address is checked separately, and a failure prints it in hex.
    for (const poll_case& c : cases) EXPECT_EQ(poll_address(c.address), c.poll) << std::hex << c.address;
}

TEST(BridgeRunLoop, ApuFlushThresholdSwitch) {
    struct threshold_case { const char* value; uint64_t expected; };
    // Unset and empty both give the default 1024, a 0x prefix is read as hex, and a negative value
    // gives 0.
    const threshold_case cases[] = {{nullptr, 1024}, {"", 1024}, {"0x100", 256}, {"4096", 4096}, {"-5", 0}};
    for (const threshold_case& c : cases) {
        platform_setenv("OSTREL_LLE_APU_FLUSH_THRESH", c.value);
        interp_switches_reload();
        EXPECT_EQ(apu_flush_threshold(), c.expected) << (c.value ? c.value : "(unset)");
    }
    // The switch is cleared and reloaded so later tests see the default threshold.
    platform_setenv("OSTREL_LLE_APU_FLUSH_THRESH", nullptr);
    interp_switches_reload();
}

TEST_F(bridge_test, WatchedRunsPrintTheirEntryCallsAndReturns) {
    // The range covers only stub_chain's own bytes, so only its run is printed.
    platform_setenv("OSTREL_IBRWATCH", "8800-8803");
    interp_switches_reload();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_stub(bridge_rom::stub_chain), interp_result_done);
    const std::string text = ::testing::internal::GetCapturedStderr();
    platform_setenv("OSTREL_IBRWATCH", nullptr);
    interp_switches_reload();
    // run_stub pushes two bytes from $01FF, so the run enters with S = $01FD. The JSR to chain_a
    // pushes two more ($01FB), and its return restores $01FD. The stub's final RTS reaches $01FF,
    // past the entry S, so exit=1.
    EXPECT_NE(text.find("[ibr] ENTER frame=0 pc=$008800 s_exit=$01FD cpu->S=$01FD"), std::string::npos) << text;
    EXPECT_NE(text.find("[ibr] call op=$20 pc=$008800 -> $008100 sp_pre=$01FB aot_ret=0 sp_post=$01FD"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[ibr] ret  op=$60 pc=$008803 sp=$01FF (s_enter=$01FD exit=1)"), std::string::npos) << text;
    // The run of chain_b (entered by a fallback) is outside the range.
    EXPECT_EQ(text.find("pc=$008200 s_exit"), std::string::npos) << text;
}

TEST_F(bridge_test, ProgramBankTrapEndsTheProcess) {
    platform_setenv("OSTREL_TRAP_BADPB", "1");
    interp_switches_reload();
    // EXPECT_EXIT runs the call in a death-test child; with the trap on, entering at program bank
    // $40 must exit with code 43 and print the matching line.
    EXPECT_EXIT(interp_bridge_enter(ctx, 0x408000, ctx->S, nullptr, nullptr, interp_mode_nested, 0),
                ::testing::ExitedWithCode(43), "\\[trap-badpb\\] interp entered PB=\\$40 at pc=\\$408000");
    platform_setenv("OSTREL_TRAP_BADPB", nullptr);
    interp_switches_reload();
}
