// The built program on the OpenGL output under a real X server (xvfb-run):
// a Screenshot command, pressed through a gamepad chord on the self-test
// pad, must write a BMP of the back buffer that shows the test ROM's screen,
// and with high-resolution Mode 7 on, the Mode 7 cartridge's plane redrawn
// at four times the native resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "tests/host/desktop_program_runner.h"
#include "tests/support/screen_compare.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

constexpr int chord_frame = 150;  // the ROM's screen has settled by then
constexpr int run_frames = 200;

uint32_t le32(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A 32-bit bottom-up BMP as top-down 0x00RRGGBB pixels.
bool bmp_read(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels) {
    std::string bytes;
    if (!read_file_bytes(path, &bytes) || bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
        return false;
    *width = (int)le32(bytes, 18);
    *height = (int)le32(bytes, 22);
    const uint32_t offset = le32(bytes, 10);
    if (*width < 1 || *height < 1 || (le32(bytes, 28) & 0xFFFF) != 32 ||
        bytes.size() < offset + (size_t)*width * *height * 4)
        return false;
    pixels->resize((size_t)*width * *height);
    for (int y = 0; y < *height; ++y) {
        const size_t row = offset + (size_t)(*height - 1 - y) * *width * 4;
        for (int x = 0; x < *width; ++x)
            (*pixels)[(size_t)y * *width + x] = le32(bytes, row + (size_t)x * 4) & 0xFFFFFF;
    }
    return true;
}

// Runs the program under xvfb-run on `rom` with `config_text` as its
// config.ini in a fresh folder, and finds the screenshot the pad's chord
// took; empty with `failure` set when the run went wrong, or with `skip` set
// when the program or xvfb-run is missing.
struct screenshot_run {
    std::string shot;
    std::string failure;
    std::string skip;
};

screenshot_run run_for_screenshot(const std::string& tag, const std::string& config_text, const std::string& rom) {
    screenshot_run run;
    if (desktop_program_path().empty()) {
        run.skip = "mossel3 is not built";
        return run;
    }
    std::string xvfb_run;
    if (!platform_find_program("xvfb-run", &xvfb_run)) {
        run.skip = "xvfb-run is not installed: the OpenGL end-to-end run needs an X server";
        return run;
    }
    const std::string dir = test_temp_dir(tag);
    const std::string config = dir + "/t.ini";
    std::ofstream(config) << config_text;
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // screenshots/ lands here
    // A private copy in dir: what the program keeps beside itself stays there.
    const program_result r = desktop_program_run_behind(
        {xvfb_run, "-a", "-s", "-screen 0 1280x1024x24"}, dir, {"--config", config, "--no-launcher", rom},
        {{"SDL_VIDEODRIVER", "x11"},
         {"SDL_AUDIODRIVER", "dummy"},
         {"OSTREL_RUN_FRAMES", std::to_string(run_frames)},
         {"OSTREL_OVERLAY_SELFTEST_PAD", std::to_string(chord_frame)}});
    std::filesystem::current_path(kept);
    if (r.exit_code != 0) {
        run.failure = "the program exited with " + std::to_string(r.exit_code) + "; output:\n" + r.out + r.err;
        return run;
    }
    if (r.out.find("Screenshot saved: screenshots/screenshot_") == std::string::npos) {
        run.failure = "no screenshot was taken; standard output:\n" + r.out;
        return run;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/screenshots", error))
        if (entry.path().extension() == ".bmp") run.shot = entry.path().string();
    if (run.shot.empty()) run.failure = "the screenshot folder holds no BMP; output:\n" + r.out;
    return run;
}

}  // namespace

TEST(DesktopGlE2E, the_screenshot_command_under_x_shows_the_rom_screen) {
    REQUIRE_SHARED_TESTROMS();
    // A window exactly the frame's size with square pixels, so the back
    // buffer is the frame pixel for pixel; the pad's Back + R1 chord takes
    // the screenshot.
    const std::string rom = shared_testrom_path("cpu/CPUADC.sfc");
    const screenshot_run run =
        run_for_screenshot("desktop_gl_e2e",
                           "[Graphics]\nOutputMethod = 2\nRenderer = opengl\nWindowSize = 256x224\n"
                           "DisplayAspect = 1\nVSync = 0\n[General]\nDisableFrameDelay = 1\n"
                           "[Sound]\nEnableAudio = 0\n[GamepadMap]\nScreenshot = Back+R1\n",
                           rom);
    if (!run.skip.empty()) GTEST_SKIP() << run.skip;
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    const std::string& shot = run.shot;
    std::error_code error;
    const std::string kept_copy = test_output_dir() + "/desktop_gl_e2e_screenshot.bmp";
    std::filesystem::copy_file(shot, kept_copy, std::filesystem::copy_options::overwrite_existing, error);

    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(bmp_read(shot, &width, &height, &pixels)) << shot;
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, 224);
    std::string png = rom;
    png.replace(png.size() - 4, 4, ".png");
    const screen_compare_result match =
        screen_compare_png(pixels.data(), width, height, width, png, "desktop_gl_e2e");
    EXPECT_TRUE(match.ok) << match.message << " (" << match.mismatched << " pixels differ; "
                          << match.diff_path << "); kept " << kept_copy;
}

// Nearest presentation at four times the native size with high-resolution
// Mode 7 at scale 4: the renderer draws exactly the window's pixels, so every
// 4th pixel of the screenshot is the native frame (but for pixels where the
// hardware's truncated line start picks the neighbouring map texel) while
// the pixels between are re-rendered, not repeated.
TEST(DesktopGlE2E, mode7_is_redrawn_at_four_times_the_native_resolution) {
    constexpr int scale = 4;
    const std::string rom = test_rom_path("lorom", "mode7_rotate");
    const screenshot_run run =
        run_for_screenshot("desktop_gl_e2e_mode7",
                           "[Graphics]\nOutputMethod = 2\nRenderer = opengl\nWindowSize = 1024x896\n"
                           "DisplayAspect = 1\nVSync = 0\nMode7Enabled = 1\nMode7Scale = 4\n"
                           "LinearFiltering = 0\n[General]\nDisableFrameDelay = 1\n"
                           "[Sound]\nEnableAudio = 0\n[GamepadMap]\nScreenshot = Back+R1\n",
                           rom);
    if (!run.skip.empty()) GTEST_SKIP() << run.skip;
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    const std::string kept_copy = test_output_dir() + "/desktop_gl_e2e_mode7_screenshot.bmp";
    std::error_code error;
    std::filesystem::copy_file(run.shot, kept_copy, std::filesystem::copy_options::overwrite_existing, error);

    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(bmp_read(run.shot, &width, &height, &pixels)) << run.shot;
    ASSERT_EQ(width, runner_frame_width * scale);
    ASSERT_EQ(height, runner_frame_height * scale);

    // The frame the chord caught is near chord_frame; the plane turns every
    // frame, so the native frames around it tell which one it was.
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(rom)) << runner.error();
    runner.run_frames(chord_frame - 8);
    int best_frame = -1, best_equal = -1;
    std::vector<uint32_t> best_native;
    for (int step = 0; step <= 16; step++) {
        runner.run_frames(1);
        int equal = 0;
        for (int y = 0; y < runner_frame_height; y++) {
            for (int x = 0; x < runner_frame_width; x++)
                equal += pixels[size_t(y) * scale * width + size_t(x) * scale] ==
                         (runner.frame()[size_t(y) * runner_frame_width + x] & 0xFFFFFF);
        }
        if (equal > best_equal) {
            best_equal = equal;
            best_frame = runner.frames_run();
            best_native.assign(runner.frame(), runner.frame() + runner_frame_width * runner_frame_height);
        }
    }
    const int native_pixels = runner_frame_width * runner_frame_height;
    // The truncated line start moves 10-20% of the pixels of this plane onto
    // the neighbouring texel; the other frames of the turn match under 20%.
    EXPECT_GT(best_equal, native_pixels * 7 / 10)
        << "the downsampled screenshot matches no native frame near " << chord_frame << " (best: frame "
        << best_frame << ", " << best_equal << " of " << native_pixels << "); kept " << kept_copy;

    // Where a sample differs from its native pixel, the line start picked a
    // neighbouring map texel, whose colour shows among the native pixels
    // around it (a texel is 4/3 pixel wide in this plane, so at most two
    // pixels away); only at the screen's edges and the colour window's edge
    // can that neighbour be out of sight.
    int strangers = 0;
    for (int y = 0; y < runner_frame_height; y++) {
        for (int x = 0; x < runner_frame_width; x++) {
            const uint32_t sample = pixels[size_t(y) * scale * width + size_t(x) * scale];
            bool seen = false;
            for (int ny = std::max(0, y - 2); ny <= std::min(runner_frame_height - 1, y + 2) && !seen; ny++) {
                for (int nx = std::max(0, x - 2); nx <= std::min(runner_frame_width - 1, x + 2) && !seen; nx++)
                    seen = (best_native[size_t(ny) * runner_frame_width + nx] & 0xFFFFFF) == sample;
            }
            strangers += !seen;
        }
    }
    EXPECT_LE(strangers, native_pixels / 1000) << "native-grid samples with a colour foreign to their "
                                                  "neighbourhood; kept " << kept_copy;

    // Redrawn, not repeated: a nearest upscale of the native frame has no
    // 4 x 4 block with two colours; the plane's rotated tile edges cross many.
    int mixed_blocks = 0;
    for (int y = 0; y < runner_frame_height; y++) {
        for (int x = 0; x < runner_frame_width; x++) {
            const uint32_t corner = pixels[size_t(y) * scale * width + size_t(x) * scale];
            bool mixed = false;
            for (int dy = 0; dy < scale && !mixed; dy++) {
                for (int dx = 0; dx < scale && !mixed; dx++)
                    mixed = pixels[(size_t(y) * scale + dy) * width + size_t(x) * scale + dx] != corner;
            }
            mixed_blocks += mixed;
        }
    }
    EXPECT_GT(mixed_blocks, native_pixels / 10) << "the Mode 7 plane was not redrawn at the higher resolution; kept "
                                                << kept_copy;
    std::printf("screenshot of frame %d kept in %s: %d of %d native-grid pixels equal, %d foreign, %d mixed blocks\n",
                best_frame, kept_copy.c_str(), best_equal, native_pixels, strangers, mixed_blocks);
}
