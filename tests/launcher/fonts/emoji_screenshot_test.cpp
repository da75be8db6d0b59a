// Pictures of the launcher's text with colour emoji and of the built-in
// browser, rendered through the launcher's GL renderer on an offscreen
// surface and written to the test output folder to be looked at; the checks
// are what must hold on any renderer (emoji keep their own colours, the
// modal is centred over the page).
#include <gtest/gtest.h>
#include <imgui/imgui.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/shell/browser/builtin_browser.h"
#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/fonts/emoji_rasterizer.h"
#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/render/imgui_gl_renderer.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_paths.h"

namespace {

// An RGB copy of the framebuffer with row 0 at the top, so at(x, y) takes image coordinates.
struct screenshot {
    int w, h;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
    // Counts the pixels that pass test over the half-open box x0 ≤ x < x1, y0 ≤ y < y1.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(const unsigned char*)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(at(x, y));
        return n;
    }
    // The PNG goes to the test output folder for inspection; only the write result is checked.
    void save(const std::string& name) const {
        const std::string path = test_output_dir() + "/" + name;
        EXPECT_TRUE(stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3));
    }
};

// Owns an offscreen GL context and an ImGui context sized w × h; open sets them up and the
// destructor tears them down.
struct screenshot_renderer {
    gl_test_context ctx;
    launcher_theme theme{};
    int w, h;
    screenshot_renderer(int width, int height) : w(width), h(height) {}
    bool open() {
        // When GL fails no ImGui context is made, which the destructor checks before shutting
        // anything down.
        if (!ctx.open(w, h)) return false;
        ImGui::CreateContext();
        launcher_theme_default(&theme);
        // The theme is made active before fonts and style are built from it.
        active_theme = &theme;
        ImGuiIO& io = ImGui::GetIO();
        // A null ini filename keeps ImGui from loading or saving window settings.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(float(w), float(h));
        io.DeltaTime = 1.0f / 60.0f;
        dvl_build_fonts_and_style(&theme, 1.0f);
        imgui_gl_init();
        return true;
    }
    ~screenshot_renderer() {
        if (!ImGui::GetCurrentContext()) return;
        imgui_gl_shutdown();
        ImGui::DestroyContext();
        active_theme = nullptr;
    }
    // Frames of one full-size window holding `draw`; the atlas is rebuilt
    // between frames when new emoji arrived, as the frame loop does.
    screenshot render(const std::function<void()>& draw, int frames = 3) {
        // Running several frames lets emoji encoded during one frame mark the fonts dirty, so they
        // are in the rebuilt atlas before the next frame is drawn.
        for (int f = 0; f < frames; ++f) {
            if (emoji_fonts_dirty()) dvl_build_fonts_and_style(&theme, 1.0f);
            imgui_gl_new_frame();
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("shot", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
            draw();
            ImGui::End();
            ImGui::Render();
            gl.Viewport(0, 0, w, h);
            gl.ClearColor(theme.bg.r, theme.bg.g, theme.bg.b, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT);
            imgui_gl_render(ImGui::GetDrawData());
        }
        std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
        // Pack alignment 1 keeps rows tightly packed, which matches the w × 4 row stride used
        // below.
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        screenshot shot{w, h, std::vector<unsigned char>(size_t(w) * size_t(h) * 3)};
        // GL returns rows bottom-up, so image row y comes from row h - 1 - y, and alpha is
        // dropped.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    shot.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] =
                        rgba[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4 + size_t(c)];
        return shot;
    }
};

TEST(EmojiScreenshot, TextLineWithEmojiAndFlag) {
    emoji_backend_use_font("");
    // Without a colour font the emoji could not show their own colours, so the test is skipped.
    if (!emoji_backend_available()) GTEST_SKIP() << "no colour emoji font (fonts-noto-color-emoji) installed";
    // An empty cache makes the glyph count below reflect this line alone.
    emoji_glyphs_clear();
    screenshot_renderer r(480, 60);
    if (!r.open()) GTEST_SKIP() << "OpenGL is not available here (" << r.ctx.failure << ")";
    char line[256];
    const screenshot shot = r.render([&] {
        emoji_encode_text("Player \xF0\x9F\x98\x80 from \xF0\x9F\x87\xAF\xF0\x9F\x87\xB5 says hi \xE2\x9D\xA4\xEF\xB8\x8F",
                          line, sizeof line);
        ImGui::TextUnformatted(line);
    });
    shot.save("emoji_text_line.png");
    // The face, the flag and the heart each take one glyph.
    EXPECT_EQ(emoji_glyph_count(), 3);
    // Both counts look at the top 40 of the 60 rows; yellow means high red and green with low
    // blue, and red means high red with low green and blue.
    const int yellow = shot.count(0, 0, 480, 40, [](const unsigned char* p) { return p[0] > 200 && p[1] > 150 && p[2] < 90; });
    const int red = shot.count(0, 0, 480, 40, [](const unsigned char* p) { return p[0] > 170 && p[1] < 80 && p[2] < 90; });
    EXPECT_GT(yellow, 20) << "the grinning face in its own yellow, not the text colour";
    EXPECT_GT(red, 10) << "the flag's disc and the heart in red";
    emoji_glyphs_clear();
}

TEST(EmojiScreenshot, BrowserAsModalAndInline) {
    const std::string root = test_temp_dir("browser_shot");
    // Names with a dot become small files and the rest become folders, giving two folders, two ROM
    // files and one text file.
    for (const char* name : {"Saves", "Patches", "Chrono Quest (USA).sfc", "bonus.smc", "readme.txt"}) {
        if (std::string(name).find('.') == std::string::npos) std::filesystem::create_directories(root + "/" + name);
        else write_test_file(root + "/" + name, "x");
    }
    screenshot_renderer r(1100, 700);
    if (!r.open()) GTEST_SKIP() << "OpenGL is not available here (" << r.ctx.failure << ")";
    picker_request request;
    // The start folder names a file inside root rather than root itself.
    request.start_folder = root + "/Chrono Quest (USA).sfc";
    request.patterns = {"*.sfc", "*.smc"};
    request.description = "SNES ROMs";
    builtin_picker_open(nullptr, request);
    const screenshot modal = r.render([&] {
        ImGui::TextUnformatted("The page behind the browser");
        draw_builtin_picker_modal(&r.theme);
    });
    modal.save("builtin_browser_modal.png");
    // The same request, reopened inline, draws the browser as part of the page rather than as a
    // popup.
    request.is_inline = true;
    builtin_picker_open(nullptr, request);
    const screenshot inline_shot = r.render([&] { draw_builtin_browser(&r.theme, false); });
    inline_shot.save("builtin_browser_inline.png");
    builtin_picker_finish(nullptr);
    // The accent-coloured title sits at the page's left edge inline and in
    // the centred, 720-wide popup as a modal.
    const theme_colour& a = r.theme.accent;
    auto accent = [&](const unsigned char* p) {
        return std::abs(p[0] - int(a.r * 255)) < 40 && std::abs(p[1] - int(a.g * 255)) < 40 &&
               std::abs(p[2] - int(a.b * 255)) < 40;
    };
    EXPECT_GT(inline_shot.count(0, 0, 150, 80, accent), 10);
    EXPECT_EQ(modal.count(0, 0, 150, 80, accent), 0);
    // A 720-wide popup centred in 1100 pixels spans x 190 to 910, which lies inside the 150 to 950
    // band and clear of the left 150 columns checked above.
    EXPECT_GT(modal.count(150, 0, 950, 120, accent), 10);
}

}  // namespace
