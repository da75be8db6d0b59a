/*
 * Tests the 8x8 font and the drawing primitives on plain 32-bit pixel arrays. It covers glyph
 * lookups, case folding, the '?' mark for unknown characters, clipping at each edge, double-size
 * HUD text, rectangles, circles, badges, alpha blits with scaling and row pitch, fitting into a
 * rectangle, and the integer scale copy. canvas is a row-major w*h vector, and cell_shows compares
 * one scale-1 cell with a glyph. Composite pictures are checked against golden CRCs through
 * overlay_image_crc.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "persist/overlay/overlay_draw.h"
#include "persist/overlay/overlay_font.h"
#include "tests/persist/overlay_image_check.h"

namespace {
const uint32_t ink = 0xFFFFFFFFu, paper = 0xFF000000u;

struct canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    // The pixel count is taken as size_t before multiplying, so large sizes do not overflow int.
    canvas(int w, int h, uint32_t fill = paper) : width(w), height(h), pixels((size_t)w * h, fill) {}
    uint32_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
    uint32_t* data() { return pixels.data(); }
};

// True when the 8x8 cell at (x, y) shows exactly the glyph of the code at scale 1.
bool cell_shows(const canvas& c, int x, int y, int code) {
    // Bit col of row byte r is column col, least significant bit leftmost. Only exact ink counts,
    // and the whole 8x8 cell must lie inside the canvas.
    const uint8_t* glyph = overlay_glyph(code);
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col)
            if ((c.at(x + col, y + r) == ink) != ((glyph[r] >> col & 1) != 0)) return false;
    return true;
}

TEST(OverlayFont, GlyphRowsOfKnownCharacters) {
    // For example, 'A' row 0 is 0x0C, which sets columns 2 and 3.
    const uint8_t a[8] = {0x0C, 0x1E, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x00};
    const uint8_t zero[8] = {0x3E, 0x63, 0x73, 0x7B, 0x6F, 0x67, 0x3E, 0x00};
    const uint8_t question[8] = {0x1E, 0x33, 0x30, 0x18, 0x0C, 0x00, 0x0C, 0x00};
    EXPECT_EQ(0, std::memcmp(overlay_glyph('A'), a, 8));
    EXPECT_EQ(0, std::memcmp(overlay_glyph('0'), zero, 8));
    EXPECT_EQ(0, std::memcmp(overlay_glyph('?'), question, 8));
    // Codes below and above the printable range return the very pointer of '?'.
    EXPECT_EQ(overlay_glyph('?'), overlay_glyph(0x7F));
    EXPECT_EQ(overlay_glyph('?'), overlay_glyph(0x1F));
}

TEST(OverlayDraw, TextFoldsCaseAndMarksUnknownCharacters) {
    struct row { const char* text; const char* shown; } cases[] = {
        {"abc", "ABC"}, {"[x]", "?X?"}, {"\xE9", "?"}, {"a\nb", "A?B"}, {"~{", "??"}};
    for (const row& c : cases) {
        canvas image(64, 8);
        overlay_draw_text(image.data(), 64, 8, 0, 0, c.text, ink, 1);
        for (int i = 0; c.shown[i]; ++i) EXPECT_TRUE(cell_shows(image, 8 * i, 0, c.shown[i])) << c.text << " " << i;
    }
}

TEST(OverlayDraw, TextScaleAndNothingForNullOrZeroScale) {
    canvas image(32, 32);
    // A null text and a scale of 0 both leave every pixel as paper.
    overlay_draw_text(image.data(), 32, 32, 0, 0, nullptr, ink, 2);
    overlay_draw_text(image.data(), 32, 32, 0, 0, "A", ink, 0);
    for (uint32_t p : image.pixels) ASSERT_EQ(paper, p);
    overlay_draw_text(image.data(), 32, 32, 0, 0, "A", ink, 3);
    // 'A' row 0 is 0x0C: columns 2 and 3, each a 3x3 block.
    EXPECT_EQ(paper, image.at(5, 0));
    // At scale 3, column 2 covers x 6 to 8 and column 3 covers x 9 to 11, so x 5 and x 12 stay
    // paper.
    EXPECT_EQ(ink, image.at(6, 0));
    EXPECT_EQ(ink, image.at(11, 2));
    EXPECT_EQ(paper, image.at(12, 0));
}

TEST(OverlayDraw, GlyphClipsAtEveryEdge) {
    // Guard columns around the image catch any write outside it.
    std::vector<uint32_t> memory(16 * 8 + 64, 0x12345678u);
    uint32_t* image = memory.data() + 32;
    for (int i = 0; i < 16 * 8; ++i) image[i] = paper;
    // At x = -3, columns 0, 1, 4 and 5 land at -3, -2, 1 and 2, so image x 0 stays paper while 1
    // and 2 are ink.
    overlay_draw_glyph(image, 16, 8, -3, 0, 'H', ink, 1);  // H row 0 = 0x33: columns 0,1,4,5
    EXPECT_EQ(paper, image[0]);
    EXPECT_EQ(ink, image[1]);
    EXPECT_EQ(ink, image[2]);
    // One glyph partly outside the top and right edges at scale 2, one wholly outside: neither may
    // touch the guards.
    overlay_draw_glyph(image, 16, 8, 12, -4, 'W', ink, 2);
    overlay_draw_glyph(image, 16, 8, 40, 40, 'W', ink, 1);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(0x12345678u, memory[i]);
        EXPECT_EQ(0x12345678u, memory[32 + 16 * 8 + i]);
    }
}

TEST(OverlayDraw, HudTextKeepsLowerCaseAndStopsAt64) {
    // Room for 80 double-size characters of 16 pixels, more than the 70 drawn.
    canvas image(2 * 8 * 80, 16);
    std::string text(70, 'a');
    text[1] = '~';
    hud_draw_text2x(image.data(), image.width, 16, 0, 0, text.c_str(), ink);
    const uint8_t* a = overlay_glyph('a');
    const uint8_t* tilde = overlay_glyph('~');
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // (2c+1, 2r+1) is the lower-right pixel of each doubled block. 'a' is compared with
            // its own glyph, so lower case is not folded here.
            EXPECT_EQ((a[r] >> c & 1) != 0, image.at(2 * c + 1, 2 * r + 1) == ink);
            EXPECT_EQ((tilde[r] >> c & 1) != 0, image.at(16 + 2 * c, 2 * r) == ink);
        }
    bool beyond = false;
    // Everything from x = 64 * 16 onward stays paper: characters after the 64th are not drawn.
    for (int y = 0; y < 16; ++y)
        for (int x = 64 * 16; x < image.width; ++x) beyond |= image.at(x, y) != paper;
    EXPECT_FALSE(beyond);
    canvas clipped(32, 32);
    hud_draw_text2x(clipped.data(), 32, 32, -4, -4, "AAAAAAAA", ink);  // nothing wraps in
    hud_draw_text2x(clipped.data(), 32, 32, 2, 2, "\x01", ink);
    EXPECT_EQ(ink, clipped.at(4 + 2 * 1, 4 + 0));  // '?' row 0 = 0x1E: column 1 set
}

TEST(OverlayDraw, RectanglesCirclesAndBadge) {
    canvas image(24, 24, 0);
    // A radius of 0 fills only the centre pixel.
    overlay_fill_circle(image.data(), 24, 24, 3, 3, 0, ink);
    EXPECT_EQ(ink, image.at(3, 3));
    EXPECT_EQ(0u, image.at(4, 3));
    canvas lines(8, 8, 0);
    overlay_draw_rect(lines.data(), 8, 8, 1, 2, 5, 1, ink);
    overlay_draw_rect(lines.data(), 8, 8, 7, 0, 1, 8, 0x80FF0000u);
    int set = 0;
    for (uint32_t p : lines.pixels) set += p == ink;
    // The 5x1 rectangle gives 5 ink pixels; the translucent column is not counted as ink.
    EXPECT_EQ(5, set);
    EXPECT_EQ(0x80FF0000u, lines.at(7, 3));  // stored as given, alpha too
    canvas picture(64, 40, 0xFF303030u);
    // The filled rectangle is cut by the top and left edges, and the circle by the right and
    // bottom edges.
    overlay_fill_rect(picture.data(), 64, 40, -5, -5, 20, 12, 0xFF2060C0u);
    overlay_draw_rect(picture.data(), 64, 40, 20, 4, 30, 14, 0xFFFFFF00u);
    overlay_fill_circle(picture.data(), 64, 40, 60, 30, 7, 0xFF40C040u);
    overlay_draw_badge(picture.data(), 64, 40, 2, 18, 'A', 0xFF36C3FFu);
    overlay_draw_badge(picture.data(), 64, 40, 24, 20, 'b', 0xFFFF6060u);
    EXPECT_EQ(0xFF171B25u, picture.at(2 + 9, 18 + 9 - 8));  // inner disc edge
    EXPECT_EQ(0xFF36C3FFu, picture.at(2 + 9, 18));          // ring top
    EXPECT_EQ(0x61A4E543u, overlay_image_crc(picture.data(), 64, 40, "primitives"));
}

TEST(OverlayDraw, BlitAlphaBlendsToOpaqueAndSkipsClear) {
    const uint32_t half_red = 0x80FF0000u, clear = 0x00ABCDEFu;
    uint32_t black = 0xFF000000u, transparent = 0x00000000u, kept = 0x11223344u;
    overlay_blit_alpha(&black, 4, 1, 1, &half_red, 1, 1, 0, 0, 1, 1);
    overlay_blit_alpha(&transparent, 4, 1, 1, &half_red, 1, 1, 0, 0, 1, 1);
    overlay_blit_alpha(&kept, 4, 1, 1, &clear, 1, 1, 0, 0, 1, 1);
    // Half red over opaque black gives 0x80 red with full alpha.
    EXPECT_EQ(0xFF800000u, black);
    // Over a fully transparent pixel the result is the same, and opaque.
    EXPECT_EQ(0xFF800000u, transparent);
    // A source alpha of 0 leaves the destination as it was, alpha included.
    EXPECT_EQ(0x11223344u, kept);
    overlay_blit_alpha(&kept, 0, 1, 1, &half_red, 1, 1, 0, 0, 1, 1);  // no pitch: nothing
    EXPECT_EQ(0x11223344u, kept);
}

TEST(OverlayDraw, BlitKeepsScaleWhenClippedAndHonoursPitch) {
    // 2x2 source doubled to 4x4 at (-2, -2) on a 3x3 surface with padded rows.
    const uint32_t src[4] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    std::vector<uint32_t> surface(5 * 3, 0);
    // The pitch of 20 bytes is 5 pixels a row, of which 3 are used. Only the lower-right quarter
    // of the 4x4 target lies on the surface, and it comes from src[3] doubled: clipping keeps the
    // full-size mapping.
    overlay_blit_alpha(surface.data(), 5 * 4, 3, 3, src, 2, 2, -2, -2, 4, 4);
    EXPECT_EQ(0xFF000004u, surface[0]);
    EXPECT_EQ(0xFF000004u, surface[1 * 5 + 1]);
    // Column 2 lies past the target's last column, x = 1.
    EXPECT_EQ(0u, surface[2]);
    EXPECT_EQ(0u, surface[3]);  // padding untouched
}

TEST(OverlayDraw, BlitFitCentresTheLargestRectangle) {
    std::vector<uint32_t> src(512 * 176, 0xFFFF0000u);
    std::vector<uint32_t> dst(1024 * 448, 0);
    // The largest scale that fits is 2, since 1024 / 512 = 2 and 448 / 176 is about 2.5. That
    // gives 1024 x 352, centred with (448 - 352) / 2 = 48 empty rows above, so rows 48 to 399 are
    // filled.
    overlay_blit_fit(dst.data(), 1024 * 4, 1024, 448, src.data(), 512, 176);
    EXPECT_EQ(0u, dst[47 * 1024]);
    EXPECT_EQ(0xFFFF0000u, dst[48 * 1024]);
    EXPECT_EQ(0xFFFF0000u, dst[399 * 1024 + 1023]);
    EXPECT_EQ(0u, dst[400 * 1024]);
    std::vector<uint32_t> same(512 * 448), out(512 * 448, 0);
    for (size_t i = 0; i < same.size(); ++i) same[i] = 0xFF000000u | (uint32_t)i;
    // At equal sizes the fit is an exact copy.
    overlay_blit_fit(out.data(), 512 * 4, 512, 448, same.data(), 512, 448);
    EXPECT_EQ(same, out);
}

TEST(OverlayDraw, ScaleCopyDoublesEveryPixel) {
    std::vector<uint32_t> frame(256 * 224), big(512 * 448, 0);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = (uint32_t)(i * 2654435761u);
    // The source pitch is given in bytes, 256 * 4; every destination pixel (x, y) takes source
    // (x/2, y/2).
    overlay_scale_copy(big.data(), 512 * 4, 512, 448, frame.data(), 256 * 4, 256, 224);
    for (int y = 0; y < 448; ++y)
        for (int x = 0; x < 512; ++x) ASSERT_EQ(frame[(y / 2) * 256 + x / 2], big[y * 512 + x]);
}
}  // namespace

namespace {
TEST(OverlayDraw, ScaledColumnsMatchTheDivisionRuleForOddRatios) {
    // Covers upscaling, downscaling, ratios that are not whole numbers, and equal sizes. Both
    // functions must pick source column j * src_w / dst_w with integer division; for 3 to 7, j = 6
    // takes 18 / 7 = 2.
    struct row { int src_w, dst_w; } cases[] = {{3, 7}, {7, 3}, {512, 300}, {256, 1023}, {5, 5}};
    for (const row& c : cases) {
        std::vector<uint32_t> src((size_t)c.src_w);
        // Each source pixel is opaque and carries its own index, so the blit copies it unblended
        // and its value names its column.
        for (int i = 0; i < c.src_w; ++i) src[i] = 0xFF000000u | (uint32_t)i;
        std::vector<uint32_t> blit((size_t)c.dst_w, 0), copy((size_t)c.dst_w, 0);
        overlay_blit_alpha(blit.data(), c.dst_w * 4, c.dst_w, 1, src.data(), c.src_w, 1, 0, 0, c.dst_w, 1);
        overlay_scale_copy(copy.data(), c.dst_w * 4, c.dst_w, 1, src.data(), c.src_w * 4, c.src_w, 1);
        for (int j = 0; j < c.dst_w; ++j) {
            // The product is taken in 64 bits so j * src_w cannot overflow.
            const uint32_t want = 0xFF000000u | (uint32_t)((int64_t)j * c.src_w / c.dst_w);
            ASSERT_EQ(want, blit[j]) << c.src_w << "->" << c.dst_w << " at " << j;
            ASSERT_EQ(want, copy[j]) << c.src_w << "->" << c.dst_w << " at " << j;
        }
    }
}
}  // namespace
