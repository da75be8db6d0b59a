/*
 * Checks the frame-blending unit, from the byte-wise pixel average up to its config toggle. The
 * average is tested on a table in both argument orders. The vector row kernels are compared with
 * the scalar ones over many lengths and start offsets. A fixture owning one frameblend_buffer
 * drives push and reblend through storing, averaging, pitch padding, size changes, reset, refused
 * input and aliasing. The last test sets g_config.frame_blend and calls frame_blend_apply, which
 * logs to stderr and manages the global frameblend buffer, so it frees that buffer and clears the
 * flag before it ends.
 */
#include "host/video/frame_blend.h"

#include "host/config/host_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct average_case {
    uint32_t a, b, expected;
};

TEST(FrameBlendAverage, TableOfPixelPairs) {
    // Each byte, alpha included, is averaged on its own and rounded down: 0xFF with 0x00 gives
    // 0x7F, 0x01 with 0x00 gives 0x00, and 0x80 with 0x7F gives 0x7F in every byte, so no carry
    // crosses a byte. In the last row, 0x01 + 0x03 gives 0x02 and 0xFE + 0xFC gives 0xFD in each
    // lane.
    const average_case cases[] = {
        {0x00FF0000u, 0x000000FFu, 0x007F007Fu},
        {0x00010101u, 0x00000000u, 0x00000000u},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0xFF000000u, 0x00000000u, 0x7F000000u},  // alpha averages too
        {0x80808080u, 0x7F7F7F7Fu, 0x7F7F7F7Fu},  // floor, no carry between bytes
        {0x01FE03FCu, 0x03FC01FEu, 0x02FD02FDu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frameblend_average(c.a, c.b), c.expected) << std::hex << c.a << " " << c.b;
        // The average must not depend on argument order.
        EXPECT_EQ(frameblend_average(c.b, c.a), c.expected);
    }
}

TEST(FrameBlendKernels, VectorPathEqualsScalarForEveryLengthAndOffset) {
    std::mt19937 rng(1234);
    // Counts 0 to 37 at start offsets of 0 to 3 pixels cover empty rows, short rows and partial
    // tails, with starts shifted from the start of the vector.
    for (int count = 0; count <= 37; ++count) {
        for (int offset = 0; offset < 4; ++offset) {  // unaligned starts
            std::vector<uint32_t> frame(count + offset), stored(count + offset);
            for (auto& p : frame) p = rng();
            for (auto& p : stored) p = rng();
            // Push changes both the frame and the stored row, so each kernel gets its own copies
            // of the same random input, and both outputs are compared.
            auto frame_v = frame, stored_v = stored, frame_s = frame, stored_s = stored;
            frameblend_row_push_scalar(frame_s.data() + offset, stored_s.data() + offset, count);
            frameblend_row_push_vector(frame_v.data() + offset, stored_v.data() + offset, count);
            ASSERT_EQ(frame_v, frame_s) << "push count " << count << " offset " << offset;
            ASSERT_EQ(stored_v, stored_s);

            auto blend_v = frame, blend_s = frame;
            // Blend reads the stored row from the untouched stored vector at offset 0 and writes
            // only the frame, so only the frames are compared.
            frameblend_row_blend_scalar(blend_s.data() + offset, stored.data(), count);
            frameblend_row_blend_vector(blend_v.data() + offset, stored.data(), count);
            ASSERT_EQ(blend_v, blend_s) << "reblend count " << count << " offset " << offset;
        }
    }
}

class FrameBlendBuffer : public ::testing::Test {
protected:
    // Each test gets a fresh buffer with nothing stored; SetUp stops the test if creation fails.
    void SetUp() override { buffer = frameblend_create(); ASSERT_NE(buffer, nullptr); }
    void TearDown() override { frameblend_free(buffer); }
    frameblend_buffer* buffer = nullptr;
};

