/*
 * Checks the colour-emoji rasteriser against an installed colour font: bitmap size, colour spread
 * and soft edges for one face, joined sequences and flags drawn as one glyph, and failure when
 * there is no font. The first two tests skip when no font is found. facts_of reduces a bitmap to
 * the hue buckets of its strongly coloured, near-opaque pixels and the count of its partly
 * transparent ones.
 */
#include "launcher/shell/fonts/emoji_rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

// Switches to the empty font path and skips the test when that leaves no backend.
#define REQUIRE_EMOJI_FONT()                                                                         \
    do {                                                                                             \
        emoji_backend_use_font("");                                                                  \
        if (!emoji_backend_available())                                                              \
            GTEST_SKIP() << "no colour emoji font (fonts-noto-color-emoji) installed: rasteriser skipped"; \
    } while (0)

// Hue buckets of the clearly coloured opaque pixels, and whether edges are soft.
struct bitmap_facts {
    std::set<int> hues;
    int partial = 0;  // pixels with alpha strictly between 0 and 255
};

bitmap_facts facts_of(const emoji_bitmap& b) {
    bitmap_facts f;
    for (int i = 0; i < b.width * b.height; ++i) {
        const uint8_t* p = b.pixels + size_t(i) * 4;
        if (p[3] > 0 && p[3] < 255) ++f.partial;
        // Pixels below alpha 200 count only toward partial; hue is read from the near-opaque ones.
        if (p[3] < 200) continue;
        const float r = p[0] / 255.0f, g = p[1] / 255.0f, bl = p[2] / 255.0f;
        const float hi = std::fmax(r, std::fmax(g, bl)), lo = std::fmin(r, std::fmin(g, bl));
        if (hi - lo < 0.25f) continue;  // greys
        float hue;
        if (hi == r) hue = std::fmod((g - bl) / (hi - lo), 6.0f);
        else if (hi == g) hue = (bl - r) / (hi - lo) + 2.0f;
        else hue = (r - g) / (hi - lo) + 4.0f;
        // Hue runs from 0 to 6, so doubling it gives 12 buckets of 30 degrees; yellow (1, 1, 0)
        // has r as its maximum, so its hue is 1 and its bucket 2.
        f.hues.insert(int(std::floor((hue < 0 ? hue + 6.0f : hue) * 2.0f)));  // 12 buckets
    }
    return f;
}

TEST(EmojiRasterizer, GrinningFaceAtThreeSizes) {
    REQUIRE_EMOJI_FONT();
    EXPECT_STREQ(emoji_backend_name(), "freetype");
    for (int size : {16, 32, 64}) {
        emoji_bitmap b;
        ASSERT_TRUE(emoji_rasterize("\xF0\x9F\x98\x80", 4, size, &b)) << size;
        EXPECT_EQ(b.height, size);
        // The allowed spread is size / 4 + 1, which is 5 pixels at 16 and 17 at 64.
        EXPECT_NEAR(b.width, size, size / 4 + 1) << "about square";
        const bitmap_facts f = facts_of(b);
        EXPECT_GE(f.hues.size(), 2u) << "yellow face, dark features and more at " << size;
        EXPECT_GT(f.partial, 0) << "antialiased edges at " << size;
        emoji_bitmap_free(&b);
    }
}

TEST(EmojiRasterizer, FamilyIsOneLigature) {
    REQUIRE_EMOJI_FONT();
    const std::string zwj = "\xE2\x80\x8D";
    const std::string family =
        "\xF0\x9F\x91\xA8" + zwj + "\xF0\x9F\x91\xA9" + zwj + "\xF0\x9F\x91\xA7" + zwj + "\xF0\x9F\x91\xA6";
    emoji_bitmap b;
    ASSERT_TRUE(emoji_rasterize(family.data(), family.size(), 32, &b));
    EXPECT_EQ(b.height, 32);
    // Four people joined by zwj would be about four widths if drawn apart; 8 pixels of slack
    // admits only one glyph.
    EXPECT_NEAR(b.width, 32, 8) << "one glyph, not four side by side";
    emoji_bitmap_free(&b);
    const std::string flag = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";
    ASSERT_TRUE(emoji_rasterize(flag.data(), flag.size(), 32, &b));
    EXPECT_NEAR(b.width, 32, 8) << "a flag pair is one glyph too";
    emoji_bitmap_free(&b);
}

TEST(EmojiRasterizer, WithoutTheFontNothingIsDrawn) {
    emoji_backend_use_font("/no/such/NotoColorEmoji.ttf");
    EXPECT_FALSE(emoji_backend_available());
    EXPECT_STREQ(emoji_backend_name(), "none");
    emoji_bitmap b;
    EXPECT_FALSE(emoji_rasterize("\xF0\x9F\x98\x80", 4, 16, &b));
    EXPECT_EQ(b.pixels, nullptr);
    // Empty text and a zero size fail as well.
    EXPECT_FALSE(emoji_rasterize("", 0, 16, &b));
    EXPECT_FALSE(emoji_rasterize("\xF0\x9F\x98\x80", 4, 0, &b));
    // Returns to the empty font path that the other tests start from.
    emoji_backend_use_font("");
}

}  // namespace

#undef REQUIRE_EMOJI_FONT
