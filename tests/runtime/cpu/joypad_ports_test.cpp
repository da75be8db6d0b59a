#include "persist/stream/state_stream.h"
#include "tests/runtime/system/system_test_fixture.h"

namespace {

// Bit layout of a button word: B in bit 0 through R in bit 11; the top four bits are never
// buttons.
constexpr uint16_t B = 1 << 0, Y = 1 << 1, SELECT = 1 << 2, START = 1 << 3, UP = 1 << 4, DOWN = 1 << 5,
                   LEFT = 1 << 6, RIGHT = 1 << 7, A = 1 << 8, X = 1 << 9, L = 1 << 10, R = 1 << 11;

class joypad_test : public machine_test {
protected:
    // Reads a 16-bit register pair, low byte from the even address and high byte from the next.
    uint16_t reg_word(uint16_t even_address) {
        return uint16_t(snes_read_io(sys, even_address) | snes_read_io(sys, even_address + 1) << 8);
    }
    // Seat buttons as a seat index: seat n presses bit n, plus B on every seat.
    void give_every_seat_its_number() {
        // Seat 2, for example, gets B | 1 << 3 = 0x0009, so every seat's word is different and
        // non-zero.
        for (int seat = 0; seat < 8; seat++) joypad_set_port(seat, uint16_t(B | 1 << (seat + 1)));
    }
};

// Up and Down together are both dropped, so UP | DOWN | LEFT | A leaves LEFT | A; on port 1 Left
// and Right cancel and bits 12-15 are removed, leaving only UP.
TEST_F(joypad_test, opposite_directions_cancel) {
    joypad_set_port(0, UP | DOWN | LEFT | A);
    EXPECT_EQ(sys->pad1_buttons, LEFT | A);
    joypad_set_port(1, LEFT | RIGHT | UP | 0xF000);
    EXPECT_EQ(sys->pad2_buttons, UP);
    EXPECT_EQ(joypad.seat_buttons[1], UP);
}

// The 16 bits are reversed: B (bit 0) goes to bit 15 (0x8000), A (bit 8) to bit 7 (0x0080), and R
// (bit 11) to bit 4; all twelve buttons give 0xFFF0.
TEST_F(joypad_test, register_form_reverses_the_word) {
    EXPECT_EQ(joypad_word_to_reg(B), 0x8000);
    EXPECT_EQ(joypad_word_to_reg(A), 0x0080);
    EXPECT_EQ(joypad_word_to_reg(R), 0x0010);
    EXPECT_EQ(joypad_word_to_reg(RIGHT), 0x0100);
    EXPECT_EQ(joypad_word_to_reg(uint16_t(B | Y | SELECT | START | UP | DOWN | LEFT | RIGHT | A | X | L | R)), 0xFFF0);
}

// With no multitap, $4218-$421B follow ports 0 and 1 directly: B makes $4219 = 0x80, A | X makes
// $421A = 0x80 | 0x40, and $421C-$421F stay 0.
TEST_F(joypad_test, without_multitap_joy1_and_joy2_read_live) {
    joypad_set_port(0, B);
    EXPECT_EQ(snes_read_io(sys, 0x4219), 0x80);
    EXPECT_EQ(snes_read_io(sys, 0x4218), 0x00);
    joypad_set_port(1, A | X);
    EXPECT_EQ(snes_read_io(sys, 0x421A), 0xC0);
    for (uint16_t address = 0x421C; address <= 0x421F; address++) EXPECT_EQ(snes_read_io(sys, address), 0);
    joypad_set_port(0, START);  // no latch in between: the new word shows at once
    EXPECT_EQ(reg_word(0x4218), joypad_word_to_reg(START));
}

// Writing 1 then 0 to $4016 latches the word; 16 reads return bits 0 to 15 in order, after which
// reads return 1 and the count stops at 16.
TEST_F(joypad_test, serial_reads_after_a_strobe_then_ones) {
    joypad_set_port(0, B | START | R);
    snes_write_io(sys, 0x4016, 1);
    snes_write_io(sys, 0x4016, 0);
    joypad_set_port(0, 0);  // the latch keeps what the strobe saw
    uint16_t got = 0;
    for (int i = 0; i < 16; i++) got |= uint16_t((snes_read_io(sys, 0x4016) & 1) << i);
    EXPECT_EQ(got, B | START | R);
    EXPECT_EQ(sys->joy_serial_count[0], 16);
    for (int i = 0; i < 3; i++) EXPECT_EQ(snes_read_io(sys, 0x4016), 0x01);
    EXPECT_EQ(sys->joy_serial_count[0], 16);
}

// While the strobe is held at 1, each read shows the live B button and the serial position does
// not advance.
TEST_F(joypad_test, held_strobe_reads_the_live_b_button) {
    snes_write_io(sys, 0x4016, 1);
    joypad_set_port(1, B);
    EXPECT_EQ(snes_read_io(sys, 0x4017), 0x01);
    EXPECT_EQ(snes_read_io(sys, 0x4017), 0x01);
    joypad_set_port(1, Y);
    EXPECT_EQ(snes_read_io(sys, 0x4017), 0x00);
    EXPECT_EQ(joypad.serial_pos[2], 0);
}

// The strobe works the same through the CPU bus; Y is bit 1, so the first read gives 0 and the
// second gives 1.
TEST_F(joypad_test, cpu_write_to_4016_strobes) {
    joypad_set_port(0, Y);
    snes_write8(ctx, 0x00, 0x4016, 1);
    snes_write8(ctx, 0x00, 0x4016, 0);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x4016) & 1, 0);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x4016) & 1, 1);
}

