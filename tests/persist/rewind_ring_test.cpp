/*
 * Tests the rewind ring: settings from the environment and from rewind_configure with their
 * clamping, snapshots taken every interval frames, and bounded selection, apply and cancel. They
 * also cover reuse of slot buffers once the ring is full, refused snapshots, thumbnails attached
 * to snapshots, and allocation failures. RewindRing resets environment variables and settings
 * around each test, and start() rebuilds the ring and returns its log. RewindRun loads a
 * cartridge, records the machine hash after every frame, and calls rewind_capture after each
 * frame, so ring entries can be checked against those hashes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "persist/rewind/rewind_ring.h"
#include "platform/env.h"
#include "tests/persist/alloc_failure.h"
#include "tests/persist/state_machine_fixture.h"

namespace {
// The environment variables reset() clears, so one test's switches never reach the next.
const char* const env_names[] = {"OSTREL_REWIND", "OSTREL_REWIND_DEPTH", "OSTREL_REWIND_INTERVAL"};

class RewindRing : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Frees the ring, then restores settings 1, 60, 6 so every test starts from the defaults that
    // DefaultsAreSixtySlotsEverySixFrames expects. The final free leaves no ring behind, so each
    // test builds its own with start().
    static void reset() {
        for (const char* name : env_names) platform_setenv(name, nullptr);
        rewind_free();
        rewind_configure(1, 60, 6);
        rewind_free();
    }
    // Fresh ring with the settings given; returns its start-up log.
    static std::string start() {
        rewind_free();
        // Only rewind_init's output is captured, so the returned string is exactly the start-up
        // log.
        testing::internal::CaptureStderr();
        rewind_init();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(RewindRing, DefaultsAreSixtySlotsEverySixFrames) {
    // 60 snapshots six frames apart span 360 frames, which the log reports as 6.0s.
    EXPECT_EQ("[snes_rewind] 60 snapshots every 6 frames (6.0s of history)\n", start());
    EXPECT_EQ(60, rewind_state().depth);
    EXPECT_EQ(6, rewind_state().interval);
    EXPECT_EQ(1, rewind_state().enabled);
}

// From these rows, "0" and "0ff" switch rewind off while "1", "off" and an empty value leave it
// on. Depths 2 and "abc" end at 4, 1000 at 240, and empty keeps 60. Interval 0 becomes 1 and 100
// becomes 60.
TEST_F(RewindRing, EnvironmentSwitchesAreClamped) {
    struct row { const char* name; const char* value; int enabled, depth, interval; } cases[] = {
        {"OSTREL_REWIND", "0", 0, 60, 6},          {"OSTREL_REWIND", "0ff", 0, 60, 6},
        {"OSTREL_REWIND", "1", 1, 60, 6},          {"OSTREL_REWIND", "off", 1, 60, 6},
        {"OSTREL_REWIND", "", 1, 60, 6},           {"OSTREL_REWIND_DEPTH", "2", 1, 4, 6},
        {"OSTREL_REWIND_DEPTH", "1000", 1, 240, 6}, {"OSTREL_REWIND_DEPTH", "abc", 1, 4, 6},
        {"OSTREL_REWIND_DEPTH", "", 1, 60, 6},     {"OSTREL_REWIND_INTERVAL", "0", 1, 60, 1},
        {"OSTREL_REWIND_INTERVAL", "100", 1, 60, 60},
    };
    for (const row& c : cases) {
        reset();
        platform_setenv(c.name, c.value);
        start();
        const rewind_ring& r = rewind_state();
        EXPECT_EQ(c.enabled, r.enabled) << c.name << "=" << c.value;
        // A disabled ring's depth and interval are not checked.
        if (!c.enabled) continue;
        EXPECT_EQ(c.depth, r.depth) << c.name << "=" << c.value;
        EXPECT_EQ(c.interval, r.interval) << c.name << "=" << c.value;
    }
}

// Unlike the environment, a configured interval of 0 keeps 6 rather than becoming 1. Depth 0 and
// interval -3 keep the current 60 and 6, while depth 1 is raised to 4 and 1000/500 are lowered to
// 240/60.
TEST_F(RewindRing, ConfiguredValuesAreClampedAndZeroKeepsThem) {
    struct row { int depth, interval, want_depth, want_interval; } cases[] = {
        {1, 0, 4, 6}, {1000, 500, 240, 60}, {0, -3, 60, 6}, {30, 2, 30, 2}};
    for (const row& c : cases) {
        reset();
        rewind_configure(1, c.depth, c.interval);
        start();
        EXPECT_EQ(c.want_depth, rewind_state().depth) << c.depth;
        EXPECT_EQ(c.want_interval, rewind_state().interval) << c.interval;
    }
    // Passing 0 disables rewind, and the zero depth and interval keep the previous values.
    rewind_configure(0, 0, 0);
    start();
    EXPECT_EQ(0, rewind_state().enabled);
}

class RewindRun : public RewindRing {
protected:
    state_machine m;
    // after[0] is the hash right after loading, before any frame runs.
    std::vector<uint64_t> after;  // machine hash after frame f (index f)
    void SetUp() override {
        RewindRing::SetUp();
        ASSERT_TRUE(m.load({"lorom", "frame_irq", false})) << m.runner.error();
        after.push_back(m.runner.machine_hash());
    }
    // The hash is pushed before rewind_capture so after[f] and a snapshot taken on frame f
    // describe the same machine.
    void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            m.runner.run_frames(1);
            after.push_back(m.runner.machine_hash());
            rewind_capture();
        }
    }
};

// With interval 6, frames 1 to 6 give one snapshot, and begin refuses a ring holding only one. 60
// frames give 10 of the 20 slots. Selection 0 is the newest: stepping forward from it stays at 0,
// and twelve steps back stop at 9, the oldest. Cancel leaves the ring inactive and resets
// selection to 0.
TEST_F(RewindRun, BeginAndStepAreBounded) {
    rewind_configure(1, 20, 6);
    start();
    play(6);
    EXPECT_EQ(1, rewind_state().count);
    EXPECT_EQ(0, rewind_begin());
    play(54);
    ASSERT_EQ(10, rewind_state().count);
    ASSERT_EQ(1, rewind_begin());
    rewind_step(1);
    EXPECT_EQ(0, rewind_state().selection);
    for (int i = 0; i < 12; ++i) rewind_step(-1);
    EXPECT_EQ(9, rewind_state().selection);
    rewind_cancel();
    EXPECT_EQ(0, rewind_active());
    EXPECT_EQ(0, rewind_state().selection);
}

// Three steps back from the newest snapshot (frame 60) select frame 42. Applying it loads one
// state, drops the three newer snapshots so 10 becomes 7, and ends rewind. Replaying frames 43 to
// 60 must give the same hashes as the first run, so the replay is deterministic.
TEST_F(RewindRun, ApplyThenReplayEqualsTheOriginalRun) {
    start();
    play(60);  // snapshots after frames 6, 12, ... 60
    ASSERT_EQ(10, rewind_state().count);
    ASSERT_EQ(1, rewind_begin());
    for (int i = 0; i < 3; ++i) rewind_step(-1);
    const uint64_t loads = state_load_count();
    rewind_apply();
    EXPECT_EQ(loads + 1, state_load_count());
    EXPECT_EQ(7, rewind_state().count);
    EXPECT_EQ(0, rewind_state().selection);
    EXPECT_EQ(0, rewind_active());
    EXPECT_EQ(after[42], m.runner.machine_hash());  // 18 frames before the newest
    const std::vector<uint64_t> original(after.begin() + 43, after.begin() + 61);
    after.resize(43);
    play(18);
    EXPECT_EQ(original, std::vector<uint64_t>(after.begin() + 43, after.end()));
    EXPECT_EQ(10, rewind_state().count);  // the next snapshot came 6 frames after the applied one
}

TEST_F(RewindRun, FullRingReplacesOldestWithoutNewAllocations) {
    // Depth 4 and interval 2: 8 frames fill the ring, then 24 more frames take 12 snapshots, three
    // full laps over the same four buffers.
    rewind_configure(1, 4, 2);
    start();
    play(8);
    ASSERT_EQ(4, rewind_state().count);
    std::vector<const uint8_t*> buffers;
    for (int k = 0; k < 4; ++k) buffers.push_back(rewind_entry(k)->data);
    play(3 * 4 * 2);
    EXPECT_EQ(4, rewind_state().count);
    for (int k = 0; k < 4; ++k) {
        // Each entry's data must be one of the four buffers seen before, so a full ring reuses its
        // buffers rather than allocating new ones.
        EXPECT_NE(buffers.end(), std::find(buffers.begin(), buffers.end(), rewind_entry(k)->data));
        EXPECT_TRUE(rewind_entry(k)->valid);
    }
    ASSERT_EQ(1, rewind_begin());
    // Three steps back select the oldest of four snapshots taken two frames apart, 6 frames before
    // the newest.
    for (int i = 0; i < 3; ++i) rewind_step(-1);
    rewind_apply();
    EXPECT_EQ(after[after.size() - 1 - 6], m.runner.machine_hash());  // oldest kept: 6 frames back
}

TEST_F(RewindRun, RefusedSnapshotKeepsTheRing) {
    start();
    play(30);
    ASSERT_EQ(5, rewind_state().count);
    // rewind_entry returns a const slot, and the test must corrupt its bytes in place.
    rewind_slot* target = const_cast<rewind_slot*>(rewind_entry(2));
    target->data[0] ^= 0xFF;  // wrong magic
    const uint64_t hash = m.runner.machine_hash();
    // Two steps back select entry 2, the damaged one. The refusal must leave the machine, the
    // count and the selection as they were, though rewind is no longer active.
    ASSERT_EQ(1, rewind_begin());
    rewind_step(-1);
    rewind_step(-1);
    testing::internal::CaptureStderr();
    rewind_apply();
    EXPECT_EQ("[snes_rewind] snapshot 2 refused; staying put\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(hash, m.runner.machine_hash());
    EXPECT_EQ(5, rewind_state().count);
    EXPECT_EQ(2, rewind_state().selection);
    EXPECT_EQ(0, rewind_active());
}

TEST_F(RewindRun, SnapshotsCarryThePendingThumbnail) {
    // With interval 1 each frame takes a snapshot. The first has no thumbnail because none was
    // captured before it.
    rewind_configure(1, 8, 1);
    start();
    play(1);
    EXPECT_FALSE(rewind_entry(0)->has_thumbnail);
    std::vector<uint32_t> frame(256 * 224);
    // Each pixel encodes its row in the second byte and its column in the low byte, with alpha 0.
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 256; ++x) frame[y * 256 + x] = (uint32_t)(y << 8 | x);
    rewind_capture_thumb(frame.data(), 256, 224);
    play(1);
    const rewind_slot* e = rewind_entry(0);
    ASSERT_TRUE(e->has_thumbnail);
    // The thumbnail is 128 wide. Its pixel at row 5, column 7 holds the source value for row 10,
    // column 14, with the alpha byte set to 0xFF.
    EXPECT_EQ(0xFF000000u | (2u * 5 << 8) | (2u * 7), e->thumbnail[5 * 128 + 7]);
    rewind_free();  // after a load elsewhere the host rebuilds the ring
    start();
    // A rebuilt ring starts empty, and asking for an entry it lacks gives null.
    EXPECT_EQ(0, rewind_state().count);
    EXPECT_EQ(nullptr, rewind_entry(0));
}
TEST_F(RewindRing, NoMemoryForTheSlotsTurnsRewindOffUntilRebuilt) {
    // The armed failure hits the slot allocation in rewind_init, which logs and disables rewind.
    alloc_failure_arm(1, 1);
    const std::string log = start();
    alloc_failure_reset();
    EXPECT_EQ("[snes_rewind] could not allocate 60 slots; disabled\n", log);
    EXPECT_EQ(0, rewind_state().enabled);
    // While disabled, capture does nothing and begin refuses.
    rewind_capture();
    EXPECT_EQ(0, rewind_begin());
    // A plain rebuild allocates again and re-enables rewind with the defaults.
    EXPECT_EQ("[snes_rewind] 60 snapshots every 6 frames (6.0s of history)\n", start());
    EXPECT_EQ(1, rewind_state().enabled);
}

// Each frame is drawn in its own colour; only the frames a snapshot follows
// are downscaled, and each snapshot shows the frame it followed.
TEST_F(RewindRun, OnlyTheFramesASnapshotFollowsAreDownscaled) {
    // Interval 3: snapshots follow frames 3 and 6. Frame f is filled with colour f, and its
    // thumbnail is offered before the frame is played.
    rewind_configure(1, 8, 3);
    start();
    std::vector<uint32_t> frame(256 * 224);
    for (uint32_t f = 1; f <= 6; ++f) {
        std::fill(frame.begin(), frame.end(), 0xFF000000u | f);
        rewind_capture_thumb(frame.data(), 256, 224);
        if (f < 3) {
            // Frames 1 and 2 are not followed by a snapshot, so nothing is downscaled yet.
            EXPECT_EQ(0, rewind_state().pending_thumbnail_valid) << "frame " << f;
        } else if (f > 3 && f < 6) {
            // During frames 4 and 5 the pending thumbnail still holds frame 3's colour, so offered
            // frames that no snapshot follows are not downscaled.
            EXPECT_EQ(0xFF000003u, rewind_state().pending_thumbnail[0]) << "frame " << f;
        }
        play(1);
    }
    ASSERT_EQ(2, rewind_state().count);
    // Entry 0, the newest, shows frame 6 and entry 1 shows frame 3.
    EXPECT_EQ(0xFF000006u, rewind_entry(0)->thumbnail[0]);
    EXPECT_EQ(0xFF000003u, rewind_entry(1)->thumbnail[0]);
}

TEST_F(RewindRun, FailedAllocationsSkipOneSnapshotAndLoseNothing) {
    rewind_configure(1, 8, 2);
    start();
    // The measuring buffer: the first attempt is skipped and measured again.
    play(1);
    // The capture on frame 2 is the first snapshot, and it makes exactly one allocation: the
    // measuring buffer. Its failure skips the snapshot and leaves the size unmeasured.
    alloc_failure_arm(1, 1);
    play(1);
    EXPECT_EQ(1, alloc_failure_calls());
    alloc_failure_reset();
    EXPECT_EQ(0, rewind_state().count);
    EXPECT_EQ(0u, rewind_state().snapshot_size);
    // The log of the retried measurement is captured so it does not clutter the output.
    testing::internal::CaptureStderr();
    play(2 * 5);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(5, rewind_state().count);
    // A slot's buffer: that snapshot is skipped, the history stays as it was.
    std::vector<const uint8_t*> kept;
    for (int k = 0; k < 5; ++k) kept.push_back(rewind_entry(k)->data);
    const int head = rewind_state().head;
    alloc_failure_arm(1, 1);
    // This snapshot needs a new slot buffer, and that allocation fails. Head, count and every kept
    // buffer stay as they were, and the slot at head remains empty with no capacity.
    play(2);
    alloc_failure_reset();
    EXPECT_EQ(5, rewind_state().count);
    EXPECT_EQ(head, rewind_state().head);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(kept[k], rewind_entry(k)->data);
    EXPECT_EQ(nullptr, rewind_state().slots[head].data);
    EXPECT_EQ(0u, rewind_state().slots[head].capacity);
    // The older entries still apply: entry 1 is 4 frames before the last play.
    const uint64_t target = after[after.size() - 1 - 2 - 2];
    ASSERT_EQ(1, rewind_begin());
    rewind_step(-1);
    rewind_apply();
    EXPECT_EQ(target, m.runner.machine_hash());
    // Applying entry 1 drops entry 0, leaving 4.
    EXPECT_EQ(4, rewind_state().count);
    play(2);  // the same slot is tried again
    EXPECT_EQ(5, rewind_state().count);
    EXPECT_NE(nullptr, rewind_entry(0)->data);
}

TEST_F(RewindRun, NoAllocationOnceEverySlotHasItsBuffer) {
    // Depth 4 and interval 3: 12 frames give every slot its buffer. The next 36 frames take 12
    // snapshots, three laps, which must make no allocation.
    rewind_configure(1, 4, 3);
    start();
    play(4 * 3);
    ASSERT_EQ(4, rewind_state().count);
    alloc_failure_arm(0, 0);  // count only
    play(3 * 4 * 3);
    EXPECT_EQ(0, alloc_failure_calls());
    alloc_failure_reset();
    EXPECT_EQ(4, rewind_state().count);
}
}  // namespace
