// The CPU-to-APU port queue, runs to a target, and batched runs matching the
// same number of single cycles.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "apu/sdsp/sdsp.h"
#include "apu/spc700/spc700.h"
#include "tests/runtime/apu/apu_shell_test_support.h"

namespace {

// The first push ties guest time 5000 to the current cycle 100, so the push at 5030 lands 30
// cycles later, at 130.
TEST(ApuShellQueue, FirstWriteMakesTheMappingAndLaterWritesKeepTheirDistance) {
    apu_ptr apu = fresh_apu();
    apu_run_cycles(apu.get(), 100);
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 0, 0x11, 5000));
    EXPECT_EQ(apu->map_valid, 1);
    EXPECT_EQ(apu->queue[0].due, 100u);
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 1, 0x22, 5030));
    EXPECT_EQ(apu->queue[1].due, 130u);
    // This single step runs cycle 100, where the first write falls due.
    apu_run_cycles(apu.get(), 1);
    EXPECT_EQ(apu->port_in[0], 0x11) << "due at 100: visible from the cycle that starts at 100";
    EXPECT_EQ(apu->port_in[1], 0x00);
    // These 29 steps run cycles 101 to 129, which still falls short of 130.
    apu_run_cycles(apu.get(), 29);
    EXPECT_EQ(apu->port_in[1], 0x00);
    apu_run_cycles(apu.get(), 1);
    EXPECT_EQ(apu->port_in[1], 0x22);
    EXPECT_EQ(apu->queue_read, 2u);
}

// Equal guest times give equal due cycles, so both writes apply in one step and the later byte
// wins port 2.
TEST(ApuShellQueue, TwoWritesInOneMasterCycleArriveInOrder) {
    apu_ptr apu = fresh_apu();
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 2, 0xA0, 777));
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 2, 0xA1, 777));
    EXPECT_EQ(apu->queue[0].due, apu->queue[1].due);
    apu_run_cycles(apu.get(), 1);
    EXPECT_EQ(apu->port_in[2], 0xA1);
    EXPECT_EQ(apu->queue_read, 2u);
}

// Guest 1000 maps to cycle 0, so 1100 would be cycle 100, which has already passed. The mapping is
// rebased to pin guest 1100 to the current cycle 5000, and the write falls due at once.
TEST(ApuShellQueue, WriteMappingToAPassedCycleIsRebased) {
    apu_ptr apu = fresh_apu();
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 0, 1, 1000));  // guest 1000 <-> cycle 0
    apu_run_cycles(apu.get(), 5000);
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 0, 2, 1100));  // would be cycle 100
    EXPECT_EQ(apu->queue[1].due, 5000u);
    EXPECT_EQ(apu->map_guest_base, 1100u);
    EXPECT_EQ(apu->map_apu_base, 5000u);
    apu_run_cycles(apu.get(), 1);
    EXPECT_EQ(apu->port_in[0], 2);
}

// 1000 maps to cycle 0 and 3000 maps to 2000. 1500 is earlier than the last push, so instead of
// landing at cycle 500 it is pinned to the last due cycle, 2000, and the mapping restarts there.
TEST(ApuShellQueue, DueCyclesNeverGoBackwards) {
    apu_ptr apu = fresh_apu();
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 0, 1, 1000));
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 0, 2, 3000));
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 0, 3, 1500));  // earlier guest time: new mapping
    EXPECT_EQ(apu->queue[1].due, 2000u);
    EXPECT_EQ(apu->queue[2].due, 2000u);
    EXPECT_EQ(apu->map_guest_base, 1500u);
    EXPECT_EQ(apu->last_push_time, 1500u);
}

// Guest 10 + i maps to cycle i starting from cycle 0, so the oldest write is due at cycle 0 and
// the first push beyond capacity is refused.
TEST(ApuShellQueue, FullQueueRefusesUntilASlotFrees) {
    apu_ptr apu = fresh_apu();
    for (uint32_t i = 0; i < apu_queue_capacity; ++i)
        ASSERT_TRUE(apu_port_queue_push(apu.get(), uint8_t(i), uint8_t(i), 10 + i));
    EXPECT_FALSE(apu_port_queue_push(apu.get(), 0, 0xEE, 2000));
    // What the bus does with a refusal: step until the oldest write falls due.
    int steps = 0;
    // One step applies the write due at cycle 0 and frees its slot. queue_write and queue_read
    // keep counting up, so their difference is the number of queued entries.
    while (!apu_port_queue_push(apu.get(), 0, 0xEE, 2000)) {
        apu_step_cycle(apu.get());
        ++steps;
    }
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(apu->queue_write - apu->queue_read, apu_queue_capacity);
}

