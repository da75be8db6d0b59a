// Whole launcher frames rendered with OpenGL: the dashboards and the
// settings page, written to the test output folder as pictures to look at,
// the Super Nintendo dashboard and settings page also against references
// rendered on llvmpipe (another renderer skips the comparison).
// MOSSEL_UPDATE_GOLDENS=1 rewrites the references.
#include <gtest/gtest.h>
#include <imgui/imgui.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/core/jobs/launcher_jobs.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/frame/frame_draw.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/render/imgui_gl_renderer.h"
#include "tests/launcher/codegen/project_fixture.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pages/page_fixture.h"
#include "tests/launcher/pickers/fake_dialogs.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/imgui_page_driver.h"
#include "tests/support/rgb_golden.h"
#include "tests/support/test_paths.h"

namespace {

// The page size in pixels; the golden references are compared at this size, while the narrow
// pictures reuse the same height at a width of 700.
constexpr int page_w = 1100, page_h = 880;

// Owns an ImGui context and a theme for one GL test; the constructor points the global
// active_theme at its own member, so the renderer must outlive every frame drawn with it, and the
// destructor clears that pointer again.
struct page_renderer {
    launcher_theme theme;
    page_renderer() {
        ImGui::CreateContext();
        launcher_theme_default(&theme);
        active_theme = &theme;
        ImGuiIO& io = ImGui::GetIO();
        // No ini file is read or written, so window sizes and positions from an earlier run cannot
        // change the picture.
        io.IniFilename = nullptr;
        io.DeltaTime = 1.0f / 60.0f;
        // The mouse is parked outside the window so that no widget is drawn hovered in the
        // pictures.
        io.MousePos = ImVec2(-100, -100);
        dvl_build_fonts_and_style(&theme, 1.0f, launcher_font_paths{});  // the built-in font: the same on every machine
        launcher_apply_style(&theme);
        // The GL side is set up last, once the fonts and style it draws with are built.
        imgui_gl_init();
    }
    ~page_renderer() {
        // Teardown runs in reverse order: the GL side goes first, while the ImGui context still
        // exists.
        imgui_gl_shutdown();
        ImGui::DestroyContext();
        active_theme = nullptr;
    }
    // The frame at w x h after a few frames (content-sized panels settle), RGB, top row first.
    std::vector<unsigned char> render(launcher_model* model, int w, int h) {
        // The display size is set on every call, so one renderer can draw the same model at 1100
        // and at 700 wide.
        ImGui::GetIO().DisplaySize = ImVec2(float(w), float(h));
        // Every pass clears and redraws the whole frame, so only the fifth frame's pixels are read
        // back; the earlier passes let content-sized panels reach their final size.
        for (int f = 0; f < 5; ++f) {
            imgui_gl_new_frame();
            ImGui::NewFrame();
            dvl_draw_frame(model, &theme, float(w), float(h));
            ImGui::Render();
            gl.Viewport(0, 0, w, h);
            // Clearing to the theme background makes any area not covered by a window show the
            // page colour instead of whatever was drawn before.
            gl.ClearColor(theme.bg.r, theme.bg.g, theme.bg.b, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT);
            imgui_gl_render(ImGui::GetDrawData());
        }
        std::vector<unsigned char> rgba(size_t(w) * h * 4);
        // Rows are read back tightly packed, so the row stride of rgba is exactly w * 4 bytes.
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<unsigned char> rgb(size_t(w) * h * 3);
        // Flips the picture vertically and drops alpha, because GL returns the bottom row first.
        // For example, with w = 2 and h = 2, output pixel (0, 0) comes from rgba offset ((2 - 1 -
        // 0) * 2 + 0) * 4 = 8.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    rgb[(size_t(y) * w + x) * 3 + c] = rgba[(size_t(h - 1 - y) * w + x) * 4 + c];
        return rgb;
    }
};

// Writes test_output_dir()/pages/<name>.png with a row stride of w * 3. A failed write is only an
// EXPECT, so the remaining pictures are still produced.
void save_shot(const std::string& name, const std::vector<unsigned char>& rgb, int w, int h) {
    const std::string folder = test_output_dir() + "/pages";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(stbi_write_png((folder + "/" + name + ".png").c_str(), w, h, 3, rgb.data(), w * 3));
}

bool on_llvmpipe() {
    // A null renderer string counts as not llvmpipe, so the golden comparison is skipped rather
    // than crashing.
    const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    return renderer && std::strstr(renderer, "llvmpipe");
}

// A Super Nintendo game as the host describes it.
std::unique_ptr<launcher_model> snes_model() {
    // The file has no identity match and its save path does not exist, so the dashboard shows the
    // identity warning and an empty battery-save row; every feature flag is on, so the settings
    // page draws all of its optional sections.
    auto model = make_test_model();
    model->title = "Page Test Quest";
    model->console_name = "SUPER NINTENDO";
    model->region_label = "USA";
    model->file_selected = 1;
    std::strcpy(model->file_name, "page_test_quest.sfc");
    std::strcpy(model->file_size_text, "1.0 MB");
    model->identity = identity_not_recognised;
    std::strcpy(model->identity_message, "This file does not match the expected dump.");
    model->has_save_path = 1;
    model->save_path = "/nonexistent/page_test_quest.srm";
    model->settings.volume = 80;
    model->settings.window_scale = 3;
    model->settings.vsync_mode = 1;
    model->settings.sample_rate = 48000;
    model->vsync_feature = 1;
    model->run_ahead_feature = 1;
    model->shader_feature = 1;
    model->frame_blend_feature = 1;
    model->aspect_mask = 7;
    model->changes_note = 1;
    return model;
}

// Four pictures are saved before any renderer check, so every machine writes them; only the two
// 1100-wide renders are compared, and only on llvmpipe.
TEST(PageScreens, SuperNintendoDashboardAndSettings) {
    const fake_dialogs dialogs{{"zenity"}};  // the references show no built-in picker row
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, page_w, page_h);
    page_renderer r;
    auto model = snes_model();
    const std::vector<unsigned char> dashboard = r.render(model.get(), page_w, page_h);
    save_shot("snes_dashboard_1100", dashboard, page_w, page_h);
    save_shot("snes_dashboard_700", r.render(model.get(), 700, page_h), 700, page_h);
    // The same model is switched to the settings view; the 1100 and 700 widths produce the
    // two-column and one-column pictures named below.
    model->view = launcher_view_settings;
    const std::vector<unsigned char> settings = r.render(model.get(), page_w, page_h);
    save_shot("snes_settings_two_columns", settings, page_w, page_h);
    save_shot("snes_settings_one_column", r.render(model.get(), 700, page_h), 700, page_h);
    // The skip comes after the pictures are saved, so another renderer still leaves them in the
    // output folder.
    if (!on_llvmpipe()) GTEST_SKIP() << "references are llvmpipe's";
    expect_rgb_golden("launcher/pages/goldens", "snes_dashboard", dashboard, page_w, page_h);
    expect_rgb_golden("launcher/pages/goldens", "snes_settings", settings, page_w, page_h);
}

