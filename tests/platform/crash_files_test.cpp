// The crash handlers' files open only regular files, at once: a FIFO in a
// report's place blocked a plain open for good (inside a fault handler, too),
// and a device took the report. Each case runs in a child with a deadline.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/crash/crash_signals.h"
#include "tests/support/child_deadline.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// "opened" or the error, for a create (truncating), an exclusive create and a read.
std::string opens(const std::string& path) {
    return answer_of_child_within_deadline([&path] {
        std::string said;
        const auto note = [&said](int fd) {
            said += fd >= 0 ? "opened" : platform_error_text(platform_last_error());
            said += "; ";
            platform_raw_close(fd);
        };
        note(platform_raw_create(path.c_str(), false));
        note(platform_raw_create(path.c_str(), true));
        note(platform_raw_open_read(path.c_str()));
        return said;
    });
}

TEST(CrashFiles, OnlyARegularFileOpensAndNothingWaits) {
    const std::string dir = test_temp_dir("crash_files");
    const std::string fifo = dir + "/fifo.json";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    fs::create_directory(dir + "/folder.json");
    fs::create_symlink("/dev/null", dir + "/device.json");
    write_test_file(dir + "/file.json", "old report");
    const struct {
        std::string path;
        std::string answer;
    } rows[] = {
        {fifo, "No such device or address; File exists; Invalid argument; "},
        {dir + "/folder.json", "Is a directory; File exists; Is a directory; "},
        {dir + "/device.json", "Invalid argument; File exists; Invalid argument; "},
        {dir + "/file.json", "opened; File exists; opened; "},
        {dir + "/new.json", "opened; File exists; opened; "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(opens(row.path), row.answer);
    }
    struct stat info {};
    ASSERT_EQ(0, lstat(fifo.c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(fs::is_symlink(dir + "/device.json"));
    EXPECT_EQ(fs::file_size(dir + "/file.json"), 0u) << "a create truncates a regular file";
}

// A report write killed before its rename leaves "<report>.<pid>.tmp"; the
// next start removes those older than a minute, never a young one (another
// instance may be writing it), nothing but a regular file of exactly that
// name, and nothing of other files. A link at the report's path leads to
// where the replacement writes, and its leftovers go there.
TEST(CrashFiles, StaleReplacementsOfTheReportGoAndNothingElse) {
    enum node { file, folder, link };
    const struct {
        const char* name;
        bool old;  // last written two minutes ago, else just now
        node kind;
        bool removed;
    } cases[] = {
        {"report.json.4242.tmp", true, file, true},
        {"report.json.1.tmp", true, file, true},
        {"report.json.4343.tmp", false, file, false},
        {"report.json.4444.tmp", true, folder, false},
        {"report.json.4545.tmp", true, link, false},
        {"report.json.12x.tmp", true, file, false},
        {"report.json..tmp", true, file, false},
        {"report.json.4242.tmp.x", true, file, false},
        {"report.json.4242.TMP", true, file, false},
        {"report.json.123456789012345678901.tmp", true, file, false},
        {"report.json.tmp.a1b2c3", true, file, false},
        {"report.json4242.tmp", true, file, false},
        {"other.json.4242.tmp", true, file, false},
        {"report.json", true, file, false},
        {"notes.txt", true, file, false},
        {"real/report.json.77.tmp", true, file, true},
        {"real/report.json.78.tmp", false, file, false},
    };
    const std::string dir = test_temp_dir("crash_files_stale");
    fs::create_directory(dir + "/real");
    write_test_file(dir + "/real/report.json", "report");
    fs::create_symlink("real/report.json", dir + "/linked.json");
    // Aged without following a link, so that a link is old itself.
    const struct timespec two_minutes_ago[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    for (const auto& c : cases) {
        const std::string path = dir + "/" + c.name;
        if (c.kind == folder) fs::create_directory(path);
        if (c.kind == link) fs::create_symlink("notes.txt", path);
        if (c.kind == file) write_test_file(path, "partial");
        if (c.old) ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), two_minutes_ago, AT_SYMLINK_NOFOLLOW)) << path;
    }
    platform_raw_replace_clear_stale((dir + "/report.json").c_str());
    platform_raw_replace_clear_stale((dir + "/linked.json").c_str());
    for (const auto& c : cases)
        EXPECT_EQ(fs::symlink_status(dir + "/" + c.name).type() == fs::file_type::not_found, c.removed) << c.name;
}

}  // namespace
