/*
 * Builds the launcher's ImGui font atlas through dvl_build_fonts_and_style and checks the result:
 * ImGui's built-in font when the main face cannot load, merged faces skipped when missing, emoji
 * glyphs copied into custom atlas rectangles and redone at a new display scale, and a backend
 * summary logged once. Each test gets a fresh ImGui context on top of emoji_fixture, and build()
 * may run repeatedly while collecting what it prints to stderr.
 */
#include "launcher/shell/fonts/launcher_fonts.h"

#include <gtest/gtest.h>
#include <imgui/imgui.h>

#include <cstring>
#include <string>

#include "launcher/shell/fonts/font_lookup.h"
#include "launcher/shell/launcher_theme.h"
#include "tests/launcher/fonts/emoji_fixture.h"

namespace {

// The ImGui context is created after emoji_fixture's setup and destroyed before its teardown, so
// the two lifetimes nest.
struct fonts_test : emoji_fixture {
    launcher_theme theme{};
    void SetUp() override {
        emoji_fixture::SetUp();
        ImGui::CreateContext();
        launcher_theme_default(&theme);
    }
    void TearDown() override {
        ImGui::DestroyContext();
        emoji_fixture::TearDown();
    }
    // Captures stderr around each build and appends it, so a test sees the combined output of all
    // its builds.
    void build(float scale, const launcher_font_paths& paths = {}) {
        testing::internal::CaptureStderr();
        dvl_build_fonts_and_style(&theme, scale, paths);
        stderr_text += testing::internal::GetCapturedStderr();
    }
    std::string stderr_text;
};

TEST_F(fonts_test, MissingMainFaceGivesTheBuiltInFont) {
    const std::string garbage = test_temp_dir("fonts") + "/broken.ttf";
    write_test_file(garbage, std::string(4096, 'x'));
    // A missing path and a file of 4096 'x' bytes must both fall back to the built-in font.
    for (const std::string& main : {std::string("/no/such/LatoLatin-Regular.ttf"), garbage}) {
        build(1.0f, launcher_font_paths{main, "", ""});
        ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        ASSERT_EQ(atlas->Fonts.Size, 1);
        // 18 is the size at scale 1.0.
        EXPECT_FLOAT_EQ(atlas->Fonts[0]->FontSize, 18.0f);
        EXPECT_EQ(std::strncmp(atlas->ConfigData[0].Name, "ProggyClean", 11), 0) << atlas->ConfigData[0].Name;
    }
    // At scale 2 the atlas is rasterised at 36 while FontGlobalScale 0.5 draws it back at 18.
    build(2.0f, launcher_font_paths{"/missing", "", ""});
    EXPECT_FLOAT_EQ(ImGui::GetIO().Fonts->Fonts[0]->FontSize, 36.0f) << "rasterised at the display's scale";
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);
}

TEST_F(fonts_test, MissingMergedFacesAreSkipped) {
    const std::string lato = installed_font_file("Lato");
    const std::string symbols = installed_font_file("Noto Sans Symbols2");
    if (lato.empty() || symbols.empty())
        GTEST_SKIP() << "fonts-lato or fonts-noto-core not installed: merged faces skipped";
    // The Japanese path does not exist, so only the main face and the symbols face become config
    // entries of the single font.
    build(1.0f, launcher_font_paths{lato, "/no/such/NotoSansJP-Subset.ttf", symbols});
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ASSERT_EQ(atlas->Fonts.Size, 1);
    EXPECT_EQ(atlas->ConfigData.Size, 2) << "Lato and the symbols; the missing Japanese face is left out";
    // 0x2605 is looked up in the merged font, so finding it shows the symbols face joined it.
    EXPECT_NE(atlas->Fonts[0]->FindGlyphNoFallback(0x2605), nullptr) << "a star from the symbol face";
    // installed_font_file returns an empty string when no family of exactly that name is
    // installed.
    EXPECT_TRUE(installed_font_file("No Such Family At All").empty()) << "only the exact family counts";
}

TEST_F(fonts_test, AtlasHoldsTheEmojiPixels) {
    build(1.0f);
    const std::string flag = flag_text('N', 'O');
    // The first sequence asked for gets glyph 0xE000 and entry 0; it is not in the atlas yet, so
    // the fonts stay dirty until the next build.
    ASSERT_EQ(emoji_glyph_for(flag.data(), flag.size()), 0xE000u);
    EXPECT_TRUE(emoji_fonts_dirty()) << "a new glyph asks for one rebuild";
    build(1.0f);
    EXPECT_FALSE(emoji_fonts_dirty());
    const emoji_glyph* entry = emoji_glyph_at(0);
    ASSERT_TRUE(entry && entry->rasterised && entry->atlas_rect >= 0);
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    unsigned char* pixels;
    int w, h;
    // Each row of the entry's RGBA pixels must appear unchanged at the rectangle's position, the
    // atlas row stride being w * 4 bytes.
    atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
    const ImFontAtlasCustomRect* rect = atlas->GetCustomRectByIndex(entry->atlas_rect);
    ASSERT_EQ(rect->Width, entry->width);
    for (int y = 0; y < entry->height; ++y)
        ASSERT_EQ(std::memcmp(pixels + (size_t(rect->Y + y) * size_t(w) + rect->X) * 4,
                              entry->pixels.data() + size_t(y) * size_t(entry->width) * 4, size_t(entry->width) * 4),
                  0)
            << "row " << y;
    const ImFontGlyph* glyph = atlas->Fonts[0]->FindGlyphNoFallback(0xE000);
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(glyph->Colored) << "drawn in its own colours";
    // The advance is one pixel wider than the bitmap: a 20-pixel-wide glyph advances 21.
    EXPECT_FLOAT_EQ(glyph->AdvanceX, float(entry->width + 1));
}

TEST_F(fonts_test, ScaleChangeRasterisesAgainAtTheNewSize) {
    build(1.0f);
    // A rebuild at scale 2 rasterises the same entry again: height 18 becomes 36, its atlas
    // rectangle follows, and nothing is left dirty.
    const std::string flag = flag_text('S', 'E');
    ASSERT_NE(emoji_glyph_for(flag.data(), flag.size()), 0u);
    EXPECT_EQ(emoji_glyph_at(0)->height, 18);
    build(2.0f);
    EXPECT_EQ(emoji_glyph_at(0)->height, 36);
    EXPECT_EQ(ImGui::GetIO().Fonts->GetCustomRectByIndex(emoji_glyph_at(0)->atlas_rect)->Height, 36);
    EXPECT_FALSE(emoji_fonts_dirty());
}

TEST_F(fonts_test, BackendSummaryIsPrintedOnce) {
    build(1.0f);
    build(1.5f);
    // Two builds at different scales print the backend line once in total.
    EXPECT_EQ(stderr_text, "[dvl] color emoji backend: none; flags: bundled sheet\n");
}

}  // namespace
