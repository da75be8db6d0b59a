// MSU-1 packs written by the tests: tracks with and without the "MSU1"
// header, loop points, a truncated track, missing tracks, auto-detected
// names, the data file, the read-ahead, and the path rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apu/output/audio_pull.h"
#include "apu/msu1/msu1.h"
#include "apu/msu1/msu1_feed.h"
#include "platform/env.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Each frame gets distinct values, with the right channel the negated left, so any output sample
// shows which track frame and channel it came from.
int16_t left_of(uint32_t i) { return int16_t(i * 7 + 1); }
int16_t right_of(uint32_t i) { return int16_t(-int32_t(i * 7 + 1)); }

// Writes little-endian, low byte first.
void put16(std::string& bytes, int16_t v) {
    bytes.push_back(char(uint16_t(v) & 0xFF));
    bytes.push_back(char(uint16_t(v) >> 8));
}

void write_bytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A track of `frames` frames holding left_of(i), right_of(i).
void write_track(const std::string& path, uint32_t frames, bool header, uint32_t loop_point = 0) {
    // The header is "MSU1" followed by the loop point as a 4-byte little-endian frame index.
    // Interleaved left/right 16-bit frames follow it.
    std::string bytes;
    if (header) {
        bytes = "MSU1";
        for (int b = 0; b < 4; ++b) bytes.push_back(char((loop_point >> (8 * b)) & 0xFF));
    }
    for (uint32_t i = 0; i < frames; ++i) {
        put16(bytes, left_of(i));
        put16(bytes, right_of(i));
    }
    write_bytes(path, bytes);
}

// SetUp sets 44100 Hz, at which each output frame takes exactly one track frame. TearDown clears
// the switch and the resolver, re-runs msu1_init and restores 32040 Hz.
class Msu1Pack : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_temp_dir("msu1");
        audio_set_output_rate(44100);
    }
    void TearDown() override {
        platform_setenv("OSTREL_MSU1", nullptr);
        msu1_set_track_resolver(nullptr, nullptr);
        msu1_init();
        audio_set_output_rate(32040);
    }
    // Captures what msu1_init prints so the tests can check the enabled or auto-detected messages.
    void start(const std::string& value) {
        platform_setenv("OSTREL_MSU1", value.c_str());
        testing::internal::CaptureStdout();
        msu1_init();
        init_output = testing::internal::GetCapturedStdout();
    }
    // The track number is split across two registers, low byte at 0x2004 and high byte at 0x2005.
    void select(unsigned track) {
        msu1_write(0x2004, uint8_t(track & 0xFF));
        msu1_write(0x2005, uint8_t(track >> 8));
    }
    // Bit 0 starts playback and bit 1 asks for repeat; the tests show these as status bits 0x10
    // and 0x20.
    void play(bool repeat) { msu1_write(0x2007, uint8_t(1 | (repeat ? 2 : 0))); }
    // msu1_mix adds into the buffer it is given, so the buffer starts at zero to capture the track
    // alone.
    std::vector<int16_t> mix(int frames) {
        std::vector<int16_t> out(2 * size_t(frames), 0);
        msu1_mix(out.data(), frames);
        return out;
    }
    uint8_t status() { return msu1_read(0x2000); }
    std::string base() const { return dir + "/pack"; }

    std::string dir;
    std::string init_output;
};

// The status reads 0x01 after select, 0x11 while playing and 0x01 again once 100 frames have
// passed. Output past the end stays zero, and later mixing adds nothing.
TEST_F(Msu1Pack, TrackWithHeaderPlaysEachFrameAndStopsAtTheEnd) {
    write_track(base() + "-1.pcm", 100, true);
    start(base());
    EXPECT_EQ(init_output, "[MSU-1] enabled: base='" + base() + "'\n");
    select(1);
    EXPECT_EQ(status(), 0x01);
    play(false);
    EXPECT_EQ(status(), 0x11);
    const std::vector<int16_t> out = mix(120);
    for (uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(out[2 * i], left_of(i)) << i;
        EXPECT_EQ(out[2 * i + 1], right_of(i)) << i;
    }
    for (uint32_t i = 100; i < 120; ++i) EXPECT_EQ(out[2 * i], 0);
    EXPECT_EQ(status(), 0x01);
    EXPECT_EQ(mix(4), std::vector<int16_t>(8, 0));
}