TEST_F(FrameBlendBuffer, FirstFrameIsStoredUnblendedThenFramesAverage) {
    std::vector<uint32_t> first(6, 0x00FF0000u), second(6, 0x000000FFu);
    // A pitch of 12 bytes is exactly 3 pixels, so the rows are packed; the first push returns 0
    // and only stores the frame.
    EXPECT_EQ(frameblend_push(buffer, first.data(), 3, 2, 12), 0);
    EXPECT_EQ(first[0], 0x00FF0000u);
    EXPECT_EQ(frameblend_push(buffer, second.data(), 3, 2, 12), 1);
    for (uint32_t p : second) EXPECT_EQ(p, 0x007F007Fu);
    // The stored copy is the unblended second frame.
    std::vector<uint32_t> third(6, 0x000000FFu);
    // Had the blended 0x007F007F been kept, this push would give 0x003F00BF; getting 0x000000FF
    // shows that the raw second frame was stored.
    EXPECT_EQ(frameblend_push(buffer, third.data(), 3, 2, 12), 1);
    for (uint32_t p : third) EXPECT_EQ(p, 0x000000FFu);
}

TEST_F(FrameBlendBuffer, PitchLargerThanRowLeavesPaddingAlone) {
    // 5 pixels wide, pitch of 8 pixels: the padding must stay untouched.
    std::vector<uint32_t> a(16, 0xDEADBEEFu), b(16, 0xDEADBEEFu);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) { a[y * 8 + x] = 0x00000000u; b[y * 8 + x] = 0x00FEFEFEu; }
    // The 32-byte pitch is 8 pixels; 0x00 and 0xFE average to 0x7F per channel, while columns 5 to
    // 7 of each row keep their marker.
    frameblend_push(buffer, a.data(), 5, 2, 32);
    frameblend_push(buffer, b.data(), 5, 2, 32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(b[y * 8 + x], 0x007F7F7Fu);
        for (int x = 5; x < 8; ++x) EXPECT_EQ(b[y * 8 + x], 0xDEADBEEFu);
    }
}

TEST_F(FrameBlendBuffer, SizeChangeAndResetStartOverUnblended) {
    std::vector<uint32_t> a(8, 0x00202020u), b(8, 0x00404040u);
    frameblend_push(buffer, a.data(), 4, 2, 16);
    // 2 x 4 has the same pixel count as 4 x 2, yet the changed width, height and pitch make this
    // push store without blending.
    EXPECT_EQ(frameblend_push(buffer, b.data(), 2, 4, 8), 0) << "new size stores only";
    EXPECT_EQ(b[0], 0x00404040u);
    frameblend_reset(buffer);
    std::vector<uint32_t> c(8, 0x00000000u);
    // After reset, a push at the same size starts over: it returns 0 and leaves the frame as
    // given.
    EXPECT_EQ(frameblend_push(buffer, c.data(), 2, 4, 8), 0);
    EXPECT_EQ(c[0], 0u);
}

TEST_F(FrameBlendBuffer, ReblendAveragesWithStoredFrameAndKeepsIt) {
    std::vector<uint32_t> frame(4, 0x00808080u);
    std::vector<uint32_t> probe(4, 0x00000000u);
    // Reblend refuses while nothing has been stored.
    EXPECT_EQ(frameblend_reblend(buffer, probe.data(), 2, 2, 8), 0) << "nothing stored yet";
    frameblend_push(buffer, frame.data(), 2, 2, 8);
    // Presenting the same emulated frame twice averages it with its own copy.
    std::vector<uint32_t> again(4, 0x00808080u);
    // Averaging 0x80 with its own stored copy gives 0x80 again. The zero probe then gives 0x40 per
    // channel, and the store still reads 0x80, so reblend does not replace it.
    EXPECT_EQ(frameblend_reblend(buffer, again.data(), 2, 2, 8), 1);
    EXPECT_EQ(again[0], 0x00808080u);
    EXPECT_EQ(frameblend_reblend(buffer, probe.data(), 2, 2, 8), 1);
    EXPECT_EQ(probe[0], 0x00404040u);
    EXPECT_EQ(buffer->pixels[0], 0x00808080u) << "stored frame unchanged";
}

struct bad_input_case {
    const char* what;
    bool null_pixels;
    int width, height, pitch;
};