TEST(PageScreens, SyntheticConsoles) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, page_w, page_h);
    page_renderer r;

    // The profile copy is declared before the model that points at it, so it is destroyed after
    // the model and the pointer never dangles.
    system_profile psx = profile_copy("psx");
    auto model = make_test_model();
    model->profile = &psx;
    model->media_noun = "Disc";
    model->file_selected = 1;
    std::strcpy(model->file_name, "Page Test (Disc 1).cue");
    std::strcpy(model->disc_serial, "SLUS-00000");
    std::strcpy(model->disc_region, "NTSC-U");
    model->disc_header_ok = 1;
    model->disc_status = 1;
    model->quick_mods = 1;
    model->settings.memcard_enabled[0] = 1;
    std::strcpy(model->settings.memcard_path[0], "/saves/page_test_1.mcd");
    save_shot("psx_dashboard_memory_cards", r.render(model.get(), page_w, page_h), page_w, page_h);
    // The second PlayStation picture reuses the same model, adding four players and the multitap
    // on top of the memory-card state.
    model->player_count = 4;
    model->settings.psx_multitap = 1;
    save_shot("psx_dashboard_four_players", r.render(model.get(), page_w, page_h), page_w, page_h);

    system_profile n64 = profile_copy("n64");
    // The N64 model also points at a local profile copy declared before it.
    auto cart = make_test_model();
    cart->profile = &n64;
    cart->player_count = 2;
    // Slot 0 holds a probed pak with a ROM and its title, save text, id and colour; slot 1 has the
    // same state but was never probed, so both forms of the row appear.
    cart->pak_slot_limit = 2;
    cart->controller_paks = 1;
    cart->settings.pak_state[0] = 1;
    std::strcpy(cart->settings.pak_rom_path[0], "/games/gb/Pocket Quest.gbc");
    cart->pak_probed[0] = 1;
    std::strcpy(cart->pak_info[0].title, "POCKET QUEST");
    std::strcpy(cart->pak_info[0].save_text, "3 files");
    std::strcpy(cart->pak_info[0].save_id, "A1B2");
    cart->pak_info[0].color = 2;
    cart->settings.pak_state[1] = 1;
    save_shot("n64_transfer_pak", r.render(cart.get(), page_w, page_h), page_w, page_h);
}

