// The APU port event ring: the per-port filters, the queued-write pair
// through the APU shell, positions, and snapshots past the ring's size.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "apu/apu_events.h"
#include "runtime/apu/apu.h"
#include "runtime/system/frame_counter.h"

namespace {

// Each test starts with an empty ring and no position hook, and TearDown also zeroes frame_counter
// so a frame number set by one test does not leak into the next.
class ApuEvents : public ::testing::Test {
protected:
    void SetUp() override {
        apu_events_clear();
        apu_event_set_hclock_hook(nullptr);
    }
    void TearDown() override {
        apu_event_set_hclock_hook(nullptr);
        frame_counter = 0;
        apu_events_clear();
    }
    // Copies from position 0 up to the whole ring, then shrinks the vector to the count
    // apu_event_snapshot returns, so the result holds only the events actually recorded.
    std::vector<apu_port_event> all() {
        std::vector<apu_port_event> out(apu_event_ring_size);
        out.resize(apu_event_snapshot(0, apu_event_ring_size, out.data(), nullptr, nullptr));
        return out;
    }
};

// Traced: five equal reads give one cpu_rd; the first SPC write is recorded and re-arms the CPU
// side; the second equal SPC write is not recorded; of the next reads, 0xAA is recorded once, 0xAB
// is recorded because the value changed, and port 2 is recorded because each port keeps its own
// filter. That gives five events.
TEST_F(ApuEvents, CpuPollingRecordsOneReadUntilTheSpcWritesOrTheValueChanges) {
    for (int i = 0; i < 5; ++i) apu_event_cpu_rd(1, 0xAA);
    EXPECT_EQ(apu_event_count, 1u);
    apu_event_spc_wr(1, 0xAA);  // same value again: still marks the CPU's next read
    apu_event_spc_wr(1, 0xAA);
    apu_event_cpu_rd(1, 0xAA);
    apu_event_cpu_rd(1, 0xAA);
    apu_event_cpu_rd(1, 0xAB);
    apu_event_cpu_rd(2, 0xAB);  // ports are filtered apart
    const std::vector<apu_port_event> e = all();
    ASSERT_EQ(e.size(), 5u);
    const uint8_t kinds[5] = {apu_event_kind_cpu_rd, apu_event_kind_spc_wr, apu_event_kind_cpu_rd,
                              apu_event_kind_cpu_rd, apu_event_kind_cpu_rd};
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].kind, kinds[i]) << i;
    EXPECT_EQ(e[3].value, 0xAB);
    EXPECT_EQ(e[4].port, 2);
}

// The CPU write is one event and re-arms the SPC side, so only the first of the two following
// equal reads is recorded, giving a count of 2.
TEST_F(ApuEvents, SpcPollingRecordsOneReadUntilACpuWriteArrives) {
    apu_event_spc_rd(0, 0);  // equal to the initial last value and unmarked
    EXPECT_EQ(apu_event_count, 0u);
    apu_event_cpu_ap(0, 0);
    apu_event_spc_rd(0, 0);
    apu_event_spc_rd(0, 0);
    EXPECT_EQ(apu_event_count, 2u);
    EXPECT_EQ(all()[1].kind, apu_event_kind_spc_rd);
}

TEST_F(ApuEvents, QueuedCpuWriteIsRecordedAtOnceAndAppliedWhenTheApuGetsThere) {
    std::unique_ptr<snes_apu, void (*)(snes_apu*)> apu(apu_create(), apu_free);
    ASSERT_NE(apu, nullptr);
    apu_reset(apu.get());
    // apu_reset runs before the ring is cleared, so the event indices below count only this test's
    // writes.
    apu_events_clear();
    apu_event_cpu_wr(2, 0x5A);
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 2, 0x5A, 1000));
    apu_event_cpu_wr(2, 0x5B);
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 2, 0x5B, 1100));  // due 100 cycles later
    // After 50 cycles only the first queued write has been applied, so the ring holds both cpu_wr
    // records followed by one cpu_ap carrying 0x5A.
    apu_run_cycles(apu.get(), 50);
    std::vector<apu_port_event> e = all();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, apu_event_kind_cpu_wr);
    EXPECT_EQ(e[1].kind, apu_event_kind_cpu_wr);
    EXPECT_EQ(e[2].kind, apu_event_kind_cpu_ap);
    EXPECT_EQ(e[2].value, 0x5A);
    // A further 60 cycles gives 110 in total, past the 100-cycle gap between the two due times, so
    // the second write is now applied.
    apu_run_cycles(apu.get(), 60);
    e = all();
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e[3].kind, apu_event_kind_cpu_ap);
    EXPECT_EQ(e[3].value, 0x5B);
}

// Reports a fixed position and ignores its last two arguments, so the test can check exactly what
// is stored.
void fixed_position(int* line, int* h, uint32_t, uint64_t) {
    *line = 120;
    *h = -3;
}

// The first event is recorded before the hook is set and gets scanline 0. The second one takes its
// position from the hook, and both take their frame from frame_counter.
TEST_F(ApuEvents, EventsCarryFrameAndPosition) {
    frame_counter = 77;
    apu_event_cpu_wr(3, 1);
    apu_event_set_hclock_hook(fixed_position);
    apu_event_cpu_wr(3, 2);
    const std::vector<apu_port_event> e = all();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].frame, 77u);
    EXPECT_EQ(e[0].scanline, 0);
    EXPECT_EQ(e[1].scanline, 120);
    EXPECT_EQ(e[1].hclock, -3);
    EXPECT_EQ(e[1].sample_index, audio_stats.produced);
}

// Frame k is event k. The first kept position is 70000 - 4464 = 65536 back from the end, so the
// ring holds the newest 65536 events. Snapshots count from the first event ever recorded: 69990
// yields the last 10, and 70000 yields none.
TEST_F(ApuEvents, SnapshotAfterSeventyThousandEventsStartsAtTheOldestKept) {
    for (uint32_t k = 0; k < 70000; ++k) {
        frame_counter = k;
        apu_event_cpu_wr(0, uint8_t(k));
    }
    uint64_t first = 0, count = 0;
    std::vector<apu_port_event> out(16);
    EXPECT_EQ(apu_event_snapshot(0, 16, out.data(), &first, &count), 16u);
    EXPECT_EQ(first, 4464u);
    EXPECT_EQ(count, 70000u);
    EXPECT_EQ(out[0].frame, 4464u);
    EXPECT_EQ(out[15].frame, 4479u);
    EXPECT_EQ(apu_event_snapshot(69990, 16, out.data(), nullptr, nullptr), 10u);
    EXPECT_EQ(out[9].frame, 69999u);
    EXPECT_EQ(apu_event_snapshot(70000, 16, out.data(), nullptr, nullptr), 0u);
}

}  // namespace
