// The per-scanline Mode 7 capture: sets, backfill, VRAM de-duplication,
// refused records and memory over many frames.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "ppu/debug/mode7_capture.h"
#include "ppu_core_fixture.h"

namespace {

// Each test gets its own PPU, a capture attached by SetUp for 224 lines, and a zeroed output
// buffer that the capture reads rows back from. Tests that create a second capture free it
// themselves, because TearDown frees only `c`.
class mode7_capture_test : public ::testing::Test {
protected:
    ppu_owner p;
    ppu_capture* c = ppu_capture_create();
    std::vector<uint32_t> pixels;
    int width = 256;

    // A margin of m widens every row by m pixels on each side, so a margin of 64 gives 256 + 128 =
    // 384 pixels and a stride of 384 * 4 bytes. After attaching, it sets brightness 15 with forced
    // blank off and m7a = m7d = 256, the identity matrix. An ASSERT failure here returns only from
    // bind, not from the test.
    void bind(int margin, int lines) {
        ppu_set_widescreen(p.p, uint16_t(margin));
        width = 256 + 2 * margin;
        pixels.assign(size_t(width) * 240, 0);
        ppu_set_output(p.p, pixels.data(), uint32_t(width * 4), ppu_output_span_renderer);
        ASSERT_TRUE(ppu_capture_attach(c, p.p, uint32_t(lines)));
        p->regs.inidisp = 0x0F;
        p->regs.m7a = 256;
        p->regs.m7d = 256;
    }
    // Most tests keep this default of no margin and 224 lines; tests that need other geometry or
    // line counts bind or attach again.
    void SetUp() override { bind(0, 224); }
    void TearDown() override { ppu_capture_free(c); }

    // Draws lines 1..last as the renderer would: each output row gets a
    // pattern, then the capture sees the line. before(line) sets registers.
    void frame(int last, const std::function<void(int)>& before, uint32_t seed = 0) {
        for (int line = 1; line <= last; line++) {
            before(line);
            for (int x = 0; x < width; x++) pixels[size_t(line - 1) * width + x] = seed + uint32_t(line * 1000 + x);
            // The capture sees a line only after its row is filled, so it reads finished pixels.
            ppu_capture_frame_line(c, p.p, line);
        }
    }
    void mode7_frame(int last) {
        frame(last, [&](int) { p->regs.bgmode = 7; });
    }
    // Returns the newest completed set, or null when there is none.
    const ppu_capture_set* done() const { return ppu_capture_completed(c); }
};

TEST_F(mode7_capture_test, mode7_capture_mode1_lines_are_backfilled_when_mode7_starts) {
    frame(224, [&](int line) { p->regs.bgmode = line < 100 ? 1 : 7; });
    const ppu_capture_set* set = done();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->complete, 1);
    EXPECT_EQ(set->snapshot_count, 1u);
    for (int line = 1; line <= 224; line++) {
        EXPECT_EQ(set->lines[line - 1].state, line < 100 ? ppu_capture_native : ppu_capture_mode7) << line;
        EXPECT_EQ(set->lines[line - 1].pixels[17], uint32_t(line * 1000 + 17)) << line;
    }
    const ppu_capture_line& l = set->lines[150];
    EXPECT_EQ(l.m7[2], 256);  // identity: one map pixel per screen pixel
    EXPECT_EQ(l.m7[5], 256);
    EXPECT_EQ(l.m7[1], 151 * 256);  // start Y is the 1-based line
    EXPECT_EQ(l.brightness, 15);
    EXPECT_EQ(l.right, 256);
}

// A later frame with no Mode 7 line leaves neither a completed set nor a pending one.
TEST_F(mode7_capture_test, mode7_capture_frame_without_mode7_frees_the_last_set) {
    mode7_frame(224);
    ASSERT_NE(done(), nullptr);
    frame(224, [&](int) { p->regs.bgmode = 1; });
    EXPECT_EQ(done(), nullptr);
    EXPECT_EQ(c->pending, nullptr);
}

