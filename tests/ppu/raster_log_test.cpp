// The raster register log: per-line recording during a frame, the replay of
// the draw, and the live state after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ppu/debug/raster_log.h"
#include "ppu_core_fixture.h"
#include "runtime/bus/bus.h"

namespace {

// Drives the raster log through whole frames and replays them line by line as a draw would.
class raster_log : public system_ppu_test {
protected:
    struct drawn_frame {
        std::vector<ppu_regs> lines;  // register block each display line 1-224 was drawn with
        std::vector<int> hdmaen_before_line;  // display line before which an HDMAEN value was taken
        std::vector<uint8_t> hdmaen_values;
    };

    // One frame run from line 225 to the next line 225; writes(line) makes
    // the CPU's writes of each beam line.
    void run_frame(const std::function<void(int)>& writes) {
        ppu_log_frame_begin(p);
        for (int line = 225; line <= 261; line++) writes(line);
        for (int line = 0; line <= 224; line++) writes(line);
        ppu_log_vblank_flip();
    }

    drawn_frame draw() {
        drawn_frame f;
        ppu_render_begin(p);
        for (int line = 1; line <= 224; line++) {
            ppu_replay_to_line(p, line - 1);
            uint8_t value;
            if (ppu_take_hdmaen(&value)) {
                f.hdmaen_before_line.push_back(line);
                f.hdmaen_values.push_back(value);
            }
            f.lines.push_back(p->regs);
        }
        ppu_render_end(p);
        return f;
    }

