/*
 * Exercises general DMA and HDMA in the `dma` unit. General transfers are armed with `set_channel`
 * and run by writing the channel mask to $420B through the CPU bus. HDMA cases call
 * `hdma_frame_init` once and then `hdma_run_line` once per scanline, or let the bus timing run
 * HDMA inline. The cases cover how each mode spreads bytes over B-bus offsets, a count of 0,
 * address stepping, channel order, register readback, the direct, repeat and indirect table forms,
 * enabling mid-frame and replaying from the display start. They also cover the 222-byte state
 * section and how the older 216-byte one is recognised.
 */
#include <cstring>

#include "persist/stream/state_stream.h"
#include "runtime/dma/hdma_replay.h"
#include "tests/runtime/system/system_test_fixture.h"

namespace {

class dma_test : public machine_test {
protected:
    // Bit n of the mask runs channel n.
    void run_general(uint8_t channels) { snes_write8(ctx, 0x00, 0x420B, channels); }

    // Filling all four APU input ports with one value shows which ports a transfer left untouched.
    void set_apu_ports(uint8_t value) { std::memset(sys->apu->port_in, value, 4); }
};

struct mode_case {
    uint8_t mode;
    uint8_t ports[4];  // port_in after bytes 1, 2, 3, 4 went to $2140 + offsets
};

// Bytes 1-4 go to $2140 plus each mode's offsets, and each port keeps the last byte written to it.
// Mode 0 sends all four to offset 0, so port 0 ends at 4. Mode 1 alternates offsets 0 and 1,
// giving 3 and 4. Mode 3 pairs them, 0,0,1,1, giving 2 and 4. Mode 4 uses all four ports.
TEST_F(dma_test, every_mode_spreads_its_unit_over_the_b_bus_offsets) {
    const mode_case cases[] = {
        {0, {4, 0xEE, 0xEE, 0xEE}}, {1, {3, 4, 0xEE, 0xEE}}, {2, {4, 0xEE, 0xEE, 0xEE}}, {3, {2, 4, 0xEE, 0xEE}},
        {4, {1, 2, 3, 4}},          {5, {3, 4, 0xEE, 0xEE}}, {6, {4, 0xEE, 0xEE, 0xEE}}, {7, {2, 4, 0xEE, 0xEE}},
    };
    put_wram(0x0100, {1, 2, 3, 4});
    for (const auto& c : cases) {
        set_apu_ports(0xEE);
        set_channel(0, c.mode, 0x40, 0x7E0100, 4);
        run_general(0x01);
        for (int port = 0; port < 4; port++)
            EXPECT_EQ(sys->apu->port_in[port], c.ports[port]) << "mode " << int(c.mode) << " port " << port;
        EXPECT_EQ(sys->dma->channels[0].unit_index, 0) << int(c.mode);
        EXPECT_EQ(sys->dma->channels[0].das, 0) << int(c.mode);
    }
}

TEST_F(dma_test, byte_count_zero_moves_65536_bytes) {
    // Adding i >> 8 makes each 256-byte page different, so a copy that wrapped early would fail
    // the comparison.
    for (uint32_t i = 0; i < 0x10000; i++) wram[0x10000 + i] = uint8_t(i * 13 + (i >> 8));
    std::memset(wram, 0, 0x10000);
    snes_write(sys, 0x002181, 0);
    snes_write(sys, 0x002182, 0);
    snes_write(sys, 0x002183, 0);
    // Count 0 moves 65536 bytes from $7F:0000 to WMDATA at 0, copying the upper 64 KiB of work RAM
    // onto the lower 64 KiB.
    set_channel(2, 0x00, 0x80, 0x7F0000, 0);
    run_general(0x04);
    EXPECT_EQ(std::memcmp(wram, wram + 0x10000, 0x10000), 0);
    EXPECT_EQ(sys->wram_port, 0x10000u);
    const dma_channel& ch = sys->dma->channels[2];
    EXPECT_EQ(ch.a1t, 0x0000);  // wrapped within the bank
    EXPECT_EQ(ch.a1b, 0x7F);
    EXPECT_EQ(ch.armed, 0);
    EXPECT_EQ(sys->dma->active, 0);
    EXPECT_EQ(sys->dma->wait_cycles, 0u);
}

struct step_case {
    uint8_t dmap;
    uint16_t start;
    uint16_t end;
};

// DMAP bit 4 decrements and bit 3 fixes the address; bit 3 wins over bit 4. Four bytes move the
// address by 4 within the bank, so decrementing from 0x0001 wraps to 0xFFFD and the bank stays
// $7E.
TEST_F(dma_test, address_steps_fixed_increment_and_decrement) {
    const step_case cases[] = {
        {0x00, 0x0200, 0x0204},  // increment
        {0x10, 0x0200, 0x01FC},  // decrement
        {0x08, 0x0200, 0x0200},  // fixed
        {0x18, 0x0200, 0x0200},  // fixed wins over decrement
        {0x10, 0x0001, 0xFFFD},  // wraps in the bank
    };
    for (const auto& c : cases) {
        set_channel(1, c.dmap, 0x80, 0x7E0000 | c.start, 4);
        run_general(0x02);
        EXPECT_EQ(sys->dma->channels[1].a1t, c.end) << std::hex << int(c.dmap);
        EXPECT_EQ(sys->dma->channels[1].a1b, 0x7E);
    }
}

// Reading $0302, $0301 and $0300 into ascending WMDATA addresses leaves the bytes reversed at
// $4000.
TEST_F(dma_test, decrementing_transfer_reads_backwards) {
    put_wram(0x0300, {0x10, 0x20, 0x30});
    snes_write(sys, 0x002181, 0x00);
    snes_write(sys, 0x002182, 0x40);
    snes_write(sys, 0x002183, 0x00);
    set_channel(0, 0x10, 0x80, 0x7E0302, 3);
    run_general(0x01);
    EXPECT_EQ(wram[0x4000], 0x30);
    EXPECT_EQ(wram[0x4001], 0x20);
    EXPECT_EQ(wram[0x4002], 0x10);
}

// Mask 0x28 runs channels 3 and 5; channel 3 runs first whichever was set up first, so its two
// bytes come before channel 5's three.
TEST_F(dma_test, channels_run_in_order_each_to_completion) {
    put_wram(0x0500, {0xA1, 0xA2});
    put_wram(0x0600, {0xB1, 0xB2, 0xB3});
    snes_write(sys, 0x002181, 0x00);
    snes_write(sys, 0x002182, 0x50);
    snes_write(sys, 0x002183, 0x00);
    set_channel(5, 0x00, 0x80, 0x7E0600, 3);
    set_channel(3, 0x00, 0x80, 0x7E0500, 2);
    run_general(0x28);
    const uint8_t expected[] = {0xA1, 0xA2, 0xB1, 0xB2, 0xB3};
    EXPECT_EQ(std::memcmp(wram + 0x5000, expected, sizeof expected), 0);
}

// DMAP bit 7 reverses the direction: bytes are read from WMDATA ($2180, the work RAM at $0700) and
// written to $7E:0800.
TEST_F(dma_test, b_to_a_transfer_reads_the_b_bus) {
    put_wram(0x0700, {0x61, 0x62});
    snes_write(sys, 0x002181, 0x00);
    snes_write(sys, 0x002182, 0x07);
    snes_write(sys, 0x002183, 0x00);
    set_channel(0, 0x80, 0x80, 0x7E0800, 2);
    run_general(0x01);
    EXPECT_EQ(wram[0x0800], 0x61);
    EXPECT_EQ(wram[0x0801], 0x62);
}

// At power-on, registers 0-B and F of a channel read 0xFF and C-E read 0. Writing $43xF reads back
// at $43xB, so the two share one byte. Writes to $43xC are dropped.
TEST_F(dma_test, registers_read_back_and_power_on_as_ff) {
    for (uint16_t reg = 0; reg <= 0xB; reg++) EXPECT_EQ(dma_reg_read(sys->dma, 0x4370 | reg), 0xFF) << reg;
    EXPECT_EQ(dma_reg_read(sys->dma, 0x437F), 0xFF);
    for (uint16_t reg : {0xC, 0xD, 0xE}) EXPECT_EQ(dma_reg_read(sys->dma, 0x4370 | reg), 0x00) << reg;
    snes_write(sys, 0x004320, 0xE5);
    EXPECT_EQ(snes_read(sys, 0x004320), 0xE5);
    snes_write8(ctx, 0x00, 0x432F, 0x3C);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x432B), 0x3C);
    snes_write(sys, 0x00432C, 0x77);  // ignored
    EXPECT_EQ(snes_read(sys, 0x00432C), 0x00);
}

