// The setup wizard, the progress modal, the BIOS prompts and the assist page
// drawn through the launcher's OpenGL renderer: each picture must show more
// than the background. The pictures are kept in the test output folder
// (setup-pictures/) for a look.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/pages/assist/assist_tools_page.h"
#include "launcher/pages/bios/bios_prompts.h"
#include "launcher/pages/setup/setup_wizard.h"
#include "launcher/shell/render/imgui_gl_renderer.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pages/page_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/imgui_page_driver.h"
#include "tests/support/test_paths.h"

namespace {

// Picture size in pixels, shared by the driver, the viewport, the pixel readback and the written
// PNG, so all four must agree; 1100 × 880 gives 968000 pixels per picture.
constexpr int width = 1100, height = 880;

// Draws a few frames of `draw` and renders the last; returns how many pixels
// differ from the background and writes the picture.
int render_picture(imgui_page_driver& driver, const std::function<void()>& draw, const std::string& name) {
    imgui_gl_new_frame();  // the first one uploads the font atlas
    // Several frames are needed because a newly opened window or modal is measured on its first
    // frame and drawn only from the next; only the draw data of the last frame reaches the
    // renderer below.
    driver.frames(3, draw);
    gl.Viewport(0, 0, width, height);
    // Clearing to the theme background means every pixel the page leaves untouched matches `bg`
    // below, so the count measures only what the page drew.
    gl.ClearColor(driver.theme.bg.r, driver.theme.bg.g, driver.theme.bg.b, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    imgui_gl_render(ImGui::GetDrawData());
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    // Pack alignment 1 keeps the readback rows exactly `width * 4` bytes apart, matching the
    // indexing used in the loop.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    // Theme colours are floats in 0..1, rounded to the nearest byte, e.g. 0.1 × 255 + 0.5 = 26.0
    // gives 26.
    const unsigned char bg[3] = {static_cast<unsigned char>(driver.theme.bg.r * 255.0f + 0.5f),
                                 static_cast<unsigned char>(driver.theme.bg.g * 255.0f + 0.5f),
                                 static_cast<unsigned char>(driver.theme.bg.b * 255.0f + 0.5f)};
    int drawn = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // OpenGL returns rows bottom-up, so output row y reads input row `height - 1 - y`; y =
            // 0 takes the last row read, which puts the picture upright in the PNG.
            const unsigned char* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
            unsigned char* q = &rgb[(size_t(y) * width + x) * 3];
            bool differs = false;
            for (int c = 0; c < 3; ++c) {
                q[c] = p[c];
                // A pixel counts as drawn when any one channel is more than 4 away from the
                // background, which tolerates small rounding and blending differences.
                differs |= std::abs(int(p[c]) - int(bg[c])) > 4;
            }
            drawn += differs;
        }
    // Static, so the folder is resolved once and every picture of the run lands in the same place.
    static const std::string folder = test_temp_dir("setup-pictures");
    std::printf("[picture] %s/%s.png\n", folder.c_str(), name.c_str());
    stbi_write_png((folder + "/" + name + ".png").c_str(), width, height, 3, rgb.data(), width * 3);
    return drawn;
}

// One GL context and one driver serve every picture in turn; the model is changed between pictures
// so each call shows another screen.
TEST(SetupPictures, EveryScreenDrawsThroughTheRenderer) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, width, height);
    imgui_page_driver driver(width, height);
    // The renderer is set up only once the GL context and the driver exist, and it is shut down at
    // the end of the test.
    ASSERT_TRUE(imgui_gl_init());

    auto model = make_test_model();
    // The same baseline flags the wizard tests use, so the wizard window is shown at all; with
    // `toolchain_feature` set it opens on the build-tools step.
    model->no_cfg_files = 1;
    model->jobs_present = 1;
    model->setup_open = 1;
    model->console_name = "SUPER NINTENDO";
    std::strcpy(model->file_size_text, "--");
    model->toolchain_feature = 1;
    const auto wizard = [&] { draw_setup_wizard(model.get(), &driver.theme); };
    // 20000 of 968000 pixels is about 2%, enough to prove more than a bare frame was drawn.
    EXPECT_GT(render_picture(driver, wizard, "wizard-build-tools"), 20000);

    // A settled toolchain moves the wizard past build tools to its main step.
    model->toolchain_settled = 1;
    EXPECT_GT(render_picture(driver, wizard, "wizard-main-snes"), 20000);

    // Static, because the model keeps the pointer; the paths do not exist, so the disc block draws
    // both discs as not located.
    static const disc_set_entry discs[] = {{1, nullptr, "/nowhere/Game (Disc 1).cue"},
                                           {2, nullptr, "/nowhere/Game (Disc 2).cue"}};
    // A static copy of the default profile turned into a disc-based PlayStation profile; being
    // static, the address stored in the model stays valid.
    static system_profile psx = *system_profile_for(nullptr);
    psx.id = "psx";
    psx.disc_system = 1;
    model->profile = &psx;
    model->console_name = "Sony PlayStation";
    model->media_noun = "disc image";
    model->bios_feature = 1;
    model->prepare_fn = prepare_ok;
    model->generation_required = 1;
    model->disc_rows = discs;
    model->disc_count = 2;
    EXPECT_GT(render_picture(driver, wizard, "wizard-main-playstation-discs"), 20000);

    // A busy job with a title, a long status and 40% progress fills the progress modal; the flag
    // is cleared afterwards so the BIOS prompts are drawn without a running job.
    model->job_busy = 1;
    std::strcpy(model->job_title, "Generating the game");
    std::strcpy(model->job_status, "WARNING: compiling a very long list of sources; do not close the launcher while "
                                   "this runs, it may take several minutes on a slow machine and more on a laptop.");
    model->job_progress = 0.4f;
    // Modals cover less of the window than the wizard, hence the lower threshold of 5000 pixels.
    EXPECT_GT(render_picture(driver, [&] { draw_setup_progress(model.get(), &driver.theme); }, "setup-progress"),
              5000);
    model->job_busy = 0;

    model->bios_switch_prompt = 1;
    std::strcpy(model->bios_pending_path, "/bios/SCPH1001.BIN");
    EXPECT_GT(render_picture(driver, [&] { draw_switch_bios_modal(model.get(), &driver.theme); }, "switch-bios"), 5000);
    // The switch prompt is turned off before the not-ready prompt is turned on, so each picture
    // shows one prompt.
    model->bios_switch_prompt = 0;
    model->bios_prepare_prompt = 1;
    std::strcpy(model->settings.bios_path, "/bios/SCPH1001.BIN");
    EXPECT_GT(render_picture(driver, [&] { draw_bios_not_ready_modal(model.get(), &driver.theme); }, "bios-not-ready"),
              5000);

    static const char* const names[] = {"Refill health", "Skip cutscene"};
    // A fresh model for the assist page, so none of the setup flags set above apply to it.
    auto assist = make_test_model();
    assist->shortcut_names = names;
    assist->shortcut_count = 2;
    assist->settings_bindings = 1;
    assist->fast_forward_min = 2;
    assist->fast_forward_max = 5;
    EXPECT_GT(render_picture(driver, [&] { draw_assist_tools_page(assist.get(), &driver.theme); }, "assist-tools"),
              5000);
    imgui_gl_shutdown();
}

}  // namespace
