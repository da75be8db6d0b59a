/*
 * Keeps both controller ports in the one joypad record and serves two readers: the serial path
 * ($4016 strobe writes and per-port reads) and the auto-read registers $4218-$421F. Button words
 * enter through joypad_set_port or joypad_set_seat, or, with no multitap, straight from the
 * system's pad words. A strobe or an auto-read copies every seat into latched and rewinds the
 * serial positions; each later serial read then shifts out one bit per data line. The WRIO bits
 * choose which pair of a multitap's seats a port's two lines carry. The multitap choice survives
 * joypad_reset and can be taken once from SNES_MULTITAP.
 */
#include "runtime/cpu/joypad.h"

#include <cstdio>
#include <cstring>

#include "persist/stream/state_stream.h"
#include "platform/env.h"
#include "runtime/system/snes_system.h"

// Zero-initialised, so it starts with no multitap and no seat marked connected until
// mark_seats_connected runs.
joypad_state joypad{};

namespace {

// Direction bits of the button word, used only to cancel opposite directions that are held
// together.
constexpr uint16_t button_up = 1 << 4;
constexpr uint16_t button_down = 1 << 5;
constexpr uint16_t button_left = 1 << 6;
constexpr uint16_t button_right = 1 << 7;
// Serial positions 0-15 carry latched bits. Bits 12-15 always read 0 because of the 0xFFF mask.
// Position 16 is the multitap's connection flag.
constexpr uint8_t serial_bits = 16;

inline bool any_multitap() { return joypad.multitap[0] || joypad.multitap[1]; }

// The serial position entry a port reads now.
inline int serial_slot(int port) { return port * 2 + (joypad.multitap[port] && !joypad.io_select[port] ? 1 : 0); }

// Sets the flag only for seats below the current count; seats past it keep whatever value they
// had.
void mark_seats_connected() {
    const int count = joypad_seat_count();
    for (int seat = 0; seat < count; seat++) joypad.seat_connected[seat] = 1;
}

// Without a multitap the two seats follow the system's pad words.
void refresh_plain_seats(const snes_system* sys) {
    // With a multitap, seats change only through joypad_set_seat or joypad_set_port; the pad words
    // are not copied.
    if (any_multitap()) return;
    joypad.seat_buttons[0] = sys->pad1_buttons & 0xFFF;
    joypad.seat_buttons[1] = sys->pad2_buttons & 0xFFF;
}

// Snapshots every seat and rewinds all four serial slots, then mirrors ports 0 and 1 into the
// system's latch and count fields.
void latch_seats(snes_system* sys) {
    refresh_plain_seats(sys);
    std::memcpy(joypad.latched, joypad.seat_buttons, sizeof(joypad.latched));
    std::memset(joypad.serial_pos, 0, sizeof(joypad.serial_pos));
    sys->joy_serial_latch[0] = joypad.latched[0];
    sys->joy_serial_latch[1] = joypad.latched[1];
    sys->joy_serial_count[0] = 0;
    sys->joy_serial_count[1] = 0;
}

// Bit for one data line at serial position pos. While the strobe is high it reads the live B
// button (bit 0) instead of latched data.
uint8_t serial_bit(const snes_system* sys, int port, int line, int pos) {
    const int seat = joypad_seat_index(port, line);
    if (seat < 0) return 0;
    if (sys->joy_strobe) {
        if (joypad.multitap[port]) return line == 1 ? 1 : 0;  // the multitap announces itself
        // With no multitap anywhere, the live value comes unmasked from the pad words.
        uint16_t live = any_multitap() ? joypad.seat_buttons[seat] : (seat == 0 ? sys->pad1_buttons : sys->pad2_buttons);
        return live & 1;
    }
    // Example: pos 3 on a seat holding Start (bit 3) returns 1.
    if (pos < serial_bits) return (joypad.latched[seat] & 0xFFF) >> pos & 1;
    if (pos == serial_bits && joypad.multitap[port]) return joypad.seat_connected[seat];
    return 1;
}

}  // namespace

// Out-of-range seats are ignored, and bits above 11 are dropped.
void joypad_set_seat(int seat, uint16_t bits) {
    if (seat >= 0 && seat < 8) joypad.seat_buttons[seat] = bits & 0xFFF;
}

