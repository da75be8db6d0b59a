// The launcher's drawn widgets against reference pictures rendered on
// llvmpipe; another renderer rasterises edges differently, so there the
// comparison is skipped with the reason. MOSSEL_UPDATE_GOLDENS=1 rewrites the
// references (look at each before committing it).
#include <gtest/gtest.h>
#include <imgui/imgui.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/shell/render/imgui_gl_renderer.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/widgets.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/rgb_golden.h"
#include "tests/support/test_paths.h"

namespace {

// The surface every frame is drawn on; render crops a smaller top-left region from it for each
// picture.
constexpr int golden_w = 320, golden_h = 240;

// Owns an ImGui context with the default theme made active, the built-in font and the GL renderer;
// each test builds it after the context check, since its constructor initialises the GL renderer
// and its destructor shuts it down.
struct golden_renderer {
    launcher_theme theme;
    golden_renderer() {
        ImGui::CreateContext();
        launcher_theme_default(&theme);
        // active_theme points into this object, so the destructor clears it once the renderer is
        // gone.
        active_theme = &theme;
        ImGuiIO& io = ImGui::GetIO();
        // No ini file, so window state saved by earlier runs cannot change the pictures.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(golden_w, golden_h);
        // A fixed frame time keeps anything timed identical from run to run.
        io.DeltaTime = 1.0f / 60.0f;
        // Keyboard navigation as in the launcher (its keys need some mapping).
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
        dvl_build_fonts_and_style(&theme, 1.0f, launcher_font_paths{});  // the built-in font: the same on every machine
        imgui_gl_init();
    }
    ~golden_renderer() {
        imgui_gl_shutdown();
        ImGui::DestroyContext();
        active_theme = nullptr;
    }
    // Draws `frames` frames of one full-surface window holding the widget and
    // returns the last one's w x h top-left pixels as RGB, row 0 at the top.
    std::vector<unsigned char> render(int w, int h, const std::function<void(int frame)>& draw, int frames = 2) {
        // ImGui applies hover and focus a frame after the input that causes them, which is why the
        // hovered and focused shots ask for 3 frames.
        for (int f = 0; f < frames; ++f) {
            imgui_gl_new_frame();
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(golden_w, golden_h));
            // A transparent window with no border, so only the widget is drawn over the cleared
            // background.
            ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
            ImGui::Begin("golden", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
            // Popped straight after Begin: the style reaches this window only and pushes and pops
            // balance on every frame.
            ImGui::PopStyleVar();
            ImGui::PopStyleColor();
            draw(f);
            ImGui::End();
            ImGui::Render();
            gl.Viewport(0, 0, golden_w, golden_h);
            // Cleared to the theme's background at full alpha, so transparent parts of a widget
            // show that colour in the picture.
            gl.ClearColor(theme.bg.r, theme.bg.g, theme.bg.b, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT);
            imgui_gl_render(ImGui::GetDrawData());
        }
        std::vector<unsigned char> rgba(size_t(golden_w) * golden_h * 4);
        // Rows are read with no padding, matching the size of the buffer.
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, golden_w, golden_h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<unsigned char> rgb(size_t(w) * h * 3);
        // GL returns rows bottom first, so output row y reads source row golden_h - 1 - y (row 0
        // reads row 239), and alpha is dropped.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    rgb[(size_t(y) * w + x) * 3 + c] = rgba[(size_t(golden_h - 1 - y) * golden_w + x) * 4 + c];
        return rgb;
    }
};

// The GL context of the golden size comes first, because GL_RENDERER can only be read from a
// current context; any renderer whose name lacks "llvmpipe" skips the test.
#define REQUIRE_LLVMPIPE(ctx)                                                                  \
    REQUIRE_GL_CONTEXT(ctx, golden_w, golden_h);                                               \
    do {                                                                                       \
        const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));       \
        if (!renderer || !std::strstr(renderer, "llvmpipe"))                                  \
            GTEST_SKIP() << "references are llvmpipe's; this renderer is " << (renderer ? renderer : "?"); \
    } while (0)

TEST(WidgetGoldens, AccentButtonStates) {
    gl_test_context ctx;
    REQUIRE_LLVMPIPE(ctx);
    golden_renderer r;
    const ImVec2 at(25, 17), size(210, 46);
    // enabled is captured by value because the outer call has returned by the time render runs the
    // callback; at and size are taken by reference to the test's own locals.
    auto button = [&](bool enabled) {
        return [&, enabled](int) {
            ImGui::SetCursorPos(at);
            accent_button("##play", "PLAY", size, enabled, true);
        };
    };
    // The mouse is off the surface, so neither the normal nor the disabled shot picks up hover;
    // the position persists in ImGui's IO across renders.
    ImGui::GetIO().MousePos = ImVec2(-100, -100);
    expect_rgb_golden("launcher/shell/goldens", "accent_button_normal", r.render(260, 80, button(true)), 260, 80);
    expect_rgb_golden("launcher/shell/goldens", "accent_button_disabled", r.render(260, 80, button(false)), 260, 80);
    // The point (125, 37) lies inside the button, which spans x 25 to 235 and y 17 to 63.
    ImGui::GetIO().MousePos = ImVec2(at.x + 100, at.y + 20);
    expect_rgb_golden("launcher/shell/goldens", "accent_button_hovered", r.render(260, 80, button(true), 3), 260, 80);
    ImGui::GetIO().MousePos = ImVec2(-100, -100);
    expect_rgb_golden("launcher/shell/goldens", "accent_button_focused",
                  r.render(260, 80,
                           [&](int) {
                               ImGui::SetCursorPos(at);
                               accent_button("##play", "PLAY", size, true, true);
                               // Keyboard focus moves to the button just drawn, while the mouse
                               // stays away, so the last frame shows the focused look alone.
                               compat_focus_last_item();
                           },
                           3),
                  260, 80);
}

TEST(WidgetGoldens, HeaderMarksIconCoverAndBackground) {
    gl_test_context ctx;
    REQUIRE_LLVMPIPE(ctx);
    golden_renderer r;
    ImGui::GetIO().MousePos = ImVec2(-100, -100);
    // The mouse stays off the surface for every shot in this test.
    expect_rgb_golden("launcher/shell/goldens", "section_header", r.render(200, 60, [](int) { section_header("SECTION"); }), 200, 60);
    expect_rgb_golden("launcher/shell/goldens", "verdict_marks",
                  r.render(100, 60,
                           [&](int) {
                               // The true and the false mark side by side in one picture.
                               draw_verdict_mark(true, &r.theme);
                               ImGui::SameLine();
                               draw_verdict_mark(false, &r.theme);
                           }),
                  100, 60);
    expect_rgb_golden("launcher/shell/goldens", "download_icon", r.render(90, 90, [&](int) { download_icon_button("##dl", 40, true, &r.theme, ""); }),
                  90, 90);
    // An id of 0 is the empty texture a failed load returns, so the placeholder is drawn instead
    // of an image.
    expect_rgb_golden("launcher/shell/goldens", "cover_placeholder", r.render(220, 220, [](int) { draw_cover_image(gl_texture{0, 0, 0}, 160, 160); }),
                  220, 220);
    expect_rgb_golden("launcher/shell/goldens", "background_scanlines",
                  r.render(200, 150, [](int) { draw_window_background(ImVec2(0, 0), ImVec2(golden_w, golden_h)); }),
                  200, 150);
}

}  // namespace

#undef REQUIRE_LLVMPIPE