// HDMA through WMDATA: each unit byte lands at the next work-RAM port address.
class hdma_test : public dma_test {
protected:
    // WMADD is set to $6000, so `written` counts how many bytes HDMA sent to WMDATA.
    void SetUp() override {
        dma_test::SetUp();
        snes_write(sys, 0x002181, 0x00);
        snes_write(sys, 0x002182, 0x60);
        snes_write(sys, 0x002183, 0x00);
    }
    uint32_t written() const { return sys->wram_port - 0x6000; }
    // Enables channels in the DMA unit directly instead of through a $420C write.
    void enable(uint8_t mask) { dma_start(sys->dma, mask, true); }
};

// An entry without bit 7 writes once and then waits out its line count: 3 lines of $AA, 2 lines of
// $BB, then the terminator, giving the 1,1,1,2,2,2,2 counts.
TEST_F(hdma_test, direct_table_writes_only_on_each_entrys_first_line) {
    put_wram(0x1000, {0x03, 0xAA, 0x02, 0xBB, 0x00});
    set_channel(0, 0x00, 0x80, 0x7E1000, 0);
    enable(0x01);
    hdma_frame_init(sys->dma);
    const uint32_t expected_count[] = {1, 1, 1, 2, 2, 2, 2};
    for (uint32_t line = 0; line < 7; line++) {
        hdma_run_line(sys->dma);
        EXPECT_EQ(written(), expected_count[line]) << "line " << line;
    }
    EXPECT_EQ(wram[0x6000], 0xAA);
    EXPECT_EQ(wram[0x6001], 0xBB);
    EXPECT_EQ(sys->dma->channels[0].hdma_terminated, 1);
}

