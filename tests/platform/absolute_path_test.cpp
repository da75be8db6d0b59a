// The absolute form of a path names the file the system opens for it: ".."
// after a link goes up from the link's target, not from the folder the link
// sits in; everything else reads as before, links kept as named.
#include "platform/files/absolute_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

class AbsolutePath : public testing::Test {
protected:
    std::string dir = test_temp_dir("absolute-path");
    // dir as the system finds it, for the one case that resolves a link.
    std::string real;
    void SetUp() override {
        fs::create_directories(dir + "/other/sub");
        fs::create_directories(dir + "/real");
        write_test_file(dir + "/A.sfc", "the A beside the link");
        write_test_file(dir + "/other/A.sfc", "the A the link's .. reaches");
        fs::create_symlink("other/sub", dir + "/lnk");
        fs::create_symlink("A.sfc", dir + "/game_link");
        real = fs::canonical(dir).string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string absolute(const std::string& path) {
        char out[1024];
        EXPECT_TRUE(platform_absolute_path(path.c_str(), out, sizeof out)) << path;
        return out;
    }
};

TEST_F(AbsolutePath, NamesTheFileTheSystemOpens) {
    const struct {
        std::string given, expected;
    } rows[] = {
        {dir + "/lnk/../A.sfc", real + "/other/A.sfc"},
        {dir + "/lnk/./../../A.sfc", real + "/A.sfc"},
        {dir + "/real/../A.sfc", dir + "/A.sfc"},
        {dir + "/./real//../other/A.sfc", dir + "/other/A.sfc"},
        {dir + "/lnk/x.sfc", dir + "/lnk/x.sfc"},
        {dir + "/game_link", dir + "/game_link"},
        {dir + "/real/", dir + "/real/"},
        {dir + "/real/.", dir + "/real/"},
        {dir + "/real/..", dir + "/"},
        {dir + "/lnk/..", real + "/other/"},
        // Nothing to go up from: the system opens nothing, and nor does the result.
        {dir + "/missing/../A.sfc", dir + "/missing/../A.sfc"},
        {dir + "/A.sfc/../A.sfc", dir + "/A.sfc/../A.sfc"},
        {"/..", "/"},
        {"/", "/"},
    };
    for (const auto& row : rows) {
        const std::string result = absolute(row.given);
        EXPECT_EQ(result, row.expected) << row.given;
        EXPECT_EQ(read_test_file(result), read_test_file(row.given)) << row.given;
    }
}

TEST_F(AbsolutePath, RelativePathsStartAtTheWorkingFolder) {
    const fs::path kept = fs::current_path();
    fs::current_path(dir);
    const std::string here = fs::current_path().string();  // as the system reports it
    const std::string through_link = absolute("lnk/../A.sfc");
    const std::string plain = absolute("real/../A.sfc");
    fs::current_path(kept);
    EXPECT_EQ(through_link, real + "/other/A.sfc");
    EXPECT_EQ(plain, here + "/A.sfc");
}

TEST_F(AbsolutePath, RefusesWhatItCannotHold) {
    char out[1024];
    EXPECT_FALSE(platform_absolute_path("", out, sizeof out));
    EXPECT_FALSE(platform_absolute_path(nullptr, out, sizeof out));
    EXPECT_FALSE(platform_absolute_path("/a/c", out, 4)) << "no room for the terminator";
    EXPECT_TRUE(platform_absolute_path("/a/c", out, 5));
    EXPECT_STREQ(out, "/a/c");
}

}  // namespace
