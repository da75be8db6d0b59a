// BMP forms, the frame-picture switches and the --framedump folder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "diagnostics/dumps/bmp_file.h"
#include "diagnostics/dumps/frame_dump.h"
#include "platform/env.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"
#include "tests/support/full_disk.h"
#include "tests/support/test_paths.h"

namespace {

// Reads four bytes at the offset as a little-endian unsigned value, the byte order of BMP header
// fields and pixels.
uint32_t le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
// Same as le32, for a two-byte field.
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// A picture whose every pixel tells its place: x | y << 12 | tag << 24.
std::vector<uint32_t> picture(int width, int height, int pitch_pixels, uint8_t tag) {
    // Pixels past the width keep 0xDEADBEEF. No pixel of tag 7, 9 or 1 has that value, so reading
    // from the pitch gap is caught.
    std::vector<uint32_t> p(size_t(pitch_pixels) * size_t(height), 0xDEADBEEF);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) p[size_t(y) * pitch_pixels + x] = uint32_t(x) | uint32_t(y) << 12 | uint32_t(tag) << 24;
    return p;
}

// Checks an uncompressed BMP header: 14 file bytes plus a 40-byte info header, pixel data at
// offset 54, one plane, the given depth, compression 0, and image size equal to the file size less
// 54. A negative height means rows are stored top down.
void expect_header(const std::string& b, int32_t width, int32_t height, uint16_t bits) {
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 10), 54u);
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(int32_t(le32(b, 18)), width);
    EXPECT_EQ(int32_t(le32(b, 22)), height);
    EXPECT_EQ(le16(b, 26), 1);
    EXPECT_EQ(le16(b, 28), bits);
    EXPECT_EQ(le32(b, 30), 0u);
    EXPECT_EQ(le32(b, 34), b.size() - 54);
}

// Width 5 in a pitch of 8 pixels: only the 5 real pixels of each row are written, so the padding
// is dropped. For example, pixel (2, 1) sits at byte 54 + (1*5 + 2)*4 = 82.
TEST(bmp_file, top_down_32_bit_keeps_rows_in_memory_order) {
    const std::vector<uint32_t> p = picture(5, 3, 8, 7);
    const std::string b = bmp_bgrx_top_down(p.data(), 8 * 4, 5, 3);
    expect_header(b, 5, -3, 32);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ(le32(b, 54 + size_t(y * 5 + x) * 4), p[size_t(y) * 8 + x]);
}

// The third argument is the first column. Output pixel x of file row r comes from source (20 + x,
// 3 - r), low three bytes only. For example, row 0, x 255 is source column 275 of row 3.
TEST(bmp_file, bottom_up_24_bit_takes_256_pixels_from_the_first_column) {
    const std::vector<uint32_t> p = picture(300, 4, 320, 9);
    const std::string b = bmp_bgr_bottom_up_256(p.data(), 320 * 4, 20, 4);
    expect_header(b, 256, 4, 24);
    // 54 header bytes plus 4 rows of 256*3 = 768 bytes. 768 is already a multiple of four, so rows
    // need no padding.
    ASSERT_EQ(b.size(), 54u + 4 * 768);
    for (int row = 0; row < 4; row++) {
        const int y = 3 - row;  // last row first
        for (int x : {0, 1, 255}) {
            const uint32_t want = p[size_t(y) * 320 + 20 + x] & 0xFFFFFF;
            const size_t at = 54 + size_t(row) * 768 + size_t(x) * 3;
            EXPECT_EQ(uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16,
                      want);
        }
    }
}

// Every switch these tests set is cleared before and after each test, so one test's settings
// cannot reach the next.
const char* const picture_variables[] = {"OSTREL_FRAME_BMP",      "OSTREL_FRAME_BMP_FRAME", "OSTREL_FRAME_BMP_DIR",
                                         "OSTREL_FRAME_BMP_START", "OSTREL_FRAME_BMP_END",   "OSTREL_FRAME_BMP_STEP",
                                         "OSTREL_FRAMEDUMP_PIXELS", "OSTREL_FRAMEDUMP_START", "OSTREL_FRAMEDUMP_END",
                                         "OSTREL_FRAMEDUMP_VIDEO"};

class frame_dump_test : public ::testing::Test {
protected:
    std::string dir = test_temp_dir("frame_dump");
    std::vector<uint32_t> source = picture(256, 224, 256, 1);
    // The destination is 300 pixels wide, wider than the 256-pixel source, so a copy that ignores
    // the destination pitch or runs past a row lands in zeroed pixels and is seen.
    std::vector<uint32_t> target = std::vector<uint32_t>(300 * 224);