TEST_F(Msu1Pack, TrackWithoutHeaderPlaysFromItsFirstByte) {
    write_track(base() + "-2.pcm", 10, false);
    start(base());
    select(2);
    play(false);
    const std::vector<int16_t> out = mix(3);
    EXPECT_EQ(out[0], left_of(0));
    EXPECT_EQ(out[5], right_of(2));
}

// With a loop point of 10, output frame 20 goes back to track frame 10, then 10..19 repeat; the
// expression for source mirrors that.
TEST_F(Msu1Pack, RepeatGoesOnFromTheLoopPoint) {
    write_track(base() + "-3.pcm", 20, true, 10);
    start(base());
    select(3);
    play(true);
    EXPECT_EQ(status(), 0x31);
    const std::vector<int16_t> out = mix(45);
    for (uint32_t i = 0; i < 45; ++i) {
        const uint32_t source = i < 20 ? i : 10 + (i - 20) % 10;
        EXPECT_EQ(out[2 * i], left_of(source)) << i;
    }
    EXPECT_EQ(status(), 0x31);
}

// Three samples make 1.5 frames. The missing right sample of frame 1 comes out as 0, and then the
// track stops.
TEST_F(Msu1Pack, TruncatedTrackHoldsOneAndAHalfFrames) {
    std::string bytes;
    put16(bytes, 100);
    put16(bytes, 200);
    put16(bytes, 300);
    write_bytes(base() + "-4.pcm", bytes);
    start(base());
    select(4);
    play(false);
    EXPECT_EQ(mix(4), (std::vector<int16_t>{100, 200, 300, 0, 0, 0, 0, 0}));
    EXPECT_EQ(status(), 0x01);

    select(4);
    play(true);  // the loop point 0 has data: the short track repeats
    EXPECT_EQ(mix(4), (std::vector<int16_t>{100, 200, 300, 0, 100, 200, 300, 0}));
    EXPECT_EQ(status(), 0x31);
}

// The loop point of 1000 lies past the 4 frames of data, so out[6], the left sample of frame 3, is
// the last one played. Frame 4 is silent and the playing bit clears.
TEST_F(Msu1Pack, LoopPointPastTheDataEndsTheTrack) {
    write_track(base() + "-5.pcm", 4, true, 1000);
    start(base());
    select(5);
    play(true);
    const std::vector<int16_t> out = mix(6);
    EXPECT_EQ(out[6], left_of(3));
    EXPECT_EQ(out[8], 0);
    EXPECT_EQ(status() & 0x10, 0);
}

// 0x09 adds bit 0x08 for a missing track; with that bit set, play neither sets 0x10 nor produces
// sound.
TEST_F(Msu1Pack, MissingTrackSetsTheStatusBitAndCannotStart) {
    start(base());
    select(9);
    EXPECT_EQ(status(), 0x09);
    play(false);
    EXPECT_EQ(status(), 0x09);
    EXPECT_EQ(mix(4), std::vector<int16_t>(8, 0));
}

// Ten frames at volume 0 still advance the track, so the next frame mixed is frame 10, scaled by
// 128/255 with integer division.
TEST_F(Msu1Pack, VolumeScalesAndZeroStillAdvances) {
    write_track(base() + "-1.pcm", 50, true);
    start(base());
    select(1);
    play(false);
    msu1_write(0x2006, 0);
    EXPECT_EQ(mix(10), std::vector<int16_t>(20, 0));
    msu1_write(0x2006, 128);
    const std::vector<int16_t> out = mix(1);
    EXPECT_EQ(out[0], 128 * left_of(10) / 255);
    EXPECT_EQ(out[1], 128 * right_of(10) / 255);
}

// 30000 + 10000 clamps to 32767 and -40000 clamps to -32768.
TEST_F(Msu1Pack, MixAddsToTheBlockWithClamping) {
    std::string bytes;
    put16(bytes, 30000);
    put16(bytes, -30000);
    put16(bytes, 30000);
    put16(bytes, -30000);
    write_bytes(base() + "-1.pcm", bytes);
    start(base());
    select(1);
    play(false);
    int16_t block[2] = {10000, -10000};
    msu1_mix(block, 1);
    EXPECT_EQ(block[0], 32767);
    EXPECT_EQ(block[1], -32768);
}