// Opposite directions held together cancel each other: Up|Down (0x30) becomes 0. Seats 0 and 1
// also reach the system's pad words, which the no-multitap path reads.
void joypad_set_port(int seat, uint16_t bits) {
    if ((bits & (button_up | button_down)) == (button_up | button_down)) bits &= uint16_t(~(button_up | button_down));
    if ((bits & (button_left | button_right)) == (button_left | button_right))
        bits &= uint16_t(~(button_left | button_right));
    bits &= 0xFFF;
    joypad_set_seat(seat, bits);
    if (snes_sys == nullptr) return;
    if (seat == 0) snes_sys->pad1_buttons = bits;
    if (seat == 1) snes_sys->pad2_buttons = bits;
}

// Example: a multitap on port 0 only gives 5 seats, 0-3 on port 0 and 4 on port 1.
int joypad_seat_count() { return 2 + 3 * (joypad.multitap[0] ? 1 : 0) + 3 * (joypad.multitap[1] ? 1 : 0); }

int joypad_seat_index(int port, int line) {
    if (port < 0 || port > 1 || line < 0 || line > 1) return -1;
    const bool tap1 = joypad.multitap[0];
    const bool tap2 = joypad.multitap[1];
    if (port == 0) {
        if (!tap1) return line == 0 ? 0 : -1;
        return joypad.io_select[0] ? line : 2 + line;
    }
    if (!tap2) return line == 0 ? (tap1 ? 4 : 1) : -1;
    const int first = tap1 ? 4 : 1;  // seats after port 1's
    return joypad.io_select[1] ? first + line : first + 2 + line;
}

bool joypad_multitap_on(int port) { return port >= 0 && port <= 1 && joypad.multitap[port]; }

void joypad_set_multitap(int port, bool on) {
    // Returns early when nothing changes, so connection flags are refreshed only on a real change.
    if (port < 0 || port > 1 || joypad.multitap[port] == uint8_t(on)) return;
    joypad.multitap[port] = on;
    mark_seats_connected();
}

// Clears everything except the multitap choice, then marks the kept configuration's seats
// connected.
void joypad_reset() {
    const uint8_t tap1 = joypad.multitap[0];
    const uint8_t tap2 = joypad.multitap[1];
    joypad = joypad_state{};
    joypad.multitap[0] = tap1;
    joypad.multitap[1] = tap2;
    mark_seats_connected();
}

// Reverses the bit order so B (bit 0) lands in bit 15. Example: 0x0001 becomes 0x8000, whose high
// byte 0x80 is read at the odd register.
uint16_t joypad_word_to_reg(uint16_t word) {
    uint16_t reg = 0;
    for (int bit = 0; bit < 16; bit++) reg |= uint16_t((word >> bit & 1) << (15 - bit));
    return reg;
}

void joypad_auto_read(snes_system* sys) {
    latch_seats(sys);
    for (int port = 0; port < 2; port++) {
        for (int line = 0; line < 2; line++) {
            uint16_t& reg = joypad.auto_regs[line * 2 + port];
            if (joypad.multitap[port]) {
                const int seat = joypad_seat_index(port, line);
                reg = seat >= 0 ? joypad_word_to_reg(joypad.latched[seat]) : 0;
            } else if (line == 0) {
                // When port 0 has a multitap, seats 0-3 are there, so port 1's plain seat is 4.
                const int seat = port == 0 ? 0 : (joypad.multitap[0] ? 4 : 1);
                reg = joypad_word_to_reg(joypad.latched[seat]);
            } else {
                reg = 0;
            }
        }
        // Only the slot WRIO selects now jumps past the 16 data bits; the other multitap half
        // stays at 0 from latch_seats.
        joypad.serial_pos[serial_slot(port)] = serial_bits;
    }
    sys->joy_serial_count[0] = serial_bits;
    sys->joy_serial_count[1] = serial_bits;
    joypad.auto_valid = 1;
}