    static const ppu_regs& at(const drawn_frame& f, int display_line) { return f.lines[size_t(display_line - 1)]; }
};

TEST_F(raster_log, line_keys_put_the_vertical_blank_first) {
    EXPECT_EQ(ppu_raster_line_key(225), 0);
    EXPECT_EQ(ppu_raster_line_key(261), 36);
    EXPECT_EQ(ppu_raster_line_key(0), 37);
    EXPECT_EQ(ppu_raster_line_key(224), 261);
}

TEST_F(raster_log, a_write_on_line_100_shows_from_display_line_101) {
    run_frame([&](int line) {
        if (line == 230) cpu_write(line, 0x212C, 0x11);
        if (line == 100) {
            // Two writes make one scroll value: 0x05 and then 0x00 give 5.
            cpu_write(line, 0x210D, 0x05);
            cpu_write(line, 0x210D, 0x00);
        }
    });
    const drawn_frame f = draw();
    EXPECT_EQ(at(f, 1).tm, 0x11);
    EXPECT_EQ(at(f, 100).hofs[0], 0);
    EXPECT_EQ(at(f, 101).hofs[0], 5);
    EXPECT_EQ(at(f, 224).hofs[0], 5);
}

TEST_F(raster_log, writes_on_one_line_apply_in_order) {
    run_frame([&](int line) {
        if (line != 50) return;
        cpu_write(line, 0x2100, 0x01);
        cpu_write(line, 0x2100, 0x0F);
        cpu_write(line, 0x211B, 0x34);  // M7A low, then high: the pair needs the order
        cpu_write(line, 0x211B, 0x12);
    });
    const drawn_frame f = draw();
    EXPECT_EQ(at(f, 51).inidisp, 0x0F);
    EXPECT_EQ(at(f, 51).m7a, 0x1234);
}

TEST_F(raster_log, data_ports_are_not_recorded) {
    run_frame([&](int line) {
        if (line != 10) return;
        for (uint16_t address : {0x2104, 0x2115, 0x2116, 0x2117, 0x2118, 0x2119}) cpu_write(line, address, 1);
        cpu_write(line, 0x2105, 0x01);
    });
    // After the flip the finished buffer is ppu_log_index ^ 1; only the 0x2105 write is in it, as
    // the six port writes are not recorded.
    EXPECT_EQ(ppu_raster_logs[ppu_log_index ^ 1].count, 1u);
}

TEST_F(raster_log, every_write_reaches_the_live_state_after_a_draw) {
    run_frame([&](int line) {
        if (line == 0) cpu_write(line, 0x2100, 0x0F);
        if (line == 224) {
            cpu_write(line, 0x2100, 0x05);
            cpu_write(line, 0x212C, 0x13);
        }
    });
    const drawn_frame first = draw();
    EXPECT_EQ(at(first, 224).inidisp, 0x0F);  // line 224's writes are for the next frame
    EXPECT_EQ(p->regs.inidisp, 0x05);
    EXPECT_EQ(p->regs.tm, 0x13);

    run_frame([&](int line) {
        if (line == 240) cpu_write(line, 0x2105, 0x07);  // vertical blank of the next frame
    });
    const drawn_frame second = draw();
    // The second frame starts from the first frame's end state plus its own vertical blank writes.
    EXPECT_EQ(at(second, 1).inidisp, 0x05);
    EXPECT_EQ(at(second, 1).tm, 0x13);
    EXPECT_EQ(at(second, 1).bgmode, 0x07);
}

TEST_F(raster_log, draw_restores_live_cgram_and_oam_port) {
    cpu_write(0, 0x2121, 0);
    // Sets colour 0 to 0x1111 before the frame, so replay has an older value to return to.
    ppu_write_word(p, 0x22, 0x1111);
    run_frame([&](int line) {
        if (line == 120) {
            cpu_write(line, 0x2121, 0);
            cpu_write(line, 0x2122, 0x22);
            cpu_write(line, 0x2122, 0x22);
            cpu_write(line, 0x2102, 0x40);
        }
    });
    const uint16_t live_colour = p->cgram[0];
    EXPECT_EQ(live_colour, 0x2222);
    const uint8_t live_oam = p->oam_addr;
    ppu_render_begin(p);
    ppu_replay_to_line(p, 100);
    EXPECT_EQ(p->cgram[0], 0x1111);  // the draw sees the colour of its line
    ppu_replay_to_line(p, 223);
    EXPECT_EQ(p->cgram[0], 0x2222);
    ppu_render_end(p);
    // Ending the draw puts the live CGRAM and OAM address back.
    EXPECT_EQ(p->cgram[0], live_colour);
    EXPECT_EQ(p->oam_addr, live_oam);
}

TEST_F(raster_log, hdmaen_written_in_the_vertical_blank_is_taken_before_line_1) {
    run_frame([&](int line) {
        if (line == 240) ppu_log_reg_write(0x420C, line, 0x03);
        if (line == 50) {
            ppu_log_reg_write(0x420C, line, 0x01);
            ppu_log_reg_write(0x420C, line, 0x04);  // a later value overwrites the pending one
        }
    });
    const drawn_frame f = draw();
    EXPECT_EQ(f.hdmaen_before_line, (std::vector<int>{1, 51}));
    EXPECT_EQ(f.hdmaen_values, (std::vector<uint8_t>{0x03, 0x04}));
}

TEST_F(raster_log, full_log_counts_overflow_reports_once_and_keeps_the_live_write) {
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 2; frame++) {
        run_frame([&](int line) {
            if (line != 10) return;
            // Capacity + 1 writes on one line overflow the log by one; over two frames the full
            // message must still appear only once.
            for (uint32_t i = 0; i <= ppu_raster_log_capacity; i++) cpu_write(line, 0x2105, uint8_t(i % 7));
        });
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const ppu_raster_log& finished = ppu_raster_logs[ppu_log_index ^ 1];
    EXPECT_EQ(finished.count, ppu_raster_log_capacity);
    EXPECT_EQ(finished.overflow, 1u);
    size_t reports = 0;
    for (size_t at = err.find("[ppu] raster log full"); at != std::string::npos;
         at = err.find("[ppu] raster log full", at + 1))
        reports += 1;
    EXPECT_EQ(reports, 1u);

    const drawn_frame f = draw();
    // The last logged write is i = capacity - 1, while the dropped write i = capacity still
    // reached the live registers.
    EXPECT_EQ(at(f, 11).bgmode, (ppu_raster_log_capacity - 1) % 7);  // the dropped write is not drawn
    EXPECT_EQ(p->regs.bgmode, ppu_raster_log_capacity % 7);          // but stays live
}

TEST_F(raster_log, drawing_again_starts_from_the_finished_start_snapshot) {
    run_frame([&](int line) {
        if (line == 30) cpu_write(line, 0x2106, 0x31);
    });
    const drawn_frame a = draw();
    // Both draws give the same lines, so each draw starts again from the finished frame's start
    // snapshot.
    const drawn_frame b = draw();
    EXPECT_EQ(at(a, 30).mosaic, 0);
    EXPECT_EQ(at(b, 30).mosaic, 0);
    EXPECT_EQ(at(b, 31).mosaic, 0x31);
}

TEST_F(raster_log, before_the_first_flip_the_draw_uses_the_buffer_being_filled) {
    // No flip has happened, so the draw replays the buffer still being filled.
    ppu_log_frame_begin(p);
    cpu_write(5, 0x2107, 0x44);
    const drawn_frame f = draw();
    EXPECT_EQ(at(f, 5).bgsc[0], 0);
    EXPECT_EQ(at(f, 6).bgsc[0], 0x44);
    EXPECT_EQ(p->regs.bgsc[0], 0x44);
}

TEST_F(raster_log, reset_disarms_and_replay_writes_are_not_logged) {
    run_frame([&](int) {});
    ppu_render_begin(p);
    // Writes made between render_begin and render_end are not added to the log.
    cpu_write(10, 0x2105, 0x03);  // HDMA during the draw: not logged
    ppu_render_end(p);
    EXPECT_EQ(ppu_raster_logs[ppu_log_index].count, 0u);
    // Reset clears ppu_log_active, so the later write is not logged either.
    ppu_log_reset();
    EXPECT_EQ(ppu_log_active, 0);
    cpu_write(10, 0x2105, 0x03);
    EXPECT_EQ(ppu_raster_logs[ppu_log_index].count, 0u);
}

}  // namespace