// Each output frame advances 44100/48000 = 0.91875 track frames, so out[2] lies 0.91875 of the way
// from frame 0 to frame 1. After 8 frames the position is 7.35: read is 7 and 0.35 remains.
TEST_F(Msu1Pack, At48kHzEachOutputFrameAdvancesPointNineOneEightSevenFive) {
    write_track(base() + "-1.pcm", 100, true);
    start(base());
    select(1);
    play(false);
    audio_set_output_rate(48000);
    const std::vector<int16_t> out = mix(8);
    const double q = 0.91875;
    EXPECT_EQ(out[2], int16_t(int64_t((left_of(1) - left_of(0)) * q + left_of(0))));
    EXPECT_EQ(msu1_feed.read, 7u);
    EXPECT_NEAR(msu1_feed.position, 8 * q - 7, 1e-9);
}

// Play fills the feed to exactly msu1_feed_capacity frames. The mixer reads only from the feed,
// and msu1_read_ahead refills it so that mixing resumes at frame capacity-1.
TEST_F(Msu1Pack, TheMixerOnlyUsesFramesReadAheadOnTheEmulationSide) {
    const uint32_t frames = msu1_feed_capacity + 1000;
    write_track(base() + "-1.pcm", frames, true);
    start(base());
    select(1);
    play(false);
    ASSERT_EQ(msu1_feed.write, msu1_feed_capacity);
    std::vector<int16_t> out = mix(int(msu1_feed_capacity));
    // Short of the next frame the block stops early; the track keeps playing.
    EXPECT_EQ(out[2 * (msu1_feed_capacity - 2)], left_of(msu1_feed_capacity - 2));
    EXPECT_EQ(out[2 * (msu1_feed_capacity - 1)], 0);
    EXPECT_EQ(status() & 0x10, 0x10);
    msu1_read_ahead();
    out = mix(2);
    EXPECT_EQ(out[0], left_of(msu1_feed_capacity - 1));
    EXPECT_EQ(out[2], left_of(msu1_feed_capacity));
}

// Only regular files named prefix-number.pcm are counted. Of the files here, "a" has two, "b" one,
// and "c.pcm", "-3.pcm" and "d-x.pcm" are not counted. The three folders named z-N.pcm are ignored
// as well.
TEST_F(Msu1Pack, AutoDetectPicksTheMostCommonPrefix) {
    for (const char* name : {"a-1.pcm", "a-2.pcm", "b-1.pcm", "c.pcm", "-3.pcm", "d-x.pcm", "notes.txt"})
        write_bytes(dir + "/" + name, "xx");
    for (const char* folder : {"z-1.pcm", "z-2.pcm", "z-3.pcm"}) fs::create_directory(dir + "/" + folder);
    start(dir + "/");
    EXPECT_STREQ(msu1.base_path, (dir + "/a").c_str());
    EXPECT_NE(init_output.find("[MSU-1] pack base auto-detected: " + dir + "/a (2 tracks)\n"), std::string::npos);
}

TEST_F(Msu1Pack, FolderWithoutTracksStaysTheBase) {
    write_bytes(dir + "/readme.txt", "x");
    start(dir);
    EXPECT_STREQ(msu1.base_path, dir.c_str());
    EXPECT_TRUE(msu1_active());
}

// "" disables MSU-1. "AUTO", "auto" and "on" wait for msu1_set_base, which drops a trailing ".sfc"
// but not a dot in a folder name and takes effect only once. "2" is taken as a literal base, and
// while active, 0x2002..0x2007 read "S-MSU1".
TEST_F(Msu1Pack, SwitchValues) {
    platform_setenv("OSTREL_MSU1", "");
    msu1_init();
    EXPECT_FALSE(msu1.enabled);

    start("AUTO");
    EXPECT_TRUE(msu1.enabled);
    EXPECT_TRUE(msu1.auto_base);
    EXPECT_FALSE(msu1_active());
    EXPECT_EQ(init_output, "[MSU-1] enabled: base='(awaiting ROM path)'\n");
    EXPECT_EQ(msu1_read(0x2002), 0);  // inactive: nothing answers
    msu1_set_base("roms\\snes.dumps\\game");
    EXPECT_STREQ(msu1.base_path, "roms\\snes.dumps\\game");
    msu1_set_base("other.sfc");  // the base is only taken once
    EXPECT_STREQ(msu1.base_path, "roms\\snes.dumps\\game");

    start("on");
    msu1_set_base("dumps/game.sfc");
    EXPECT_STREQ(msu1.base_path, "dumps/game");
    const char ident[] = "S-MSU1";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(msu1_read(uint16_t(0x2002 + i)), uint8_t(ident[i]));

    start("2");
    EXPECT_FALSE(msu1.auto_base);
    EXPECT_STREQ(msu1.base_path, "2");
}

