/*
 * Exercises the flag sheet: a PNG cut into a 26 x 26 grid of cells, one per ordered letter pair,
 * loaded into shared state and rasterised into emoji_bitmap images that the caller frees. Each
 * test writes its own sheet with sheet_image, loads it, then checks which cells count as present,
 * how pairs decode into letters and how pixels scale. The fixture unloads the sheet and resets the
 * emoji font after every test, because both outlive a single test.
 */
#include "launcher/shell/fonts/flag_sheet.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "launcher/shell/fonts/emoji_rasterizer.h"
#include "tests/support/test_paths.h"

namespace {

// RGBA image stored row by row, four bytes per pixel, zero-filled so every pixel starts fully
// transparent.
struct sheet_image {
    int w, h;
    std::vector<unsigned char> rgba;
    sheet_image(int width, int height) : w(width), h(height), rgba(size_t(width) * size_t(height) * 4, 0) {}
    // Pixel (x, y) starts at byte (y * w + x) * 4; the size_t casts keep the product out of int
    // arithmetic.
    unsigned char* at(int x, int y) { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
    void set(int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
        unsigned char* p = at(x, y);
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    // Writes a PNG into the test's temp folder and returns its path; a failed write fails the
    // test, yet the path is still returned.
    std::string save(const std::string& name) {
        const std::string path = test_temp_dir("flag_sheet") + "/" + name;
        EXPECT_TRUE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4));
        return path;
    }
};

struct flag_sheet_test : ::testing::Test {
    // The loaded sheet and the emoji backend's font are global, so clearing both keeps the next
    // test independent.
    void TearDown() override {
        flag_sheet_unload();
        emoji_backend_use_font("");
    }
};

TEST_F(flag_sheet_test, SizesAndRefusals) {
    // 520 / 26 = 20 and 390 / 26 = 15, so cells are 20 x 15; the opaque pixel sits in cell A-A.
    sheet_image good(520, 390);
    good.set(0, 0, 1, 2, 3, 255);
    ASSERT_TRUE(flag_sheet_load(good.save("good.png").c_str()));
    emoji_bitmap bitmap;
    // Asked for height 15, the cell's own height, the bitmap comes back at 20 x 15, the width
    // following the cell's aspect.
    ASSERT_TRUE(flag_sheet_rasterize('A', 'A', 15, &bitmap));
    EXPECT_EQ(bitmap.width, 20) << "cells of 20 x 15";
    EXPECT_EQ(bitmap.height, 15);
    emoji_bitmap_free(&bitmap);

    // 400 rows do not divide by 26, so this sheet is refused while the earlier one stays loaded.
    sheet_image bad(520, 400);
    EXPECT_FALSE(flag_sheet_load(bad.save("bad.png").c_str()));
    EXPECT_TRUE(flag_sheet_loaded()) << "a refused sheet keeps the one loaded";
    // A file of 100 'x' bytes is not a PNG: refused both with a sheet loaded and with none, and
    // after that nothing is loaded.
    const std::string text = test_temp_dir("flag_sheet") + "/not.png";
    write_test_file(text, std::string(100, 'x'));
    EXPECT_FALSE(flag_sheet_load(text.c_str()));
    flag_sheet_unload();
    EXPECT_FALSE(flag_sheet_load(text.c_str()));
    EXPECT_FALSE(flag_sheet_loaded());
    EXPECT_FALSE(flag_sheet_load("/no/such/flags.png"));
}

TEST_F(flag_sheet_test, PresenceAndPairs) {
    // With 2 x 2 cells, J is letter 9 and P letter 15, so the J-P cell starts at x = 30, y = 18
    // and the pixel at x = 31 lies inside it.
    sheet_image sheet(52, 52);
    sheet.set(15 * 2 + 1, 9 * 2, 255, 255, 255, 1);  // J then P: row J, column P; barely visible
    ASSERT_TRUE(flag_sheet_load(sheet.save("sheet.png").c_str()));
    // Alpha 1 is enough for a cell to count; P-J is a different, empty cell, letters match without
    // case and a digit is never accepted.
    EXPECT_TRUE(flag_sheet_has('J', 'P'));
    EXPECT_TRUE(flag_sheet_has('j', 'p'));
    EXPECT_FALSE(flag_sheet_has('P', 'J'));
    EXPECT_FALSE(flag_sheet_has('1', 'P'));
    char a = 0, b = 0;
    // Decoding needs exactly two flag code points in 8 bytes; a lone one, or a pair whose first
    // code point is another emoji, fails.
    EXPECT_TRUE(flag_pair_decode("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 8, &a, &b));
    EXPECT_EQ(a, 'J');
    EXPECT_EQ(b, 'P');
    EXPECT_FALSE(flag_pair_decode("\xF0\x9F\x87\xAF", 4, &a, &b));
    EXPECT_FALSE(flag_pair_decode("\xF0\x9F\x98\x80\xF0\x9F\x87\xB5", 8, &a, &b));
}

TEST_F(flag_sheet_test, DownscaleIsAlphaWeighted) {
    sheet_image sheet(52, 52);  // cells of 2 x 2
    // Cell A-B (row 0, column 1): red and blue opaque, two transparent.
    sheet.set(2, 0, 255, 0, 0, 255);
    sheet.set(3, 0, 0, 0, 255, 255);
    sheet.set(2, 1, 0, 255, 0, 0);
    // Cell B-A (row 1, column 0): 20% alpha grey 100 beside opaque grey 200.
    sheet.set(0, 2, 100, 100, 100, 51);
    sheet.set(1, 2, 200, 200, 200, 255);
    ASSERT_TRUE(flag_sheet_load(sheet.save("weights.png").c_str()));
    emoji_bitmap bitmap;
    // At height 1 cell A-B averages its four pixels weighted by alpha: red (255 + 0) / 2 = 127.5
    // rounds to 128, green stays 0 because its pixel has alpha 0, blue 128, alpha 2 / 4 x 255 =
    // 127.5 giving 128.
    ASSERT_TRUE(flag_sheet_rasterize('A', 'B', 1, &bitmap));
    ASSERT_EQ(bitmap.width, 1);
    EXPECT_EQ(std::vector<int>(bitmap.pixels, bitmap.pixels + 4), (std::vector<int>{128, 0, 128, 128}));
    emoji_bitmap_free(&bitmap);
    // Cell B-A, row 1 and column 0, covers x 0..1 and y 2..3.
    ASSERT_TRUE(flag_sheet_rasterize('B', 'A', 2, &bitmap));
    // At the cell's own size each pixel is copied.
    EXPECT_EQ(std::vector<int>(bitmap.pixels, bitmap.pixels + 8), (std::vector<int>{100, 100, 100, 51, 200, 200, 200, 255}));
    emoji_bitmap_free(&bitmap);
    // One pixel: colour (0.2 x 100 + 1 x 200) / 1.2 = 183, alpha 1.2 / 4 x 255 = 77.
    ASSERT_TRUE(flag_sheet_rasterize('B', 'A', 1, &bitmap));
    EXPECT_EQ(std::vector<int>(bitmap.pixels, bitmap.pixels + 4), (std::vector<int>{183, 183, 183, 77}));
    emoji_bitmap_free(&bitmap);
}

TEST_F(flag_sheet_test, TransparentCellFallsBackToTheFont) {
    // The emoji font path points nowhere, so only the sheet can supply pixels.
    emoji_backend_use_font("/no/such/emoji.ttf");
    sheet_image sheet(52, 52);
    sheet.set(0, 0, 9, 9, 9, 255);  // only A-A has a picture
    ASSERT_TRUE(flag_sheet_load(sheet.save("fallback.png").c_str()));
    emoji_bitmap bitmap;
    // This pair's cell holds the sheet's only opaque pixel and is drawn from the sheet.
    EXPECT_TRUE(emoji_rasterize("\xF0\x9F\x87\xA6\xF0\x9F\x87\xA6", 8, 16, &bitmap));
    emoji_bitmap_free(&bitmap);
    EXPECT_FALSE(emoji_rasterize("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 8, 16, &bitmap))
        << "an empty cell goes to the emoji font, absent here";
    // A failed rasterisation leaves pixels null, so there is nothing to free.
    EXPECT_EQ(bitmap.pixels, nullptr);
}

}  // namespace