// 0xB0 sets bits 4 and 5 together, which clears all four port_in bytes at once. The queued writes
// are due at cycles 0 and 50, so 51 cycles apply both and leave 0x78 last.
TEST(ApuShellQueue, PortClearActsAtOnceAndPendingWritesStillArrive) {
    apu_ptr apu = fresh_apu();
    apu_port_write_now(apu.get(), 0, 0x55);
    apu_port_write_now(apu.get(), 1, 0x66);
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 1, 0x77, 0));
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 1, 0x78, 50));
    apu_bus_write(apu.get(), 0xF1, 0xB0);
    EXPECT_EQ(apu->port_in[0], 0);
    EXPECT_EQ(apu->port_in[1], 0);
    apu_run_cycles(apu.get(), 51);
    EXPECT_EQ(apu->port_in[1], 0x78);
}

// With no mapping, guest time cannot be turned into a cycle, so the call returns true after
// running nothing.
TEST(ApuShellRunUntil, WithoutAMappingNothingRuns) {
    apu_ptr apu = fresh_apu();
    EXPECT_TRUE(apu_run_until(apu.get(), 100000, 17088));
    EXPECT_EQ(apu->cycles, 0u);
}

// Guest 10000 maps to cycle 0, so target 13000 is cycle 3000. A budget of 1000 stops at 1000 and
// returns false, and a second call finishes at 3000 and returns true.
TEST(ApuShellRunUntil, RunsToTheMappedTargetWithinItsBudget) {
    apu_ptr apu = fresh_apu();
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 0, 9, 10000));  // guest 10000 <-> cycle 0
    EXPECT_TRUE(apu_run_until(apu.get(), 9999, 100)) << "a target before the mapping runs nothing";
    EXPECT_EQ(apu->cycles, 0u);
    EXPECT_FALSE(apu_run_until(apu.get(), 10000 + 3000, 1000));
    EXPECT_EQ(apu->cycles, 1000u);
    EXPECT_TRUE(apu_run_until(apu.get(), 10000 + 3000, 5000));
    EXPECT_EQ(apu->cycles, 3000u);
    EXPECT_EQ(apu->port_in[0], 9);
    // The goal is never below the last due write.
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 1, 4, 10000 + 4000));
    EXPECT_TRUE(apu_run_until(apu.get(), 10000 + 3500, 100000));
    EXPECT_EQ(apu->cycles, 4001u) << "runs until the write at 4000 was applied";
    EXPECT_EQ(apu->port_in[1], 4);
}

// Guest 800 maps to cycle 0, so 900 falls due at 100. By cycle 10 the first write has applied,
// which is why queue_read is 1 in the restored state.
TEST(ApuShellQueue, SaveAndRestoreCopyTheQueueAndClockMapping) {
    apu_ptr apu = fresh_apu();
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 3, 0x42, 800));
    apu_run_cycles(apu.get(), 10);
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 2, 0x43, 900));
    auto state = std::make_unique<apu_port_queue_state>();
    apu_port_queue_save(apu.get(), state.get());
    apu_run_cycles(apu.get(), 500);
    apu_port_queue_restore(apu.get(), state.get());
    EXPECT_EQ(apu->cycles, 10u);
    EXPECT_EQ(apu->queue_read, 1u);
    EXPECT_EQ(apu->queue_write, 2u);
    EXPECT_EQ(apu->queue[1].due, 100u);
    EXPECT_EQ(apu->map_guest_base, 800u);
    // A null APU or a null state must be tolerated by both calls.
    apu_port_queue_save(nullptr, state.get());
    apu_port_queue_restore(apu.get(), nullptr);
    apu_port_queue_restore(nullptr, state.get());
}

// ---------------------------------------------------------------- batches

