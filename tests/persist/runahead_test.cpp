// Run-ahead: depth handling, the snapshot format, and stepping at depths
// 1 to 4 against no run-ahead on the same cartridge and input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apu/sdsp/sdsp.h"
#include "persist/rewind/runahead.h"
#include "persist/rewind/runahead_snapshot.h"
#include "persist/states/state_format.h"
#include "platform/env.h"
#include "runtime/apu/apu.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/snes_init.h"
#include "tests/persist/state_machine_fixture.h"

namespace {

// Captures stderr around the call and returns what runahead_set_frames logged.
std::string set_frames(int n) {
    testing::internal::CaptureStderr();
    runahead_set_frames(n);
    return testing::internal::GetCapturedStderr();
}

// Setting 0 first gives a known depth, because only changes are logged. 7 is clamped to 4, a
// second 4 logs nothing, -3 becomes 0 and off, and apu_runahead_on follows the depth. An
// unparseable "abc" in the environment turns run-ahead off from depth 2, and "3" sets 3.
TEST(RunAheadDepth, ClampsAndPrintsOnlyChanges) {
    set_frames(0);
    EXPECT_EQ(set_frames(7), "[runahead] 4 frame(s)\n");
    EXPECT_EQ(runahead_depth_get(), 4);
    EXPECT_EQ(apu_runahead_on, 1) << "the APU timing sees run-ahead on";
    EXPECT_EQ(set_frames(4), "");
    EXPECT_EQ(set_frames(-3), "[runahead] 0 frame(s) (off)\n");
    EXPECT_EQ(apu_runahead_on, 0);
    EXPECT_EQ(set_frames(0), "");
    set_frames(2);
    platform_setenv("OSTREL_RUNAHEAD", "abc");
    testing::internal::CaptureStderr();
    runahead_from_env();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[runahead] 0 frame(s) (off)\n");
    platform_setenv("OSTREL_RUNAHEAD", "3");
    runahead_from_env();
    EXPECT_EQ(runahead_depth_get(), 3);
    platform_setenv("OSTREL_RUNAHEAD", nullptr);
    set_frames(0);
}

// The picture shown and the machine after each step.
struct step_record {
    uint64_t machine;
    uint64_t picture;
    uint32_t frame_counter;
    uint32_t ring_write;
};

struct capture_target {
    snes_runner* runner;
    uint64_t shown = 0;
};

uint64_t picture_hash(const snes_runner& r) {
    return snes_runner_detail::fnv1a64(0xCBF29CE484222325ull, r.frame(),
                                       size_t(runner_frame_width) * runner_frame_height * 4);
}

// Each call draws the frame, but only flag 1 records its hash as the picture shown.
void capture(void* user, int flag) {
    capture_target* t = static_cast<capture_target*>(user);
    active_game_info->draw_frame();
    if (flag == 1) t->shown = picture_hash(*t->runner);
}

// With input 0x0100 at every step, each step records the machine, the shown picture, the frame
// counter and the audio write position. When runahead_frame returns 0, the caller runs and shows
// the frame itself, which is the whole path at depth 0. Depth, capture and run-ahead buffers are
// reset at the end so the next call starts fresh.
std::vector<step_record> run_steps(int depth, int steps) {
    state_machine m;
    EXPECT_TRUE(m.load({"lorom", "mode7_rotate", false})) << m.runner.error();
    capture_target target{&m.runner};
    runahead_set_capture(capture, &target);
    set_frames(depth);
    std::vector<step_record> out;
    for (int i = 0; i < steps; i++) {
        if (runahead_frame(0x0100) == 0) {
            snes_run_frame(0x0100);
            capture(&target, 1);
        }
        out.push_back({m.runner.machine_hash(), target.shown, frame_counter, audio_ring_write_pos_get()});
    }
    set_frames(0);
    runahead_set_capture(nullptr, nullptr);
    runahead_free();
    return out;
}

TEST(RunAheadStepping, DepthsOneToFourMatchNoRunAheadShiftedByTheDepth) {
    constexpr int steps = 600;
    // Four extra steps give plain[t + depth] for every depth up to 4.
    const std::vector<step_record> plain = run_steps(0, steps + 4);
    size_t distinct = 0;
    for (size_t i = 1; i < plain.size(); i++) distinct += plain[i].picture != plain[i - 1].picture;
    // A mostly still picture would let a wrong shift between picture and step pass unseen.
    ASSERT_GT(distinct, size_t(steps / 2)) << "the cartridge must change its picture for this test to mean much";
    for (int depth = 1; depth <= 4; depth++) {
        const std::vector<step_record> ahead = run_steps(depth, steps);
        for (int t = 0; t < steps; t++) {
            // The machine, frame counter and audio position must match the plain run at the same
            // step, so the hidden frames leave no trace after rollback. The picture must match the
            // plain run depth steps later: at depth 2, step 10 shows plain step 12's picture.
            ASSERT_EQ(ahead[t].machine, plain[t].machine) << "depth " << depth << " step " << t;
            ASSERT_EQ(ahead[t].frame_counter, plain[t].frame_counter) << "depth " << depth << " step " << t;
            ASSERT_EQ(ahead[t].ring_write, plain[t].ring_write)
                << "the hidden frames' sound must be dropped; depth " << depth << " step " << t;
            ASSERT_EQ(ahead[t].picture, plain[t + depth].picture) << "depth " << depth << " step " << t;
        }
    }
}

TEST(RunAheadStepping, DepthZeroOrNoCaptureLeavesTheFrameToTheCaller) {
    state_machine m;
    ASSERT_TRUE(m.load({"lorom", "frame_irq", false}));
    const uint32_t counter = frame_counter;
    set_frames(0);
    // Depth 0 returns 0 so the caller runs the frame.
    EXPECT_EQ(runahead_frame(0), 0);
    runahead_set_capture(nullptr, nullptr);
    set_frames(2);
    testing::internal::CaptureStderr();
    // A depth with no capture set also returns 0, and run-ahead switches itself off and logs why.
    EXPECT_EQ(runahead_frame(0), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[runahead] host provided no frame capture; disabling run-ahead"), std::string::npos);
    EXPECT_EQ(runahead_depth_get(), 0);
    EXPECT_EQ(apu_runahead_on, 0) << "switched off for the APU timing as well";
    // The unchanged counter shows runahead_frame ran no frame in either case.
    EXPECT_EQ(frame_counter, counter);
}

class RunAheadSnapshot : public testing::Test {
protected:
    state_machine m;
    std::vector<uint8_t> buffer;
    uint64_t length = 0;
    void SetUp() override {
        ASSERT_TRUE(m.load({"lorom", "frame_irq", false}));
        // Eight frames in, the snapshot is saved into a buffer sized by runahead_snapshot_size. A
        // length of 0 means the save failed.
        m.runner.run_frames(8);
        buffer.resize(size_t(runahead_snapshot_size()));
        length = runahead_snapshot_save(buffer.data(), buffer.size());
        ASSERT_NE(length, 0u);
    }
};

TEST_F(RunAheadSnapshot, IsTheStateFourZeroBytesAndTheRecord) {
    EXPECT_EQ(length, buffer.size());
    // state_save_buffer(nullptr, 0) gives the size of the state alone, so the snapshot is that
    // state plus a tail of runahead_record_tail bytes.
    EXPECT_EQ(length, state_save_buffer(nullptr, 0) + runahead_record_tail);
    const uint8_t* tail = buffer.data() + length - runahead_record_tail;
    EXPECT_EQ(tail[0] | tail[1] | tail[2] | tail[3], 0);
    EXPECT_EQ(std::memcmp(tail + 4, "RBRS", 4), 0);
    std::vector<uint8_t> small(buffer.size() - 1);
    // A buffer one byte short is refused with 0 rather than filled in part.
    EXPECT_EQ(runahead_snapshot_save(small.data(), small.size()), 0u);
}

TEST_F(RunAheadSnapshot, RollbackIsExactAndNotCountedAsALoad) {
    const uint64_t hash = m.runner.machine_hash();
    const std::vector<uint64_t> original = m.hashes(10);
    const uint64_t loads = state_load_count();
    ASSERT_TRUE(runahead_snapshot_load(buffer.data(), length));
    // A run-ahead rollback leaves state_load_count as it was, and the next 10 frames repeat
    // exactly.
    EXPECT_EQ(state_load_count(), loads);
    EXPECT_EQ(m.runner.machine_hash(), hash);
    EXPECT_EQ(m.hashes(10), original);
}

TEST_F(RunAheadSnapshot, DamagedTailsAreRefusedBeforeAnythingLoads) {
    // Three more frames move the machine away from the snapshot, so the unchanged hash at the end
    // shows none of the damaged buffers was loaded.
    m.runner.run_frames(3);
    const uint64_t hash = m.runner.machine_hash();
    std::vector<uint8_t> v6 = buffer;
    v6[length - 18568 + 4] = 6;
    EXPECT_FALSE(runahead_snapshot_load(v6.data(), length));
    std::vector<uint8_t> magic = buffer;
    magic[length - 18568] = 'X';
    EXPECT_FALSE(runahead_snapshot_load(magic.data(), length));
    std::vector<uint8_t> chunk = buffer;
    // The tail's first four bytes are set to the whole snapshot length, more than the buffer can
    // hold before the tail.
    const uint32_t too_long = uint32_t(length);
    std::memcpy(chunk.data() + length - runahead_record_tail, &too_long, 4);
    EXPECT_FALSE(runahead_snapshot_load(chunk.data(), length));
    // A length covering only the tail is refused too.
    EXPECT_FALSE(runahead_snapshot_load(buffer.data(), runahead_record_tail));
    EXPECT_EQ(m.runner.machine_hash(), hash);
}

}  // namespace