TEST_F(mode7_capture_test, mode7_capture_second_draw_of_a_frame_starts_over) {
    mode7_frame(100);
    ASSERT_NE(c->pending, nullptr);
    frame(224, [&](int) { p->regs.bgmode = 7; }, 7);
    ASSERT_NE(done(), nullptr);
    EXPECT_EQ(done()->lines[0].pixels[0], 7u + 1000u);
}

TEST_F(mode7_capture_test, mode7_capture_vram_snapshots_are_shared_by_content) {
    ppu_write(p.p, 0x15, 0x80);
    frame(224, [&](int line) {
        p->regs.bgmode = 7;
        if (line == 50 || line == 100) {
            ppu_write_pair(p.p, 0x16, 0x0100);
            ppu_write_pair(p.p, 0x18, line == 50 ? 0xABCD : 0x0000);
        }
    });
    const ppu_capture_set* set = done();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->snapshot_count, 2u);
    EXPECT_EQ(set->lines[48].vram_snapshot, 0);
    EXPECT_EQ(set->lines[49].vram_snapshot, 1);
    EXPECT_EQ(set->lines[98].vram_snapshot, 1);
    EXPECT_EQ(set->lines[99].vram_snapshot, 0);  // written back: the first image again
    const uint16_t* snap = reinterpret_cast<const uint16_t*>(set->snapshots[1]->vram);
    EXPECT_EQ(snap[0x100], 0xABCD);
}

// A PPU that already has a capture refuses a second one. A null capture is refused, and so are
// line counts 0 and 241. Attaching `c` again with a new count is accepted. Attaching to a null PPU
// with 0 lines detaches. After that, `other` may attach, and freeing it leaves the PPU with no
// capture.
TEST_F(mode7_capture_test, mode7_capture_attach_rules) {
    ppu_capture* other = ppu_capture_create();
    EXPECT_FALSE(ppu_capture_attach(other, p.p, 224));
    EXPECT_FALSE(ppu_capture_attach(nullptr, p.p, 224));
    EXPECT_FALSE(ppu_capture_attach(c, p.p, 0));
    EXPECT_FALSE(ppu_capture_attach(c, p.p, 241));
    mode7_frame(224);
    ASSERT_NE(done(), nullptr);
    // A new line count drops the sets.
    EXPECT_TRUE(ppu_capture_attach(c, p.p, 239));
    EXPECT_EQ(done(), nullptr);
    EXPECT_TRUE(ppu_capture_attach(c, nullptr, 0));
    EXPECT_EQ(p->capture, nullptr);
    EXPECT_TRUE(ppu_capture_attach(other, p.p, 224));
    ppu_capture_free(other);
    EXPECT_EQ(p->capture, nullptr);
}

// Reset keeps the capture attached but drops its sets.
TEST_F(mode7_capture_test, mode7_capture_reset_frees_the_sets) {
    mode7_frame(224);
    ASSERT_NE(done(), nullptr);
    ppu_reset(p.p);
    EXPECT_EQ(done(), nullptr);
    EXPECT_EQ(p->capture, c);
}

