// The built program on the OpenGL output under a real X server (xvfb-run):
// a Screenshot command, pressed through a gamepad chord on the self-test
// pad, must write a BMP of the back buffer that shows the test ROM's screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "tests/host/desktop_program_runner.h"
#include "tests/support/screen_compare.h"
#include "tests/support/test_paths.h"

namespace {

// The chord is pressed at frame 150, and the run stops at frame 200. That leaves 50 frames for the
// screenshot to be written before the program exits.
constexpr int chord_frame = 150;  // the ROM's screen has settled by then
constexpr int run_frames = 200;

// Reads four bytes at the given offset as a little-endian value. The caller must ensure they lie
// inside the string.
uint32_t le32(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A 32-bit bottom-up BMP as top-down 0x00RRGGBB pixels.
bool bmp_read(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels) {
    // A file under 54 bytes cannot hold the BMP file and info headers the offsets below rely on.
    std::string bytes;
    if (!read_file_bytes(path, &bytes) || bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
        return false;
    *width = (int)le32(bytes, 18);
    *height = (int)le32(bytes, 22);
    // The header gives the pixel data's start at byte 10, the width at 18, the height at 22, and
    // the bit count in the low half of the word at 28.
    const uint32_t offset = le32(bytes, 10);
    // A negative height, as a top-down BMP stores it, fails the height check and is refused. The
    // data must hold width × height × 4 bytes past the offset.
    if (*width < 1 || *height < 1 || (le32(bytes, 28) & 0xFFFF) != 32 ||
        bytes.size() < offset + (size_t)*width * *height * 4)
        return false;
    pixels->resize((size_t)*width * *height);
    for (int y = 0; y < *height; ++y) {
        // The stored rows run bottom-up, so output row y is read from stored row height − 1 − y.
        const size_t row = offset + (size_t)(*height - 1 - y) * *width * 4;
        for (int x = 0; x < *width; ++x)
            (*pixels)[(size_t)y * *width + x] = le32(bytes, row + (size_t)x * 4) & 0xFFFFFF;
    }
    return true;
}

// Sets switches for the child and restores them afterwards.
struct scoped_env {
    // Holds each variable's old value, with had recording whether it was set at all. The
    // destructor can then remove a variable the test created rather than leave it empty.
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<bool> had;
    explicit scoped_env(const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = platform_getenv(name.c_str());
            had.push_back(old != nullptr);
            saved.emplace_back(name, old ? old : "");
            platform_setenv(name.c_str(), value.c_str());
        }
    }
    ~scoped_env() {
        for (size_t i = 0; i < saved.size(); ++i)
            platform_setenv(saved[i].first.c_str(), had[i] ? saved[i].second.c_str() : nullptr);
    }
};

}  // namespace

TEST(DesktopGlE2E, the_screenshot_command_under_x_shows_the_rom_screen) {
    // Skips when the shared test ROMs, the built program or xvfb-run are absent.
    REQUIRE_SHARED_TESTROMS();
    const std::string program = desktop_program_path();
    if (program.empty()) GTEST_SKIP() << "mossel3 is not built";
    std::string xvfb_run;
    if (!platform_find_program("xvfb-run", &xvfb_run))
        GTEST_SKIP() << "xvfb-run is not installed: the OpenGL end-to-end run needs an X server";

    const std::string dir = test_temp_dir("desktop_gl_e2e");
    const std::string config = dir + "/t.ini";
    // A window exactly the frame's size with square pixels, so the back
    // buffer is the frame pixel for pixel; the pad's Back + R1 chord takes
    // the screenshot.
    std::ofstream(config) << "[Graphics]\nOutputMethod = 2\nRenderer = opengl\nWindowSize = 256x224\n"
                             "DisplayAspect = 1\nVSync = 0\n[General]\nDisableFrameDelay = 1\n"
                             "[Sound]\nEnableAudio = 0\n[GamepadMap]\nScreenshot = Back+R1\n";
    const std::string rom = shared_testrom_path("cpu/CPUADC.sfc");
    const std::vector<std::string> argv = {xvfb_run, "-a", "-s", "-screen 0 1024x768x24", program,
                                           "--config", config, "--no-launcher", rom};

    std::string out;
    int exit_code;
    {
        // The variables stay set only for this block, so the child process sees them and the
        // test's own environment is restored before the checks.
        const scoped_env env({{"SDL_VIDEODRIVER", "x11"},
                              {"SDL_AUDIODRIVER", "dummy"},
                              {"OSTREL_RUN_FRAMES", std::to_string(run_frames)},
                              {"OSTREL_OVERLAY_SELFTEST_PAD", std::to_string(chord_frame)}});
        const std::filesystem::path kept = std::filesystem::current_path();
        // The program saves into screenshots/ under the current folder, so the test moves into its
        // own temporary folder and moves back afterwards.
        std::filesystem::current_path(dir);  // screenshots/ lands here
        exit_code = platform_run_capture(argv, &out);
        std::filesystem::current_path(kept);
    }
    EXPECT_EQ(exit_code, 0) << out;
    ASSERT_NE(out.find("Screenshot saved: screenshots/screenshot_"), std::string::npos)
        << "no screenshot was taken; standard output:\n" << out;

    std::string shot;
    std::error_code error;
    // The error_code overload does not throw when screenshots/ is missing. shot then stays empty
    // and the next assertion fails. If several BMP files are present, the last one listed is
    // taken.
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/screenshots", error))
        if (entry.path().extension() == ".bmp") shot = entry.path().string();
    ASSERT_FALSE(shot.empty());
    const std::string kept_copy = test_output_dir() + "/desktop_gl_e2e_screenshot.bmp";
    // A copy is kept in the output folder for inspection. A failed copy is ignored through error.
    std::filesystem::copy_file(shot, kept_copy, std::filesystem::copy_options::overwrite_existing, error);

    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(bmp_read(shot, &width, &height, &pixels)) << shot;
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, 224);
    std::string png = rom;
    // The reference picture sits beside the ROM, with ".sfc" replaced by ".png".
    png.replace(png.size() - 4, 4, ".png");
    const screen_compare_result match =
        screen_compare_png(pixels.data(), width, height, width, png, "desktop_gl_e2e");
    EXPECT_TRUE(match.ok) << match.message << " (" << match.mismatched << " pixels differ; "
                          << match.diff_path << "); kept " << kept_copy;
}
