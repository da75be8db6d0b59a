// The state stream kinds: bounds, direction, the latched error and peek.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "persist/stream/state_stream.h"
#include "tests/support/test_paths.h"

namespace {

enum class stream_kind { file, buffer, size_pass, skip, cold };

const char* kind_name(stream_kind k) {
    switch (k) {
        case stream_kind::file: return "file";
        case stream_kind::buffer: return "buffer";
        case stream_kind::size_pass: return "size pass";
        case stream_kind::skip: return "skip";
        case stream_kind::cold: return "cold";
    }
    return "?";
}

// Every stream starts `start` bytes into its backing and has `room` bytes
// left after that; a file stream sees exactly `room` bytes of file.
constexpr uint64_t start = 4;
constexpr uint64_t room = 16;
constexpr uint64_t capacity = start + room;
constexpr uint64_t huge = UINT64_MAX - 1;

struct transfer_case {
    stream_kind kind;
    bool writing;
    uint64_t length;
    bool succeeds;
};

const transfer_case transfer_cases[] = {
    {stream_kind::file, false, 0, true},
    {stream_kind::file, false, room, true},
    {stream_kind::file, false, room + 1, false},
    {stream_kind::file, false, huge, false},
    {stream_kind::file, true, 0, true},
    {stream_kind::file, true, room, true},
    {stream_kind::file, true, room + 1, false},
    {stream_kind::file, true, huge, false},
    {stream_kind::buffer, false, 0, true},
    {stream_kind::buffer, false, room, true},
    {stream_kind::buffer, false, room + 1, false},
    {stream_kind::buffer, false, huge, false},
    {stream_kind::buffer, true, 0, true},
    {stream_kind::buffer, true, room, true},
    {stream_kind::buffer, true, room + 1, false},
    {stream_kind::buffer, true, huge, false},
    // Without a buffer, writing only measures and has no bound but overflow;
    // reading has nothing to read from.
    {stream_kind::size_pass, true, 0, true},
    {stream_kind::size_pass, true, room, true},
    {stream_kind::size_pass, true, room + 1, true},
    {stream_kind::size_pass, true, huge, false},
    {stream_kind::size_pass, false, 0, false},
    {stream_kind::size_pass, false, room, false},
    {stream_kind::size_pass, false, room + 1, false},
    {stream_kind::size_pass, false, huge, false},
    // The skip stream reads only.
    {stream_kind::skip, false, 0, true},
    {stream_kind::skip, false, room, true},
    {stream_kind::skip, false, room + 1, false},
    {stream_kind::skip, false, huge, false},
    // The cold stream writes only, with the buffer stream's bounds.
    {stream_kind::cold, true, 0, true},
    {stream_kind::cold, true, room, true},
    {stream_kind::cold, true, room + 1, false},
    {stream_kind::cold, true, huge, false},
};

// One stream of any kind over a backing array, plus what the test inspects.
struct stream_under_test {
    uint8_t backing[capacity];
    FILE* file = nullptr;
    state_file_stream file_stream{};
    state_buffer_stream buffer_stream{};
    state_stream* stream = nullptr;

