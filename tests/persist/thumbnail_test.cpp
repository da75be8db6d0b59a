/*
 * Checks how a frame is shrunk to a thumbnail and how thumbnails go to and from files. The
 * downscale tests check which source pixel each thumbnail pixel takes and that every result is
 * opaque. The file tests check the exact layout, which damaged files are refused, and that a node
 * that is no regular file in the picture's place is reported and left as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "persist/states/thumbnail.h"
#include "tests/persist/persist_folder_fixture.h"
#include "tests/support/child_deadline.h"

namespace {
// A fixed, varied, opaque pattern, so a round trip that swaps or drops pixels shows up in the
// comparison.
std::vector<uint32_t> sample_thumb() {
    std::vector<uint32_t> t(thumb_pixels);
    for (int i = 0; i < thumb_pixels; ++i) t[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
    return t;
}

std::string file_bytes(const std::string& path) {
    // Reads the whole file as bytes; a missing file gives an empty string.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void put_bytes(const std::string& path, const std::string& bytes) {
    // Writes exactly the given bytes, zero bytes included, replacing any file already at the path.
    std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
}

TEST(Thumbnail, DownscaleSamplesTopLeftOfEachCellAndIsOpaque) {
    std::vector<uint32_t> frame(256 * 224), wide(320 * 224), thumb(thumb_pixels);
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 256; ++x) frame[y * 256 + x] = (uint32_t)(y << 12 | x);
    thumbnail_downscale(thumb.data(), frame.data(), 256, 224);
    // Each pixel holds y shifted left by 12 above x, so a thumbnail pixel shows which source pixel
    // it took: at 256 by 224 the cells are 2 by 2, and thumbnail (100, 50) takes source (200,
    // 100), with alpha set.
    EXPECT_EQ(0xFF000000u | (2u * 50 << 12) | 2u * 100, thumb[50 * 128 + 100]);
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 320; ++x) wide[y * 320 + x] = (uint32_t)x;
    thumbnail_downscale(thumb.data(), wide.data(), 320, 224);
    // At width 320, column 127 takes source column 127 * 320 / 128 = 317.5, rounded down to 317.
    EXPECT_EQ(0xFF000000u | (127u * 320 / 128), thumb[3 * 128 + 127]);
}

// Every thumbnail pixel against the rule, for the usual width packed and
// inside a wider buffer, and for other widths and heights; source pixels
// carry every alpha value, which the thumbnail must force to opaque.
TEST(Thumbnail, DownscaleMatchesTheRuleForEveryPixel) {
    struct row { int width, height, stride; } cases[] = {
        {256, 224, 0}, {256, 224, 300}, {256, 239, 0}, {320, 224, 0}, {200, 100, 203}, {512, 448, 0}};
    for (const row& c : cases) {
        // A stride of 0 is passed on unchanged and means packed rows; only the check replaces it
        // with the width.
        const int stride = c.stride != 0 ? c.stride : c.width;
        std::vector<uint32_t> frame((size_t)stride * c.height), thumb(thumb_pixels, 0);
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = (uint32_t)(i * 2654435761u);
        thumbnail_downscale(thumb.data(), frame.data(), c.width, c.height, c.stride);
        int wrong = 0;
        for (int r = 0; r < thumb_height; ++r)
            for (int col = 0; col < thumb_width; ++col) {
                // Row r takes source row r * height / thumb_height, rounded down; at height 100,
                // rows 0 and 1 both take source row 0, so a frame shorter than the thumbnail
                // repeats rows.
                const size_t row_start = (size_t)(r * c.height / thumb_height) * stride;
                const uint32_t source = frame[row_start + col * c.width / thumb_width];
                // Whatever alpha the source pixel had must come out as 0xFF, with the other three
                // bytes copied unchanged.
                wrong += thumb[r * thumb_width + col] != (source | 0xFF000000u);
            }
        EXPECT_EQ(0, wrong) << c.width << "x" << c.height << " stride " << stride;
    }
}

using ThumbnailFile = persist_folder_test;

TEST_F(ThumbnailFile, RoundTripAndLayout) {
    const std::vector<uint32_t> t = sample_thumb();
    thumbnail_write("a.thumb", t.data());
    const std::string bytes = file_bytes("a.thumb");
    // The file has a fixed size: a twelve-byte header starting with the STHB tag, then the pixels
    // from byte 12.
    ASSERT_EQ((size_t)thumb_file_size, bytes.size());
    EXPECT_EQ(std::string("STHB\x80\0\0\0\x70\0\0\0", 12), bytes.substr(0, 12));
    // Pixels are stored low byte first, so byte 12 is the blue byte of the first pixel.
    EXPECT_EQ((char)(t[0] & 0xFF), bytes[12]);  // blue first
    std::vector<uint32_t> back(thumb_pixels, 0);
    ASSERT_TRUE(thumbnail_read("a.thumb", back.data()));
    EXPECT_EQ(t, back);
}

TEST_F(ThumbnailFile, WrongHeaderShortOrMissingIsRefusedExtraBytesAccepted) {
    const std::vector<uint32_t> t = sample_thumb();
    thumbnail_write("a.thumb", t.data());
    const std::string good = file_bytes("a.thumb");
    std::string wider = good;
    // Changing byte 4 to 160 gives a header for a picture 160 wide, which is refused.
    wider[4] = (char)160;
    std::string bad_magic = good;
    bad_magic[0] = 'X';
    struct row { const char* name; std::string bytes; bool ok; } cases[] = {
        {"160x112", wider, false},
        {"short", good.substr(0, good.size() - 1), false},
        {"header only", good.substr(0, 12), false},
        {"empty", "", false},
        {"magic", bad_magic, false},
        {"extra", good + "trailing", true},
    };
    for (const row& c : cases) {
        put_bytes("b.thumb", c.bytes);
        std::vector<uint32_t> back(thumb_pixels, 0);
        // Each case overwrites b.thumb; a refused file only has to give false, and the file with
        // trailing bytes must still give every pixel back.
        EXPECT_EQ(c.ok, thumbnail_read("b.thumb", back.data())) << c.name;
        if (c.ok) {
            EXPECT_EQ(t, back);
        }
    }
    std::vector<uint32_t> back(thumb_pixels);
    EXPECT_FALSE(thumbnail_read("missing.thumb", back.data()));
}

// What is not a regular file in a picture's place is neither waited on nor
// written: a FIFO blocked the game when it was opened for the picture, and a
// device took the bytes. The picture is then missing, and the node stays.
TEST_F(ThumbnailFile, NodeInThePicturesPlaceIsNeitherWaitedOnNorWritten) {
    // A FIFO directly and behind an absolute link, a folder, and a link to a character device each
    // stand where a picture would go.
    std::filesystem::create_directory("elsewhere");
    ASSERT_EQ(0, mkfifo("fifo.thumb", 0600));
    ASSERT_EQ(0, mkfifo("elsewhere/fifo", 0600));
    std::filesystem::create_symlink(std::filesystem::absolute("elsewhere/fifo"), "fifo_link.thumb");
    std::filesystem::create_directory("folder.thumb");
    // A device stands behind a link: /dev/null, which would swallow a write.
    std::filesystem::create_symlink("/dev/null", "device_link.thumb");
    for (const char* path : {"fifo.thumb", "fifo_link.thumb", "folder.thumb", "device_link.thumb"}) {
        SCOPED_TRACE(path);
        // Each path runs in a child process under a deadline, so an open that blocks on a FIFO
        // fails the case instead of hanging the run; the child sends back its outcome as a string.
        const std::string answer = answer_of_child_within_deadline([path] {
            const std::vector<uint32_t> t = sample_thumb();
            testing::internal::CaptureStderr();
            thumbnail_write(path, t.data());
            const std::string said = testing::internal::GetCapturedStderr();
            std::vector<uint32_t> back(thumb_pixels);
            const bool read = thumbnail_read(path, back.data());
            // When the message is missing, the captured stderr is appended so the failure shows
            // what was printed.
            return std::string(read ? "read" : "not read") +
                   (said.find("savestate: no picture kept") != std::string::npos ? ", said so" : ", silent: " + said);
        });
        EXPECT_EQ("not read, said so", answer);
    }
    // After the writes every node is as it was: lstat sees the FIFO and the folder themselves,
    // stat follows the links to a FIFO and a character device, and the link is still a link.
    struct stat info {};
    ASSERT_EQ(0, lstat("fifo.thumb", &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(0, stat("fifo_link.thumb", &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(std::filesystem::is_symlink("fifo_link.thumb"));
    ASSERT_EQ(0, lstat("folder.thumb", &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    ASSERT_EQ(0, stat("device_link.thumb", &info));
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}
}  // namespace