// A base one capacity long after the folder cannot fit, so MSU-1 stays inactive.
// "0123456789-7.pcm" needs 17 bytes, one more than out holds, so msu1_track_path fails and leaves
// out empty. "base-65535.pcm" needs 15 and fits.
TEST_F(Msu1Pack, BasePathThatDoesNotFitIsRefusedNotTruncated) {
    const std::string long_base = dir + "/" + std::string(msu1_path_capacity, 'x');
    start(long_base);
    EXPECT_FALSE(msu1_active());
    start("auto");
    msu1_set_base((long_base + ".sfc").c_str());
    EXPECT_FALSE(msu1_active());

    char out[16];
    EXPECT_EQ(msu1_track_path("0123456789", 7, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(msu1_track_path("base", 65535, out, sizeof out), 1);
    EXPECT_STREQ(out, "base-65535.pcm");
}

std::string resolver_target;
int resolver_mode = 0;  // 0 fails, 1 gives the target, 2 fills the buffer without a terminator

int test_resolver(void*, const char*, unsigned, char* out, size_t size) {
    if (resolver_mode == 0) return 0;
    if (resolver_mode == 2) {
        std::memset(out, 'x', size);
        return 1;
    }
    std::snprintf(out, size, "%s", resolver_target.c_str());
    return 1;
}

// A failing resolver and one that fills the buffer with no terminator both make the track read as
// missing (0x09). Mode 1 plays the file the resolver names in place of pack-1.pcm.
TEST_F(Msu1Pack, ResolverReplacesTheTrackName) {
    write_track(dir + "/elsewhere.pcm", 5, false);
    resolver_target = dir + "/elsewhere.pcm";
    start(base());
    msu1_set_track_resolver(test_resolver, nullptr);
    for (int mode : {0, 2}) {
        resolver_mode = mode;
        select(1);
        EXPECT_EQ(status(), 0x09) << mode;
    }
    resolver_mode = 1;
    select(1);
    play(false);
    EXPECT_EQ(mix(1)[0], left_of(0));
}

// The seek address is written one byte per register, low byte at 0x2000. 0x0110 = 272 reads 0x10
// and then 0x11, since each read advances by one. Each seek here ends with a write to 0x2003.
TEST_F(Msu1Pack, DataFileReadsFromTheSeekAddress) {
    std::string data;
    for (int i = 0; i < 300; ++i) data.push_back(char(i & 0xFF));
    write_bytes(base() + ".msu", data);
    start(base());
    msu1_write(0x2000, 0x10);
    msu1_write(0x2001, 0x01);
    msu1_write(0x2002, 0x00);
    msu1_write(0x2003, 0x00);
    EXPECT_EQ(msu1_read(0x2001), 0x10);
    EXPECT_EQ(msu1_read(0x2001), 0x11);
    msu1_write(0x2000, 0x2B);
    msu1_write(0x2001, 0x01);
    msu1_write(0x2003, 0x00);  // 299: the last byte, then end of file
    EXPECT_EQ(msu1_read(0x2001), 0x2B);
    EXPECT_EQ(msu1_read(0x2001), 0x00);
}

TEST_F(Msu1Pack, MissingDataFileReadsZero) {
    start(base());
    msu1_write(0x2003, 0);
    EXPECT_EQ(msu1_read(0x2001), 0);
    write_bytes(base() + ".msu", "abc");  // the open is tried once
    EXPECT_EQ(msu1_read(0x2001), 0);
}

}  // namespace