// 0x83 repeats for 3 lines and writes a new byte on each ($11, $22, $33); 0x01 adds $44 on one
// line, so six lines give four bytes.
TEST_F(hdma_test, repeat_entry_writes_every_line) {
    put_wram(0x1000, {0x83, 0x11, 0x22, 0x33, 0x01, 0x44, 0x00});
    set_channel(0, 0x00, 0x80, 0x7E1000, 0);
    enable(0x01);
    hdma_frame_init(sys->dma);
    for (int line = 0; line < 6; line++) hdma_run_line(sys->dma);
    ASSERT_EQ(written(), 4u);
    const uint8_t expected[] = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(std::memcmp(wram + 0x6000, expected, sizeof expected), 0);
}

// DMAP 0x41 sets indirect mode (bit 6) with mode 1 pairs. The entry gives 2 repeated lines and the
// address $2000, low byte first. `hdma_frame_init` already loads that address into DAS.
TEST_F(hdma_test, indirect_entry_reads_its_data_from_the_indirect_address) {
    put_wram(0x1000, {0x82, 0x00, 0x20, 0x00});  // repeat 2 lines, data at $7E:2000
    put_wram(0x2000, {0xC1, 0xC2, 0xC3, 0xC4});
    set_channel(1, 0x41, 0x80, 0x7E1000, 0);  // indirect, mode 1: $80, $81
    snes_write(sys, 0x004317, 0x7E);          // indirect bank
    enable(0x02);
    hdma_frame_init(sys->dma);
    EXPECT_EQ(sys->dma->channels[1].das, 0x2000);
    hdma_run_line(sys->dma);
    // Mode 1 sends $C1 to WMDATA and $C2 to the port's low byte.
    EXPECT_EQ(wram[0x6000], 0xC1);
    // The second byte lands in WMADDL, which moves the port's low byte to $C2; DAS advances by 2
    // for each line.
    EXPECT_EQ(sys->wram_port, 0x60C2u);
    EXPECT_EQ(sys->dma->channels[1].das, 0x2002);
    hdma_run_line(sys->dma);
    EXPECT_EQ(wram[0x60C2], 0xC3);
    EXPECT_EQ(sys->wram_port, 0x60C4u);
}

