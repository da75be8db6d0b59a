// Started children: environment overlay, working folder, output routes and
// detached sessions.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/test_paths.h"

namespace {

// Runs argv with its output forced to whole lines collected in order; options is a copy, so the
// caller's output setting is untouched. platform_start's result, here the child's exit code, goes
// to *code and the error text is dropped.
std::vector<std::string> start_lines(const std::vector<std::string>& argv, platform_start_options options,
                                     int* code) {
    std::vector<std::string> lines;
    options.output = child_output::pipe_lines;
    options.on_line = [&lines](const std::string& line) { lines.push_back(line); };
    std::string error;
    *code = platform_start(argv, options, &error);
    return lines;
}

TEST(ProcessStart, LinesOverlayAndWorkingFolder) {
    std::string folder = test_temp_dir("start_folder");
    const char* own_path_before = std::getenv("PATH");
    std::string own_path = own_path_before != nullptr ? own_path_before : "";
    platform_start_options options;
    // Entries are NAME=value; the value with a space and "$x" reaches the child unexpanded, and
    // PATH is replaced for the child only.
    options.env_overrides = {"MOSSEL_START_TEST=a b $x", "PATH=/usr/bin:/bin"};
    options.working_folder = folder;
    int code = -2;
    // The script ends one line with \r\n and the last without a newline; the expected lines show
    // the \r removed and the unterminated "tail" still delivered, and exit 4 comes back as the
    // code.
    std::vector<std::string> lines = start_lines(
        {"sh", "-c", "printf '%s\\n' \"$MOSSEL_START_TEST\"; printf '%s\\r\\n' \"$PATH\"; pwd -P; printf tail; exit 4"},
        options, &code);
    EXPECT_EQ(code, 4);
    // pwd -P prints the folder with links resolved, so the expected line is the resolved path.
    char* real = realpath(folder.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    std::vector<std::string> expected = {"a b $x", "/usr/bin:/bin", real, "tail"};
    std::free(real);
    EXPECT_EQ(lines, expected);
    // The overlay reached only the child.
    EXPECT_EQ(std::getenv("MOSSEL_START_TEST"), nullptr);
    EXPECT_EQ(std::string(std::getenv("PATH")), own_path);
}

TEST(ProcessStart, OverlongLinesAreCut) {
    platform_start_options options;
    // With max_line 8, "0123456789abc" comes back as "01234567"; the rest of that line is dropped
    // and "short" stays whole.
    options.max_line = 8;
    int code = -2;
    std::vector<std::string> lines = start_lines({"printf", "0123456789abc\nshort\n"}, options, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"01234567", "short"}));
}

TEST(ProcessStart, LogFileTakesBothStreams) {
    std::string log = test_temp_dir("start_log") + "/run.log";
    // The log's earlier "old" line is kept: output is appended, with stdout and stderr in the
    // order written.
    write_test_file(log, "old\n");
    platform_start_options options;
    options.output = child_output::log_file;
    options.log_path = log;
    std::string error;
    // Without detached, the call returns the child's exit code, 0 here.
    EXPECT_EQ(platform_start({"sh", "-c", "echo out; echo err >&2"}, options, &error), 0) << error;
    EXPECT_EQ(read_test_file(log), "old\nout\nerr\n");
}

TEST(ProcessStart, DetachedChildHasItsOwnSession) {
    platform_start_options options;
    options.detached = true;
    options.output = child_output::log_file;
    options.log_path = test_temp_dir("start_detached") + "/session.log";
    std::string error;
    // Detached, the call returns the child's pid, and the test waits for it itself; $$ is that
    // pid, since sh is run directly, and ps prints its session id with tr removing the padding.
    int pid = platform_start({"sh", "-c", "ps -o sid= -p $$ | tr -d ' '"}, options, &error);
    ASSERT_GT(pid, 0) << error;
    EXPECT_EQ(platform_wait(pid), 0);
    // A new session's id is the id of its first process.
    EXPECT_EQ(read_test_file(options.log_path), std::to_string(pid) + "\n");
    // The test's own session is a different one.
    EXPECT_NE(getsid(0), pid);
}

TEST(ProcessStart, Failures) {
    std::string error;
    // An empty argv fails with -1; so does a missing program, whose name appears in the error.
    EXPECT_EQ(platform_start({}, {}, &error), -1);
    EXPECT_EQ(platform_start({"mossel-no-such-program"}, {}, &error), -1);
    EXPECT_NE(error.find("mossel-no-such-program"), std::string::npos);
    platform_start_options options;
    options.output = child_output::log_file;
    // A log path in a missing folder makes the start fail with -1.
    options.log_path = "/nonexistent-folder/x.log";
    EXPECT_EQ(platform_start({"true"}, options, &error), -1);
}

}  // namespace

namespace {

TEST(ProcessStart, ChildInheritsOnlyStandardStreams) {
    std::string path = test_temp_dir("start_fds") + "/open.txt";
    write_test_file(path, "x");
    // Without close-on-exec the descriptor would stay open across exec unless the start closes it.
    int fd = open(path.c_str(), O_RDONLY);  // deliberately without close-on-exec
    // At least 3, so it is not one of the standard streams.
    ASSERT_GE(fd, 3);
    int code = -2;
    // /proc/self/fd lists the child shell's own open descriptors; "closed" means the extra one did
    // not reach it.
    std::vector<std::string> lines =
        start_lines({"sh", "-c", "if [ -e /proc/self/fd/" + std::to_string(fd) + " ]; then echo open; else echo closed; fi"},
                    {}, &code);
    close(fd);
    EXPECT_EQ(lines, (std::vector<std::string>{"closed"}));
}

}  // namespace