// k picks JOY1-JOY4 from the register pair. Example: $4219 is k 0, high byte. With no multitap it
// reads the live pad words rather than the latch. With a multitap it reads 0 until an auto-read
// has run since the last reset.
uint8_t joypad_reg_read(snes_system* sys, uint16_t address) {
    if (address < 0x4218 || address > 0x421F) return 0;
    const int k = (address - 0x4218) / 2;
    uint16_t reg;
    if (!any_multitap()) {
        reg = k == 0 ? joypad_word_to_reg(sys->pad1_buttons & 0xFFF)
                     : k == 1 ? joypad_word_to_reg(sys->pad2_buttons & 0xFFF) : 0;
    } else {
        reg = joypad.auto_valid ? joypad.auto_regs[k] : 0;
    }
    return (address & 1) ? uint8_t(reg >> 8) : uint8_t(reg);
}

// Latches when 1 is written and again when the strobe drops from 1 to 0, so reading starts from
// the buttons at the drop. Writing 0 while the strobe is already 0 keeps the positions.
void joypad_strobe_write(snes_system* sys, uint8_t value) {
    const uint8_t bit = value & 1;
    if (bit || sys->joy_strobe) latch_seats(sys);
    sys->joy_strobe = bit;
}

uint8_t joypad_serial_read(snes_system* sys, int port) {
    if (sys == nullptr || port < 0 || port > 1) return 1;
    uint8_t& pos = joypad.serial_pos[serial_slot(port)];
    const uint8_t value = uint8_t(serial_bit(sys, port, 0, pos) | serial_bit(sys, port, 1, pos) << 1);
    if (!sys->joy_strobe) {
        if (pos < 255) pos += 1;
        if (!joypad.multitap[port] && sys->joy_serial_count[port] < serial_bits) sys->joy_serial_count[port] += 1;
    }
    return value;
}

// Only bits 6 and 7 are kept; joypad_rdio_bits returns them at the same positions.
void joypad_wrio_write(snes_system*, uint8_t value) {
    joypad.io_select[0] = value >> 6 & 1;
    joypad.io_select[1] = value >> 7 & 1;
}

uint8_t joypad_rdio_bits() { return uint8_t((joypad.io_select[0] ? 0x40 : 0) | (joypad.io_select[1] ? 0x80 : 0)); }

// Transfers the whole record as raw bytes; its layout is pinned by the header's static_asserts.
void joypad_serialize(state_stream* s) {
    if (s != nullptr) state_transfer(s, &joypad, sizeof(joypad));
}

// Matches are exact and case-sensitive. On 0 or -1 the outputs are left untouched.
int joypad_parse_multitap(const char* text, bool* port1, bool* port2) {
    if (text == nullptr || text[0] == '\0') return 0;
    struct choice {
        const char* name;
        bool port1;
        bool port2;
    };
    static const choice choices[] = {
        {"off", false, false}, {"none", false, false}, {"0", false, false}, {"port1", true, false}, {"1", true, false},
        {"port2", false, true}, {"2", false, true},    {"both", true, true}, {"8", true, true},
    };
    for (const choice& c : choices) {
        if (std::strcmp(text, c.name) == 0) {
            *port1 = c.port1;
            *port2 = c.port2;
            return 1;
        }
    }
    return -1;
}

// Each port changes only if its setting differs; the line printed afterwards reports the resulting
// seat count.
void joypad_apply_multitap(const char* text) {
    bool port1 = false;
    bool port2 = false;
    const int parsed = joypad_parse_multitap(text, &port1, &port2);
    if (parsed < 0) {
        std::fprintf(stderr, "SNES_MULTITAP=%s not understood (expected port1, port2, both, or off) \xE2\x80\x94 ignoring\n",
                     text);
        return;
    }
    if (parsed == 0) return;
    joypad_set_multitap(0, port1);
    joypad_set_multitap(1, port2);
    std::fprintf(stderr, "ostrel: multitap port1=%d port2=%d (%d seats)\n", joypad.multitap[0], joypad.multitap[1],
                 joypad_seat_count());
}

// The static flag makes later calls do nothing; joypad_set_multitap still changes the ports
// afterwards.
void joypad_multitap_from_env() {
    static bool done = false;
    if (done) return;
    done = true;
    joypad_apply_multitap(platform_getenv("SNES_MULTITAP"));
}