    void SetUp() override {
        for (const char* name : picture_variables) platform_setenv(name, nullptr);
        // Dump state is reset and the global frame counter is put to 0, so each test starts with
        // nothing left from the one before.
        frame_dump_reset();
        frame_counter = 0;
    }
    void TearDown() override {
        for (const char* name : picture_variables) platform_setenv(name, nullptr);
        frame_dump_reset();
    }
    // Sets the global frame counter that the hook reads as the current frame, then hands the hook
    // a 256x224 source with source and destination pitches in bytes.
    void present(uint32_t frame) {
        frame_counter = frame;
        frame_bmp_hook(target.data(), 300 * 4, source.data(), 256 * 4, 256, 224);
    }
};

TEST_F(frame_dump_test, the_hook_copies_each_row_into_the_destination_pitch) {
    present(0);
    for (int y : {0, 100, 223}) {
        EXPECT_EQ(std::memcmp(&target[size_t(y) * 300], &source[size_t(y) * 256], 256 * 4), 0);
        EXPECT_EQ(target[size_t(y) * 300 + 256], 0u) << "nothing past the row";
    }
    // With no switch set, the hook still copies each row but writes no file.
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no switch: no file";
}

// With only OSTREL_FRAME_BMP set, calls 1 to 59 write nothing and call 60 writes. A pixel changed
// after that reaches the file only at call 120, so the file is left alone in between.
TEST_F(frame_dump_test, a_single_picture_is_rewritten_every_60th_call) {
    const std::string path = dir + "/shot.bmp";
    platform_setenv("OSTREL_FRAME_BMP", path.c_str());
    for (int call = 1; call < 60; call++) present(uint32_t(call));
    EXPECT_FALSE(std::filesystem::exists(path));
    present(60);
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string first = read_test_file(path);
    expect_header(first, 256, -224, 32);
    // In the top-down 32-bit form, source pixel 5 of row 0 is at byte 54 + 4*5 = 74.
    EXPECT_EQ(le32(first, 54 + 4 * 5), source[5]);
    source[5] = 0x00112233;
    for (int call = 61; call < 120; call++) present(uint32_t(call));
    EXPECT_EQ(read_test_file(path), first);
    present(120);
    EXPECT_EQ(le32(read_test_file(path), 54 + 4 * 5), 0x00112233u);
}

// With frame 300 asked for, 299 writes nothing and 305, the first call at or past 300, writes. A
// later call leaves the file as it was even though the source changed.
TEST_F(frame_dump_test, a_single_picture_at_a_frame_is_taken_once_at_or_after_it) {
    const std::string path = dir + "/at300.bmp";
    platform_setenv("OSTREL_FRAME_BMP", path.c_str());
    platform_setenv("OSTREL_FRAME_BMP_FRAME", "300");
    present(299);
    EXPECT_FALSE(std::filesystem::exists(path));
    present(305);
    const std::string taken = read_test_file(path);
    ASSERT_FALSE(taken.empty());
    source[0] = 0x00ABCDEF;
    present(306);
    EXPECT_EQ(read_test_file(path), taken);
}

// Step 60 and end 120 with no start make frames 0, 60 and 120 due. The first call comes at 130,
// past all three, so each due file gets this one picture. Frame 400 lies past the end, so the
// folder keeps three files.
TEST_F(frame_dump_test, a_series_writes_every_due_frame_and_repeats_the_picture_for_skipped_ones) {
    platform_setenv("OSTREL_FRAME_BMP_DIR", dir.c_str());
    platform_setenv("OSTREL_FRAME_BMP_STEP", "60");
    platform_setenv("OSTREL_FRAME_BMP_END", "120");
    present(130);
    const std::string a = read_test_file(dir + "/frame_000000.bmp");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(read_test_file(dir + "/frame_000060.bmp"), a);
    EXPECT_EQ(read_test_file(dir + "/frame_000120.bmp"), a);
    present(400);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file();
    EXPECT_EQ(files, 3);
}

TEST_F(frame_dump_test, framedump_writes_work_ram_and_its_crc_for_frames_in_range) {
    // The end is given in hex and the start in decimal. Both parse, giving the range 2..3 shown in
    // the stderr line.
    platform_setenv("OSTREL_FRAMEDUMP_START", "2");
    platform_setenv("OSTREL_FRAMEDUMP_END", "0x3");
    platform_setenv("OSTREL_FRAMEDUMP_PIXELS", "1");
    const std::string folder = dir + "/frames";
    std::string problem;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(framedump_init(folder.c_str(), &problem));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "framedump: writing to '" + folder + "' frames 2..3\n");
    // A successful init installs framedump_wram_frame as the frame WRAM hook.
    EXPECT_EQ(frame_wram_hook, framedump_wram_frame);
    std::vector<uint8_t> ram(131072);
    // The pattern also shifts every 512 bytes, so RAM that was moved or cut gives a different CRC.
    for (size_t i = 0; i < ram.size(); i++) ram[i] = uint8_t(i * 7 + (i >> 9));
    for (uint32_t f = 1; f <= 4; f++) {
        framedump_wram_frame(f, ram.data());
        framedump_frame_bmp(f, source.data(), 256 * 4, 256, 224);
        framedump_video_frame(f, nullptr);
    }
    char expected[96];
    // The JSON file carries the frame, the RAM size, and zlib's CRC-32 of the whole 131072 bytes
    // as eight upper-case hex digits.
    std::snprintf(expected, sizeof expected, "{\n  \"frame\": 2,\n  \"wram_size\": 131072,\n  \"crc32_wram\": \"0x%08lX\"\n}\n",
                  ::crc32(0L, ram.data(), uInt(ram.size())));
    EXPECT_EQ(read_test_file(folder + "/frame_000002.json"), expected);
    EXPECT_EQ(read_test_file(folder + "/frame_000003_wram.bin"), std::string(ram.begin(), ram.end()));
    expect_header(read_test_file(folder + "/frame_000003.bmp"), 256, -224, 32);
    // Frames 1 and 4 lie outside 2..3, so none of their files may exist.
    for (const char* outside : {"/frame_000001.json", "/frame_000004.json", "/frame_000004_wram.bin", "/frame_000001.bmp"})
        EXPECT_FALSE(std::filesystem::exists(folder + outside)) << outside;
}

