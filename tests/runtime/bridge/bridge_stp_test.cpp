// STP met by an interpreter run that generated code called: the CPU stops,
// and neither the body nor the scheduler run above it goes on; a run
// entered later executes nothing.
#include "runtime/interp/interp.h"
#include "src/gen/gen_frame.h"
#include "tests/runtime/bridge/bridge_fixture.h"

namespace {

// In work RAM, without a body: STP; LDA #$5A; STA $0160; RTS.
constexpr uint16_t stopping_routine = 0x0300;

// In chain_a's place: JSR to the stopping routine, then a store of its own.
int32_t stopping_caller(snes_cpu_context* c) {
    gen_frame f;
    int32_t r = 0;
    if (gen_enter(c, "stopping_caller", 0x8100, &f, &r) != 0) return r;
    const int32_t called = gen_jsr(c, 0x008100, stopping_routine, nullptr, nullptr, nullptr, nullptr);
    if (called != 0) {
        recomp_stack_pop1();
        return called - 1;
    }
    gen_write8(c, gen_ea_abs(c, 0x0161), 0x5B);
    return gen_return(c, &f, 2, 0x008103);
}

}  // namespace

TEST_F(bridge_test, StpUnderACallOutStopsTheBodyAndTheSchedulerRun) {
    static const compiled_entry table[] = {{0x008100, {}, {nullptr, nullptr, nullptr, stopping_caller}, 0, {}}};
    compiled_entry_override_set(table, 1, nullptr, 0);
    put_wram(stopping_routine, {0xDB, 0xA9, 0x5A, 0x8D, 0x60, 0x01, 0x60});
    push_outer_return();
    interp_set_deadline(ctx->master_clock + 10000000);
    EXPECT_EQ(interp_run_sched(ctx, bridge_rom::stub_chain), interp_result_done);
    EXPECT_TRUE(main_cpu_stopped());
    EXPECT_EQ(w(0x160), 0) << "the interpreter went on after STP";
    EXPECT_EQ(w(0x161), 0) << "the body went on after its call";
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_EQ(interp_activation_depth, 0);
    EXPECT_EQ(yield_pending, 0u);

    const uint64_t executed = interp_insn_count();
    EXPECT_EQ(interp_run_sched(ctx, interp_resume_pc()), interp_result_done);
    EXPECT_EQ(interp_run_sched(ctx, bridge_rom::stub_chain), interp_result_done);
    interp_set_deadline(0);
    EXPECT_EQ(interp_insn_count(), executed) << "a stopped CPU ran an instruction";
    EXPECT_EQ(w(0x160), 0);
    EXPECT_EQ(w(0x161), 0);
}