// A $420C write mid-frame only marks the channel pending; the next line loads the table (NTRL
// 0x81) without writing, and the two lines after that write $5A and $5B.
TEST_F(hdma_test, channel_enabled_mid_frame_loads_its_table_on_the_next_line) {
    put_wram(0x1000, {0x81, 0x5A, 0x81, 0x5B, 0x00});
    set_channel(3, 0x00, 0x80, 0x7E1000, 0);
    hdma_frame_init(sys->dma);  // channel 3 still off
    snes_write8(ctx, 0x00, 0x420C, 0x08);
    EXPECT_EQ(hdma_init_pending_get(sys->dma), 0x08);
    EXPECT_EQ(hdmaen_last, 0x08);
    hdma_run_line(sys->dma);
    EXPECT_EQ(written(), 0u);
    EXPECT_EQ(hdma_init_pending_get(sys->dma), 0);
    EXPECT_EQ(sys->dma->channels[3].ntrl, 0x81);
    hdma_run_line(sys->dma);
    hdma_run_line(sys->dma);
    EXPECT_EQ(written(), 2u);
    EXPECT_EQ(wram[0x6000], 0x5A);
    EXPECT_EQ(wram[0x6001], 0x5B);
    // Disabling clears a pending load; re-enabling an enabled channel does not set one.
    snes_write8(ctx, 0x00, 0x420C, 0x00);
    snes_write8(ctx, 0x00, 0x420C, 0x08);
    snes_write8(ctx, 0x00, 0x420C, 0x08);
    EXPECT_EQ(hdma_init_pending_get(sys->dma), 0x08);
}

// The replay after the frame starts from the display start that the bus
// timing takes at line 0, whatever the CPU wrote later; a channel turned off
// and on again during the display loads the table the CPU left; afterwards
// every channel holds what the CPU wrote.
TEST_F(hdma_test, replay_starts_from_the_display_start_and_leaves_the_cpu_writes) {
    // Both tables run one line; the second table at $1100 only becomes reachable through the A1T
    // high-byte writes below.
    put_wram(0x1000, {0x01, 0xA1, 0x00});
    put_wram(0x1100, {0x01, 0xB1, 0x00});
    set_channel(0, 0x00, 0x80, 0x7E1000, 0);
    set_channel(1, 0x00, 0x80, 0x7E1000, 0);
    enable(0x03);
    snes_set_hdma_inline(sys, false);
    snes_catch_up(sys, sys->master_clock + snes_frame_cycles);
    ASSERT_EQ(sys->vpos, 0);
    ASSERT_EQ(written(), 0u);
    // During the display: both tables moved for the next frame, HDMA off.
    snes_write(sys, 0x4303, 0x11);
    snes_write(sys, 0x4313, 0x11);
    snes_write8(ctx, 0x00, 0x420C, 0x00);

    // The replay restores the display start, so both channels run the $1000 table and write $A1 on
    // the first line.
    hdma_replay replay = hdma_replay_begin(sys->dma);
    hdma_run_line(sys->dma);
    EXPECT_EQ(written(), 2u);
    EXPECT_EQ(wram[0x6000], 0xA1);
    EXPECT_EQ(wram[0x6001], 0xA1);
    // Turning channel 1 off and on again makes it load the table address the CPU left, $1100, on
    // the next line, which then writes $B1.
    hdma_replay_hdmaen(sys->dma, &replay, 0x01);
    hdma_replay_hdmaen(sys->dma, &replay, 0x03);
    hdma_run_line(sys->dma);  // channel 1 loads its table
    hdma_run_line(sys->dma);
    EXPECT_EQ(written(), 3u);
    EXPECT_EQ(wram[0x6002], 0xB1);
    hdma_replay_end(sys->dma, replay);

    for (int n = 0; n < 2; n++) {
        EXPECT_EQ(sys->dma->channels[n].a1t, 0x1100) << "channel " << n;
        EXPECT_EQ(sys->dma->channels[n].hdma_enabled, 0) << "channel " << n;
    }
    // The display start stays for another drawing of the same frame.
    EXPECT_EQ(sys->dma->display_start.enabled, 0x03);
    EXPECT_EQ(sys->dma->display_start.channels[0].a1t, 0x1000);
}

