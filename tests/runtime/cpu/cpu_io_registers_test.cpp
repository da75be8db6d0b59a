/*
 * Exercises the CPU I/O registers in the $4200-$421F range and the general DMA trigger through
 * `machine_test`. Most accesses go through the CPU bus in bank $00, so they take the same path as
 * running code. `snes_read_io` and `snes_write_io` reach the registers directly. The cases cover
 * multiply and divide results, read-to-clear flags, NMITIMEN enables, timer targets, HVBJOY
 * polling, MDMAEN cycle charging with and without a clock hook, and how a running HDMA channel
 * stops general DMA on that channel. Clock state is split between `sys->master_clock` and
 * `ctx->master_clock`, and several tests move one and then let an I/O access bring the other up to
 * it.
 */
#include <cstring>

#include "tests/runtime/system/system_test_fixture.h"

namespace {

// Both helpers address bank $00, so register writes and reads go through the same mapping and
// open-bus handling as CPU code.
class cpu_io_test : public machine_test {
protected:
    void write(uint16_t address, uint8_t value) { snes_write8(ctx, 0x00, address, value); }
    uint8_t read(uint16_t address) { return snes_read8(ctx, 0x00, address); }
};

// Two 8-bit factors and their 16-bit product, read back low byte from $4216 and high byte from
// $4217.
struct multiply_case {
    uint8_t a;
    uint8_t b;
    uint16_t product;
};

TEST_F(cpu_io_test, multiply) {
    // 255 × 255 = 65025 = 0xFE01 fills both result bytes; 16 × 16 = 256 leaves the low byte zero.
    const multiply_case cases[] = {{0, 0, 0}, {1, 255, 255}, {255, 255, 0xFE01}, {16, 16, 256}, {200, 3, 600}};
    for (const auto& c : cases) {
        write(0x4202, c.a);
        write(0x4203, c.b);
        EXPECT_EQ(read(0x4216) | read(0x4217) << 8, c.product) << int(c.a) << "x" << int(c.b);
    }
}

struct divide_case {
    uint16_t dividend;
    uint8_t divisor;
    uint16_t quotient;
    uint16_t remainder;
};

// The dividend is written low byte then high byte, and writing the divisor to $4206 produces the
// result: quotient at $4214/$4215, remainder at $4216/$4217, the same pair multiply uses.
TEST_F(cpu_io_test, divide_including_by_zero) {
    // A zero divisor gives quotient 0xFFFF and returns the dividend as remainder, so 0x1234 / 0
    // reads back 0xFFFF and 0x1234.
    const divide_case cases[] = {
        {1000, 7, 142, 6}, {0xFFFF, 0xFF, 0x0101, 0}, {5, 10, 0, 5}, {0, 3, 0, 0},
        {0x1234, 0, 0xFFFF, 0x1234}, {0, 0, 0xFFFF, 0},
    };
    for (const auto& c : cases) {
        write(0x4204, uint8_t(c.dividend));
        write(0x4205, uint8_t(c.dividend >> 8));
        write(0x4206, c.divisor);
        // 1000 / 7: 7 × 142 = 994, leaving remainder 6; 0xFFFF / 0xFF = 0x0101 exactly.
        EXPECT_EQ(read(0x4214) | read(0x4215) << 8, c.quotient) << c.dividend << "/" << int(c.divisor);
        EXPECT_EQ(read(0x4216) | read(0x4217) << 8, c.remainder) << c.dividend << "/" << int(c.divisor);
    }
}

// Bit 7 of $4210 reports either `nmi_flag` or `in_vblank`, the low bits read 0x02 throughout, and
// each read clears whichever flag set bit 7, so the next read drops back to 0x02.
TEST_F(cpu_io_test, rdnmi_clears_on_read) {
    EXPECT_EQ(read(0x4210), 0x02);
    sys->nmi_flag = 1;
    EXPECT_EQ(read(0x4210), 0x82);
    EXPECT_EQ(read(0x4210), 0x02);
    sys->in_vblank = 1;
    EXPECT_EQ(read(0x4210), 0x82);
    EXPECT_EQ(sys->in_vblank, 0);
    EXPECT_EQ(read(0x4210), 0x02);
}

// HTIME = 50 with only the H-IRQ enable (bit 4) set; moving `ctx` one 1364-cycle line ahead passes
// dot 50, so TIMEUP reports 0x80 on the first read, and that read clears it.
TEST_F(cpu_io_test, timeup_reports_each_raised_irq_once) {
    write(0x4207, 50);
    write(0x4208, 0);
    write(0x4200, 0x10);
    ctx->master_clock = 1364;
    write(0x4202, 0);  // any I/O write catches the bus up
    EXPECT_EQ(read(0x4211), 0x80);
    EXPECT_EQ(read(0x4211), 0x00);
}

// 0xB1 sets the NMI, V-IRQ, H-IRQ and auto-joypad enables (bits 7, 5, 4, 0) that the checks below
// read back.
TEST_F(cpu_io_test, nmitimen_bits_and_clearing_a_pending_irq) {
    write(0x4200, 0xB1);
    EXPECT_EQ(sys->nmi_enable, 1);
    EXPECT_EQ(sys->virq_enable, 1);
    EXPECT_EQ(sys->hirq_enable, 1);
    EXPECT_EQ(sys->auto_joypad_enable, 1);
    sys->irq_flag = 1;
    sys->auto_joypad_busy = 100;
    // 0x10 keeps only H-IRQ, so a pending IRQ survives, while dropping bit 0 zeroes the
    // auto-joypad busy counter.
    write(0x4200, 0x10);
    EXPECT_EQ(sys->irq_flag, 1);  // one IRQ enable left: the flag stays
    EXPECT_EQ(sys->auto_joypad_busy, 0);
    // 0x80 leaves no IRQ enable at all, which clears the pending flag.
    write(0x4200, 0x80);
    EXPECT_EQ(sys->irq_flag, 0);
    EXPECT_EQ(sys->nmi_enable, 1);
}

// Only bit 0 of the high register counts: $4208 = 0xFF gives HTIME 0x134, 0xFE gives 0x034, and
// VTIME 0x56 with $420A = 0x03 gives 0x156.
TEST_F(cpu_io_test, timer_targets_take_bit_8_from_bit_0) {
    write(0x4207, 0x34);
    write(0x4208, 0xFF);
    EXPECT_EQ(sys->htime, 0x134);
    write(0x4208, 0xFE);
    EXPECT_EQ(sys->htime, 0x034);
    write(0x4209, 0x56);
    write(0x420A, 0x03);
    EXPECT_EQ(sys->vtime, 0x156);
}

TEST_F(cpu_io_test, vtimel_behind_the_beam_is_counted_on_visible_lines_only) {
    write(0x4200, 0x20);
    write(0x420A, 0);
    sys->vpos = 100;
    write(0x4209, 50);
    EXPECT_EQ(sys->vtime_behind_count, 1u);
    EXPECT_EQ(sys->vtime_behind_value, 50);
    EXPECT_EQ(sys->vtime_behind_line, 100);
    sys->vpos = 230;
    write(0x4209, 50);
    EXPECT_EQ(sys->vtime_behind_count, 1u);
    sys->vpos = 40;
    write(0x4209, 50);
    EXPECT_EQ(sys->vtime_behind_count, 1u);
}

TEST_F(cpu_io_test, hvbjoy_poll_moves_the_beam_only_for_generated_code) {
    // When `interp_active` is 0, each poll moves `hpos` on by 64 without touching `master_clock`:
    // 21 reads reach dot 1344.
    for (int i = 0; i < 21; i++) read(0x4212);
    EXPECT_EQ(sys->vpos, 0);
    EXPECT_EQ(sys->hpos, 1344);
    EXPECT_EQ(sys->master_clock, 0u);
    read(0x4212);
    EXPECT_EQ(sys->vpos, 1);
    EXPECT_EQ(sys->hpos, 44);
    interp_active = 1;
    read(0x4212);
    EXPECT_EQ(sys->hpos, 44);
}

TEST_F(cpu_io_test, hvbjoy_status_bits) {
    interp_active = 1;
    sys->vpos = 10;
    sys->hpos = 1023;
    EXPECT_EQ(read(0x4212), 0x00);
    sys->hpos = 1024;
    EXPECT_EQ(read(0x4212), 0x40);
    sys->vpos = 225;
    sys->hpos = 0;
    sys->auto_joypad_busy = 1;
    EXPECT_EQ(read(0x4212), 0x81);
}

TEST_F(cpu_io_test, hvbjoy_poll_reaches_vblank_and_starts_the_auto_read) {
    write(0x4200, 0x01);
    sys->vpos = 224;
    sys->hpos = 1364 - 64;
    EXPECT_EQ(read(0x4212) & 0x80, 0x80);
    EXPECT_EQ(sys->in_vblank, 1);
    EXPECT_EQ(sys->vpos, 225);
    EXPECT_EQ(read(0x4212) & 0x01, 0x01);  // the read from (225, 0) started it
    // The second poll moved the beam 64 more dots, which came off the busy count: 4224 − 64.
    EXPECT_EQ(sys->auto_joypad_busy, 4224 - 64);
}

// File-scope totals for `record_charge`, reset before the hook is installed so earlier tests leave
// nothing behind.
uint64_t charged_cost = 0;
uint64_t charged_when_moved = 0;  // the charge total when the byte first showed
// Adds each charge to the total and records the running total the first time the byte shows up in
// work RAM; that shows whether a byte's own cost is charged before or after it moves.
void record_charge(snes_system* sys, uint64_t cost) {
    charged_cost += cost;
    if (charged_when_moved == 0 && sys->wram[0x3000] == 0x99) charged_when_moved = charged_cost;
}

// WMADD points at $7E:3000. Mask 0x41 runs channel 0 (1 byte) and then channel 6 (count 0, so
// 65536 bytes). The expected total is the 12-cycle start plus, for each channel, 8 cycles of
// set-up and 8 cycles per byte.
TEST_F(cpu_io_test, mdmaen_charges_each_byte_with_its_transfer) {
    put_wram(0x0100, {0x99});
    snes_write(sys, 0x002181, 0x00);
    snes_write(sys, 0x002182, 0x30);
    snes_write(sys, 0x002183, 0x00);
    set_channel(0, 0x00, 0x80, 0x7E0100, 1);
    set_channel(6, 0x00, 0x80, 0x7E0100, 0);
    charged_cost = charged_when_moved = 0;
    snes_set_dma_clock_hook(record_charge);
    write(0x420B, 0x41);
    EXPECT_EQ(charged_cost, 12u + (8 + 8 * 1) + (8 + 8 * 65536));
    EXPECT_EQ(charged_when_moved, 12u + 8 + 8) << "start, channel set-up, then the byte with its time";
    EXPECT_EQ(wram[0x3000], 0x99);
}

// HDMA channel 1 runs a table of 40 lines; general DMA on it and on channel 0.
class dma_hdma_priority_test : public cpu_io_test {
protected:
    // Builds a table of 40 lines of 0x80, then one line of 0x0F and one of 0x80, then the
    // terminator. HDMA runs on channel 1 through $420C; channel 0 gets a 0x2000-byte WMDATA copy
    // to $7E:4000. The hook moves `ctx` along with each charge.
    void SetUp() override {
        cpu_io_test::SetUp();
        put_wram(0x0200, {40, 0x80, 1, 0x0F, 1, 0x80, 0});  // INIDISP table
        set_channel(1, 0x00, 0x00, 0x7E0200, 0);  // HDMA table at A1T; general DMA: 65,536 bytes
        write(0x420C, 0x02);
        set_channel(0, 0x00, 0x80, 0x7E1000, 0x2000);  // WMDATA, long enough to reach the next frame
        snes_write(sys, 0x002181, 0x00);
        snes_write(sys, 0x002182, 0x40);
        snes_write(sys, 0x002183, 0x00);
        snes_set_dma_clock_hook(dma_clock_to_context);
    }
    const dma_channel& channel(int n) const { return sys->dma->channels[n]; }
};

TEST_F(dma_hdma_priority_test, frame_start_stops_a_pending_general_dma_on_an_hdma_channel) {
    // Catching up to the VBlank line leaves the rest of the frame shorter than channel 0's 0x2000
    // × 8 cycles, so channel 0 is still running when the frame starts.
    snes_catch_up(sys, uint64_t(snes_vblank_line) * snes_line_cycles);
    ctx->master_clock = sys->master_clock;
    ASSERT_EQ(sys->vpos, snes_vblank_line);
    set_channel(2, 0x00, 0x80, 0x7E1000, 16);  // after the stopped channel
    // Mask 0x07 runs channels 0, 1 and 2 in order; the frame-start HDMA set-up stops channel 1
    // before it moves a byte, and only channels 0 and 2 add to the clock.
    write(0x420B, 0x07);
    EXPECT_EQ(channel(0).armed, 0);
    EXPECT_EQ(channel(0).a1t, 0x3000) << "channel 0 went on past the frame start";
    EXPECT_EQ(channel(1).armed, 0);
    EXPECT_EQ(channel(1).a1t, 0x0200) << "channel 1 moved nothing";
    EXPECT_EQ(channel(1).das, 0);
    EXPECT_EQ(channel(2).armed, 0);
    EXPECT_EQ(channel(2).a1t, 0x1010) << "the channel after it went on";
    EXPECT_EQ(ctx->master_clock - uint64_t(snes_vblank_line) * snes_line_cycles,
              12u + (8 + 8 * 0x2000) + (8 + 8 * 16))
        << "the stopped channel's bytes take no time";
}

TEST_F(dma_hdma_priority_test, a_running_table_stops_the_channels_dma_at_the_next_line_transfer) {
    // Line 10, 400 cycles in: the transfer at the HDMA point is 624 cycles away.
    snes_catch_up(sys, 10u * snes_line_cycles + 400);
    ctx->master_clock = sys->master_clock;
    // Of the 624 cycles before the transfer, 12 go to the start and 8 to set-up, leaving 604 / 8 =
    // 75 bytes, with one byte of slack either way for where the stop lands.
    write(0x420B, 0x02);
    const uint16_t moved = uint16_t(channel(1).a1t - 0x0200);
    EXPECT_EQ(channel(1).armed, 0);
    EXPECT_GE(moved, (624 - 12 - 8) / 8);
    EXPECT_LE(moved, (624 - 12 - 8) / 8 + 1);
    // DAS started at 0 (65536 bytes), so after 75 bytes it holds 0x10000 − 75 = 0xFFB5.
    EXPECT_EQ(channel(1).das, uint16_t(0x10000 - moved)) << "DAS keeps the progress";
}

TEST_F(dma_hdma_priority_test, a_finished_table_leaves_the_channels_dma_alone) {
    // The table ends after line 41's transfer: on line 100 the channel is free.
    snes_catch_up(sys, 100u * snes_line_cycles);
    ctx->master_clock = sys->master_clock;
    // A count of 100 replaces the 65536-byte count from `SetUp`, so a complete run ends exactly at
    // $0200 + 100.
    set_channel(1, 0x00, 0x00, 0x7E0200, 100);
    write(0x420B, 0x02);
    EXPECT_EQ(channel(1).a1t, 0x0200 + 100);
    EXPECT_EQ(channel(1).das, 0);
}

// No hook is installed here, so the bus timing takes the charge itself: 12 + 8 + 16 × 8 = 148
// cycles.
TEST_F(cpu_io_test, mdmaen_without_hook_runs_the_bus_timing) {
    set_channel(0, 0x00, 0x80, 0x7E0100, 16);
    write(0x420B, 0x01);
    EXPECT_EQ(sys->master_clock, 12u + 8 + 8 * 16);
    // An IRQ inside the cost ends the charge there.
    write(0x4207, 100);
    write(0x4208, 0);
    write(0x4200, 0x10);
    set_channel(0, 0x00, 0x80, 0x7E0100, 0);
    const uint64_t before = sys->master_clock;
    // A 65536-byte transfer would cost about half a million cycles, but the H-IRQ at dot 100 is
    // raised inside it, so the clock moves less than one line.
    write(0x420B, 0x01);
    EXPECT_EQ(sys->irq_flag, 1);
    EXPECT_LT(sys->master_clock - before, 1364u);
}

// With `dma_clock_to_context` installed, the whole charge of 12 + 8 + 65536 × 8 lands on `ctx`,
// and `sys` is brought level with it.
TEST_F(cpu_io_test, dma_clock_to_context_is_the_installed_hook) {
    snes_set_dma_clock_hook(dma_clock_to_context);
    set_channel(0, 0x00, 0x80, 0x7E0100, 0);
    ctx->master_clock = 100;
    write(0x420B, 0x01);
    EXPECT_EQ(ctx->master_clock, 100u + 12 + 8 + 8 * 65536);
    EXPECT_EQ(sys->master_clock, ctx->master_clock);
}

// Bit 7 of WRIO sets `wrio_latch`, and RDIO at $4213 reads back the bits written: 0xC0 and then
// 0x40.
TEST_F(cpu_io_test, wrio_and_rdio) {
    write(0x4201, 0xC0);
    EXPECT_EQ(sys->wrio_latch, 1);
    EXPECT_EQ(read(0x4213), 0xC0);
    write(0x4201, 0x40);
    EXPECT_EQ(sys->wrio_latch, 0);
    EXPECT_EQ(read(0x4213), 0x40);
}

// $4200 and $420B read as 0 through `snes_read_io`; writes to $420E and $4210 change nothing, so
// RDNMI still reads 0x02.
TEST_F(cpu_io_test, unlisted_registers_read_zero_and_ignore_writes) {
    EXPECT_EQ(snes_read_io(sys, 0x4200), 0);
    EXPECT_EQ(snes_read_io(sys, 0x420B), 0);
    snes_write_io(sys, 0x420E, 0xFF);
    snes_write_io(sys, 0x4210, 0xFF);
    EXPECT_EQ(snes_read_io(sys, 0x4210), 0x02);
}

}  // namespace
