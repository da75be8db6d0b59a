// The sound test ROMs through the whole program: under SDL's disk audio
// driver the file they leave behind must hold sound, not silence.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

namespace {

// Runs the program from a scratch folder, so the files it leaves beside
// itself (saves/) stay out of the source tree.
program_result run_in(const std::string& dir, const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& env) {
    const std::filesystem::path before = std::filesystem::current_path();
    // The program leaves saves/ in its working directory, so it runs from dir, and the previous
    // folder is restored afterwards.
    std::filesystem::current_path(dir);
    program_result result = desktop_program_run(args, env);
    std::filesystem::current_path(before);
    return result;
}

// The test is parameterised over file names of sound test ROMs under audio/.
class AudioOutputDiskE2E : public ::testing::TestWithParam<const char*> {};

TEST_P(AudioOutputDiskE2E, SoundRomWritesNonSilentAudio) {
    REQUIRE_SHARED_TESTROMS();
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    const std::string rom = shared_testrom_path(std::string("audio/") + GetParam());
    const std::string dir = test_temp_dir("audio_disk_e2e");
    const std::string ini = dir + "/t.ini";
    const std::string raw = dir + "/sound.raw";
    FILE* config = std::fopen(ini.c_str(), "w");
    ASSERT_NE(config, nullptr);
    // The config file is created empty and passed with --config.
    std::fclose(config);
    const program_result result = run_in(
        dir,
        {"--config", ini, "--no-launcher", rom},
        {{"SDL_VIDEODRIVER", "dummy"},
         {"SDL_AUDIODRIVER", "disk"},
         {"SDL_DISKAUDIOFILE", raw},
         {"OSTREL_RUN_FRAMES", "240"}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::string bytes;
    ASSERT_TRUE(read_file_bytes(raw, &bytes));
    // The minimum is 4 bytes per frame times 32040 frames, which is 128,160 bytes.
    ASSERT_GE(bytes.size(), 4u * 32040);  // at least a second of stereo s16
    int loud = 0;
    // Every 16-bit sample is read through memcpy. A sample counts as loud beyond ±256, so
    // near-silence does not pass.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        int16_t sample;
        std::memcpy(&sample, bytes.data() + i, 2);
        loud += sample > 256 || sample < -256;
    }
    EXPECT_GT(loud, 1000) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(SoundRoms, AudioOutputDiskE2E,
                         ::testing::Values("Twinkle.sfc", "PlayBRRSample.sfc", "PlayNoise.sfc"));

}  // namespace

namespace {

TEST(AudioOutputNoDeviceE2E, ProgramRunsSilentAndSaysSoOnce) {
    REQUIRE_SHARED_TESTROMS();
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    const std::string dir = test_temp_dir("audio_no_device");
    const std::string ini = dir + "/t.ini";
    FILE* config = std::fopen(ini.c_str(), "w");
    ASSERT_NE(config, nullptr);
    std::fclose(config);
    const program_result result = run_in(
        dir,
        {"--config", ini, "--no-launcher", shared_testrom_path("audio/Twinkle.sfc")},
        {{"SDL_VIDEODRIVER", "dummy"},
         {"SDL_AUDIODRIVER", "disk"},
         {"SDL_DISKAUDIOFILE", dir + "/missing-folder/sound.raw"},
         {"OSTREL_RUN_FRAMES", "10"}});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    const std::string all = result.out + result.err;
    const size_t first = all.find("Failed to open audio device");
    ASSERT_NE(first, std::string::npos) << all;
    // Searching again from just past the first match must find nothing, so the warning is printed
    // exactly once while the run continues to RUN_FRAMES.
    EXPECT_EQ(all.find("Failed to open audio device", first + 1), std::string::npos);
    EXPECT_NE(all.find("RUN_FRAMES reached"), std::string::npos);
}

}  // namespace