void expect_same_state(const snes_apu* a, const snes_apu* b, int round) {
    // cycles is asserted rather than expected, so the remaining checks are skipped once the counts
    // already differ.
    SCOPED_TRACE(round);
    ASSERT_EQ(a->cycles, b->cycles);
    EXPECT_EQ(a->cycle_phase, b->cycle_phase);
    EXPECT_EQ(a->insn_cycles_left, b->insn_cycles_left);
    EXPECT_EQ(std::memcmp(a->timer, b->timer, sizeof a->timer), 0);
    EXPECT_EQ(std::memcmp(a->port_in, b->port_in, 4), 0);
    EXPECT_EQ(a->queue_read, b->queue_read);
    EXPECT_EQ(a->spc->pc, b->spc->pc);
    EXPECT_EQ(a->dsp->ring_write, b->dsp->ring_write);
    EXPECT_EQ(std::memcmp(a->ram, b->ram, sizeof a->ram), 0);
}

// Both APUs get the same changes every round. The batched one runs n cycles in one call and the
// other takes n single steps. The fixed seed makes the rounds repeat from run to run.
TEST(ApuShellBatch, BatchedRunEqualsTheSameNumberOfSingleCycles) {
    apu_ptr batched = fresh_apu();
    apu_ptr single = fresh_apu();
    std::mt19937 random(99);
    uint64_t guest = 0;
    for (int round = 0; round < 200; ++round) {
        // The same changes on both: long instructions, timer settings, port writes.
        uint8_t insn = uint8_t(random() % 256);
        uint8_t control = uint8_t(random() & 0x07);
        uint8_t target = uint8_t(random() % 5);
        // Setting insn_cycles_left directly makes the SPC700 wait up to 255 cycles, so batches
        // often end in the middle of an instruction.
        batched->insn_cycles_left = single->insn_cycles_left = insn;
        for (snes_apu* apu : {batched.get(), single.get()}) {
            // round % 3 picks the target register of timer 0, 1 or 2. Bit 7 keeps the ROM mapped,
            // and the low bits give a random enable mask.
            apu_bus_write(apu, uint16_t(0xFA + round % 3), target);
            apu_bus_write(apu, 0xF1, uint8_t(0x80 | control));
        }
        int writes = int(random() % 4);
        for (int w = 0; w < writes; ++w) {
            // Guest time never decreases; each write adds 0 to 299 to it.
            guest += random() % 300;
            uint8_t port = uint8_t(random() % 4);
            uint8_t value = uint8_t(random());
            ASSERT_TRUE(apu_port_queue_push(batched.get(), port, value, guest));
            ASSERT_TRUE(apu_port_queue_push(single.get(), port, value, guest));
        }
        uint32_t n = uint32_t(random() % 2000);
        apu_run_cycles(batched.get(), n);
        for (uint32_t i = 0; i < n; ++i) apu_step_cycle(single.get());
        expect_same_state(batched.get(), single.get(), round);
        // A fatal assertion inside the helper returns only from the helper, so the loop has to
        // check for it and stop here.
        if (HasFatalFailure()) return;
    }
    // The DSP must have produced frames during the run, so its ring position was part of the
    // comparison.
    EXPECT_GT(batched->dsp->ring_write, 0u);
}

// The DSP produces a frame on cycles 0, 32, 64 and so on: 320 cycles give 10 frames, and cycle 320
// starts the eleventh.
TEST(ApuShellBatch, DspFrameEvery32CyclesAndTheFirstInstructionOnTheEighth) {
    apu_ptr apu = fresh_apu();
    apu_run_cycles(apu.get(), 7);
    EXPECT_EQ(apu->spc->pc, 0xFFC0) << "nothing fetched during the first seven cycles";
    apu_run_cycles(apu.get(), 1);
    EXPECT_EQ(apu->spc->pc, 0xFFC2) << "the IPL ROM's first instruction (MOV X,#$EF) ran whole";
    // Together with the eight cycles above, this reaches 320 cycles.
    apu_run_cycles(apu.get(), 32 * 10 - 8);
    EXPECT_EQ(apu->dsp->ring_write, 10u);
    apu_run_cycles(apu.get(), 1);
    EXPECT_EQ(apu->dsp->ring_write, 11u);
    // The entry variant adds its 4096 cycles to the 321 already run.
    apu_run_cycles_entry(apu.get(), 4096);
    EXPECT_EQ(apu->cycles, 32u * 10 + 1 + 4096);
}

}  // namespace