    stream_under_test(stream_kind kind, bool writing) {
        for (uint64_t i = 0; i < capacity; i++) backing[i] = uint8_t(0x40 + i);
        switch (kind) {
            case stream_kind::file:
                // Unbuffered, so a write past the end fails in the call itself.
                file = fmemopen(backing + start, room, writing ? "r+" : "r");
                setvbuf(file, nullptr, _IONBF, 0);
                file_stream = state_file_stream_make(file, writing);
                stream = &file_stream.ops;
                return;
            case stream_kind::buffer:
                buffer_stream = state_buffer_stream_make(backing, capacity, start, writing);
                break;
            case stream_kind::size_pass:
                buffer_stream = state_buffer_stream_make(nullptr, capacity, start, writing);
                break;
            case stream_kind::skip:
                buffer_stream = state_skip_stream_make(backing, capacity, start);
                break;
            case stream_kind::cold:
                buffer_stream = state_cold_buffer_stream_make(backing, capacity, start);
                break;
        }
        stream = &buffer_stream.ops;
    }
    ~stream_under_test() {
        if (file != nullptr) std::fclose(file);
    }
    bool is_file() const { return file != nullptr; }
    uint8_t error() const { return is_file() ? file_stream.error : buffer_stream.error; }
};

TEST(StateStream, TransferTable) {
    for (const transfer_case& c : transfer_cases) {
        SCOPED_TRACE(std::string(kind_name(c.kind)) + (c.writing ? " writing " : " reading ") +
                     std::to_string(c.length));
        stream_under_test t(c.kind, c.writing);
        uint8_t before[capacity];
        std::memcpy(before, t.backing, capacity);
        // The object a serialize function hands over; big enough for the
        // one-byte-over case so a wrong copy shows instead of crashing.
        uint8_t object[room + 1];
        std::memset(object, 0xEE, sizeof object);

        state_transfer(t.stream, object, c.length);

        EXPECT_EQ(t.error(), c.succeeds ? 0 : 1);
        if (!t.is_file()) {
            uint64_t moved = c.succeeds ? c.length : 0;
            EXPECT_EQ(t.buffer_stream.position, start + moved);
        }
        bool copies = c.succeeds && c.kind != stream_kind::skip && c.kind != stream_kind::size_pass;
        for (uint64_t i = 0; i < sizeof object; i++) {
            bool read_here = copies && !c.writing && i < c.length;
            EXPECT_EQ(object[i], read_here ? before[start + i] : 0xEE) << "object byte " << i;
        }
        for (uint64_t i = 0; i < capacity; i++) {
            bool written_here = copies && c.writing && i >= start && i - start < c.length;
            // A file stream may have written part of an over-long block
            // before the failure; only memory streams promise nothing moves.
            if (t.is_file() && !c.succeeds && c.writing) break;
            EXPECT_EQ(t.backing[i], written_here ? 0xEE : before[i]) << "backing byte " << i;
        }

        if (c.succeeds) continue;
        // The error latches: a transfer that a fresh stream would carry out
        // now does nothing, in either direction.
        std::memset(object, 0xEE, sizeof object);
        std::memcpy(before, t.backing, capacity);
        state_transfer(t.stream, object, 1);
        EXPECT_EQ(t.error(), 1);
        if (!t.is_file()) {
            EXPECT_EQ(t.buffer_stream.position, start);
        }
        EXPECT_EQ(object[0], 0xEE);
        EXPECT_EQ(std::memcmp(before, t.backing, capacity), 0);
    }
}

// Large blocks take the cache-bypassing path: every length around its
// threshold and its 64-byte steps, at every alignment of the destination,
// lands exactly and touches no byte outside the block.
TEST(StateStream, ColdStreamCopiesLargeBlocksExactly) {
    const uint64_t lengths[] = {4095, 4096, 4097, 4096 + 63, 4096 + 64, 70001};
    std::vector<uint8_t> source(70001 + 16);
    for (size_t i = 0; i < source.size(); i++) source[i] = uint8_t(i * 131 + 7);
    for (uint64_t length : lengths) {
        for (uint64_t at = 0; at < 17; at += 3) {
            std::vector<uint8_t> backing(at + length + 8, 0x5A);
            state_buffer_stream s = state_cold_buffer_stream_make(backing.data(), at + length, at);
            state_transfer(&s.ops, source.data() + at % 5, length);
            ASSERT_EQ(s.error, 0);
            EXPECT_EQ(s.position, at + length);
            size_t wrong = 0;
            for (size_t i = 0; i < backing.size(); i++) {
                const bool inside = i >= at && i < at + length;
                wrong += backing[i] != (inside ? source[i - at + at % 5] : 0x5A);
            }
            EXPECT_EQ(wrong, 0u) << "length " << length << " at " << at;
        }
    }
}

TEST(StateStream, SkipStreamNeverTouchesMemory) {
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    state_buffer_stream s = state_skip_stream_make(data, sizeof data, 0);
    // A null address is fine: nothing is read or written through it.
    state_transfer(&s.ops, nullptr, 5);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.position, 5u);
    // A start past the end fails even a zero-length transfer.
    state_buffer_stream past = state_skip_stream_make(data, sizeof data, 9);
    state_transfer(&past.ops, nullptr, 0);
    EXPECT_EQ(past.error, 1);
}

