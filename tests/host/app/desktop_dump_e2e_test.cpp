// The built program's dumps: a script's dump command writes the state set
// through the state dump, and --framedump writes per-frame work RAM.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

namespace {

// Each test runs the built program on the shared HelloWorld ROM, and OSTREL_DUMP_DIR points its
// dumps into the same test_temp_dir folder that holds the config and script, so the checks below
// look in one place.
class DesktopDumpE2E : public ::testing::Test {
protected:
    std::string dir = test_temp_dir("desktop_dump_e2e");

    void SetUp() override {
        REQUIRE_SHARED_TESTROMS();
        if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    }

    // Rewrites the config and the script on every call, so each test runs with its own
    // script_text.
    program_result run(const std::string& script_text, std::vector<std::string> extra) {
        const std::string config = dir + "/t.ini";
        std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";
        const std::string script = dir + "/script.txt";
        std::ofstream(script) << script_text;
        std::vector<std::string> args = {"--config", config, "--script", script};
        args.insert(args.end(), extra.begin(), extra.end());
        // The ROM path is always the last argument, after any extra options such as --framedump.
        args.push_back(shared_testrom_path("ppu/HelloWorld.sfc"));
        return desktop_program_run(args, {{"SDL_VIDEODRIVER", "dummy"},
                                          {"SDL_AUDIODRIVER", "dummy"},
                                          {"OSTREL_RUN_FRAMES", "600"},
                                          {"OSTREL_DUMP_DIR", dir}});
    }
};

TEST_F(DesktopDumpE2E, a_script_dump_writes_the_set_and_says_ok) {
    const program_result r = run("wait 60\ndump hello\nquit\n", {});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find(" dump hello ok\n"), std::string::npos) << r.err;
    for (const char* suffix : {".fb.bgrx", ".fb.bmp", ".wram.bin", ".vram.bin", ".cgram.bin", ".oam.bin", ".regs.json",
                               ".ppuw.tsv", ".dma.tsv", ".apu.tsv", ".info.json"})
        EXPECT_TRUE(std::filesystem::exists(dir + "/hello" + suffix)) << suffix;
    const std::string bmp = read_test_file(dir + "/hello.fb.bmp");
    // A 54-byte BMP header followed by 224 rows of 768 bytes, which is 256 pixels at 3 bytes each:
    // 54 + 172032 = 172086 bytes.
    ASSERT_EQ(bmp.size(), 54u + 224 * 768);
    // The test ROM draws text on a plain background: the picture is not one colour.
    bool varied = false;
    // Compares each 3-byte pixel, starting with the second one, against the first pixel at offset
    // 54, and stops at the first one that differs.
    for (size_t i = 54 + 3; i < bmp.size() && !varied; i += 3) varied = bmp.compare(i, 3, bmp, 54, 3) != 0;
    EXPECT_TRUE(varied);
    EXPECT_NE(read_test_file(dir + "/hello.info.json").find("\"fb_height\": 224"), std::string::npos);
}

TEST_F(DesktopDumpE2E, framedump_writes_work_ram_for_the_frames_in_range) {
    const std::string frames = dir + "/frames";
    const program_result r = run("wait 20\nquit\n", {"--framedump", frames});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // When --framedump is given only a folder, the program reports the full range 0..4294967295,
    // the whole unsigned 32-bit span.
    EXPECT_NE(r.err.find("framedump: writing to '" + frames + "' frames 0..4294967295"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(frames + "/frame_000010.json"));
    // 131072 bytes is 128 KiB, the SNES work RAM size; frame 10 lies inside a run that waits 20
    // frames.
    EXPECT_EQ(read_test_file(frames + "/frame_000010_wram.bin").size(), 131072u);
}

}  // namespace
