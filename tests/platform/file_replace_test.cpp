// Replacing a file leaves the old or the new content at every failure point.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/file_replace.h"
#include "tests/support/test_paths.h"

namespace {

void write_text(const std::string& path, const std::string& text) {
    std::string error;
    platform_replace_file_fail_at(platform_replace_step_none);
    ASSERT_EQ(platform_replace_file(path, text.data(), text.size(), false, &error), 1) << error;
}

std::string read_text(const std::string& path) {
    std::string bytes;
    return read_file_bytes(path, &bytes) ? bytes : "<missing>";
}

std::set<std::string> folder_entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class FileReplace : public ::testing::Test {
protected:
    void TearDown() override { platform_replace_file_fail_at(platform_replace_step_none); }
};

struct interrupted_case {
    int step;
    bool keep_backup;
    bool replaced;              // the new content is in place afterwards
    const char* backup_after;   // what <path>.bak holds afterwards
};

// An earlier backup holds "older"; the file holds "old" before each try.
const interrupted_case interrupted_cases[] = {
    {platform_replace_step_none, false, true, "older"},
    {platform_replace_step_none, true, true, "old"},
    {platform_replace_step_create_temp, true, false, "older"},
    {platform_replace_step_write, true, false, "older"},
    {platform_replace_step_sync_file, true, false, "older"},
    {platform_replace_step_close, true, false, "older"},
    {platform_replace_step_backup, true, false, "older"},
    // The backup is taken before the rename and is a true copy of the old file.
    {platform_replace_step_rename, true, false, "old"},
    {platform_replace_step_rename, false, false, "older"},
    // Once renamed the new file is in place; the folder sync only adds durability.
    {platform_replace_step_sync_folder, true, true, "old"},
    {platform_replace_step_sync_folder, false, true, "older"},
};

TEST_F(FileReplace, InterruptedAtEveryStep) {
    for (const interrupted_case& c : interrupted_cases) {
        SCOPED_TRACE("step " + std::to_string(c.step) + (c.keep_backup ? " with backup" : ""));
        std::string folder = test_temp_dir("file_replace");
        std::string path = folder + "/config.ini";
        write_text(path + ".bak", "older");
        write_text(path, "old");
        chmod(path.c_str(), 0640);

        platform_replace_file_fail_at(c.step);
        std::string fresh(100000, 'n');
        std::string error;
        int result = platform_replace_file(path, fresh.data(), fresh.size(), c.keep_backup, &error);
        platform_replace_file_fail_at(platform_replace_step_none);

        EXPECT_EQ(result, c.replaced ? 1 : 0);
        EXPECT_EQ(error.empty(), c.replaced) << error;
        EXPECT_EQ(read_text(path), c.replaced ? fresh : "old");
        EXPECT_EQ(read_text(path + ".bak"), c.backup_after);
        // No temporary file is ever left behind.
        EXPECT_EQ(folder_entries(folder), (std::set<std::string>{"config.ini", "config.ini.bak"}));
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
    }
}

TEST_F(FileReplace, NewFileGetsNoBackup) {
    std::string folder = test_temp_dir("file_replace");
    std::string path = folder + "/fresh.sav";
    std::string error;
    EXPECT_EQ(platform_replace_file(path, "abc", 3, true, &error), 1) << error;
    EXPECT_EQ(read_text(path), "abc");
    EXPECT_EQ(folder_entries(folder), (std::set<std::string>{"fresh.sav"}));
}

TEST_F(FileReplace, EmptyContentReplacesTheFile) {
    std::string path = test_temp_dir("file_replace") + "/empty.txt";
    write_text(path, "something");
    EXPECT_EQ(platform_replace_file(path, nullptr, 0, false), 1);
    EXPECT_EQ(read_text(path), "");
}

TEST_F(FileReplace, MissingFolderFailsWithAReason) {
    std::string path = test_temp_dir("file_replace") + "/no/such/folder/file.txt";
    std::string error;
    EXPECT_EQ(platform_replace_file(path, "x", 1, true, &error), 0);
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST_F(FileReplace, AFolderInTheWayIsNotReplaced) {
    std::string folder = test_temp_dir("file_replace");
    std::string path = folder + "/taken";
    std::filesystem::create_directory(path);
    std::filesystem::create_directory(path + "/inside");
    std::string error;
    EXPECT_EQ(platform_replace_file(path, "x", 1, false, &error), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
    EXPECT_EQ(folder_entries(folder), (std::set<std::string>{"taken"}));
}

}  // namespace