TEST(StateStream, PositionCannotOverflowInASizePass) {
    state_buffer_stream s = state_buffer_stream_make(nullptr, 0, 0, true);
    state_transfer(&s.ops, nullptr, UINT64_MAX);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.position, UINT64_MAX);
    uint8_t byte = 0;
    state_transfer(&s.ops, &byte, 1);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(s.position, UINT64_MAX);
}

struct peek_case {
    const char* name;
    uint64_t offset;
    uint64_t length;
    bool succeeds;
};

// The streams below sit at `start` with `room` bytes ahead.
const peek_case peek_cases[] = {
    {"whole rest", 0, room, true},
    {"empty at the end", room, 0, true},
    {"last byte", room - 1, 1, true},
    {"one byte past the end", room - 1, 2, false},
    {"offset past the end", room + 1, 0, false},
    {"huge length", 1, UINT64_MAX, false},
    {"huge offset", UINT64_MAX, 1, false},
};

TEST(StateStream, PeekTable) {
    for (stream_kind kind : {stream_kind::buffer, stream_kind::skip}) {
        for (const peek_case& c : peek_cases) {
            SCOPED_TRACE(std::string(kind_name(kind)) + ": " + c.name);
            stream_under_test t(kind, false);
            uint8_t destination[room];
            std::memset(destination, 0xEE, sizeof destination);
            EXPECT_EQ(state_peek(t.stream, c.offset, destination, c.length), c.succeeds);
            for (uint64_t i = 0; i < room; i++) {
                bool copied = c.succeeds && i < c.length;
                EXPECT_EQ(destination[i], copied ? t.backing[start + c.offset + i] : 0xEE);
            }
            // Peek never moves the position and a failed peek is no error.
            EXPECT_EQ(t.buffer_stream.position, start);
            EXPECT_EQ(t.buffer_stream.error, 0);
        }
    }
}

TEST(StateStream, PeekRefusesWritingFailedAndFileStreams) {
    uint8_t destination[4] = {};
    stream_under_test writing(stream_kind::buffer, true);
    EXPECT_FALSE(state_peek(writing.stream, 0, destination, 1));

    stream_under_test failed(stream_kind::buffer, false);
    state_transfer(failed.stream, destination, huge);
    ASSERT_EQ(failed.buffer_stream.error, 1);
    EXPECT_FALSE(state_peek(failed.stream, 0, destination, 1));

    stream_under_test file(stream_kind::file, false);
    EXPECT_FALSE(state_peek(file.stream, 0, destination, 1));

    state_buffer_stream past = state_skip_stream_make(file.backing, 4, 5);
    EXPECT_FALSE(state_peek(&past.ops, 0, destination, 0));
}

// A component with the usual pack / transfer / unpack shape.
struct sample_component {
    uint32_t counter;
    uint8_t flags[3];
    uint16_t table[37];
};

void sample_serialize(sample_component* c, state_stream* s) {
    state_transfer(s, &c->counter, sizeof c->counter);
    state_transfer(s, c->flags, sizeof c->flags);
    state_transfer(s, c->table, sizeof c->table);
}

