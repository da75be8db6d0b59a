// The output ring (fill, overflow, consumption, write position, copies) and
// the 33,664-byte save chunk.
#include <gtest/gtest.h>

#include <cstring>

#include "persist/stream/state_stream.h"
#include "runtime/apu/apu.h"
#include "runtime/system/snes_system.h"
#include "tests/apu/sdsp_test_support.h"

namespace {

// With nothing consuming, the ring holds at most sdsp_ring_frames frames: the 10 extra frames are
// dropped and ring_write stops at sdsp_ring_frames. Consuming 100 frees 100 slots, so of the next
// 150 frames only 100 are stored and ring_write ends at sdsp_ring_frames + 100.
TEST(SdspRing, FullRingDropsNewFramesUntilTheConsumerReads) {
    dsp_bench b;
    b.run(sdsp_ring_frames + 10);
    EXPECT_EQ(sdsp_ring_available(b.d()), sdsp_ring_frames);
    EXPECT_EQ(b.d()->ring_write, sdsp_ring_frames);
    sdsp_ring_consume(b.d(), 100);
    EXPECT_EQ(sdsp_ring_available(b.d()), sdsp_ring_frames - 100);
    b.run(150);
    EXPECT_EQ(sdsp_ring_available(b.d()), sdsp_ring_frames);
    EXPECT_EQ(b.d()->ring_write, sdsp_ring_frames + 100);
}

// Asking for 9 frames when 5 are stored moves ring_read only to 5, and a consume on the now empty
// ring leaves it there.
TEST(SdspRing, ConsumeTakesAtMostWhatIsThere) {
    dsp_bench b;
    b.run(5);
    sdsp_ring_consume(b.d(), 9);
    EXPECT_EQ(b.d()->ring_read, 5u);
    sdsp_ring_consume(b.d(), 1);
    EXPECT_EQ(b.d()->ring_read, 5u);
}

// Both counts start two below the 32-bit wrap, so four frames carry ring_write past zero to 2. The
// available count still comes out as 4, and slots are found by masking the count with
// sdsp_ring_mask.
TEST(SdspRing, PeekReadsFromTheReadPositionAcrossTheWrap) {
    dsp_bench b;
    b.d()->ring_read = b.d()->ring_write = 0xFFFFFFFE;  // counts about to wrap
    // This slot is read + 3, the slot the fourth run frame lands in, so the run overwrites it;
    // that is why it is planted again after the run.
    b.d()->ring[(0xFFFFFFFEu + 3) & sdsp_ring_mask] = {11, -11};
    b.run(4);
    int16_t l = 0, r = 0;
    sdsp_ring_peek(b.d(), 3, &l, &r);
    EXPECT_EQ(sdsp_ring_available(b.d()), 4u);
    EXPECT_EQ(l, 0) << "the run overwrote the planted frame with silence";
    b.d()->ring[(b.d()->ring_read + 3) & sdsp_ring_mask] = {11, -11};
    sdsp_ring_peek(b.d(), 3, &l, &r);
    EXPECT_EQ(l, 11);
    EXPECT_EQ(r, -11);
}

// Noise steps every frame from the reset value $C000 through $2000 and $1000 to $0800. That shows
// three frames ran even though ring_write stayed at 0.
TEST(SdspRing, SuppressedFramesAreComputedButNotStored) {
    dsp_bench b;
    b.write(0x6C, 0x3F);
    b.d()->suppressed = 1;
    b.run(3);
    EXPECT_EQ(b.d()->ring_write, 0u);
    EXPECT_EQ(b.d()->noise_value, 0x0800) << "the frames still ran";
}

// The write position is clamped to the read position: after 50 frames and 20 consumed, 30 is kept
// but 10 becomes 20. With a null S-DSP, the position reads as 0.
TEST(SdspRing, SetWritePositionNeverGoesBelowTheReadPosition) {
    dsp_bench b;
    b.run(50);
    sdsp_ring_consume(b.d(), 20);
    sdsp_ring_set_write_pos(b.d(), 30);
    EXPECT_EQ(sdsp_ring_write_pos(b.d()), 30u);
    sdsp_ring_set_write_pos(b.d(), 10);
    EXPECT_EQ(sdsp_ring_write_pos(b.d()), 20u);
    EXPECT_EQ(sdsp_ring_write_pos(nullptr), 0u);
    sdsp_ring_set_write_pos(nullptr, 5);
}

// The saved copy holds the ring contents and both counts, so the 10 later frames and the change to
// slot 12 are undone. A null source or target leaves the bench's counts as they were.
TEST(SdspRing, SaveAndRestoreCopyTheRingAndBothCounts) {
    dsp_bench b;
    b.run(40);
    sdsp_ring_consume(b.d(), 7);
    b.d()->ring[12] = {123, -45};
    auto saved = std::make_unique<sdsp_ring_state>();
    sdsp_ring_save(b.d(), saved.get());
    b.run(10);
    b.d()->ring[12] = {0, 0};
    sdsp_ring_restore(b.d(), saved.get());
    EXPECT_EQ(b.d()->ring_write, 40u);
    EXPECT_EQ(b.d()->ring_read, 7u);
    EXPECT_EQ(b.d()->ring[12].left, 123);
    sdsp_ring_save(nullptr, saved.get());
    sdsp_ring_restore(b.d(), nullptr);
    EXPECT_EQ(b.d()->ring_write, 40u);
}

// The buffer is 8 bytes longer than the chunk and filled with $EE, so the position check shows
// that exactly sdsp_chunk_size bytes were written; the spare bytes are then cut off. The final
// true opens the stream for writing, and the loads below pass false.
std::vector<uint8_t> save_chunk(sdsp* dsp) {
    std::vector<uint8_t> bytes(sdsp_chunk_size + 8, 0xEE);
    state_buffer_stream out = state_buffer_stream_make(bytes.data(), bytes.size(), 0, true);
    sdsp_serialize(dsp, &out.ops);
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.position, sdsp_chunk_size);
    bytes.resize(sdsp_chunk_size);
    return bytes;
}