TEST_F(mode7_capture_test, mode7_capture_lines_that_keep_native_pixels) {
    const std::vector<std::pair<const char*, std::function<void(ppu*, bool)>>> conditions = {
        {"forced blank", [](ppu* q, bool on) { q->regs.inidisp = on ? 0x8F : 0x0F; }},
        {"EXTBG", [](ppu* q, bool on) { q->regs.setini = on ? 0x40 : 0; }},
        {"interlace", [](ppu* q, bool on) { q->regs.setini = on ? 0x01 : 0; }},
        {"pseudo-hires", [](ppu* q, bool on) { q->regs.setini = on ? 0x08 : 0; }},
        {"direct colour", [](ppu* q, bool on) { q->regs.cgwsel = on ? 0x01 : 0; }},
        {"BG1 mosaic", [](ppu* q, bool on) { q->regs.mosaic = on ? 0x11 : 0x01; }},
        {"pixel filter",
         [](ppu* q, bool on) {
             // Even a filter that returns every pixel unchanged makes the line native.
             const ppu_pixel_filter_fn keep = [](void*, int, int, uint32_t v) { return v; };
             q->pixel_filter = on ? keep : nullptr;
         }},
        {"widescreen rule", [](ppu* q, bool on) { q->ws_rules.active = on; }},
        {"side output", [](ppu* q, bool on) {
             static uint32_t side[4];
             q->side_outputs[2] = {on ? side : nullptr, 16, 0, 1, 4, 1};  // covers row 1 (line 2)
         }},
    };
    ASSERT_TRUE(ppu_capture_attach(c, p.p, 4));
    for (const auto& [what, setter] : conditions) {
        SCOPED_TRACE(what);
        const auto set_condition = setter;  // a lambda may not capture a structured binding
        frame(4, [&](int line) {
            p->regs.bgmode = 7;
            set_condition(p.p, line == 2);
        });
        const ppu_capture_set* set = done();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->lines[0].state, ppu_capture_mode7);
        EXPECT_EQ(set->lines[1].state, ppu_capture_native);
        EXPECT_EQ(set->lines[2].state, ppu_capture_mode7);
    }
}

// With a margin of 64, BG1 and sprites are on the main screen and sprites on the sub screen, and
// BG1 is masked on the main screen by window 1, set to run from 10 to 20. Both ends are inside the
// window: x 9 keeps BG1, while x 10 and x 20 lose it and gain the colour-window bit. The test puts
// 0x1234 at CGRAM 0x95, and the sprite key 0xA495 must come back with that colour.
TEST_F(mode7_capture_test, mode7_capture_window_coverage_and_sprite_keys) {
    bind(64, 224);
    p->regs.tm = 0x11;
    p->regs.ts = 0x10;
    p->regs.tmw = 0x01;
    p->regs.wh[0] = 10;
    p->regs.wh[1] = 20;
    p->regs.window_select = 0x02;  // window 1 on BG1
    p->regs.window_select |= 0x02u << 20;  // and on the colour window
    p->cgram[0x95] = 0x1234;
    frame(3, [&](int) {
        p->regs.bgmode = 7;
        for (uint16_t& key : p->obj_buf) key = ppu_backdrop_key;
        p->obj_buf[ppu_line_buffer_origin - 64] = 0xA495;  // leftmost margin pixel
    });
    const ppu_capture_line& l = c->pending != nullptr ? c->pending->lines[1] : c->completed->lines[1];
    ASSERT_EQ(l.state, ppu_capture_mode7);
    EXPECT_EQ(l.first_x, -64);
    EXPECT_EQ(l.left, -64);
    // The right edge is 256 + 64, one past the last margin pixel.
    EXPECT_EQ(l.right, 320);
    // Coverage starts at the leftmost margin pixel, so screen x is offset by 64.
    const auto cover = [&](int x) { return l.coverage[x + 64]; };
    EXPECT_EQ(cover(9), ppu_cover_bg1_main | ppu_cover_obj_main | ppu_cover_obj_sub);
    EXPECT_EQ(cover(10), ppu_cover_obj_main | ppu_cover_obj_sub | ppu_cover_colour_window);
    EXPECT_EQ(cover(20), ppu_cover_obj_main | ppu_cover_obj_sub | ppu_cover_colour_window);
    EXPECT_EQ(cover(-64), ppu_cover_bg1_main | ppu_cover_obj_main | ppu_cover_obj_sub);
    EXPECT_EQ(l.obj_keys[0], 0xA495);
    EXPECT_EQ(l.obj_colours[0], 0x1234);
    EXPECT_EQ(l.obj_keys[1], ppu_backdrop_key);
}