// The auto-read fills the latch and leaves the serial count at 16, so a following $4016 read
// already returns 1.
TEST_F(joypad_test, auto_read_latches_and_moves_serial_past_the_end) {
    joypad_set_port(0, X);
    joypad_auto_read(sys);
    EXPECT_EQ(joypad.latched[0], X);
    EXPECT_EQ(joypad.auto_valid, 1);
    EXPECT_EQ(sys->joy_serial_latch[0], X);
    EXPECT_EQ(sys->joy_serial_count[0], 16);
    EXPECT_EQ(snes_read_io(sys, 0x4016), 0x01);
}

TEST_F(joypad_test, auto_read_runs_at_line_225_when_enabled) {
    snes_write_io(sys, 0x4200, 0x01);
    joypad_set_port(0, L);
    snes_timing_advance(sys, 1364 * 225, false);  // also without events
    EXPECT_EQ(sys->vpos, 225);
    EXPECT_EQ(joypad.auto_valid, 0);
    snes_timing_advance(sys, 1, false);
    EXPECT_EQ(joypad.latched[0], L);
    EXPECT_EQ(sys->auto_joypad_busy, 4224 - 1);
    EXPECT_EQ(snes_read_io(sys, 0x4212) & 0x01, 0x01);
    snes_write_io(sys, 0x4200, 0x00);
    EXPECT_EQ(sys->auto_joypad_busy, 0);
}

// One multitap choice: both tap flags, the WRIO value written, the expected seat count and the
// seat on each [port][line], where −1 means no seat.
struct seat_case {
    bool tap1;
    bool tap2;
    uint8_t wrio;
    int seats;
    int index[2][2];  // [port][line]
};

TEST_F(joypad_test, seat_tables_of_every_multitap_choice) {
    const seat_case cases[] = {
        {false, false, 0xC0, 2, {{0, -1}, {1, -1}}}, {false, false, 0x00, 2, {{0, -1}, {1, -1}}},
        {true, false, 0xC0, 5, {{0, 1}, {4, -1}}},   {true, false, 0x00, 5, {{2, 3}, {4, -1}}},
        {false, true, 0xC0, 5, {{0, -1}, {1, 2}}},   {false, true, 0x00, 5, {{0, -1}, {3, 4}}},
        {true, true, 0xC0, 8, {{0, 1}, {4, 5}}},     {true, true, 0x00, 8, {{2, 3}, {6, 7}}},
        {true, true, 0x40, 8, {{0, 1}, {6, 7}}},     {true, true, 0x80, 8, {{2, 3}, {4, 5}}},
    };
    for (const auto& c : cases) {
        joypad_set_multitap(0, c.tap1);
        joypad_set_multitap(1, c.tap2);
        snes_write_io(sys, 0x4201, c.wrio);
        EXPECT_EQ(joypad_seat_count(), c.seats);
        // RDIO reflects only WRIO bits 6 and 7 of what was written.
        EXPECT_EQ(snes_read_io(sys, 0x4213), c.wrio & 0xC0);
        for (int port = 0; port < 2; port++)
            for (int line = 0; line < 2; line++)
                EXPECT_EQ(joypad_seat_index(port, line), c.index[port][line])
                    << c.tap1 << c.tap2 << " wrio " << int(c.wrio) << " port " << port << " line " << line;
        // The auto-read registers show the seats of the table.
        give_every_seat_its_number();
        joypad_auto_read(sys);
        for (int port = 0; port < 2; port++) {
            for (int line = 0; line < 2; line++) {
                const int seat = c.index[port][line];
                const uint16_t expected = seat < 0 ? 0 : joypad_word_to_reg(uint16_t(B | 1 << (seat + 1)));
                const bool any_tap = c.tap1 || c.tap2;
                const uint16_t address = uint16_t(0x4218 + 2 * (line * 2 + port));
                if (any_tap) {
                    EXPECT_EQ(reg_word(address), expected) << "port " << port << " line " << line;
                }
            }
        }
    }
}

