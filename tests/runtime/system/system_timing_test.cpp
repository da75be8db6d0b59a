/*
 * Exercises the system's beam timing: snes_timing_advance and snes_catch_up move the master clock
 * and the line and dot position, raise IRQ at the H and V compare points, and stop one cycle past
 * a raised point. It also checks the distance queries, reset, DRAM refresh charged on the CPU
 * context clock, and the clock hand-offs for DMA and the APU. Further tests cover the H/V source
 * the bus reads and the byte layout of the saved registers and timing block. A line is 1364 master
 * cycles and a frame is 262 lines, or 357368 cycles.
 */
#include <cstring>

#include "persist/stream/state_stream.h"
#include "tests/runtime/system/system_test_fixture.h"

namespace {

class timing_test : public machine_test {
protected:
    // Writes vpos and hpos directly and leaves the master clock alone.
    void place_beam(uint16_t line, uint16_t h) {
        sys->vpos = line;
        sys->hpos = h;
    }
};

// One row per scenario. The inputs are the enables, the compare values and the starting beam; the
// rest are the cycles asked of snes_timing_advance, whether irq_flag ends set, what the call
// returns and where the beam stops.
struct irq_case {
    const char* what;
    bool hirq;
    bool virq;
    uint16_t htime;
    uint16_t vtime;
    uint16_t start_line;
    uint16_t start_h;
    uint32_t request;
    bool raised;
    uint32_t consumed;
    uint16_t end_line;
    uint16_t end_h;
};

TEST_F(timing_test, irq_points_at_line_and_dot_edges) {
    const irq_case cases[] = {
        {"H-IRQ ahead on the line", true, false, 100, 0, 10, 0, 1364, true, 401, 10, 401},
        {"H-IRQ exactly at the segment start", true, false, 100, 0, 10, 400, 50, true, 1, 10, 401},
        {"H-IRQ one dot behind: next line", true, false, 100, 0, 10, 401, 2000, true, 1364, 11, 401},
        {"H-IRQ at the last dot", true, false, 340, 0, 3, 0, 1364, true, 1361, 3, 1361},
        {"H-IRQ past the line: never", true, false, 341, 0, 3, 0, 1364 * 3, false, 1364 * 3, 6, 0},
        {"H-IRQ 511: never", true, false, 511, 0, 3, 0, 1364 * 3, false, 1364 * 3, 6, 0},
        {"H-IRQ in V-blank too", true, false, 8, 0, 240, 100, 1364, true, 1364 - 100 + 33, 241, 33},
        {"V-IRQ at H 0 of its line", false, true, 0, 50, 49, 1000, 1364, true, 365, 50, 1},
        {"V-IRQ line reached with the request", false, true, 0, 50, 49, 1000, 364, false, 364, 50, 0},
        {"V-IRQ 262 or more: never", false, true, 0, 262, 0, 0, 357368, false, 357368, 0, 0},
        {"V-IRQ across the frame wrap", false, true, 0, 2, 261, 0, 1364 * 4, true, 1364 * 3 + 1, 2, 1},
        {"H+V on the target line", true, true, 20, 100, 99, 0, 1364 * 2, true, 1364 + 81, 100, 81},
        {"H+V, H already passed on the line", true, true, 20, 100, 100, 200, 1364, false, 1364, 101, 200},
        {"request ends one dot short", true, false, 100, 0, 10, 0, 400, false, 400, 10, 400},
    };
    for (const auto& c : cases) {
        // Rerun so that each case starts from a freshly reset machine, not from the previous
        // case's beam, clock and flag.
        SetUp();
        place_beam(c.start_line, c.start_h);
        sys->hirq_enable = c.hirq;
        sys->virq_enable = c.virq;
        sys->htime = c.htime;
        sys->vtime = c.vtime;
        // The last argument enables IRQ events; the next test shows the result with false.
        const uint32_t consumed = snes_timing_advance(sys, c.request, true);
        EXPECT_EQ(sys->irq_flag, c.raised) << c.what;
        EXPECT_EQ(consumed, c.consumed) << c.what;
        EXPECT_EQ(sys->vpos, c.end_line) << c.what;
        EXPECT_EQ(sys->hpos, c.end_h) << c.what;
    }
}

TEST_F(timing_test, irq_timing_switch_and_events_flag) {
    sys->hirq_enable = 1;
    sys->htime = 10;
    snes_set_irq_timing(false);
    EXPECT_EQ(snes_timing_advance(sys, 1364, true), 1364u);
    EXPECT_EQ(sys->irq_flag, 0);
    snes_set_irq_timing(true);
    EXPECT_EQ(snes_timing_advance(sys, 1364, false), 1364u);
    EXPECT_EQ(sys->irq_flag, 0);
    EXPECT_EQ(snes_timing_advance(sys, 1364, true), 41u);
    EXPECT_EQ(sys->irq_flag, 1);
    EXPECT_EQ(sys->irq_count, 1u);
}

TEST_F(timing_test, catch_up_stops_one_cycle_past_an_irq_and_resumes) {
    sys->hirq_enable = 1;
    sys->htime = 25;  // H 100
    snes_catch_up(sys, 1364 * 2);
    EXPECT_EQ(sys->master_clock, 101u);
    EXPECT_EQ(sys->hpos, 101);
    sys->irq_flag = 0;
    snes_catch_up(sys, 1364 * 2);
    EXPECT_EQ(sys->master_clock, 1364u + 101);
    EXPECT_EQ(sys->vpos, 1);
}

// A target below the clock only lowers master_clock; hpos and vpos keep their values, and
// repeating the same target leaves the beam where it is.
TEST_F(timing_test, catch_up_backwards_only_lowers_the_clock) {
    snes_catch_up(sys, 5000);
    const uint16_t h = sys->hpos;
    const uint16_t v = sys->vpos;
    snes_catch_up(sys, 100);
    EXPECT_EQ(sys->master_clock, 100u);
    EXPECT_EQ(sys->hpos, h);
    EXPECT_EQ(sys->vpos, v);
    snes_catch_up(sys, 100);
    EXPECT_EQ(sys->hpos, h);
}

TEST_F(timing_test, late_irq_point_is_counted_not_raised) {
    place_beam(10, 500);
    sys->hirq_enable = 1;
    sys->htime = 100;
    snes_timing_advance(sys, 10, true);
    EXPECT_EQ(sys->irq_flag, 0);
    EXPECT_EQ(sys->irq_late_count, 1u);
    EXPECT_EQ(sys->irq_late_pos, 400u | 10u << 16);
    EXPECT_EQ(sys->irq_late_line, 10);
    EXPECT_EQ(sys->irq_late_by, 100);
    snes_timing_advance(sys, 10, true);  // the same point again: counted once
    EXPECT_EQ(sys->irq_late_count, 1u);
}

TEST_F(timing_test, vblank_line_and_frame_wrap) {
    snes_catch_up(sys, 1364 * 225 - 1);
    EXPECT_EQ(sys->in_vblank, 0);
    EXPECT_EQ(sys->hvbjoy_vblank, 0);
    snes_catch_up(sys, 1364 * 225);
    EXPECT_EQ(sys->in_vblank, 1);
    EXPECT_EQ(sys->hvbjoy_vblank, 1);
    EXPECT_EQ(snes_read_io(sys, 0x4210), 0x82);  // NMI flag of this V-blank, read once
    EXPECT_EQ(snes_read_io(sys, 0x4210), 0x02);
    sys->virq_enable = 1;
    sys->vtime = 300;  // enabled, never raised
    // A full frame of 357368 cycles wraps the beam to 0,0. Because vtime 300 is never reached, the
    // frame is counted as missed and its vtime is recorded.
    snes_catch_up(sys, 357368);
    EXPECT_EQ(sys->vpos, 0);
    EXPECT_EQ(sys->hpos, 0);
    EXPECT_EQ(sys->in_vblank, 0);
    EXPECT_EQ(sys->irq_missed_frames, 1u);
    EXPECT_EQ(sys->irq_missed_vtime, 300);
}

struct distance_case {
    bool hirq;
    bool virq;
    uint16_t htime;
    uint16_t vtime;
    uint16_t line;
    uint16_t h;
    uint32_t expected;
};

TEST_F(timing_test, cycles_to_irq) {
    const distance_case cases[] = {
        {false, false, 0, 0, 0, 0, 0},
        {true, false, 100, 0, 5, 0, 400},
        {true, false, 100, 0, 5, 400, 1364},
        {true, false, 100, 0, 5, 500, 1264},
        {true, false, 341, 0, 5, 0, 0},
        {false, true, 0, 50, 40, 0, 10 * 1364},
        {false, true, 0, 50, 50, 0, 262 * 1364},
        {false, true, 0, 50, 50, 10, 262 * 1364 - 10},
        {false, true, 0, 10, 20, 0, 252 * 1364},
        {false, true, 0, 262, 20, 0, 0},
        {true, true, 10, 50, 50, 0, 40},
        {true, true, 10, 50, 50, 40, 262 * 1364 - 0},
        {true, true, 10, 50, 49, 1000, 1364 + 40 - 1000},
    };
    for (const auto& c : cases) {
        place_beam(c.line, c.h);
        sys->hirq_enable = c.hirq;
        sys->virq_enable = c.virq;
        sys->htime = c.htime;
        sys->vtime = c.vtime;
        sys->irq_flag = 0;
        EXPECT_EQ(snes_cycles_to_irq(sys), c.expected)
            << c.hirq << c.virq << " htime " << c.htime << " vtime " << c.vtime << " at " << c.line << "," << c.h;
    }
    // A raised, unacknowledged flag and a null system both report 0.
    sys->hirq_enable = 1;
    sys->htime = 10;
    sys->irq_flag = 1;
    EXPECT_EQ(snes_cycles_to_irq(sys), 0u);
    EXPECT_EQ(snes_cycles_to_irq(nullptr), 0u);
}

TEST_F(timing_test, cycles_to_line) {
    place_beam(225, 0);
    EXPECT_EQ(snes_cycles_to_line(sys, 225), 0u);
    place_beam(225, 1);
    EXPECT_EQ(snes_cycles_to_line(sys, 225), 357368u - 1);
    place_beam(0, 100);
    EXPECT_EQ(snes_cycles_to_line(sys, 225), 225u * 1364 - 100);
    place_beam(230, 0);
    EXPECT_EQ(snes_cycles_to_line(sys, 225), 257u * 1364);
    EXPECT_EQ(snes_cycles_to_line(sys, 262), 0u);
    EXPECT_EQ(snes_cycles_to_line(nullptr, 10), 0u);
}

// Reset zeroes the beam, sets htime and vtime to 0x1FF, clears work RAM and reloads the multiply
// and divide results and the CPU registers. It leaves master_clock, hdma_deferred, irq_count and
// pad1_buttons unchanged.
TEST_F(timing_test, reset_keeps_the_master_clock) {
    snes_catch_up(sys, 123456);
    sys->hdma_deferred = 1;
    sys->irq_count = 9;
    sys->pad1_buttons = 0x0F0;
    wram[10] = 1;
    snes_system_reset(sys, true);
    EXPECT_EQ(sys->master_clock, 123456u);
    EXPECT_EQ(sys->htime, 0x1FF);
    EXPECT_EQ(sys->vtime, 0x1FF);
    EXPECT_EQ(sys->hpos, 0);
    EXPECT_EQ(sys->vpos, 0);
    EXPECT_EQ(sys->hdma_deferred, 1);
    EXPECT_EQ(sys->irq_count, 9u);
    EXPECT_EQ(sys->pad1_buttons, 0x0F0);
    EXPECT_EQ(wram[10], 0);
    EXPECT_EQ(sys->rdmpy, 0xFE01);
    EXPECT_EQ(sys->rddiv, 0x0101);
    EXPECT_EQ(sys->cpu_regs->S, 0x0100);
    EXPECT_EQ(sys->cpu_regs->flag_e, 1);
}

// Refresh adds 40 cycles for each whole 1364 elapsed since the last clock it saw, so 3 lines and
// 10 cycles give +120 with a remainder of 10. A jump of 5000 lines is not charged and drops the
// remainder. A sync after +5000 makes the next refresh charge nothing for those cycles.
TEST_F(timing_test, dram_refresh_charges_40_per_line_on_the_cpu_clock) {
    ctx->master_clock = 1000;
    master_clock_refresh();  // first sight: only remembers the clock
    EXPECT_EQ(ctx->master_clock, 1000u);
    ctx->master_clock += 1364 * 3 + 10;
    master_clock_refresh();
    EXPECT_EQ(ctx->master_clock, 1000u + 1364 * 3 + 10 + 120);
    uint64_t accum = 0;
    uint64_t last = 0;
    master_clock_refresh_state_get(&accum, &last);
    EXPECT_EQ(accum, 10u);
    EXPECT_EQ(last, ctx->master_clock);
    ctx->master_clock += 1364ull * 5000;  // a jump: nothing charged
    const uint64_t jumped = ctx->master_clock;
    master_clock_refresh();
    EXPECT_EQ(ctx->master_clock, jumped);
    master_clock_refresh_state_get(&accum, nullptr);
    EXPECT_EQ(accum, 0u);
    ctx->master_clock += 5000;
    master_clock_refresh_sync();
    master_clock_refresh();
    EXPECT_EQ(ctx->master_clock, jumped + 5000);
}

TEST_F(timing_test, dram_refresh_in_small_steps_charges_as_in_one) {
    // The charge depends only on whole lines of elapsed time, whatever the step size. With step
    // 1365, nine steps reach 12285, which is charged 9 * 40 = 360 with 9 left over. The added
    // charge does not count as elapsed time, because last follows the charged clock.
    for (uint64_t step : {1u, 7u, 100u, 1363u, 1364u, 1365u, 5000u}) {
        master_clock_refresh_state_set(0, 1000);
        ctx->master_clock = 1000;
        uint64_t elapsed = 0;
        while (elapsed + step <= 10 * 1364 + 5) {
            ctx->master_clock += step;
            elapsed += step;
            master_clock_refresh();
        }
        uint64_t accum = 0;
        uint64_t last = 0;
        master_clock_refresh_state_get(&accum, &last);
        EXPECT_EQ(ctx->master_clock, 1000 + elapsed + 40 * (elapsed / 1364)) << step;
        EXPECT_EQ(accum, elapsed % 1364) << step;
        EXPECT_EQ(last, ctx->master_clock) << step;
    }
}

// A clock below last keeps the remainder of 500 and only moves last down to 9000. Then 500 + 863
// is one short of 1364, and the next cycle completes the line, adds 40 and leaves 0.
TEST_F(timing_test, dram_refresh_keeps_its_remainder_when_the_clock_goes_back) {
    master_clock_refresh_state_set(500, 10000);
    ctx->master_clock = 9000;
    master_clock_refresh();
    uint64_t accum = 0;
    uint64_t last = 0;
    master_clock_refresh_state_get(&accum, &last);
    EXPECT_EQ(accum, 500u);
    EXPECT_EQ(last, 9000u);
    ctx->master_clock += 863;
    master_clock_refresh();
    EXPECT_EQ(ctx->master_clock, 9863u) << "one cycle short of a line";
    ctx->master_clock += 1;
    master_clock_refresh();
    EXPECT_EQ(ctx->master_clock, 9864u + 40);
    master_clock_refresh_state_get(&accum, &last);
    EXPECT_EQ(accum, 0u);
}

// The hook adds the DMA cycles to the CPU context clock and sets the bus clock to the same total.
TEST_F(timing_test, dma_clock_hook_moves_the_cpu_clock_and_the_bus) {
    ctx->master_clock = 2000;
    dma_clock_to_context(sys, 3000);
    EXPECT_EQ(ctx->master_clock, 5000u);
    EXPECT_EQ(sys->master_clock, 5000u);
}

// The whole owed cycles run and the fraction is kept. A debt of 25000.5 runs only 10000 cycles and
// is then cleared entirely, and a negative debt is reset to 0.
TEST_F(timing_test, apu_catch_up_runs_whole_owed_cycles_and_caps_the_debt) {
    sys->apu_debt = 10.75;
    const uint64_t before = sys->apu->cycles;
    snes_catch_up_apu(sys);
    EXPECT_EQ(sys->apu->cycles - before, 10u);
    EXPECT_DOUBLE_EQ(sys->apu_debt, 0.75);
    sys->apu_debt = 25000.5;
    snes_catch_up_apu(sys);
    EXPECT_EQ(sys->apu->cycles - before, 10u + 10000u);
    EXPECT_DOUBLE_EQ(sys->apu_debt, 0.0);
    sys->apu_debt = -3.0;
    snes_catch_up_apu(sys);
    EXPECT_DOUBLE_EQ(sys->apu_debt, 0.0);
}

// bus_hv_position reads the beam of snes_sys and reports 0,0 when snes_sys is null. snes_sys is
// restored before the checks.
TEST_F(timing_test, hv_position_source) {
    place_beam(12, 345);
    int line = -1;
    int h = -1;
    bus_hv_position(&line, &h, 0, 0);
    EXPECT_EQ(line, 12);
    EXPECT_EQ(h, 345);
    snes_sys = nullptr;
    bus_hv_position(&line, &h, 0, 0);
    snes_sys = sys;
    EXPECT_EQ(line, 0);
    EXPECT_EQ(h, 0);
}

// Registers are stored little-endian in 24 bytes: A at bytes 0-1, S at bytes 6-7 and the emulation
// flag at byte 22.
TEST_F(timing_test, register_image_is_24_bytes_in_the_state) {
    snes_cpu_regs_init(sys->cpu_regs);
    sys->cpu_regs->A = 0x1234;
    uint8_t buffer[24] = {};
    state_buffer_stream out = state_buffer_stream_make(buffer, sizeof buffer, 0, true);
    snes_cpu_regs_serialize(sys->cpu_regs, &out.ops);
    EXPECT_EQ(out.position, 24u);
    EXPECT_EQ(buffer[0], 0x34);
    EXPECT_EQ(buffer[1], 0x12);
    EXPECT_EQ(buffer[6], 0x00);  // S = $0100
    EXPECT_EQ(buffer[7], 0x01);
    EXPECT_EQ(buffer[22], 1);  // E
}

// Reads the raw object at snes_timing_block_offset. hpos fills the block's first two bytes, low
// byte first, and rddiv sits at bytes 92 and 93.
TEST_F(timing_test, timing_block_is_the_last_96_bytes_of_the_object) {
    snes_system probe{};
    probe.hpos = 0x0102;
    probe.rddiv = 0xA0B0;
    const uint8_t* block = reinterpret_cast<const uint8_t*>(&probe) + snes_timing_block_offset;
    EXPECT_EQ(block[0], 0x02);
    EXPECT_EQ(block[92], 0xB0);
    EXPECT_EQ(block[93], 0xA0);
}

}  // namespace