// The first-run wizard as this build fills it in a project tree whose sources
// are not generated yet, with no toolchain release and no build tools: the
// download choice greyed with its reason; then, once the tools are there and
// Next looked again, the main step with its generate step numbered once.
class PageScreensSetup : public CodegenProjectTest {};

// The alpha of the text run that is exactly `text` in the frame just
// rendered; -1 when none was drawn.
int drawn_alpha(const std::string& text) {
    // Takes the first run whose text is exactly equal to the argument and returns the alpha byte
    // of its packed colour (0 to 255); a text that was never drawn gives -1.
    for (const imgui_page_driver::text_run& run : imgui_page_driver::drawn_runs(ImGui::GetDrawData()))
        if (run.text == text) return int(run.colour >> IM_COL32_A_SHIFT) & 0xFF;
    return -1;
}

// Unlike drawn_alpha, this matches any run that contains part as a substring.
bool drew_text_holding(const std::string& part) {
    for (const imgui_page_driver::text_run& run : imgui_page_driver::drawn_runs(ImGui::GetDrawData()))
        if (run.text.find(part) != std::string::npos) return true;
    return false;
}

TEST_F(PageScreensSetup, WizardOfABuildWithoutAToolchainRelease) {
    // The interpreter is looked up while PATH is still the real one; it is needed later, once the
    // tools count as installed.
    const std::string python = real_python();  // before the fake dialogs take PATH
    const fake_dialogs dialogs{{"zenity"}};
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, page_w, page_h);
    page_renderer r;
    // Deleting a generated source leaves the project tree in its "not generated yet" state.
    std::remove((root_ + "/src/gen/dispatch_v2.c").c_str());
    // With no toolchain directory, no PYTHON and PATH set to an empty folder, no build tools can
    // be found, so the wizard opens on the build-tools step.
    platform_setenv("HALVEX_TOOLCHAIN_DIR", nullptr);
    platform_setenv("PYTHON", nullptr);
    platform_setenv("PATH", (base_ + "/empty-path").c_str());
    auto config = std::make_unique<launcher_config>();
    config->title = "Page Test Quest";
    config->console_name = "SUPER NINTENDO";
    config->no_cfg_files = 1;
    install(config.get());
    auto settings = std::make_unique<launcher_settings>();
    auto model = std::make_unique<launcher_model>();
    // The null last argument and the settings are the only inputs besides the config; the wizard
    // is expected to be open from this call alone.
    launcher_model_init(model.get(), settings.get(), config.get(), nullptr);
    ASSERT_EQ(model->setup_open, 1);
    ASSERT_EQ(model->toolchain_settled, 0) << "no build tools";
    const std::vector<unsigned char> tools = r.render(model.get(), page_w, page_h);
    save_shot("setup_build_tools_no_release", tools, page_w, page_h);
    EXPECT_EQ(drawn_alpha("Toolchain download is not available in this build."), 255);
    EXPECT_EQ(drawn_alpha("Toolchain zip"), 255) << "the zip row from the start";
    // An alpha below 200 counts as greyed; the following GE check rules out -1, which would
    // otherwise pass this test without the row being drawn at all.
    EXPECT_LT(drawn_alpha("Download the portable toolchain"), 200) << "the download choice is greyed";
    EXPECT_GE(drawn_alpha("Download the portable toolchain"), 0);

    // Setting the toolchain directory and PYTHON afterwards stands in for tools installed while
    // the wizard was open; launcher_toolchain_ensure then settles the toolchain the way the Next
    // button does.
    platform_setenv("HALVEX_TOOLCHAIN_DIR", pack_.c_str());  // installed meanwhile
    platform_setenv("PYTHON", python.c_str());
    launcher_toolchain_ensure(model.get());  // what Next does
    ASSERT_EQ(model->toolchain_settled, 1) << model->job_error;
    const std::vector<unsigned char> main_step = r.render(model.get(), page_w, page_h);
    save_shot("setup_generate_step", main_step, page_w, page_h);
    EXPECT_EQ(drawn_alpha("2. Generate C sources & rebuild"), 255);
    // A title with a doubled step number would contain "2. 2.", so finding no such run shows the
    // number is added only once.
    EXPECT_FALSE(drew_text_holding("2. 2.")) << "one number in the step's title";
    if (!on_llvmpipe()) GTEST_SKIP() << "references are llvmpipe's";
    expect_rgb_golden("launcher/pages/goldens", "setup_build_tools_no_release", tools, page_w, page_h);
    expect_rgb_golden("launcher/pages/goldens", "setup_generate_step", main_step, page_w, page_h);
}

}  // namespace