// A stride of 255 pixels is narrower than the 256-pixel row, and a null output has no rows at all.
// Either one fails the frame, so no completed set is left.
TEST_F(mode7_capture_test, mode7_capture_bad_output_fails_the_frame) {
    p->out_stride = 255 * 4;
    mode7_frame(224);
    EXPECT_EQ(done(), nullptr);
    p->out_stride = 256 * 4;
    p->out_pixels = nullptr;
    mode7_frame(224);
    EXPECT_EQ(done(), nullptr);
}

// Describes only completed sets: the pending set and null are refused.
TEST_F(mode7_capture_test, mode7_capture_describe_reports_the_bytes_held) {
    mode7_frame(224);
    ppu_capture_export e;
    ASSERT_TRUE(ppu_capture_describe(done(), &e));
    EXPECT_EQ(e.width, 256u);
    EXPECT_EQ(e.line_count, 224u);
    EXPECT_EQ(e.snapshot_count, 1u);
    EXPECT_EQ(e.zero, 0u);
    // Compared with the 16-line, two-snapshot total further down, the first term grows with the
    // line count, the second with the snapshot count, and the last is fixed.
    EXPECT_EQ(e.total_bytes, 224u * 14968u + 65544u + 4272u);
    EXPECT_EQ(e.extra_count, 0u);
    EXPECT_FALSE(ppu_capture_describe(c->pending, &e));
    EXPECT_FALSE(ppu_capture_describe(nullptr, &e));
}