// Without OSTREL_FRAMEDUMP_PIXELS no picture is written, even into a taken folder. With it, a
// pitch below the width times four or a zero width is still refused without a file.
TEST_F(frame_dump_test, framedump_pictures_need_the_pixels_switch_and_sane_sizes) {
    const std::string folder = dir + "/frames";
    std::string problem;
    ASSERT_TRUE(framedump_init(folder.c_str(), &problem)) << problem;
    framedump_frame_bmp(0, source.data(), 256 * 4, 256, 224);
    EXPECT_FALSE(std::filesystem::exists(folder + "/frame_000000.bmp"));
    frame_dump_reset();
    platform_setenv("OSTREL_FRAMEDUMP_PIXELS", "1");
    ASSERT_TRUE(framedump_init(folder.c_str(), &problem)) << problem;
    framedump_frame_bmp(0, source.data(), 255 * 4, 256, 224);  // pitch below the width
    framedump_frame_bmp(1, source.data(), 256 * 4, 0, 224);
    EXPECT_FALSE(std::filesystem::exists(folder + "/frame_000000.bmp"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/frame_000001.bmp"));
}

// A disk that takes no more fails every frame's files: the first failure is
// said, the run goes on and stays quiet about the rest.
TEST_F(frame_dump_test, framedump_on_a_full_disk_tells_its_first_failure_only) {
    const std::string folder = dir + "/frames";
    std::string problem;
    ASSERT_TRUE(framedump_init(folder.c_str(), &problem)) << problem;
    std::vector<uint8_t> ram(131072);
    std::string told;
    {
        // While this guard lives, writing the replaced files fails for lack of room, as the ENOSPC
        // check below expects.
        full_disk_for_replaced_files full;
        testing::internal::CaptureStderr();
        for (uint32_t f = 0; f < 3; f++) framedump_wram_frame(f, ram.data());
        told = testing::internal::GetCapturedStderr();
    }
    // The one message names the first frame's JSON file and the system's text for ENOSPC. A single
    // newline shows that frames 1 and 2 printed nothing.
    EXPECT_EQ(told.rfind("Could not write " + folder + "/frame_000000.json (", 0), 0u) << told;
    EXPECT_NE(told.find(std::strerror(ENOSPC)), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    // A failed write leaves no file behind, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(folder + "/frame_000000.json"));
}

// The folder is made when missing and taken when there; a file in its place
// is refused and left as it was, as is a folder that cannot be made.
TEST_F(frame_dump_test, framedump_takes_only_a_folder) {
    write_test_file(dir + "/game.sfc", "not frames");
    std::filesystem::create_directory(dir + "/frames_there");
    // Each case gives a path for framedump_init, whether it must be taken, and a phrase the
    // problem text must contain when it is not.
    const struct {
        std::string path;
        bool taken;
        const char* problem;
    } cases[] = {
        {dir + "/frames_new", true, nullptr},
        {dir + "/frames_there/", true, nullptr},
        {dir + "/game.sfc", false, "is not a folder"},
        {dir + "/no_such_parent/frames", false, "cannot make the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Resetting between cases stops the hook installed by a taken case from making the next
        // case look taken.
        frame_dump_reset();
        std::string problem;
        testing::internal::CaptureStderr();
        EXPECT_EQ(framedump_init(c.path.c_str(), &problem), c.taken);
        testing::internal::GetCapturedStderr();
        if (c.taken) EXPECT_EQ(problem, "") << "a folder taken is no problem";
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        EXPECT_EQ(frame_wram_hook != nullptr, c.taken) << "frames are dumped only into a folder";
        EXPECT_EQ(std::filesystem::is_directory(c.path), c.taken);
    }
    // The refused file is not overwritten, and no missing parent folder is created.
    EXPECT_EQ(read_test_file(dir + "/game.sfc"), "not frames");
    EXPECT_FALSE(std::filesystem::exists(dir + "/no_such_parent"));
}

}  // namespace
