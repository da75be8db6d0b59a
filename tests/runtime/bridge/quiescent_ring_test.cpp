// The quiescent ring stops a scheduler run on a loop that repeats without
// writes or poll reads: on the loop's third pass, whatever its length, and
// never on code whose state keeps changing.
#include <gtest/gtest.h>

#include "runtime/interp/interp.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/bridge/interp_bridge_internal.h"

namespace {

// The step at which the ring first reports a loop of `period` instructions at
// $80:9000.., each pass identical; -1 when it never does within `steps`.
int stop_step(uint32_t period, uint32_t steps, bool counter_in_x = false) {
    interp_run_counters_clear();
    quiescent_ring ring;
    quiescent_ring_clear(&ring);
    interp_cpu cpu{};
    cpu.pb = 0x80;
    cpu.sp = 0x01FF;
    for (uint32_t i = 0; i < steps; i++) {
        cpu.pc = uint16_t(0x9000 + i % period);
        if (counter_in_x) cpu.x = uint16_t(i / period);
        if (quiescent_test(&ring, &cpu, i)) return int(i);
    }
    return -1;
}

struct loop_case {
    uint32_t period;
    int expected_stop;
};

TEST(quiescent_ring, a_repeating_loop_stops_on_its_third_pass) {
    // Step 0 is never matched, so the first instruction of the loop (met at
    // steps 0, p, 2p) is first matched at 2p; the second one, met at 1, p + 1
    // and 2p + 1, stops there. A one-instruction spin stops at step 3.
    const loop_case cases[] = {{1, 3}, {2, 5}, {3, 7}, {16, 33}, {40, 81}, {63, 127}};
    for (const loop_case& c : cases) EXPECT_EQ(stop_step(c.period, 1000), c.expected_stop) << "period " << c.period;
}

TEST(quiescent_ring, a_loop_longer_than_the_ring_is_not_seen) {
    EXPECT_EQ(stop_step(65, 1000), -1);
    EXPECT_EQ(stop_step(100, 1000), -1);
}

TEST(quiescent_ring, a_loop_whose_registers_change_never_stops) {
    EXPECT_EQ(stop_step(3, 5000, true), -1);
}

TEST(quiescent_ring, a_write_between_passes_restarts_the_count) {
    interp_run_counters_clear();
    quiescent_ring ring;
    quiescent_ring_clear(&ring);
    interp_cpu cpu{};
    cpu.pb = 0x80;
    int stopped = -1;
    for (uint32_t i = 0; i < 200 && stopped < 0; i++) {
        cpu.pc = 0x9000;
        // A write in every pass until step 100: each pass is a new state.
        if (i < 100) bridge_write_count += 1;
        if (quiescent_test(&ring, &cpu, i)) stopped = int(i);
    }
    // The last write came before step 99: steps 99, 100 and 101 are alike.
    EXPECT_EQ(stopped, 101);
    interp_run_counters_clear();
}

}  // namespace
