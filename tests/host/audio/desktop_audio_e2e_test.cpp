// The built program's sound reaches the audio device: under SDL's disk
// driver every shared audio test ROM writes sound that is not silence.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

// SDL's disk audio driver writes the mixed output as raw bytes to the file named by
// SDL_DISKAUDIOFILE, and the dummy video driver needs no display, so the program's real audio path
// runs headless.
TEST(DesktopAudioE2E, audio_roms_write_non_silent_sound) {
    REQUIRE_SHARED_TESTROMS();
    ASSERT_FALSE(desktop_program_path().empty()) << "build the mossel3 target first";
    const std::string dir = test_temp_dir("desktop_audio_e2e");
    const std::string config = dir + "/t.ini";
    std::ofstream(config) << "[Sound]\nEnableAudio = 1\n";
    for (const char* name : {"PlayBRRSample", "PlayNoise", "Twinkle"}) {
        const std::string raw = dir + "/" + name + ".raw";
        const program_result r = desktop_program_run(
            {"--config", config, "--no-launcher", shared_testrom_path(std::string("audio/") + name + ".sfc")},
            {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw},
             {"OSTREL_RUN_FRAMES", "180"}});
        EXPECT_EQ(r.exit_code, 0) << name << "\n" << r.err;
        std::string bytes;
        ASSERT_TRUE(read_file_bytes(raw, &bytes)) << name;
        int peak = 0;
        // The bytes are read as 16-bit samples in host order, two at a time, and a trailing odd
        // byte is skipped; the magnitude is taken in int so -32768 gives 32768 without
        // overflowing.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            int16_t sample;
            std::memcpy(&sample, bytes.data() + i, 2);
            peak = std::max(peak, sample < 0 ? -int(sample) : int(sample));
        }
        // 100000 bytes is 50000 samples. A peak above 256 out of 32767 counts as sound, so a
        // nearly silent output fails.
        EXPECT_GT(bytes.size(), 100000u) << name;
        EXPECT_GT(peak, 256) << name << ": the written sound is silent";
    }
}
