// The crash handlers' files open only regular files, at once: a FIFO in a
// report's place blocked a plain open for good (inside a fault handler, too),
// and a device took the report. Each case runs in a child with a deadline.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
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

}  // namespace
