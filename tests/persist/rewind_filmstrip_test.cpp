/*
 * Tests the rewind filmstrip overlay and its keyboard and pad controls on a loaded state_machine.
 * fill() rebuilds the ring at a chosen interval, with one coloured thumbnail per entry, and
 * rewind_begin opens browsing. Tests then read pixels, the time-label corner and CRCs of the
 * 512x176 overlay. They also step the selection and check rewind_state's selection and count after
 * applying or cancelling. Pad tests pass a filmstrip_scrub through each call with explicit times,
 * which drives the hold-and-repeat rules.
 */
#include <gtest/gtest.h>

#include <vector>

#include "persist/rewind/rewind_filmstrip.h"
#include "persist/rewind/rewind_ring.h"
#include "platform/env.h"
#include "tests/persist/overlay_image_check.h"
#include "tests/persist/pad_bits.h"
#include "tests/persist/state_machine_fixture.h"

namespace {

class Filmstrip : public testing::Test {
protected:
    state_machine m;
    void SetUp() override {
        for (const char* n : {"OSTREL_REWIND", "OSTREL_REWIND_DEPTH", "OSTREL_REWIND_INTERVAL"})
            platform_setenv(n, nullptr);
        ASSERT_TRUE(m.load({"lorom", "frame_irq", false})) << m.runner.error();
    }
    void TearDown() override {
        rewind_free();
        // fill() changes the configuration, so this puts back 1, 60, 6 for the tests that follow.
        rewind_configure(1, 60, 6);
    }
    // A ring of the given interval with `entries` snapshots, each with a
    // thumbnail of its own colour.
    void fill(int interval, int entries) {
        rewind_free();
        rewind_configure(1, 60, interval);
        rewind_init();
        std::vector<uint32_t> frame(256 * 224);
        // Each entry takes `interval` frames, each run, given the same thumbnail and captured;
        // entries * interval captures must leave exactly `entries` entries.
        for (int e = 0; e < entries; ++e) {
            for (int y = 0; y < 224; ++y)
                for (int x = 0; x < 256; ++x)
                    frame[y * 256 + x] = 0xFF000000u | (uint32_t)(e * 4 << 16 | (x & 0xF0) << 8 | y);
            for (int f = 0; f < interval; ++f) {
                m.runner.run_frames(1);
                rewind_capture_thumb(frame.data(), 256, 224);
                rewind_capture();
            }
        }
        ASSERT_EQ(entries, rewind_state().count);
    }
    static uint32_t crc_of(const char* name) {
        const uint32_t* p;
        int w, h;
        EXPECT_EQ(1, rewind_overlay_image(&p, &w, &h));
        EXPECT_EQ(512, w);
        EXPECT_EQ(176, h);
        // If the image call fails, p may be unset, and 0 is returned after the failures above.
        return p ? overlay_image_crc(p, w, h, name) : 0;
    }
    static uint32_t pixel(int x, int y) {
        const uint32_t* p;
        int w, h;
        rewind_overlay_image(&p, &w, &h);
        return p[y * w + x];
    }
};

TEST_F(Filmstrip, TwoEntriesFillTheRightCells) {
    fill(6, 2);
    const uint32_t* p;
    int w, h;
    // Returns 0 while not browsing.
    EXPECT_EQ(0, rewind_overlay_image(&p, &w, &h));  // not browsing
    ASSERT_EQ(1, rewind_begin());
    EXPECT_EQ(0xE0101014u, pixel(11 + 78 * 3 + 10, 60));  // empty cell
    EXPECT_EQ(0xFF404048u, pixel(323, 41));               // older entry's frame
    EXPECT_EQ(0xFFFFFFFFu, pixel(401, 42));               // newer, selected: 2 px
    EXPECT_EQ(0xFFE0E0E0u, pixel(499, 31));               // bar full
    EXPECT_EQ(0x7EF90467u, crc_of("filmstrip_2"));
}

TEST_F(Filmstrip, SixtyEntriesOldestSelected) {
    fill(6, 60);
    ASSERT_EQ(1, rewind_begin());
    // Opening selects the newest entry, 0; 59 steps back reach the oldest of 60.
    for (int i = 0; i < 59; ++i) rewind_step(-1);
    ASSERT_EQ(59, rewind_state().selection);
    EXPECT_EQ(0xFFE0E0E0u, pixel(13, 31));  // bar 2 pixels long
    EXPECT_EQ(0xFF303030u, pixel(14, 31));
    EXPECT_EQ(0xFFFFFFFFu, pixel(11, 42));  // entry 59 in the leftmost cell, selected
    EXPECT_EQ(0x225F6DD5u, crc_of("filmstrip_60_oldest"));
    // 49 steps forward leave selection 10: ten entries of 6 frames, 60 frames back.
    for (int i = 0; i < 49; ++i) rewind_step(1);
    EXPECT_EQ(0x59945BDCu, crc_of("filmstrip_60_sel10"));  // -1.0S
}

TEST_F(Filmstrip, TenthsThatRoundToTenReadAsTheNextSecond) {
    // The time label's corner: "-1.0S" ends at x = 500, 16 pixels a character.
    const auto label = [] {
        std::vector<uint32_t> out;
        for (int y = 10; y < 26; ++y)
            for (int x = 500 - 16 * 5; x < 500; ++x) out.push_back(pixel(x, y));
        return out;
    };
    fill(6, 60);
    ASSERT_EQ(1, rewind_begin());
    for (int i = 0; i < 10; ++i) rewind_step(-1);
    const std::vector<uint32_t> one_second = label();  // 60 frames back
    rewind_cancel();
    // At interval 1, 59 steps back are 59 frames, 0.983 s, whose tenths round to 10 and must read
    // exactly like the one-second label.
    fill(1, 60);
    ASSERT_EQ(1, rewind_begin());
    for (int i = 0; i < 59; ++i) rewind_step(-1);
    EXPECT_EQ(one_second, label());  // 59 frames: 0.983 s
    for (int i = 0; i < 6; ++i) rewind_step(1);
    EXPECT_NE(one_second, label());  // 53 frames: -0.9S
}

TEST_F(Filmstrip, KeysApplyCancelAndScrub) {
    fill(1, 4);
    ASSERT_EQ(1, rewind_begin());
    // Each Left steps one entry older, even when marked as a repeat: 0 to 1 to 2. Then 0x4000004F
    // steps back to 1.
    rewind_filmstrip_key(0x40000050, 1);  // Left, auto-repeat counts
    rewind_filmstrip_key(0x40000050, 0);
    rewind_filmstrip_key(0x4000004F, 0);
    EXPECT_EQ(1, rewind_state().selection);
    // An unknown key leaves browsing open.
    rewind_filmstrip_key('x', 0);
    EXPECT_EQ(1, rewind_active());
    // Code 27 closes without dropping anything: the count stays 4.
    rewind_filmstrip_key(27, 0);
    EXPECT_EQ(0, rewind_active());
    EXPECT_EQ(4, rewind_state().count);
    ASSERT_EQ(1, rewind_begin());
    rewind_filmstrip_key(0x40000050, 0);
    // Code 13 applies selection 1, dropping the one entry newer than it.
    rewind_filmstrip_key(13, 0);
    EXPECT_EQ(0, rewind_active());
    EXPECT_EQ(3, rewind_state().count);
}

TEST_F(Filmstrip, HeldLeftRepeatsAfter350ThenEvery90) {
    fill(1, 12);
    ASSERT_EQ(1, rewind_begin());
    // The scrub state carries press times and held buttons from one call to the next.
    filmstrip_scrub s = filmstrip_scrub_start();
    // Left steps at the press (1000), repeats 350 ms later (1350), then every 90 ms. Right's press
    // at 1700 steps once and stops the repeat. After a release, Right pressed at 2220 repeats at
    // 2570.
    struct step { uint32_t pad, now; int selection; } steps[] = {
        {pad_left, 1000, 1}, {pad_left, 1200, 1}, {pad_left, 1349, 1}, {pad_left, 1350, 2},
        {pad_left, 1439, 2}, {pad_left, 1440, 3}, {pad_left, 1530, 4},
        {pad_left | pad_right, 1700, 3},  // Right's rising edge steps, the repeat stops
        {pad_left | pad_right, 2200, 3},
        {0, 2210, 3}, {pad_right, 2220, 2}, {pad_right, 2569, 2}, {pad_right, 2570, 1},
    };
    for (const step& st : steps) {
        rewind_filmstrip_pad(&s, st.pad, st.now);
        EXPECT_EQ(st.selection, rewind_state().selection) << st.now;
    }
}

TEST_F(Filmstrip, HeldAAtOpeningWaitsForARelease) {
    fill(1, 6);
    ASSERT_EQ(1, rewind_begin());
    filmstrip_scrub s = filmstrip_scrub_start();
    // Left held at opening still steps, but A, already held, is ignored until released.
    rewind_filmstrip_pad(&s, pad_a | pad_left, 0);
    EXPECT_EQ(1, rewind_active());
    EXPECT_EQ(1, rewind_state().selection);
    rewind_filmstrip_pad(&s, 0, 8);
    // A pressed after the release applies selection 1, leaving 5 of the 6 entries.
    rewind_filmstrip_pad(&s, pad_a, 16);
    EXPECT_EQ(0, rewind_active());
    EXPECT_EQ(5, rewind_state().count);
    ASSERT_EQ(1, rewind_begin());
    filmstrip_scrub held_b = filmstrip_scrub_start();
    rewind_filmstrip_pad(&held_b, pad_b, 0);  // B held when opening closes at once
    EXPECT_EQ(0, rewind_active());
}
}  // namespace