// With the tap on port 2, WRIO bit 7 set puts seats 1 and 2 on its lines and bit 7 clear puts
// seats 3 and 4 there.
TEST_F(joypad_test, multitap_on_port_two_shows_seats_one_two_then_three_four) {
    joypad_set_multitap(1, true);
    give_every_seat_its_number();
    snes_write_io(sys, 0x4201, 0x80);
    joypad_auto_read(sys);
    EXPECT_EQ(reg_word(0x421A), joypad_word_to_reg(uint16_t(B | 1 << 2)));  // seat 1
    EXPECT_EQ(reg_word(0x421E), joypad_word_to_reg(uint16_t(B | 1 << 3)));  // seat 2
    snes_write_io(sys, 0x4201, 0x00);
    joypad_auto_read(sys);
    EXPECT_EQ(reg_word(0x421A), joypad_word_to_reg(uint16_t(B | 1 << 4)));  // seat 3
    EXPECT_EQ(reg_word(0x421E), joypad_word_to_reg(uint16_t(B | 1 << 5)));  // seat 4
}

// A multitap port reads from the auto-read latch, so the registers stay 0 before any auto-read
// even with B held.
TEST_F(joypad_test, multitap_registers_read_zero_before_the_first_auto_read) {
    joypad_set_multitap(0, true);
    joypad_set_port(0, B);
    EXPECT_EQ(reg_word(0x4218), 0);
}

TEST_F(joypad_test, multitap_serial_lines_and_the_17th_bit) {
    joypad_set_multitap(0, true);
    snes_write_io(sys, 0x4201, 0x40);
    joypad_set_port(0, B);   // line 0
    joypad_set_port(1, Y);   // line 1
    snes_write_io(sys, 0x4016, 1);
    EXPECT_EQ(snes_read_io(sys, 0x4016), 0x02);  // the multitap announces itself on line 1
    snes_write_io(sys, 0x4016, 0);
    EXPECT_EQ(snes_read_io(sys, 0x4016), 0x01);  // bit 0: B on seat 0, nothing on seat 1
    EXPECT_EQ(snes_read_io(sys, 0x4016), 0x02);  // bit 1: Y on seat 1
    for (int i = 2; i < 16; i++) EXPECT_EQ(snes_read_io(sys, 0x4016), 0x00) << i;
    EXPECT_EQ(snes_read_io(sys, 0x4016), 0x03);  // 17th: both seats connected
    EXPECT_EQ(snes_read_io(sys, 0x4016), 0x03);  // then ones
    // Port 2 without a multitap has one seat (4) on line 0.
    EXPECT_EQ(joypad_seat_index(1, 0), 4);
}

TEST_F(joypad_test, the_17th_bit_is_the_connected_flag_on_a_multitap_port) {
    joypad_set_multitap(1, true);
    snes_write_io(sys, 0x4201, 0x80);
    joypad.seat_connected[2] = 0;
    snes_write_io(sys, 0x4016, 1);
    snes_write_io(sys, 0x4016, 0);
    for (int i = 0; i < 16; i++) snes_read_io(sys, 0x4017);
    EXPECT_EQ(snes_read_io(sys, 0x4017), 0x01);  // seat 1 connected, seat 2 not
    // A port without a multitap reads 1 after 16 bits.
    for (int i = 0; i < 16; i++) snes_read_io(sys, 0x4016);
    EXPECT_EQ(snes_read_io(sys, 0x4016), 0x01);
}

// Reset clears button words and marks every seat connected again, but keeps both tap choices;
// ports other than 0 and 1 read as untapped and can't be set, so the seat count stays 8.
TEST_F(joypad_test, reset_keeps_the_multitap_choice) {
    joypad_set_multitap(0, true);
    joypad_set_multitap(1, true);
    joypad_set_port(7, A);
    joypad.seat_connected[6] = 0;
    joypad_reset();
    EXPECT_TRUE(joypad_multitap_on(0));
    EXPECT_TRUE(joypad_multitap_on(1));
    EXPECT_EQ(joypad.seat_buttons[7], 0);
    for (int seat = 0; seat < 8; seat++) EXPECT_EQ(joypad.seat_connected[seat], 1) << seat;
    EXPECT_FALSE(joypad_multitap_on(2));
    joypad_set_multitap(5, true);  // ignored
    EXPECT_EQ(joypad_seat_count(), 8);
}

