/*
 * Tests the HUD's toast box, frame-rate label and volume bar against a hand-moved clock. Each
 * fixture starts at fake_ms = 100000 with the HUD reset, and tears the override and HUD state down
 * afterwards. Tests raise images through the hud_* calls, then fetch them with hud_toast_image or
 * hud_volume_image. They check sizes, single pixels, glyph cells read by `shows`, and golden CRCs
 * from overlay_image_crc. They also check expiry times, the hud_changed flag and the generation
 * number that changes with each redraw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "persist/overlay/hud.h"
#include "persist/overlay/overlay_font.h"
#include "platform/clock.h"
#include "tests/persist/fake_clock.h"
#include "tests/persist/overlay_image_check.h"

namespace {

class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        fake_ms = 100000;
        // At frequency 1000 one fake tick is one millisecond, so the tests can add plain
        // milliseconds to fake_ms.
        platform_clock_override(fake_clock, 1000);
        // Every test relies on starting with nothing shown, as NothingShowsAtStart checks.
        hud_reset();
    }
    void TearDown() override {
        platform_clock_override(nullptr, 0);
        hud_reset();
    }
    // Zero-initialised by toast() and volume(), so a getter that writes nothing leaves sizes at 0
    // and pixels null.
    struct image {
        int shown, width, height;
        const uint32_t* pixels;
    };
    static image toast() {
        image i{};
        // The frame-rate label and the toast share this one image; shown is its return value.
        i.shown = hud_toast_image(&i.pixels, &i.width, &i.height);
        return i;
    }
    static image volume() {
        image i{};
        i.shown = hud_volume_image(&i.pixels, &i.width, &i.height);
        return i;
    }
    // True when the 16x16 cell at pixel (x, y) shows the glyph doubled.
    static bool shows(const image& i, int x, int y, int code) {
        // Glyph row bytes hold 8 columns with bit c as column c, least significant bit leftmost.
        // At double size, cell pixel (c, r) reads bit c/2 of glyph[r/2]; for example c = 5, r = 3
        // reads bit 2 of glyph[1].
        const uint8_t* glyph = overlay_glyph(code);
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                const int px = x + c, py = y + r;
                // Pixels outside the image are skipped, so a cell cut by an edge still matches on
                // the part inside.
                if (px < 0 || px >= i.width || py < 0 || py >= i.height) continue;
                // Only pure 0xFFFFFFFF counts as ink; every other colour counts as background.
                const bool on = i.pixels[py * i.width + px] == 0xFFFFFFFFu;
                if (on != ((glyph[r / 2] >> (c / 2) & 1) != 0)) return false;
            }
        return true;
    }
};

TEST_F(Hud, NothingShowsAtStart) {
    EXPECT_EQ(0, toast().shown);
    EXPECT_EQ(0, volume().shown);
    // Empty text and a null pointer both leave the toast hidden.
    hud_toast("", 500);
    hud_toast(nullptr, 500);
    EXPECT_EQ(0, toast().shown);
}

TEST_F(Hud, ToastBoxAndExpiry) {
    hud_toast_slot_saved(1);
    image box = toast();
    ASSERT_EQ(1, box.shown);
    // Each character takes 16 pixels and the box adds 8, with glyphs starting 4 pixels in. Here 12
    // characters give 200; the height is 16 + 8.
    EXPECT_EQ(16 * 12 + 8, box.width);  // "Slot 1 saved"
    EXPECT_EQ(24, box.height);
    EXPECT_TRUE(shows(box, 4, 4, 'S'));
    EXPECT_TRUE(shows(box, 4 + 16, 4, 'l'));
    EXPECT_EQ(0xFF202020u, box.pixels[0]);
    // Also writes hud_toast.png to the test output; the CRC covers the raw pixels.
    EXPECT_EQ(0x546AE751u, overlay_image_crc(box.pixels, box.width, box.height, "hud_toast"));
    // The slot toast lasts 2000 ms: 1999 ms later it is still shown, and it ends at exactly 2000.
    fake_ms += 1999;
    EXPECT_EQ(1, toast().shown);
    fake_ms += 1;
    EXPECT_EQ(0, toast().shown);
    // Expiry alone sets the changed flag, and it stays set until hud_mark_clean.
    EXPECT_EQ(1, hud_changed());
    hud_mark_clean();
    EXPECT_EQ(0, hud_changed());
}

TEST_F(Hud, LongToastIsCutTo63Characters) {
    // 100 characters are cut to 63, so the box is 16 * 63 + 8 = 1016 wide.
    hud_toast(std::string(100, 'x').c_str(), 0);
    image box = toast();
    EXPECT_EQ(16 * 63 + 8, box.width);
    fake_ms += 2000;  // a duration of 0 means 2000 ms
    EXPECT_EQ(0, toast().shown);
}

TEST_F(Hud, ToastUnderLabelThenBoxShrinks) {
    hud_fps_set(1);
    hud_toast_slot_loaded(3);
    image both = toast();
    ASSERT_EQ(1, both.shown);
    // The label row and the toast row stack in one box: 42 high, with the toast's glyphs 18 pixels
    // below the label's.
    EXPECT_EQ(42, both.height);
    EXPECT_TRUE(shows(both, 4, 4, '0'));   // "0 FPS": no sample yet
    EXPECT_TRUE(shows(both, 4, 22, 'S'));  // toast under the label
    EXPECT_EQ(0x1B414E56u, overlay_image_crc(both.pixels, both.width, both.height, "hud_label_toast"));
    fake_ms += 2000;
    image label = toast();
    ASSERT_EQ(1, label.shown);
    EXPECT_EQ(24, label.height);
    // Once the toast expires, the box shrinks to the label alone: 24 high and 5 characters wide.
    EXPECT_EQ(16 * 5 + 8, label.width);
    EXPECT_EQ(0x76E18B54u, overlay_image_crc(label.pixels, label.width, label.height, "hud_label"));
}

TEST_F(Hud, FrameRateLabelIsTheMeanOfSamplesTaken) {
    platform_clock_override(fake_clock, 60000);  // a fake tick is 1/60,000 s
    hud_fps_set(1);
    // Reads the label back by trying each printable code in every cell and keeping the first that
    // matches. The cell count comes from the box width.
    auto label_of = [] {
        image box = toast();
        std::string text;
        for (int i = 0; i < (box.width - 8) / 16; ++i)
            for (int code = 0x20; code <= 0x7E; ++code)
                if (shows(box, 4 + 16 * i, 4, code)) {
                    text += (char)code;
                    break;
                }
        return text;
    };
    EXPECT_EQ("0 FPS", label_of());
    hud_fps_sample();  // only stores the counter
    EXPECT_EQ("0 FPS", label_of());
    // Three samples 1000 ticks apart, each 1/60 s at this frequency, average to 60 frames a
    // second.
    for (int i = 0; i < 3; ++i) {
        fake_ms += 1000;  // 1/60 s
        hud_fps_sample();
    }
    EXPECT_EQ("60 FPS", label_of());
    hud_turbo_set(1);
    // Turbo is appended after two spaces; with the frame rate toggled off, it stands alone.
    EXPECT_EQ("60 FPS  TURBO", label_of());
    hud_fps_toggle();
    EXPECT_EQ("TURBO", label_of());
    hud_turbo_set(0);
    // With both the frame rate and turbo off, no box is shown, and the disappearance sets
    // hud_changed.
    EXPECT_EQ(0, toast().shown);
    EXPECT_EQ(1, hud_changed());
    for (int i = 0; i < 70; ++i) {  // measured while hidden; shown again from a reset
        fake_ms += 2000;
        hud_fps_sample();
    }
    hud_fps_set(1);
    // The 70 samples taken while hidden do not carry over: showing the label again starts from 0.
    EXPECT_EQ("0 FPS", label_of());
}

TEST_F(Hud, VolumeBarLevelsClampAndTimeout) {
    // Levels map onto a 128-row fill, two rows per unit of volume: 50 gives 64 rows. -5 and 150
    // clamp to 0 and 100, with the same CRCs.
    struct row { int asked, fill_rows; uint32_t crc; const char* name; } cases[] = {
        {0, 0, 0x380A763Bu, "hud_volume_0"},
        {50, 64, 0x277C0731u, "hud_volume_50"},
        {100, 128, 0xA5FF28CEu, "hud_volume_100"},
        {-5, 0, 0x380A763Bu, "hud_volume_minus5"},
        {150, 128, 0xA5FF28CEu, "hud_volume_150"},
    };
    for (const row& c : cases) {
        hud_volume_show(c.asked);
        image bar = volume();
        ASSERT_EQ(1, bar.shown);
        ASSERT_EQ(60, bar.width);
        ASSERT_EQ(160, bar.height);
        int fill = 0;
        // Counts white pixels in column 30 over rows 4 to 131, the span the fill can cover.
        for (int y = 4; y < 132; ++y) fill += bar.pixels[y * 60 + 30] == 0xFFFFFFFFu;
        EXPECT_EQ(c.fill_rows, fill) << c.asked;
        EXPECT_EQ(0xC0202020u, bar.pixels[0]);
        // This pixel keeps the same colour at every level, whether filled or empty.
        EXPECT_EQ(0xFFC0C0C0u, bar.pixels[68 * 60 + 20]);
        EXPECT_EQ(c.crc, overlay_image_crc(bar.pixels, 60, 160, c.name)) << c.asked;
    }
    // The bar lasts 1500 ms; at 1499 ms it is still shown.
    fake_ms += 1499;
    EXPECT_EQ(1, volume().shown);
    // Re-showing at 1499 ms pushes the end to 1500 ms after this call, so only the second 1500 ms
    // wait hides it.
    hud_volume_show(100);  // same volume: no redraw, but the time restarts
    fake_ms += 1499;
    EXPECT_EQ(1, volume().shown);
    fake_ms += 1;
    EXPECT_EQ(0, volume().shown);
    EXPECT_EQ(1, hud_changed());
}

TEST_F(Hud, ExpirySurvivesTheMillisecondWrap) {
    // 256 ms below 2^32. A 500 ms toast is still shown 400 ms later, across the wrap, and gone at
    // exactly 500.
    fake_ms = 0xFFFFFF00u;
    hud_toast("WRAP", 500);
    fake_ms += 400;  // past 2^32 ms
    EXPECT_EQ(1, toast().shown);
    fake_ms += 100;
    EXPECT_EQ(0, toast().shown);
}

// The number the host's composite keys its memory on: it changes with every
// redraw of either image, never while the pictures stay, and never comes
// back after a reset.
TEST_F(Hud, ImageGenerationNamesThePictures) {
    hud_toast("ONE", 100000);
    // Fetching the image draws it, so the generation is read only after a fetch.
    toast();
    const uint64_t first = hud_image_generation();
    toast();
    volume();
    EXPECT_EQ(first, hud_image_generation()) << "nothing redrawn";
    hud_volume_show(40);
    volume();
    const uint64_t second = hud_image_generation();
    EXPECT_GT(second, first);
    hud_volume_show(40);
    volume();
    EXPECT_EQ(second, hud_image_generation()) << "the same volume is not redrawn";
    hud_toast("TWO", 100000);
    toast();
    EXPECT_GT(hud_image_generation(), second);
    EXPECT_STREQ("TWO", hud_toast_text());
    const uint64_t before_reset = hud_image_generation();
    hud_reset();
    hud_toast("ONE", 100000);
    toast();
    // Even after a reset and the same text again, the number stays above every earlier value.
    EXPECT_GT(hud_image_generation(), before_reset);
}

}  // namespace
