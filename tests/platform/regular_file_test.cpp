// Readers that take a file whole open only regular files of bounded size: a
// folder, a FIFO with no writer (which would block a plain open) or a file
// above the limit is refused at once with the reason in errno.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "host/app/test_script.h"
#include "host/config/config_read.h"
#include "host/config/config_write.h"
#include "host/config/ini_set.h"
#include "mods/manifest/toml_lines.h"
#include "launcher/shell/window/window_size_file.h"
#include "platform/files/regular_file.h"
#include "tests/support/child_deadline.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

class RegularFile : public testing::Test {
protected:
    std::string dir = test_temp_dir("regular-file");
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string sized(const char* name, off_t size) {
        const std::string path = dir + "/" + name;
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, size), 0);  // sparse: no real 16 MiB written
        close(fd);
        return path;
    }
};

TEST_F(RegularFile, OpensRegularFilesUpToTheLimitAndRefusesTheRest) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct row {
        std::string path;
        int expected_errno;  // 0: opens
    } rows[] = {
        {sized("empty", 0), 0},
        {sized("at_limit", off_t(platform_text_file_limit)), 0},
        {sized("above_limit", off_t(platform_text_file_limit) + 1), EFBIG},
        {dir, EISDIR},
        {fifo, EINVAL},
        {dir + "/missing", ENOENT},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        errno = 0;
        std::FILE* file = platform_open_regular_file(r.path.c_str(), platform_text_file_limit);
        if (r.expected_errno == 0) {
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(std::fgetc(file), r.path.find("empty") != std::string::npos ? EOF : 0);
            std::fclose(file);
        } else {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(errno, r.expected_errno);
        }
        // The check without reading has no size limit.
        EXPECT_EQ(platform_regular_file_opens(r.path.c_str()), r.expected_errno == 0 || r.expected_errno == EFBIG);
    }
    EXPECT_FALSE(platform_regular_file_opens("/dev/null"));
}

// Reading a file whole tells a missing file from one that is there but not
// a regular file, and takes only what fits the limit.
TEST_F(RegularFile, WholeFileReadsTellWhatStoodInTheWay) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = dir + "/text";
    {
        std::FILE* file = std::fopen(text.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("abc", file);
        std::fclose(file);
    }
    struct row {
        std::string path;
        platform_read_result expected;
        size_t size;
    } rows[] = {
        {text, platform_read_ok, 3},
        {sized("empty", 0), platform_read_ok, 0},
        {sized("at_limit", off_t(platform_text_file_limit)), platform_read_ok, platform_text_file_limit},
        {sized("above_limit", off_t(platform_text_file_limit) + 1), platform_read_too_large, 0},
        {dir + "/missing", platform_read_missing, 0},
        {text + "/below_a_file", platform_read_missing, 0},
        {dir, platform_read_cannot_open, 0},
        {fifo, platform_read_cannot_open, 0},
    };
    std::string expected;
    for (const row& r : rows)
        expected += r.path + " " + std::to_string(r.expected) + " " + std::to_string(r.size) + "\n";
    const std::string answer = answer_of_child_within_deadline([&] {
        std::string said;
        for (const row& r : rows) {
            std::vector<uint8_t> bytes;
            const platform_read_result result =
                platform_read_regular_file(r.path.c_str(), platform_text_file_limit, &bytes);
            said += r.path + " " + std::to_string(result) + " " + std::to_string(bytes.size()) + "\n";
        }
        return said;
    });
    EXPECT_EQ(answer, expected);
}

// The readers built on it refuse a FIFO at once (a plain open would wait
// for a writer forever) and a file above the limit.
TEST_F(RegularFile, TextReadersRefuseFifosAndHugeFiles) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = sized("huge.ini", off_t(platform_text_file_limit) + 1);
    for (const std::string& path : {fifo, huge}) {
        SCOPED_TRACE(path);
        std::vector<std::string> lines;
        EXPECT_FALSE(toml_read_lines(path, &lines));
        testing::internal::CaptureStderr();
        EXPECT_EQ(config_parse_file(path.c_str(), 0), 0);
        EXPECT_EQ(script_load(path.c_str()), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("script: cannot open"), std::string::npos);
    }
}

// Writers that rewrite a settings file keep what they cannot read: a FIFO or
// a huge file in the settings file's place is refused and left as it is.
TEST_F(RegularFile, RewritersLeaveWhatTheyCannotRead) {
    const std::string fifo = dir + "/fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = sized("huge.ini", off_t(platform_text_file_limit) + 1);
    for (const std::string& path : {fifo, huge}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(WriteConfigFile(path.c_str()), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ini_set(path.c_str(), "Sound", "Volume", "50"), 0);
        int width = 0, height = 0;
        EXPECT_FALSE(window_size_read(path.c_str(), &width, &height));
    }
    struct stat st;
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(fs::file_size(huge), platform_text_file_limit + 1);
}

}  // namespace