// Little-endian readers for the saved bytes: le32 joins two le16 halves, low half first.
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return uint32_t(le16(b, at) | le16(b, at + 2) << 16); }

// The layout the offsets below check: registers at 0 to 127; voices from 128, 86 bytes each (pitch
// at +0, level at +76); scalar state from 816; FIR coefficients at 843; the left and right FIR
// histories at 852 and 868; ring frames of 4 bytes from 884. The write and read counts sit at
// 33652 and 33656, which makes the ring region 32768 bytes, or 8192 frames.
TEST(SdspState, ChunkLayout) {
    dsp_bench b;
    b.write(0x12, 0x34);  // voice 1 pitch low
    b.write(0x13, 0x12);
    b.write(0x5D, 0xAB);
    b.write(0x6F, 0x85);  // C6
    b.voice(1).level = 0x456;
    b.run(3);
    b.d()->fir_left[2] = 0x1357;
    b.d()->fir_right[7] = -2;
    b.d()->ring[1] = {0x2222, -0x3333};
    sdsp_ring_consume(b.d(), 1);
    const auto bytes = save_chunk(b.d());
    EXPECT_EQ(bytes[0x12], 0x34);
    EXPECT_EQ(bytes[0x7C], 0xFF) << "ENDX after reset";
    EXPECT_EQ(le16(bytes, 128 + 86 * 1 + 0), 0x1234) << "voice 1 pitch";
    // The level written as $456 reads back 0 because the reset state's soft-reset flag silences
    // every voice each frame.
    EXPECT_EQ(le16(bytes, 128 + 86 * 1 + 76), 0) << "voice 1 level after soft reset frames";
    EXPECT_EQ(le16(bytes, 816), 0xAB00);
    EXPECT_EQ(bytes[819], 1) << "mute";
    EXPECT_EQ(bytes[820], 1) << "soft reset";
    EXPECT_EQ(le16(bytes, 824), 0xC000) << "noise value";
    EXPECT_EQ(le16(bytes, 836), 1) << "echo length";
    EXPECT_EQ(bytes[842], 3) << "FIR index after three frames";
    EXPECT_EQ(bytes[843 + 6], 0x85);
    EXPECT_EQ(le16(bytes, 852 + 4), 0x1357);
    EXPECT_EQ(le16(bytes, 868 + 14), 0xFFFE);
    EXPECT_EQ(le16(bytes, 884 + 4), 0x2222);
    // -$3333 is stored in two's complement as $CCCD.
    EXPECT_EQ(le16(bytes, 884 + 6), 0xCCCD);
    EXPECT_EQ(le32(bytes, 33652), 3u);
    EXPECT_EQ(le32(bytes, 33656), 1u);
    EXPECT_EQ(le32(bytes, 33660), 0u);
}