TEST_F(hdma_test, inline_hdma_runs_at_the_hdma_point_of_visible_lines) {
    put_wram(0x1000, {0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
    set_channel(0, 0x00, 0x80, 0x7E1000, 0);
    enable(0x01);
    hdma_frame_init(sys->dma);
    snes_set_hdma_inline(sys, true);
    snes_catch_up(sys, 1364 * 3 + 1023);
    EXPECT_EQ(written(), 3u);
    snes_catch_up(sys, 1364 * 3 + 1024);
    EXPECT_EQ(written(), 4u);
    snes_set_hdma_inline(sys, false);
    snes_catch_up(sys, 1364 * 10);
    EXPECT_EQ(written(), 4u);
}

// The section holds the 208 bytes of the channel array as they are in memory, then two zero bytes,
// `wait_cycles` as four little-endian bytes, the `active` byte and zero padding, for 222 bytes in
// all.
TEST_F(dma_test, state_section_round_trips_in_222_bytes) {
    set_channel(4, 0x41, 0x18, 0x123456, 0x789A);
    sys->dma->wait_cycles = 0x01020304;
    sys->dma->active = 1;
    uint8_t buffer[dma_section_size] = {};
    state_buffer_stream out = state_buffer_stream_make(buffer, sizeof buffer, 0, true);
    dma_serialize(sys->dma, &out.ops);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(out.position, dma_section_size);
    EXPECT_EQ(std::memcmp(buffer, sys->dma->channels, 208), 0);
    const uint8_t tail[] = {0, 0, 4, 3, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer + 208, tail, sizeof tail), 0);

    dma_channel saved[8];
    std::memcpy(saved, sys->dma->channels, sizeof saved);
    // `dma_init` clears the unit, so reading the section back must restore every channel byte,
    // `wait_cycles` and `active`.
    dma_init(sys->dma);
    state_buffer_stream in = state_buffer_stream_make(buffer, sizeof buffer, 0, false);
    dma_serialize(sys->dma, &in.ops);
    EXPECT_EQ(std::memcmp(saved, sys->dma->channels, sizeof saved), 0);
    EXPECT_EQ(sys->dma->wait_cycles, 0x01020304u);
    EXPECT_EQ(sys->dma->active, 1);
}

// In the 216-byte layout, bytes 208-209 hold `wait_cycles` (0x44, 0x33 → 0x3344) and byte 212
// holds `active`. The reader picks that layout when a PPU chunk header starts at byte 216, and
// stops there.
TEST_F(dma_test, old_216_byte_section_is_recognised_by_the_chunk_after_it) {
    std::vector<uint8_t> state(216 + 8);
    for (int i = 0; i < 208; i++) state[i] = uint8_t(i);
    state[208] = 0x44;
    state[209] = 0x33;
    state[212] = 7;  // any non-zero flag reads as 1
    const uint8_t ppu_head[] = {'P', 'P', 'U', '0', 0x60, 0x04, 0x01, 0x00};
    std::memcpy(state.data() + 216, ppu_head, 8);
    state_buffer_stream in = state_buffer_stream_make(state.data(), state.size(), 0, false);
    dma_serialize(sys->dma, &in.ops);
    EXPECT_EQ(in.position, 216u);
    EXPECT_EQ(std::memcmp(sys->dma->channels, state.data(), 208), 0);
    EXPECT_EQ(sys->dma->wait_cycles, 0x3344u);
    EXPECT_EQ(sys->dma->active, 1);

    // Without the marker the same bytes are a current section.
    state[216] = 'X';
    state.resize(216 + 8 + 8);
    state_buffer_stream current = state_buffer_stream_make(state.data(), state.size(), 0, false);
    dma_serialize(sys->dma, &current.ops);
    EXPECT_EQ(current.position, 222u);
}

}  // namespace