struct multitap_text_case {
    const char* text;
    int result;
    bool port1;
    bool port2;
};

// Recognised words give 1, an empty or null text gives 0, and anything else gives −1; matching is
// exact, so "Port1" and "both " fail, and on 0 or −1 the outputs stay false.
TEST_F(joypad_test, snes_multitap_values) {
    const multitap_text_case cases[] = {
        {"off", 1, false, false},  {"none", 1, false, false}, {"0", 1, false, false}, {"port1", 1, true, false},
        {"1", 1, true, false},     {"port2", 1, false, true}, {"2", 1, false, true},  {"both", 1, true, true},
        {"8", 1, true, true},      {"", 0, false, false},     {nullptr, 0, false, false}, {"3", -1, false, false},
        {"Port1", -1, false, false}, {"both ", -1, false, false},
    };
    for (const auto& c : cases) {
        bool port1 = false;
        bool port2 = false;
        EXPECT_EQ(joypad_parse_multitap(c.text, &port1, &port2), c.result) << (c.text ? c.text : "(null)");
        EXPECT_EQ(port1, c.port1) << (c.text ? c.text : "(null)");
        EXPECT_EQ(port2, c.port2) << (c.text ? c.text : "(null)");
    }
}

// Text that gives 0 or −1 leaves the current tap choice as it was, which is why port 2 is still
// tapped after "sideways", "" and null.
TEST_F(joypad_test, snes_multitap_values_are_applied_to_both_ports) {
    joypad_apply_multitap("8");
    EXPECT_TRUE(joypad_multitap_on(0));
    EXPECT_TRUE(joypad_multitap_on(1));
    EXPECT_EQ(joypad_seat_count(), 8);
    joypad_apply_multitap("port2");
    EXPECT_FALSE(joypad_multitap_on(0));
    EXPECT_TRUE(joypad_multitap_on(1));
    joypad_apply_multitap("sideways");  // not understood: unchanged
    joypad_apply_multitap("");
    joypad_apply_multitap(nullptr);
    EXPECT_FALSE(joypad_multitap_on(0));
    EXPECT_TRUE(joypad_multitap_on(1));
    joypad_apply_multitap("off");
    EXPECT_EQ(joypad_seat_count(), 2);
}

struct multitap_seat_case {
    const char* text;
    int seats;
    int index[2][2];  // [port][line] with WRIO bits 6 and 7 set
};

// With WRIO at 0xC0, each accepted text gives the same seats as the matching tap flags in the
// table above, and applying it marks every one of those seats connected.
TEST_F(joypad_test, seat_table_of_every_snes_multitap_value) {
    const multitap_seat_case cases[] = {
        {"off", 2, {{0, -1}, {1, -1}}},  {"none", 2, {{0, -1}, {1, -1}}}, {"0", 2, {{0, -1}, {1, -1}}},
        {"port1", 5, {{0, 1}, {4, -1}}}, {"1", 5, {{0, 1}, {4, -1}}},     {"port2", 5, {{0, -1}, {1, 2}}},
        {"2", 5, {{0, -1}, {1, 2}}},     {"both", 8, {{0, 1}, {4, 5}}},   {"8", 8, {{0, 1}, {4, 5}}},
    };
    snes_write_io(sys, 0x4201, 0xC0);
    for (const auto& c : cases) {
        joypad_apply_multitap(c.text);
        EXPECT_EQ(joypad_seat_count(), c.seats) << c.text;
        for (int port = 0; port < 2; port++)
            for (int line = 0; line < 2; line++)
                EXPECT_EQ(joypad_seat_index(port, line), c.index[port][line]) << c.text << " " << port << line;
        for (int seat = 0; seat < c.seats; seat++) EXPECT_EQ(joypad.seat_connected[seat], 1) << c.text << seat;
    }
}

// The record is 58 bytes; R held on seat 3 shows up at bytes 6 and 7, low byte first.
TEST_F(joypad_test, record_is_58_bytes_in_the_state) {
    joypad_set_port(3, R);
    uint8_t buffer[58] = {};
    state_buffer_stream out = state_buffer_stream_make(buffer, sizeof buffer, 0, true);
    joypad_serialize(&out.ops);
    EXPECT_EQ(out.position, 58u);
    EXPECT_EQ(buffer[6], uint8_t(R));
    EXPECT_EQ(buffer[7], uint8_t(R >> 8));
    joypad_serialize(nullptr);  // no stream: nothing happens
}

}  // namespace
