// Unpacking below a folder never goes through a symbolic link and never
// takes over what already stands there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/extract_files.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(ExtractFiles, ExclusiveFolderAndRealFoldersOnly) {
    const std::string root = test_temp_dir("extract_files");
    std::string error;
    // A second make of the same folder fails with the system's "File exists" text.
    ASSERT_TRUE(platform_make_dir_exclusive(root + "/stage", &error)) << error;
    EXPECT_FALSE(platform_make_dir_exclusive(root + "/stage", &error));
    EXPECT_EQ(error, "File exists");

    // Each missing level is made and existing ones are accepted, so the shorter a/b that already
    // stands also succeeds.
    ASSERT_TRUE(platform_make_dirs_below(root + "/stage", "a/b/c", &error)) << error;
    ASSERT_TRUE(platform_make_dirs_below(root + "/stage", "a/b", &error)) << error;
    EXPECT_TRUE(fs::is_directory(root + "/stage/a/b/c"));

    fs::create_directory(root + "/outside");
    fs::create_directory_symlink(root + "/outside", root + "/stage/link");
    // The link inside stage leads outside; it is refused as not a folder rather than followed, so
    // outside stays empty.
    EXPECT_FALSE(platform_make_dirs_below(root + "/stage", "link/inner", &error));
    EXPECT_EQ(error, "Not a directory");
    EXPECT_TRUE(fs::is_empty(root + "/outside"));

    write_test_file(root + "/stage/file", "x");
    // A regular file on the way is refused with the same text.
    EXPECT_FALSE(platform_make_dirs_below(root + "/stage", "file/inner", &error));
    EXPECT_EQ(error, "Not a directory");
}

TEST(ExtractFiles, WritesReplaceFilesButNeverFollowLinks) {
    const std::string root = test_temp_dir("extract_files_write");
    std::string error;
    ASSERT_TRUE(platform_write_file_no_follow(root + "/f", "long text", 9, &error)) << error;
    // The shorter second write truncates, so no tail of "long text" is left.
    ASSERT_TRUE(platform_write_file_no_follow(root + "/f", "short", 5, &error)) << error;
    EXPECT_EQ(read_test_file(root + "/f"), "short");

    write_test_file(root + "/target", "untouched");
    fs::create_symlink(root + "/target", root + "/link");
    // A link at the path is refused, and its target keeps its content.
    EXPECT_FALSE(platform_write_file_no_follow(root + "/link", "evil", 4, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read_test_file(root + "/target"), "untouched");
}

}  // namespace