TEST(mode7_capture, mode7_capture_set_refuses_bad_records) {
    ppu_capture_set* set = ppu_capture_set_create(256, 2);
    ASSERT_NE(set, nullptr);
    std::vector<uint16_t> vram(ppu_vram_words, 0);
    ASSERT_EQ(ppu_capture_intern_vram(set, vram.data()), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct record_case {
        const char* what;
        std::function<void(ppu_capture_line&)> change;
        bool accepted;
    };
    const record_case cases[] = {
        {"native", [](ppu_capture_line&) {}, true},
        {"empty", [](ppu_capture_line& r) { r.state = 0; }, false},
        {"state 4", [](ppu_capture_line& r) { r.state = 4; }, false},
        {"mode 7", [](ppu_capture_line& r) { r.state = 2; }, true},
        {"unknown snapshot", [](ppu_capture_line& r) { r.state = 2; r.vram_snapshot = 1; }, false},
        {"brightness 16", [](ppu_capture_line& r) { r.brightness = 16; }, false},
        {"extra tilemap", [](ppu_capture_line& r) { r.extra_tilemap = 1; }, false},
        {"hd identity", [](ppu_capture_line& r) { r.state = 3; r.hd[2] = 1; r.hd[5] = 1; }, true},
        {"hd not finite", [nan](ppu_capture_line& r) { r.state = 3; r.hd[0] = nan; }, false},
        {"hd too large", [](ppu_capture_line& r) { r.state = 3; r.hd[4] = 2e9; }, false},
        {"hd corner too far", [](ppu_capture_line& r) { r.state = 3; r.hd[2] = 2e6; }, false},
    };
    for (const record_case& k : cases) {
        SCOPED_TRACE(k.what);
        ppu_capture_line* r = new ppu_capture_line{};
        r->state = 1;
        k.change(*r);
        EXPECT_EQ(ppu_capture_set_put_line(set, 0, r), k.accepted);
        delete r;
    }
    ppu_capture_line* r = new ppu_capture_line{};
    r->state = 1;
    // Index 2 is past the last line of a two-line set.
    EXPECT_FALSE(ppu_capture_set_put_line(set, 2, r));
    EXPECT_FALSE(ppu_capture_set_complete(set));  // line 1 still empty
    EXPECT_TRUE(ppu_capture_set_put_line(set, 1, r));
    EXPECT_TRUE(ppu_capture_set_complete(set));
    EXPECT_FALSE(ppu_capture_set_put_line(set, 0, r));  // complete sets take nothing
    delete r;
    ppu_capture_set_free(set);
    // Width 0, width 1025 and 513 lines are each refused.
    EXPECT_EQ(ppu_capture_set_create(0, 1), nullptr);
    EXPECT_EQ(ppu_capture_set_create(1025, 1), nullptr);
    EXPECT_EQ(ppu_capture_set_create(256, 513), nullptr);
}

// Distinct images get indices 0 to 511 in order, and an image that matches one already held
// returns that index. A 513th distinct image returns -1 and marks the set failed.
TEST(mode7_capture, mode7_capture_513th_distinct_vram_fails_the_set) {
    ppu_capture_set* set = ppu_capture_set_create(256, 1);
    ASSERT_NE(set, nullptr);
    std::vector<uint16_t> vram(ppu_vram_words, 0);
    for (int i = 0; i < 512; i++) {
        vram[0] = uint16_t(i);
        ASSERT_EQ(ppu_capture_intern_vram(set, vram.data()), i);
    }
    vram[0] = 7;
    EXPECT_EQ(ppu_capture_intern_vram(set, vram.data()), 7);  // an existing image still matches
    vram[0] = 600;
    EXPECT_EQ(ppu_capture_intern_vram(set, vram.data()), -1);
    EXPECT_EQ(set->failed, 1);
    ppu_capture_set_free(set);
}

// Heap and mapped blocks together: large sets are mapped, snapshots are not.
size_t bytes_in_use() {
    // glibc's count of heap bytes in use plus bytes in mapped blocks.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Long: left out of the sanitizer build.
class mode7_capture_E2E : public mode7_capture_test {};

// 10,000 frames of 16 lines, each holding two distinct VRAM images. Memory at the end may exceed
// the reading taken at frame 100 by less than 256 KiB.
TEST_F(mode7_capture_E2E, memory_stays_bounded_over_10000_frames) {
    ASSERT_TRUE(ppu_capture_attach(c, p.p, 16));
    ppu_write(p.p, 0x15, 0x80);
    size_t in_use_at_100 = 0;
    for (int f = 1; f <= 10000; f++) {
        frame(16, [&](int line) {
            p->regs.bgmode = 7;
            // Image A, then B from line 9, then A again from line 13: every
            // set holds just the two.
            if (line == 1 || line == 9 || line == 13) {
                ppu_write_pair(p.p, 0x16, 0x0200);
                ppu_write_pair(p.p, 0x18, uint16_t(line == 9));
            }
        });
        const ppu_capture_set* set = done();
        ASSERT_NE(set, nullptr) << f;
        ASSERT_EQ(set->snapshot_count, 2u) << f;
        if (f == 100) in_use_at_100 = bytes_in_use();
    }
    const size_t in_use = bytes_in_use();
    EXPECT_LT(in_use, in_use_at_100 + 256 * 1024);
    ppu_capture_export e;
    ASSERT_TRUE(ppu_capture_describe(done(), &e));
    EXPECT_EQ(e.total_bytes, 16u * 14968u + 2u * 65544u + 4272u);
}

}  // namespace

namespace {

// The line render's capture step, and the calling thread's switch that
// keeps it from running.
TEST_F(mode7_capture_test, mode7_capture_line_render_captures_unless_the_thread_suppresses_it) {
    // Drives the real line render. While suppression is on for this thread, a full frame leaves
    // neither a pending nor a completed set. Turning it off again also restores the default for
    // later tests on this thread.
    p->regs.bgmode = 7;
    auto draw_frame = [&] {
        for (int line = 1; line <= 224; line++) ppu_render_line(p.p, line, true, true);
    };
    ppu_set_thread_capture_suppressed(true);
    draw_frame();
    EXPECT_EQ(done(), nullptr);
    EXPECT_EQ(c->pending, nullptr);
    ppu_set_thread_capture_suppressed(false);
    draw_frame();
    ASSERT_NE(done(), nullptr);
    EXPECT_EQ(done()->lines[10].state, ppu_capture_mode7);
}

}  // namespace