TEST(StateStream, SizePassMeasuresExactlyWhatASaveNeeds) {
    sample_component saved{};
    saved.counter = 0x12345678;
    saved.flags[1] = 9;
    for (int i = 0; i < 37; i++) saved.table[i] = uint16_t(i * 1000);

    state_buffer_stream measure = state_buffer_stream_make(nullptr, 0, 0, true);
    sample_serialize(&saved, &measure.ops);
    ASSERT_EQ(measure.error, 0);
    uint64_t needed = measure.position;
    EXPECT_EQ(needed, 4u + 3u + 74u);

    std::vector<uint8_t> exact(needed);
    state_buffer_stream save = state_buffer_stream_make(exact.data(), needed, 0, true);
    sample_serialize(&saved, &save.ops);
    EXPECT_EQ(save.error, 0);
    EXPECT_EQ(save.position, needed);

    std::vector<uint8_t> short_by_one(needed - 1);
    state_buffer_stream too_small = state_buffer_stream_make(short_by_one.data(), needed - 1, 0, true);
    sample_serialize(&saved, &too_small.ops);
    EXPECT_EQ(too_small.error, 1);

    // The dry pass walks the same path without changing the component.
    sample_component loaded{};
    loaded.counter = 77;
    state_buffer_stream dry = state_skip_stream_make(exact.data(), needed, 0);
    sample_serialize(&loaded, &dry.ops);
    EXPECT_EQ(dry.error, 0);
    EXPECT_EQ(dry.position, needed);
    EXPECT_EQ(loaded.counter, 77u);

    state_buffer_stream load = state_buffer_stream_make(exact.data(), needed, 0, false);
    sample_serialize(&loaded, &load.ops);
    EXPECT_EQ(load.error, 0);
    EXPECT_EQ(std::memcmp(&loaded, &saved, sizeof saved), 0);

    // A truncated state fails and leaves what it could not read untouched.
    sample_component partial{};
    partial.table[0] = 0xBEEF;
    state_buffer_stream cut = state_buffer_stream_make(exact.data(), needed - 1, 0, false);
    sample_serialize(&partial, &cut.ops);
    EXPECT_EQ(cut.error, 1);
    EXPECT_EQ(partial.table[0], 0xBEEF);
}

TEST(StateStream, FileStreamShortWriteAndShortRead) {
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    setvbuf(full, nullptr, _IONBF, 0);
    state_file_stream writing = state_file_stream_make(full, true);
    uint32_t value = 0xCAFEF00D;
    state_transfer(&writing.ops, &value, sizeof value);
    EXPECT_EQ(writing.error, 1);
    std::fclose(full);

    std::string path = test_temp_dir("state_stream") + "/short.bin";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite("abc", 1, 3, out);
    std::fclose(out);

    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    state_file_stream reading = state_file_stream_make(in, false);
    value = 0x11111111;
    state_transfer(&reading.ops, &value, sizeof value);
    EXPECT_EQ(reading.error, 1);
    EXPECT_EQ(value, 0x11111111u);
    // Latched: the three bytes that are there are not read either.
    uint8_t three[3] = {};
    state_transfer(&reading.ops, three, 3);
    EXPECT_EQ(three[0], 0);
    std::fclose(in);

    state_file_stream no_file = state_file_stream_make(nullptr, true);
    EXPECT_EQ(no_file.error, 1);
}

TEST(StateStream, FileStreamRoundTrip) {
    std::string path = test_temp_dir("state_stream") + "/round.bin";
    sample_component saved{};
    saved.counter = 42;
    saved.table[36] = 0xABCD;
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    state_file_stream writing = state_file_stream_make(out, true);
    sample_serialize(&saved, &writing.ops);
    EXPECT_EQ(writing.error, 0);
    ASSERT_EQ(std::fclose(out), 0);

    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    sample_component loaded{};
    state_file_stream reading = state_file_stream_make(in, false);
    sample_serialize(&loaded, &reading.ops);
    EXPECT_EQ(reading.error, 0);
    EXPECT_EQ(std::memcmp(&loaded, &saved, sizeof saved), 0);
    std::fclose(in);
}

}  // namespace