namespace {

class raster_log_draw : public system_ppu_test {
protected:
    // One 256 x 224 output buffer with a 1024-byte stride.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(256 * 224);
    void SetUp() override {
        system_ppu_test::SetUp();
        ppu_set_output(p, pixels.data(), 256 * 4, ppu_output_span_renderer);
    }
    // Like draw() but renders each line after replaying its writes.
    void draw_lines() {
        ppu_render_begin(p);
        for (int line = 1; line <= 224; line++) {
            ppu_replay_to_line(p, line - 1);
            ppu_run_line(p, line);
        }
        ppu_render_end(p);
    }
};

TEST_F(raster_log_draw, raster_log_frame_start_step_runs_at_every_draw) {
    ppu_log_frame_begin(p);
    cpu_write(240, 0x2100, 0x80);  // forced blank: no sprite evaluation sets the flags again
    cpu_write(240, 0x2106, 0x31);
    ppu_log_vblank_flip();
    for (int draw = 1; draw <= 3; draw++) {
        // The flags are set again before each draw, so each draw must clear them itself; field
        // toggles, giving 1, 0, 1.
        p->time_over = 1;
        p->range_over = 1;
        draw_lines();
        EXPECT_EQ(p->field, draw & 1);
        EXPECT_EQ(p->time_over, 0);
        EXPECT_EQ(p->range_over, 0);
        EXPECT_EQ(p->mosaic_size_built, 4);  // built for the MOSAIC the vertical blank wrote
        EXPECT_EQ(p->mosaic_start_line, 1);
        // 0x31's upper nibble 3 gives the mosaic size 4 seen above.
        EXPECT_EQ(p->mosaic_table[6], 4);
    }
}

}  // namespace

namespace {

TEST_F(raster_log_draw, raster_log_mid_frame_colour_change_reaches_the_drawn_rows) {
    ppu_log_frame_begin(p);
    cpu_write(230, 0x2100, 0x0F);
    cpu_write(230, 0x2121, 0);
    cpu_write(230, 0x2122, 0x1F);  // red backdrop
    cpu_write(230, 0x2122, 0x00);
    for (int line = 0; line <= 224; line++) {
        if (line != 100) continue;
        cpu_write(line, 0x2121, 0);
        cpu_write(line, 0x2122, 0x00);  // blue from display line 101
        cpu_write(line, 0x2122, 0x7C);
    }
    ppu_log_vblank_flip();
    draw_lines();
    EXPECT_EQ(pixels[99 * 256 + 10], 0xFF0000u);
    EXPECT_EQ(pixels[100 * 256 + 10], 0x0000FFu);
    EXPECT_EQ(pixels[223 * 256 + 255], 0x0000FFu);
    EXPECT_EQ(p->cgram[0], 0x7C00);  // live CGRAM holds the last write
}

TEST_F(raster_log_draw, raster_log_bus_writes_are_logged_on_the_beam_line) {
    ppu_log_frame_begin(p);
    // vpos is the beam line the bus uses for the log entry's key.
    sys->vpos = 77;
    snes_write(sys, 0x002105, 0x03);  // through the system bus
    // A bank 0x80 address reaches the same PPU register, as 0x210D.
    snes_write(sys, 0x80210D, 0x08);
    const ppu_raster_log& log = ppu_raster_logs[ppu_log_index];
    ASSERT_EQ(log.count, 2u);
    EXPECT_EQ(log.entries[0].address, 0x2105);
    EXPECT_EQ(log.entries[0].line_key, ppu_raster_line_key(77));
    EXPECT_EQ(log.entries[1].address, 0x210D);
    EXPECT_EQ(p->regs.bgmode, 0x03);
    EXPECT_EQ(snes_read(sys, 0x00213F) & 0x0F, 0x03);
}

}  // namespace
