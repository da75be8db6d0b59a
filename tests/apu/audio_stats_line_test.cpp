// Audio statistics: counting on both sides of the ring, drop runs, the
// OSTREL_AUDIO_STATS switch and the per-second line.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "apu/output/audio_stats.h"
#include "apu/sdsp/sdsp.h"
#include "platform/clock.h"
#include "tests/support/test_paths.h"

namespace {

// A millisecond clock that the tests advance by hand. SetUp starts it at 500 and installs it with
// a rate argument of 1000.
uint64_t fake_ms = 0;
uint64_t fake_clock() { return fake_ms; }

class AudioStats : public ::testing::Test {
protected:
    void SetUp() override {
        fake_ms = 500;
        platform_clock_override(fake_clock, 1000);
        // Zeroes every counter so the expected numbers below start from nothing.
        audio_stats = audio_stats_counters{};
    }
    // Resets the switch, the clock override and the counters so that later tests see none of this
    // test's state.
    void TearDown() override {
        audio_stats_apply_switch(nullptr);
        platform_clock_override(nullptr, 0);
        audio_stats = audio_stats_counters{};
    }
};

std::string read_all(const std::string& path) {
    std::string text;
    read_file_bytes(path, &text);
    return text;
}

// "0" and the empty string turn output off and "1" selects stderr. Any other value is opened as a
// file, and a path inside a missing folder leaves no stream.
TEST_F(AudioStats, SwitchValuesChooseTheOutput) {
    audio_stats_apply_switch("0");
    EXPECT_EQ(audio_stats_stream(), nullptr);
    audio_stats_apply_switch("");
    EXPECT_EQ(audio_stats_stream(), nullptr);
    audio_stats_apply_switch("1");
    EXPECT_EQ(audio_stats_stream(), stderr);
    const std::string file = test_temp_dir("audio_stats") + "/01";
    audio_stats_apply_switch(file.c_str());
    EXPECT_NE(audio_stats_stream(), nullptr);
    EXPECT_NE(audio_stats_stream(), stderr);
    audio_stats_apply_switch((test_temp_dir("audio_stats") + "/missing/folder/x").c_str());
    EXPECT_EQ(audio_stats_stream(), nullptr);
}

TEST_F(AudioStats, OneLineOfFourteenNumbersPerSecondAfterTheHeader) {
    const std::string file = test_temp_dir("audio_stats") + "/01";
    audio_stats_apply_switch(file.c_str());
    apu_stats_set_context(audio_stats_context_cpu);
    // The value passed last is taken as the occupancy; the line shows the latest value and the
    // hiwater column shows the highest.
    audio_stats_sample(0, 0, false, 10);  // 500 ms: no line yet
    EXPECT_EQ(read_all(file), "");
    audio_stats_underflow(5, 7);
    audio_stats_priming(3);
    audio_stats_consume(4);
    fake_ms = 1000;
    // Column trace for the line at 1000 ms: two sample calls give produced 2, both under the CPU
    // context, so prod_cpu is 2. This dropped sample of 300 counts as dropped, audible and one
    // run. underflow(5, 7) gives underflows 1 and missing_frames 7, priming counts 1 call, and
    // consume(4) gives consumed 4 and consume_calls 1.
    audio_stats_sample(300, 0, true, 8192);
    apu_stats_set_context(audio_stats_context_none);
    fake_ms = 1999;
    audio_stats_sample(0, 0, false, 20);  // within the second: no line
    fake_ms = 2000;
    // At 2000 ms produced is 4 but prod_cpu stays 2, because these two samples came after the
    // context was set to none. The occupancy column now shows 30, while hiwater keeps 8192.
    audio_stats_sample(0, 0, false, 30);

    std::istringstream lines(read_all(file));
    std::string header, first, second, extra;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_FALSE(std::getline(lines, extra));
    EXPECT_EQ(header, "# ms produced consumed dropped dropped_audible drop_runs underflows consume_calls occupancy "
                      "hiwater prod_cpu prod_audio missing_frames priming");
    EXPECT_EQ(first, "1000 2 4 1 1 1 1 1 8192 8192 2 0 7 1");
    EXPECT_EQ(second, "2000 4 4 1 1 1 1 1 30 8192 2 0 7 1");

    // A second process run appends below.
    audio_stats_apply_switch(file.c_str());
    fake_ms = 3000;
    audio_stats_sample(0, 0, false, 1);
    EXPECT_NE(read_all(file).find(second + "\n# ms"), std::string::npos);
}

TEST_F(AudioStats, DropRunsEndOnConsumptionRegisterWritesOrAfterManyEvents) {
    // Two drops in a row make one run. Magnitudes of 100 and 200 are not audible, while 257 and
    // -257 are, which explains dropped_audible going to 1 and then 2.
    audio_stats_sample(100, -200, true, 8192);
    audio_stats_sample(0, 0, true, 8192);
    EXPECT_EQ(audio_stats.drop_runs, 1u);
    EXPECT_EQ(audio_stats.dropped, 2u);
    EXPECT_EQ(audio_stats.dropped_audible, 0u);
    audio_stats_consume(1);
    audio_stats_sample(257, 0, true, 8192);
    EXPECT_EQ(audio_stats.drop_runs, 2u);
    EXPECT_EQ(audio_stats.dropped_audible, 1u);
    // A DSP write to register 0x4C ends the open run, so the next drop starts run 3.
    apu_stats_dsp_write(0x4C, 1);
    audio_stats_sample(0, -257, true, 8192);
    EXPECT_EQ(audio_stats.drop_runs, 3u);
    audio_stats_sample(0, 0, false, 8191);  // a stored frame ends the run
    audio_stats_sample(0, 0, true, 8192);
    EXPECT_EQ(audio_stats.drop_runs, 4u);
    audio_stats.audio_events += 16385;  // port events keep the run open until the window passes
    audio_stats_sample(0, 0, true, 8192);
    EXPECT_EQ(audio_stats.drop_runs, 5u);
    EXPECT_EQ(audio_stats.dropped_audible, 2u);
}

TEST_F(AudioStats, SuppressedFramesAreNotCountedAndProdAudioStaysZero) {
    // 64 KiB of RAM is handed to the DSP.
    std::vector<uint8_t> ram(65536);
    sdsp* dsp = sdsp_create(ram.data());
    ASSERT_NE(dsp, nullptr);
    apu_stats_set_context(audio_stats_context_cpu);
    dsp->suppressed = 1;
    // While suppressed, sdsp_run_sample adds nothing to produced.
    for (int i = 0; i < 10; ++i) sdsp_run_sample(dsp);
    EXPECT_EQ(audio_stats.produced, 0u);
    dsp->suppressed = 0;
    for (int i = 0; i < 10; ++i) sdsp_run_sample(dsp);
    apu_stats_set_context(audio_stats_context_none);
    sdsp_run_sample(dsp);
    // 11 = the 10 frames made under the CPU context plus 1 made with no context. prod_audio stays
    // 0, and hiwater is 11 because nothing has been consumed yet.
    EXPECT_EQ(audio_stats.produced, 11u);
    EXPECT_EQ(audio_stats.prod_cpu, 10u);
    EXPECT_EQ(audio_stats.prod_audio, 0u);
    EXPECT_EQ(audio_stats.hiwater, 11u);
    sdsp_ring_consume(dsp, 4);
    EXPECT_EQ(audio_stats.consumed, 4u);
    EXPECT_EQ(audio_stats.consume_calls, 1u);
    sdsp_free(dsp);
}

}  // namespace
