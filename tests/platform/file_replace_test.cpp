// Replacing a file leaves the old or the new content at every failure point.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "platform/files/file_replace.h"
#include "tests/support/child_deadline.h"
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
    bool warned = false;        // went through, saying the backup was not kept
};

// An earlier backup holds "older"; the file holds "old" before each try.
const interrupted_case interrupted_cases[] = {
    {platform_replace_step_none, false, true, "older"},
    {platform_replace_step_none, true, true, "old"},
    {platform_replace_step_create_temp, true, false, "older"},
    {platform_replace_step_write, true, false, "older"},
    {platform_replace_step_sync_file, true, false, "older"},
    {platform_replace_step_close, true, false, "older"},
    // A backup that cannot be made does not stop the new content.
    {platform_replace_step_backup, true, true, "older", true},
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
        std::string warning = "left from before";
        int result = platform_replace_file(path, fresh.data(), fresh.size(), c.keep_backup, &error, &warning);
        platform_replace_file_fail_at(platform_replace_step_none);

        EXPECT_EQ(result, c.replaced ? 1 : 0);
        EXPECT_EQ(error.empty(), c.replaced) << error;
        EXPECT_EQ(warning.find("cannot keep the backup " + path + ".bak") == 0, c.warned) << warning;
        if (!c.warned) EXPECT_EQ(warning, "");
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

bool is_link(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

// Only a regular file is replaced: a FIFO or a device node at the path, or
// at the end of its links, would otherwise become a plain file (as the
// superuser, even a real device). Refused with the reason, nothing written.
TEST_F(FileReplace, ANodeThatIsNotARegularFileIsLeftAsItIs) {
    struct node_case {
        const char* what;
        mode_t kind;
        bool behind_link;
    } cases[] = {
        {"a FIFO", S_IFIFO, false},
        {"a link to a FIFO", S_IFIFO, true},
        {"a device node", S_IFCHR, false},
        {"a link to a device node", S_IFCHR, true},
        {"a link to a folder", S_IFDIR, true},
    };
    for (const node_case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == S_IFCHR && geteuid() != 0) continue;  // only the superuser makes device nodes
        const std::string folder = test_temp_dir("file_replace_node");
        const std::string path = folder + "/save.srm";
        const std::string node = c.behind_link ? folder + "/node" : path;
        if (c.kind == S_IFDIR) ASSERT_EQ(mkdir(node.c_str(), 0700), 0);
        else ASSERT_EQ(mknod(node.c_str(), c.kind | 0600, c.kind == S_IFCHR ? makedev(1, 3) : 0), 0);
        if (c.behind_link) std::filesystem::create_symlink("node", path);
        const std::set<std::string> before = folder_entries(folder);
        const std::string answer = answer_of_child_within_deadline([&] {
            std::string error;
            const int result = platform_replace_file(path, "new", 3, true, &error);
            return std::to_string(result) + " " + error;
        });
        EXPECT_EQ(answer, "0 cannot replace " + node + ": not a regular file");
        struct stat info {};
        ASSERT_EQ(lstat(node.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.kind);
        EXPECT_EQ(is_link(path), c.behind_link);
        EXPECT_EQ(folder_entries(folder), before);
    }
}

// Anything but a regular file where the backup goes (judged without
// following links, never opened) is left exactly as it is, and the new
// content still goes in, with the reason in the warning.
TEST_F(FileReplace, AnObstacleInTheBackupsPlaceIsLeftAndTheFileStillReplaced) {
    const struct {
        const char* what;
        mode_t kind;           // what stands at <path>.bak, links not followed
        const char* link_to;   // the link's text when it is a link
        const char* named;     // how the warning names it
    } cases[] = {
        {"a folder", S_IFDIR, nullptr, "a folder"},
        {"a FIFO", S_IFIFO, nullptr, "a FIFO"},
        {"a device node", S_IFCHR, nullptr, "a device"},
        {"a link to a file", S_IFLNK, "other.txt", "a symbolic link"},
        {"a link to a folder", S_IFLNK, "sub", "a symbolic link"},
        {"a link to nothing", S_IFLNK, "missing", "a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == S_IFCHR && geteuid() != 0) continue;  // only the superuser makes device nodes
        const std::string folder = test_temp_dir("file_replace_backup_obstacle");
        const std::string path = folder + "/save.srm";
        const std::string backup = path + ".bak";
        write_text(path, "old");
        write_text(folder + "/other.txt", "other");
        ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0700), 0);
        if (c.kind == S_IFDIR) ASSERT_EQ(mkdir(backup.c_str(), 0700), 0);
        else if (c.kind == S_IFLNK) std::filesystem::create_symlink(c.link_to, backup);
        else ASSERT_EQ(mknod(backup.c_str(), c.kind | 0600, c.kind == S_IFCHR ? makedev(1, 3) : 0), 0);
        const std::set<std::string> before = folder_entries(folder);
        const std::string answer = answer_of_child_within_deadline([&] {
            std::string error;
            std::string warning;
            const int result = platform_replace_file(path, "new", 3, true, &error, &warning);
            return std::to_string(result) + " " + error + "|" + warning;
        });
        EXPECT_EQ(answer, "1 |cannot keep the backup " + backup + ": " + c.named + " is in its place");
        EXPECT_EQ(read_text(path), "new");
        struct stat info {};
        ASSERT_EQ(lstat(backup.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.kind);
        if (c.link_to != nullptr) EXPECT_EQ(std::filesystem::read_symlink(backup).string(), c.link_to);
        EXPECT_EQ(read_text(folder + "/other.txt"), "other");
        EXPECT_TRUE(std::filesystem::is_empty(folder + "/sub"));
        EXPECT_EQ(folder_entries(folder), before);
    }
}

struct link_case {
    const char* what;
    const char* link_to;       // the link's text, relative to the folder or absolute
    const char* target;        // the file that gets the content, in the folder
    bool target_exists;
};

// A path that is a link is written through to its target and stays a link.
TEST_F(FileReplace, ALinkIsWrittenThroughToItsTarget) {
    const link_case cases[] = {
        {"a link to a file", "real.ini", "real.ini", true},
        {"a link into a sub-folder", "sub/real.ini", "sub/real.ini", true},
        {"a link to a link", "hop.ini", "real.ini", true},
        {"a link to a missing file", "later.ini", "later.ini", false},
    };
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = test_temp_dir("file_replace_link");
        std::filesystem::create_directory(folder + "/sub");
        if (c.target_exists) write_text(folder + "/" + c.target, "old");
        std::filesystem::create_symlink("real.ini", folder + "/hop.ini");
        const std::string path = folder + "/config.ini";
        std::filesystem::create_symlink(c.link_to, path);
        std::string error;
        ASSERT_EQ(platform_replace_file(path, "new", 3, true, &error), 1) << error;
        EXPECT_TRUE(is_link(path));
        EXPECT_EQ(read_text(folder + "/" + c.target), "new");
        EXPECT_EQ(read_text(folder + "/" + c.target + ".bak"), c.target_exists ? "old" : "<missing>");
        EXPECT_EQ(read_text(path), "new");
    }
}

TEST_F(FileReplace, ALinkLoopFailsAndCreatesNothing) {
    const std::string folder = test_temp_dir("file_replace_link");
    std::filesystem::create_symlink("b.ini", folder + "/a.ini");
    std::filesystem::create_symlink("a.ini", folder + "/b.ini");
    std::string error;
    EXPECT_EQ(platform_replace_file(folder + "/a.ini", "x", 1, false, &error), 0);
    EXPECT_NE(error.find("a.ini"), std::string::npos) << error;
    EXPECT_EQ(folder_entries(folder), (std::set<std::string>{"a.ini", "b.ini"}));
}

struct leftover_case {
    const char* name;
    bool old;         // last written two minutes ago, else just now
    bool is_folder;
    bool removed;
};

// A write killed before its rename leaves its temporary behind; the next
// write of the same file removes those older than a minute, never a young
// one of another instance still writing, and nothing of other files.
TEST_F(FileReplace, StaleTemporariesOfThisFileAreRemoved) {
    const leftover_case cases[] = {
        {"config.ini.tmp.a1B2c3", true, false, true},
        {"config.ini.tmp.Zz9988", false, false, false},
        {"config.ini.bak.tmp.q1w2e3", true, false, true},  // the backup's own, written too
        {"other.ini.tmp.a1b2c3", true, false, false},
        {"config.ini.tmp.d4e5f6", true, true, false},
        {"config.ini.tmp.notmine", true, false, false},
        {"config.ini.tmp.ab-cde", true, false, false},
    };
    const std::string folder = test_temp_dir("file_replace_leftovers");
    const std::string path = folder + "/config.ini";
    write_text(path, "old");
    const auto two_minutes_ago = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
    for (const leftover_case& c : cases) {
        const std::string leftover = folder + "/" + c.name;
        if (c.is_folder)
            std::filesystem::create_directory(leftover);
        else
            write_text(leftover, "partial");
        if (c.old) std::filesystem::last_write_time(leftover, two_minutes_ago);
    }
    std::string error;
    ASSERT_EQ(platform_replace_file(path, "new", 3, true, &error), 1) << error;
    EXPECT_EQ(read_text(path), "new");
    for (const leftover_case& c : cases)
        EXPECT_EQ(std::filesystem::exists(folder + "/" + c.name), !c.removed) << c.name;
}

// A new file is published only where nothing exists; every failure leaves no
// file at all, so a retry is not blocked by a partial one.
TEST_F(FileReplace, PublishNewFileNeverReplacesAndLeavesNothingOnFailure) {
    const std::string folder = test_temp_dir("file_publish");
    const std::string path = folder + "/card.mcd";
    std::string error;
    ASSERT_EQ(platform_publish_new_file(path, "blank", 5, 0600, &error), 1) << error;
    EXPECT_EQ(read_text(path), "blank");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"card.mcd"});

    EXPECT_EQ(platform_publish_new_file(path, "other", 5, 0600, &error), 0);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(read_text(path), "blank");
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"card.mcd"});

    const std::string fresh = folder + "/fresh.mcd";
    for (int step : {platform_replace_step_create_temp, platform_replace_step_write, platform_replace_step_sync_file,
                     platform_replace_step_close, platform_replace_step_rename}) {
        platform_replace_file_fail_at(step);
        EXPECT_EQ(platform_publish_new_file(fresh, "blank", 5, 0600), 0) << step;
        EXPECT_EQ(folder_entries(folder), std::set<std::string>{"card.mcd"}) << step;
    }
    platform_replace_file_fail_at(platform_replace_step_none);
    EXPECT_EQ(platform_publish_new_file(fresh, "blank", 5, 0600), 1);
    EXPECT_EQ(platform_publish_new_file("", "x", 1, 0600), 0);
}

TEST_F(FileReplace, RemoveFile) {
    const std::string folder = test_temp_dir("file_remove");
    write_text(folder + "/a", "x");
    EXPECT_EQ(platform_remove_file(folder + "/a"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "/a"));
    EXPECT_EQ(platform_remove_file(folder + "/a"), 0);
    EXPECT_EQ(platform_remove_file(""), 0);
}

}  // namespace