TEST_F(FrameBlendBuffer, BadInputIsRefusedAndChangesNothing) {
    // Push and reblend must both refuse each case: a null pointer, a zero or negative size, or a
    // pitch of 7 bytes, one short of the 8 that a 2-pixel row needs. Nothing may be written or
    // stored.
    const bad_input_case cases[] = {
        {"null pixels", true, 2, 2, 8},
        {"zero width", false, 0, 2, 8},
        {"negative height", false, 2, -1, 8},
        {"pitch below a row", false, 2, 2, 7},
    };
    std::vector<uint32_t> frame(4, 0x11223344u);
    for (const auto& c : cases) {
        EXPECT_EQ(frameblend_push(buffer, c.null_pixels ? nullptr : frame.data(), c.width,
                                  c.height, c.pitch), 0) << c.what;
        EXPECT_EQ(frameblend_reblend(buffer, c.null_pixels ? nullptr : frame.data(), c.width,
                                     c.height, c.pitch), 0) << c.what;
        EXPECT_EQ(frame[0], 0x11223344u);
        EXPECT_EQ(buffer->pixels, nullptr) << c.what;
    }
    // Push refuses a null buffer, and reset and free ignore it.
    EXPECT_EQ(frameblend_push(nullptr, frame.data(), 2, 2, 8), 0);
    frameblend_reset(nullptr);
    frameblend_free(nullptr);
}

TEST_F(FrameBlendBuffer, OverlappingFrameAndStoreGiveTheScalarResult) {
    // A frame that aliases the stored pixels (an odd caller, but legal) must
    // not be mangled by the block-wise path.
    std::vector<uint32_t> seed(16);
    // Each of the three low bytes holds i * 8, at most 120, so the 16 pixels are distinct and
    // never carry.
    for (int i = 0; i < 16; ++i) seed[i] = 0x00010101u * static_cast<uint32_t>(i * 8);
    frameblend_push(buffer, seed.data(), 16, 1, 64);
    std::vector<uint32_t> expected(buffer->pixels, buffer->pixels + 16);
    std::vector<uint32_t> expected_store = expected;
    // The expected result is the scalar blend of the stored row with a separate copy of itself.
    frameblend_row_blend_scalar(expected.data(), expected_store.data(), 16);
    // The frame pointer is the stored pixels themselves, so input and store overlap completely.
    EXPECT_EQ(frameblend_reblend(buffer, buffer->pixels, 16, 1, 64), 1);
    EXPECT_EQ(std::vector<uint32_t>(buffer->pixels, buffer->pixels + 16), expected);
}

TEST(FrameBlendApply, ToggleOffAndOnStartsWithAnUnblendedFrame) {
    g_config.frame_blend = 1;
    testing::internal::CaptureStderr();
    // With the flag on, apply logs a message naming the config key and creates the global
    // frameblend buffer.
    frame_blend_apply();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("frame blending on ([Graphics] FrameBlend)"), std::string::npos);
    ASSERT_NE(frameblend, nullptr);
    std::vector<uint32_t> a(4, 0x00000000u), b(4, 0x00FEFEFEu);
    frameblend_push(frameblend, a.data(), 2, 2, 8);
    // A nonzero value here lets the next check show that turning blending off clears it.
    frameblend_last_frame = 9;

    g_config.frame_blend = 0;
    frame_blend_apply();
    EXPECT_NE(frameblend, nullptr) << "the buffer survives toggling off";
    EXPECT_EQ(frameblend_last_frame, 0u);
    g_config.frame_blend = 1;
    testing::internal::CaptureStderr();
    frame_blend_apply();
    testing::internal::GetCapturedStderr();
    // The first push after turning blending on again returns 0 and leaves b as it was, so the
    // frame stored before the toggle was dropped.
    EXPECT_EQ(frameblend_push(frameblend, b.data(), 2, 2, 8), 0);
    EXPECT_EQ(b[0], 0x00FEFEFEu);

    // The buffer is global, so it is freed and nulled, and the flag is cleared, to keep later
    // tests from seeing it.
    frameblend_free(frameblend);
    frameblend = nullptr;
    g_config.frame_blend = 0;
}

}  // namespace
