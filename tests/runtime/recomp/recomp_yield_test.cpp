// Yields raised inside hand-written bodies while a scheduler run has them
// called out: the yield code travels up, decremented by each call site and
// passed on by tail transfers, and leaves no frame or tail marker behind.
#include <gtest/gtest.h>

#include "tests/runtime/recomp/recomp_chain_fixture.h"

namespace {

struct yield_case {
    const char* label;
    uint32_t routine;
    uint64_t deadline;  // master cycles after the start; 0: an IRQ instead
    int32_t expected_result;
    uint32_t expected_resume;
};

TEST_F(recomp_chain_test, yields_unwind_every_level_and_name_the_resume_address) {
    const yield_case cases[] = {
        // main's JSR charges 48 cycles; sub_a's frame entry sees the deadline.
        {"deadline at a callee's entry", 0x008100, 1, yield_code - 1, 0x008200},
        // JSL (64) and JMP (24) pass; far_tail's entry, reached by the tail
        // jump, yields: the tail transfer passes the code on unchanged.
        {"deadline in a tail-called body", 0x008500, 70, yield_code - 1, 0x018010},
        // drop2 is entered at 472 master cycles and its first PLA ends at
        // 504: the yield comes at its second instruction, three call sites deep.
        {"deadline inside the chain", 0x008100, 500, yield_code - 3, 0x008481},
        {"pending IRQ", 0x008100, 0, yield_code, 0x008100},
    };
    for (const yield_case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        guest_jsr_from(0x8000);
        // A scheduler run with a compiled body called out.
        interp_sched_depth = 1;
        bounce_owner_depth = 1;
        bounce_owner_frame = 0;
        if (c.deadline != 0) {
            interp_set_deadline(ctx->master_clock + c.deadline);
        } else {
            interp_set_deadline(ctx->master_clock + 1000000);
            sys->irq_flag = 1;
            ctx->flag_i = 0;
        }
        EXPECT_EQ(compiled_entry_call_value(ctx, c.routine, 2), c.expected_result);
        EXPECT_EQ(yield_pending, 1u);
        EXPECT_EQ(yield_resume_pc, c.expected_resume);
        EXPECT_EQ(yield_by_deadline, 1u);
        EXPECT_EQ(recomp_stack.depth, 0);
        EXPECT_EQ(recomp_pending_tail.pending, 0);
        EXPECT_EQ(ctx->PB, 0x00);
        expect_no_silent_faults();
        sys->irq_flag = 0;
        interp_bridge_reset_activation();
    }
}

}  // namespace
