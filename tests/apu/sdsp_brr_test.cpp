// BRR decoding: shifts, the four filters, 15-bit wrap, and block ends.
#include <gtest/gtest.h>

#include "apu/sdsp/sdsp_internal.h"
#include "tests/apu/sdsp_test_support.h"

namespace {

// Every decode in this file places its block at this address.
constexpr uint16_t sample_at = 0x1000;

// Decodes one block placed at the voice's BRR address and returns the 16
// samples (buffer entries 3-18).
std::vector<int> decode(dsp_bench& b, uint8_t header, const uint8_t (&data)[8], int h1 = 0, int h2 = 0) {
    // The voice's BRR address and its two history samples are set directly, so each decode starts
    // from a known predictor state.
    b.block(sample_at, header, data);
    sdsp_voice& v = b.voice(0);
    v.brr_addr = sample_at;
    v.hist1 = int16_t(h1);
    v.hist2 = int16_t(h2);
    sdsp_brr_decode_block(b.d(), 0);
    // Buffer entries 0-2 hold the previous block's last three samples, so the new block's 16
    // samples start at entry 3.
    return std::vector<int>(v.buffer + 3, v.buffer + 19);
}

TEST(SdspBrr, ShiftScalesSignedNibblesHighNibbleFirst) {
    dsp_bench b;
    // Nibbles 1, -1, 7, -8, 0, ...: shift 12 gives n x 4096 / 2.
    auto s = decode(b, 0xC0, {0x1F, 0x78, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(s[0], 2048);
    EXPECT_EQ(s[1], -2048);
    EXPECT_EQ(s[2], 14336);
    EXPECT_EQ(s[3], -16384);
    EXPECT_EQ(s[4], 0);
    // Shift 0 halves with rounding toward minus infinity.
    s = decode(b, 0x00, {0x7F, 0x81, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(s[0], 3);
    EXPECT_EQ(s[1], -1);
    EXPECT_EQ(s[2], -4);
    EXPECT_EQ(s[3], 0);
}

TEST(SdspBrr, ShiftsThirteenToFifteenKeepOnlyTheSign) {
    for (uint8_t shift : {13, 14, 15}) {
        dsp_bench b;
        // shift << 4 puts the shift in the header's high nibble, with filter 0 and no end flag.
        auto s = decode(b, uint8_t(shift << 4), {0x7F, 0x81, 0x10, 0, 0, 0, 0, 0});
        EXPECT_EQ(s[0], 0) << int(shift);      // 7
        EXPECT_EQ(s[1], -2048) << int(shift);  // -1
        EXPECT_EQ(s[2], -2048) << int(shift);  // -8
        EXPECT_EQ(s[3], 0) << int(shift);      // 1
        EXPECT_EQ(s[4], 0) << int(shift);      // 1
        EXPECT_EQ(s[5], 0) << int(shift);      // 0
    }
}

TEST(SdspBrr, FiltersPredictFromTheLastTwoSamples) {
    // Zero nibbles isolate the filter: h1 = 1000, h2 = 500 before the block.
    struct filter_case {
        uint8_t filter;
        int first, second;
    };
    const filter_case cases[] = {
        {0, 0, 0},
        // 1000 + (-1000 >> 4) = 937; 937 + (-937 >> 4) = 878
        {1, 937, 878},
        // 2000 + (-3000 >> 5) - 500 + (500 >> 4) = 1437;
        // 2874 + (-4311 >> 5) - 1000 + (1000 >> 4) = 1801
        {2, 1437, 1801},
        // 2000 + (-13000 >> 6) - 500 + (1500 >> 4) = 1389;
        // 2778 + (-18057 >> 6) - 1000 + (3000 >> 4) = 1682
        {3, 1389, 1682},
    };
    for (const filter_case& c : cases) {
        dsp_bench b;
        // The filter number is stored in header bits 2-3, so filter << 2 selects it at shift 0.
        auto s = decode(b, uint8_t(c.filter << 2), {0, 0, 0, 0, 0, 0, 0, 0}, 1000, 500);
        EXPECT_EQ(s[0], c.first) << "filter " << int(c.filter);
        EXPECT_EQ(s[1], c.second) << "filter " << int(c.filter);
        // After a block, hist1 and hist2 hold the block's last and second-to-last samples, the
        // seed for the next block's filter.
        EXPECT_EQ(b.voice(0).hist1, s[15]);
        EXPECT_EQ(b.voice(0).hist2, s[14]);
    }
}

TEST(SdspBrr, ResultsWrapToFifteenBits) {
    dsp_bench b;
    // Filter 1, shift 12, nibbles 7: 14336, then 14336 + 14336 - 896 = 27776,
    // which wraps to 27776 - 32768 = -4992; then 14336 - 4992 + 312 = 9656.
    auto s = decode(b, 0xC4, {0x77, 0x70, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(s[0], 14336);
    EXPECT_EQ(s[1], -4992);
    EXPECT_EQ(s[2], 9656);
}

TEST(SdspBrr, ClampsToSixteenBitsBeforeTheWrap) {
    dsp_bench b;
    // Filter 2 from h1 = h2 = 16383 with nibble 7 at shift 12:
    // 14336 + 32766 - 1536 - 16383 + 1023 = 30206 (no clamp) -> wraps to -2562.
    // Then h1 = -2562, h2 = 16383: 14336 - 5124 + 240 - 16383 + 1023 = -5908.
    auto s = decode(b, 0xC8, {0x77, 0, 0, 0, 0, 0, 0, 0}, 16383, 16383);
    EXPECT_EQ(s[0], -2562);
    EXPECT_EQ(s[1], -5908);
    // Filter 3 from h1 = 16383, h2 = -16384 with nibble 7 at shift 12 would
    // reach 14336 + 32766 - 3328 + 16384 - 3072 = 57086: clamped to 32767,
    // then wrapped to -1.
    s = decode(b, 0xCC, {0x70, 0, 0, 0, 0, 0, 0, 0}, 16383, -16384);
    EXPECT_EQ(s[0], -1);
}

TEST(SdspBrr, BufferKeepsTheLastThreeSamplesOfThePreviousBlock) {
    dsp_bench b;
    // The last byte 0x12 holds nibbles 1 and 2, and the byte before it holds two zeros, so the
    // block ends with 0, 2048 and 4096.
    decode(b, 0xC0, {0, 0, 0, 0, 0, 0, 0x00, 0x12});  // last three: 0, 1, 2 (x 2048)
    decode(b, 0x00, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(b.voice(0).buffer[0], 0);
    EXPECT_EQ(b.voice(0).buffer[1], 2048);
    EXPECT_EQ(b.voice(0).buffer[2], 4096);
    // Each block takes 9 bytes, a header and eight data bytes, so the address advances from
    // sample_at to sample_at + 9.
    EXPECT_EQ(b.voice(0).brr_addr, sample_at + 9);
}

TEST(SdspBrr, EndWithoutLoopJumpsToLoopSetsEndxAndSilencesTheVoice) {
    dsp_bench b;
    b.write(0x7C, 0);  // ENDX cleared
    // The voice's source number is left at 0, so directory entry 0 supplies a start of 0x1000 and
    // a loop of 0x2000.
    b.directory_entry(0, 0x1000, 0x2000);
    b.block(0x1000, 0xC1, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11});  // end, no loop
    b.block(0x2000, 0xC0, {0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22});
    sdsp_voice& v = b.voice(3);
    v.brr_addr = 0x1000;
    v.level = 1500;
    sdsp_brr_decode_block(b.d(), 3);
    EXPECT_EQ(v.block_flags, 1);
    EXPECT_EQ(b.read(0x7C), 0) << "the end bit acts at the next decode";
    EXPECT_EQ(v.level, 1500);
    sdsp_brr_decode_block(b.d(), 3);
    // ENDX sets one bit per voice, so voice 3 sets 0x08.
    EXPECT_EQ(b.read(0x7C), 0x08);
    EXPECT_EQ(v.env_mode, sdsp_env_release);
    EXPECT_EQ(v.level, 0);
    // The loop block's nibble 2 at shift 12 is 8192, which is halved to 4096.
    EXPECT_EQ(v.buffer[3], 4096) << "decoding continues from the loop address";
    EXPECT_EQ(v.brr_addr, 0x2009);
}

TEST(SdspBrr, EndWithLoopKeepsPlaying) {
    dsp_bench b;
    b.write(0x7C, 0);
    // Entry 1 loops back to its own start, so with the loop flag (header 0xC3) the same block
    // decodes again.
    b.directory_entry(1, 0x1000, 0x1000);
    b.block(0x1000, 0xC3, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11});
    sdsp_voice& v = b.voice(0);
    v.srcn = 1;
    v.brr_addr = 0x1000;
    v.level = 1500;
    v.env_mode = sdsp_env_sustain;
    sdsp_brr_decode_block(b.d(), 0);
    sdsp_brr_decode_block(b.d(), 0);
    // ENDX is still set for voice 0 on a looping end, but the envelope and level are left alone.
    EXPECT_EQ(b.read(0x7C), 0x01);
    EXPECT_EQ(v.env_mode, sdsp_env_sustain);
    EXPECT_EQ(v.level, 1500);
    EXPECT_EQ(v.brr_addr, 0x1009);
}

}  // namespace
