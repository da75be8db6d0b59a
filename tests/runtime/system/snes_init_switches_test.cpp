// The per-frame trace and capture switches. Each is read once per process,
// so every case runs in a fresh child process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/env.h"
#include "runtime/bus/bus.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

class snes_init_switches : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void run_lorom_frames(int frames) {
    snes_runner runner;
    if (!runner.load_file(test_rom_path("lorom", "frame_irq"))) std::exit(3);
    runner.run_frames(1);
    apu_port_write(0x2140, 0);  // ties the sound unit's clock to the CPU's
    runner.run_frames(frames - 1);
}

// The first traced frame lists every byte of WRAM $0000-$1FFF; later frames
// only the changed ones (here the NMI counter going from 0 to 1).
void wram_trace_child(const std::string& path) {
    platform_setenv("OSTREL_WRAM_TRACE_FILE", path.c_str());
    run_lorom_frames(30);  // the file is flushed every 30 traced frames
    const std::string text = file_text(path);
    const bool first_frame_complete =
        text.find("{\"f\":1,\"adr\":\"0x01fff\",\"old\":\"0x00\",\"val\":\"0x") != std::string::npos;
    const bool counter_change = text.find("{\"f\":2,\"adr\":\"0x00000\",\"old\":\"0x00\",\"val\":\"0x01\"}\n") !=
                                std::string::npos;
    const bool no_unchanged_lines = text.find("{\"f\":3,\"adr\":\"0x01fff\"") == std::string::npos;
    std::exit(first_frame_complete && counter_change && no_unchanged_lines ? 0 : 1);
}

TEST_F(snes_init_switches, wram_trace_writes_the_first_frame_whole_and_then_changes) {
    const std::string path = test_temp_dir("wram_trace") + "/trace.jsonl";
    EXPECT_EXIT(wram_trace_child(path), ::testing::ExitedWithCode(0), "");
}

void dsp_capture_child(const std::string& path) {
    platform_setenv("OSTREL_DSPOUT", path.c_str());
    run_lorom_frames(10);
    const std::string bytes = file_text(path);
    // 17,088 APU cycles a frame, one stereo sample per 32: 534 a frame. Each
    // frame writes what the sound unit produced before it, so ten frames
    // leave at least seven frames of samples.
    std::exit(bytes.size() % 4 == 0 && bytes.size() >= 4 * 534 * 7 ? 0 : 1);
}

TEST_F(snes_init_switches, dsp_capture_appends_every_new_stereo_sample) {
    const std::string path = test_temp_dir("dsp_capture") + "/out.raw";
    EXPECT_EXIT(dsp_capture_child(path), ::testing::ExitedWithCode(0), "");
}

TEST_F(snes_init_switches, dsp_capture_that_cannot_open_its_file_ends_the_process) {
    const std::string path = test_temp_dir("dsp_capture_bad") + "/missing/folder/out.raw";
    EXPECT_EXIT(
        {
            platform_setenv("OSTREL_DSPOUT", path.c_str());
            run_lorom_frames(2);
        },
        ::testing::ExitedWithCode(1), "\\[dsp_capture\\] cannot open requested output");
}

}  // namespace
