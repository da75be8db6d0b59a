// Test-side BPS writer: actions are given with absolute cursor positions
// and encoded as the format's relative, sign-in-bit-0 offsets.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>

class bps_builder {
public:
    // Writes the magic, the source size, the target size and the metadata length, each through
    // number(), then the metadata bytes themselves.
    bps_builder(uint64_t source_size, uint64_t target_size, const std::string& metadata = "") {
        bytes_ = "BPS1";
        number(source_size);
        number(target_size);
        number(metadata.size());
        bytes_ += metadata;
    }

    // Seven bits per byte, lowest first, with the high bit marking the last byte; subtracting one
    // after each continued byte makes 128 encode as 0x00 0x80 and 200 as 0x48 0x80.
    void number(uint64_t value) {
        for (;;) {
            uint8_t low = value & 0x7F;
            value >>= 7;
            if (value == 0) {
                bytes_ += char(0x80 | low);
                return;
            }
            bytes_ += char(low);
            value--;
        }
    }
    // Appends bytes without encoding them, so tests can place malformed numbers or data.
    void raw(const std::string& bytes) { bytes_ += bytes; }

    // A source read takes bytes at the current output position, so it moves neither cursor.
    void source_read(uint64_t length) { action(length, 0); }
    void target_read(const std::string& literal) {
        action(literal.size(), 1);
        bytes_ += literal;
    }
    void source_copy(uint64_t length, int64_t from) {
        action(length, 2);
        offset(from - source_cursor_);
        source_cursor_ = from + int64_t(length);
    }
    void target_copy(uint64_t length, int64_t from) {
        action(length, 3);
        offset(from - target_cursor_);
        target_cursor_ = from + int64_t(length);
    }

    // Footer: source CRC, target CRC, then the CRC of everything before it.
    std::string finish(const std::string& source, const std::string& target) const {
        // Works on a copy, so finish can be called more than once; the last CRC also covers the
        // two CRCs just appended.
        std::string out = bytes_;
        put32(&out, crc(source));
        put32(&out, crc(target));
        put32(&out, crc(out));
        return out;
    }

    static uint32_t crc(const std::string& s) {
        return uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
    }
    static void put32(std::string* out, uint32_t v) {
        for (int i = 0; i < 4; i++) *out += char(v >> (8 * i));
    }

private:
    // The length is stored minus one above the two low bits that hold the kind, so a length of 1
    // with kind 2 encodes as 2.
    void action(uint64_t length, int kind) { number(((length - 1) << 2) | uint64_t(kind)); }
    // The magnitude is shifted left with the sign in bit 0: a delta of 3 becomes 6, a delta of -3
    // becomes 7.
    void offset(int64_t delta) { number(delta < 0 ? (uint64_t(-delta) << 1) | 1 : uint64_t(delta) << 1); }

    std::string bytes_;
    // Absolute positions where the next copy of each kind starts, so the relative offsets can be
    // written from absolute arguments.
    int64_t source_cursor_ = 0;
    int64_t target_cursor_ = 0;
};
