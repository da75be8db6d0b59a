// A ROM file named in Japanese, shown on the dashboard with the faces the
// launcher finds on this machine (the Japanese one comes with the packages
// scripts/setup.sh installs): every character is drawn from a face, none as
// the replacement glyph.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/pages/home/home_page.h"
#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/fonts/launcher_fonts.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/imgui_page_driver.h"

namespace {

const char* const japanese_name = "\xE3\x83\x89\xE3\x83\xA9\xE3\x82\xB4\xE3\x83\xB3\xE3\x81\xAE\xE5\x86\x92\xE9\x99\xBA "
                                  "\xE7\xAC\xAC\xE4\xBA\x8C\xE7\xAB\xA0.sfc";  // ドラゴンの冒険 第二章.sfc

// The dashboard's game section for a selected file of that name, drawn
// with the given faces; the driver reads back which characters were drawn.
void draw_with_faces(imgui_page_driver& driver, const launcher_font_paths& paths, launcher_model* model) {
    ImGui::SetCurrentContext(driver.context);
    dvl_build_fonts_and_style(&driver.theme, 1.0f, paths);
    driver.frames(3, [&] { draw_game_section(model, &driver.theme, false); });
}

TEST(JapaneseFileName, DrawnWithoutReplacementGlyphs) {
    const launcher_font_paths installed = launcher_default_font_paths();
    if (installed.japanese.empty())
        GTEST_SKIP() << "no Japanese face (fonts-noto-cjk, installed by scripts/setup.sh): not checked";
    auto model = make_test_model();
    model->console_name = "SUPER NINTENDO";
    model->file_selected = 1;
    std::strcpy(model->file_name, japanese_name);
    std::strcpy(model->file_size_text, "1.0 MB");
    imgui_page_driver driver;

    // Without the Japanese face the name comes out as replacement glyphs:
    // what the check below would see on a machine missing the package.
    draw_with_faces(driver, launcher_font_paths{installed.main, "", installed.symbols}, model.get());
    EXPECT_FALSE(driver.shows(japanese_name)) << driver.texts;

    draw_with_faces(driver, installed, model.get());
    EXPECT_TRUE(driver.shows_run(japanese_name)) << "face " << installed.japanese << "\n" << driver.texts;
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    for (const char* p = japanese_name; *p;) {
        unsigned int c = 0;
        p += ImTextCharFromUtf8(&c, p, nullptr);
        const ImFontGlyph* glyph = font->FindGlyphNoFallback(ImWchar(c));
        ASSERT_NE(glyph, nullptr) << "U+" << std::hex << c;
        EXPECT_NE(glyph, font->FallbackGlyph) << "U+" << std::hex << c;
        if (c != ' ') {
            EXPECT_TRUE(glyph->Visible) << "U+" << std::hex << c << " has no outline in " << installed.japanese;
        }
    }
    emoji_glyphs_clear();
}

}  // namespace
