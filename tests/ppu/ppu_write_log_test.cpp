// The PPU write log ring, its per-frame dump and the VRAM watch.
#include <gtest/gtest.h>

#include <vector>

#include "ppu/debug/write_log.h"
#include "ppu_core_fixture.h"
#include "runtime/system/frame_counter.h"

namespace {

// The write log, frame counter and render-line variables are globals, so each test clears them in
// SetUp and TearDown to keep tests independent.
class ppu_write_log_test : public ::testing::Test {
protected:
    void SetUp() override {
        ppu_write_log_clear();
        frame_counter = 0;
        ppu_render_line_no = 0;
        ppu_render_line_frame = 0;
        ppu_cur_write_source = ppu_write_source_cpu;
    }
    void TearDown() override {
        ppu_write_log_clear();
        frame_counter = 0;
    }

    // Appends with the frame and display line the entry should carry.
    void add(uint32_t frame, int line, uint16_t address, uint8_t value) {
        // Both frame values are set together so the log takes the given line as belonging to the
        // current frame.
        frame_counter = frame;
        ppu_render_line_frame = frame;
        ppu_render_line_no = line;
        ppu_write_log_add(address, value);
    }
    std::vector<ppu_write_log_entry> dump(uint32_t frame, int max, int* evicted) {
        // At least one slot is allocated so data() is valid when max is 0 or negative; the vector
        // is then cut to the count the dump returns.
        std::vector<ppu_write_log_entry> out(size_t(max > 0 ? max : 1));
        out.resize(size_t(ppu_write_log_dump(frame, out.data(), max, evicted)));
        return out;
    }
};

TEST_F(ppu_write_log_test, ppu_write_log_empty_dump) {
    // Starts non-zero so the test sees the dump write 0 on an empty log.
    int evicted = 7;
    EXPECT_TRUE(dump(3, 10, &evicted).empty());
    EXPECT_EQ(evicted, 0);
}

TEST_F(ppu_write_log_test, ppu_write_log_records_register_writes_but_not_data_ports) {
    ppu_owner p;
    frame_counter = 4;
    ppu_render_line_frame = 4;
    ppu_render_line_no = 12;
    // Of these seven register indexes only 0x00 and 0x2C are recorded; the others are not, and
    // entries store the full address 0x2100 + index.
    for (uint16_t index : {0x00, 0x04, 0x18, 0x19, 0x22, 0x2C, 0x40}) ppu_write(p.p, index, 0x5A);
    ppu_cur_write_source = ppu_write_source_dma;
    ppu_write(p.p, 0x0D, 0x01);
    ppu_cur_write_source = ppu_write_source_cpu;
    ASSERT_EQ(ppu_write_log_count, 3u);
    EXPECT_EQ(ppu_write_log[0].address, 0x2100);
    EXPECT_EQ(ppu_write_log[1].address, 0x212C);
    EXPECT_EQ(ppu_write_log[2].address, 0x210D);
    EXPECT_EQ(ppu_write_log[2].source, ppu_write_source_dma);
    EXPECT_EQ(ppu_write_log[2].frame, 4u);
    EXPECT_EQ(ppu_write_log[2].line, 12);
    // A line number left from another frame is not used.
    frame_counter = 5;
    ppu_write(p.p, 0x01, 0);
    EXPECT_EQ(ppu_write_log[3].line, 0);
}

TEST_F(ppu_write_log_test, ppu_write_log_dump_takes_the_previous_frames_tail_as_line_minus_1) {
    add(9, 100, 0x2100, 1);
    add(9, 225, 0x2101, 2);  // drawn after frame 9's run: belongs to frame 10
    add(10, 0, 0x2102, 3);
    add(10, 224, 0x2103, 4);
    add(10, 225, 0x2105, 5);
    int evicted = 1;
    const std::vector<ppu_write_log_entry> got = dump(10, 100, &evicted);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].address, 0x2101);
    EXPECT_EQ(got[0].frame, 10u);
    EXPECT_EQ(got[0].line, -1);
    EXPECT_EQ(got[1].address, 0x2102);
    EXPECT_EQ(got[2].address, 0x2103);
    EXPECT_EQ(evicted, 0);
    // max caps how many entries the dump returns.
    EXPECT_EQ(dump(10, 2, nullptr).size(), 2u);
}

TEST_F(ppu_write_log_test, ppu_write_log_ring_overwrites_the_oldest_and_reports_eviction) {
    // The first 100000 writes are tagged frame 1 and the rest frame 2, which is what the frame 2
    // count below relies on.
    for (uint32_t i = 0; i < ppu_write_log_size; i++) add(1 + i / 100000, 10, 0x2100, uint8_t(i));
    EXPECT_EQ(ppu_write_log[0].value, 0);
    // One more write wraps to slot 0, while the count keeps growing past the ring size.
    add(2, 20, 0x2131, 0xAA);
    EXPECT_EQ(ppu_write_log[0].address, 0x2131);
    EXPECT_EQ(ppu_write_log_count, ppu_write_log_size + 1);
    int evicted = 0;
    const std::vector<ppu_write_log_entry> frame1 = dump(1, 200000, &evicted);
    EXPECT_EQ(frame1.size(), 100000u - 1);  // its first write was overwritten
    // evicted is 1 because frame 1 has lost its first entry to the wrap.
    EXPECT_EQ(evicted, 1);
    const std::vector<ppu_write_log_entry> frame2 = dump(2, 200000, &evicted);
    EXPECT_EQ(frame2.size(), ppu_write_log_size - 100000 + 1);
    EXPECT_EQ(frame2.back().address, 0x2131);
    EXPECT_EQ(evicted, 0);  // the oldest retained entry is older than frame 2
}

TEST_F(ppu_write_log_test, ppu_write_log_stops_while_logging_is_suppressed) {
    ppu_owner p;
    // Suppression stops both the register path and direct adds.
    ppu_log_suppressed = 1;
    ppu_write(p.p, 0x00, 0x0F);
    ppu_write_log_add(0x420C, 1);
    ppu_log_suppressed = 0;
    EXPECT_EQ(ppu_write_log_count, 0u);
    EXPECT_EQ(p->regs.inidisp, 0x0F);  // the write itself still lands
}

TEST_F(ppu_write_log_test, ppu_write_log_vram_watch_marks_dirty_only_when_enabled) {
    // Each init call returns the same watch object.
    vram_watch_state* watch = vram_watch_state_init();
    ASSERT_EQ(watch, vram_watch_state_init());
    ppu_owner p;
    watch->dirty = 0;
    ppu_write(p.p, 0x18, 1);
    EXPECT_EQ(watch->dirty, 0);
    watch->enable = 1;
    ppu_write(p.p, 0x19, 1);
    EXPECT_EQ(watch->dirty, 1);
    watch->enable = 0;
}

}  // namespace