// Voice 0 is keyed on with noise (FLG $1C) and run for 300 frames, then its chunk is loaded into a
// second bench that has the same RAM. After 500 more frames on each, the two must match byte for
// byte. The memcmp starts at regs and runs for the chunk length, so it covers the saved state only
// while those fields lie together in the struct.
TEST(SdspState, RoundTripRestoresEverythingIncludingTheRing) {
    dsp_bench a;
    a.directory_entry(0, 0x1000, 0x1000);
    a.block(0x1000, 0xB2, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
    a.write(0x03, 0x08);
    a.write(0x05, 0x8C);
    a.write(0x00, 0x7F);
    a.write(0x0C, 0x7F);
    a.write(0x6C, 0x1C);
    a.write(0x4C, 0x01);
    a.run(300);
    auto bytes = save_chunk(a.d());

    dsp_bench b;
    b.ram = a.ram;
    state_buffer_stream in = state_buffer_stream_make(bytes.data(), bytes.size(), 0, false);
    sdsp_serialize(b.d(), &in.ops);
    ASSERT_EQ(in.error, 0);
    a.run(500);
    b.run(500);
    EXPECT_EQ(std::memcmp(&a.d()->regs, &b.d()->regs, sdsp_chunk_size), 0);
    // Echo writes are on, so audio RAM is compared as well.
    EXPECT_EQ(a.ram, b.ram);
}

// Each damaged field must be brought into range on load: FIR index below 8, level at most 2047, an
// unknown envelope mode turned into release, pitch within 14 bits, and no more frames available
// than the ring holds. The write count is set to $01FFFF against a read count of 0. The final 100
// frames run on the loaded state.
TEST(SdspState, DamagedChunkLoadsWithIndicesInRange) {
    dsp_bench a;
    auto bytes = save_chunk(a.d());
    bytes[842] = 200;                     // FIR index
    bytes[128 + 76] = 0xFF;               // voice 0 level $FFFF
    bytes[128 + 77] = 0xFF;
    bytes[128 + 66] = 9;                  // voice 0 envelope mode
    bytes[128 + 86 + 1] = 0xFF;           // voice 1 pitch high byte
    bytes[33656] = 0x00;                  // read count far behind the write count
    bytes[33652] = 0xFF;
    bytes[33653] = 0xFF;
    bytes[33654] = 0x01;
    dsp_bench b;
    state_buffer_stream in = state_buffer_stream_make(bytes.data(), bytes.size(), 0, false);
    sdsp_serialize(b.d(), &in.ops);
    EXPECT_LT(b.d()->fir_index, 8);
    EXPECT_LE(b.voice(0).level, 2047);
    EXPECT_EQ(b.voice(0).env_mode, sdsp_env_release);
    EXPECT_LE(b.voice(1).pitch, 0x3FFF);
    EXPECT_LE(sdsp_ring_available(b.d()), sdsp_ring_frames);
    b.run(100);
}

}  // namespace

namespace {

// The system-wide write-position calls act on the system object's S-DSP.
TEST(SdspRing, SystemWritePositionFollowsTheSystemsDsp) {
    // The global system pointer is saved here and put back before the APU is freed, so later tests
    // see it unchanged. While it is null, reads give 0 and the set of 7 has no visible effect.
    snes_system* saved = snes_sys;
    snes_sys = nullptr;
    EXPECT_EQ(audio_ring_write_pos_get(), 0u) << "no system object";
    audio_ring_write_pos_set(7);

    snes_apu* apu = apu_create();
    ASSERT_NE(apu, nullptr);
    apu_reset(apu);
    auto sys = std::make_unique<snes_system>();
    sys->apu = apu;
    snes_sys = sys.get();
    // 12 frames are written and 4 consumed, so the write position reads 12. A set to 9 is kept,
    // while 2 is clamped up to the read position of 4.
    for (int k = 0; k < 12; ++k) sdsp_run_sample(apu->dsp);
    sdsp_ring_consume(apu->dsp, 4);
    EXPECT_EQ(audio_ring_write_pos_get(), 12u);
    audio_ring_write_pos_set(9);
    EXPECT_EQ(apu->dsp->ring_write, 9u);
    audio_ring_write_pos_set(2);
    EXPECT_EQ(apu->dsp->ring_write, 4u);
    snes_sys = saved;
    apu_free(apu);
}

}  // namespace
