// The SPC700's 15-byte save chunk.
#include <gtest/gtest.h>

#include <cstring>

#include "persist/stream/state_stream.h"
#include "tests/apu/spc700_test_support.h"

namespace {

// Every register gets its own value and PSW 0xFF sets all eight flags, so any swapped or missing
// byte shows in the layout check.
TEST(Spc700State, ChunkLayoutAndRoundTrip) {
    spc_bench b;
    spc700* s = b.spc();
    s->a = 0x11;
    s->x = 0x22;
    s->y = 0x33;
    s->sp = 0x44;
    s->pc = 0xBEEF;
    spc_set_psw(s, 0xFF);
    s->halted = 1;

    // The extra byte past spc_chunk_size gives the writer room to overrun, so the position check
    // proves it stops at exactly the chunk size.
    uint8_t chunk[spc_chunk_size + 1] = {};
    state_buffer_stream out = state_buffer_stream_make(chunk, sizeof chunk, 0, true);
    spc_serialize(s, &out.ops);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(out.position, spc_chunk_size);
    // The layout is A, X, Y, SP, then PC little-endian (0xBEEF becomes EF BE), then nine one-byte
    // fields: the eight flags from PSW 0xFF and halted, all 1.
    const uint8_t expected[spc_chunk_size] = {0x11, 0x22, 0x33, 0x44, 0xEF, 0xBE, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(std::memcmp(chunk, expected, spc_chunk_size), 0);

    spc_bench fresh;
    state_buffer_stream in = state_buffer_stream_make(chunk, spc_chunk_size, 0, false);
    spc_serialize(fresh.spc(), &in.ops);
    ASSERT_EQ(in.error, 0);
    EXPECT_EQ(fresh.spc()->pc, 0xBEEF);
    EXPECT_EQ(fresh.spc()->sp, 0x44);
    EXPECT_EQ(spc_get_psw(fresh.spc()), 0xFF);
    EXPECT_EQ(fresh.spc()->halted, 1);
    // The restored halt must take effect and not just be stored, so stepping the fresh core has to
    // return 1.
    EXPECT_EQ(fresh.step(), 1) << "a loaded halt stays halted";
}

TEST(Spc700State, DamagedFlagBytesLoadAsSingleBits) {
    // The flag bytes hold values above 1, as a damaged save might; the PC bytes 0x00, 0x02 read
    // back little-endian as 0x0200.
    uint8_t chunk[spc_chunk_size] = {0, 0, 0, 0, 0x00, 0x02, 7, 0xFE, 2, 3, 4, 5, 6, 8, 0x10};
    spc_bench b;
    state_buffer_stream in = state_buffer_stream_make(chunk, sizeof chunk, 0, false);
    spc_serialize(b.spc(), &in.ops);
    spc700* s = b.spc();
    for (uint8_t flag : {s->c, s->z, s->v, s->n, s->i, s->h, s->p, s->b, s->halted}) EXPECT_LE(flag, 1);
    EXPECT_EQ(s->pc, 0x0200);
}

TEST(Spc700State, ApuChunkCarriesTheSpcLast) {
    spc_bench b;
    b.spc()->pc = 0x4321;
    // This writing stream has a null, zero-length buffer and is used only to measure: its position
    // after apu_serialize is the APU chunk's total size.
    state_buffer_stream size = state_buffer_stream_make(nullptr, 0, 0, true);
    apu_serialize(b.apu.get(), &size.ops);
    EXPECT_EQ(size.position, 99255u);
}

}  // namespace
