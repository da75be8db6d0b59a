// The emoji glyph cache on a known footing: an empty cache, no colour font
// (backend "none") and a synthetic flag sheet whose every cell is drawn, so
// flags rasterise and every other emoji fails.
#pragma once
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/fonts/emoji_rasterizer.h"
#include "launcher/shell/fonts/flag_sheet.h"
#include "tests/support/test_paths.h"

inline std::string flag_text(char a, char b) {
    return std::string("\xF0\x9F\x87") + char(0xA6 + (a - 'A')) + std::string("\xF0\x9F\x87") + char(0xA6 + (b - 'A'));
}

struct emoji_fixture : ::testing::Test {
    std::string sheet_path;
    void SetUp() override {
        emoji_glyphs_clear();
        emoji_backend_use_font("/no/such/emoji.ttf");
        std::vector<unsigned char> rgba(26 * 26 * 4, 0);
        for (int i = 0; i < 26 * 26; ++i) {
            rgba[size_t(i) * 4] = uint8_t(i);
            rgba[size_t(i) * 4 + 1] = uint8_t(i / 26 * 9);
            rgba[size_t(i) * 4 + 3] = 255;
        }
        sheet_path = test_temp_dir("emoji_sheet") + "/flags.png";
        ASSERT_TRUE(stbi_write_png(sheet_path.c_str(), 26, 26, 4, rgba.data(), 26 * 4));
        ASSERT_TRUE(flag_sheet_load(sheet_path.c_str()));
    }
    void TearDown() override {
        emoji_glyphs_clear();
        flag_sheet_unload();
        emoji_backend_use_font("");
    }
};
