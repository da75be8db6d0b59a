// Child processes get their arguments verbatim; exit codes come back.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace {

// Each word holds text a shell would treat specially, including an empty word and a tab; printf
// repeats "[%s]\n" once per argument, so a word that arrives unchanged shows up exactly as
// "[word]".
TEST(Process, ArgumentsReachTheChildVerbatim) {
    // Text a shell would split, expand or run reaches printf unchanged.
    const std::vector<std::string> words = {
        "two words", "it's \"quoted\"", "a; rm -rf nothing", "$HOME", "*", "`id`", "back\\slash", "", "tab\there",
    };
    std::vector<std::string> argv = {"printf", "[%s]\\n"};
    std::string expected;
    for (const std::string& word : words) {
        argv.push_back(word);
        expected += "[" + word + "]\n";
    }
    std::string output, error;
    // run_capture returns the exit code and fills output with stdout.
    EXPECT_EQ(platform_run_capture(argv, &output, &error), 0) << error;
    EXPECT_EQ(output, expected);
}

// 300000 bytes exceed what a pipe buffers (64 KiB by default on Linux), so the capture must read
// while the child runs or the child would block on a full pipe.
TEST(Process, CaptureDrainsMoreThanAPipeHolds) {
    std::string output;
    EXPECT_EQ(platform_run_capture({"head", "-c", "300000", "/dev/zero"}, &output), 0);
    EXPECT_EQ(output.size(), 300000u);
}

TEST(Process, ExitCodesAndFailures) {
    std::string error;
    // platform_wait returns the exit code: 0 for true, 1 for /bin/false.
    EXPECT_EQ(platform_wait(platform_spawn({"true"}, &error)), 0) << error;
    EXPECT_EQ(platform_wait(platform_spawn({"/bin/false"}, &error)), 1) << error;

    EXPECT_EQ(platform_spawn({"mossel-no-such-program"}, &error), -1);
    EXPECT_NE(error.find("mossel-no-such-program"), std::string::npos) << error;
    error.clear();
    // run_capture accepts a null output and still reports the missing program as -1 with an error.
    EXPECT_EQ(platform_run_capture({"mossel-no-such-program"}, nullptr, &error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(platform_spawn({}, &error), -1);

    // A child killed by a signal did not exit normally.
    int pid = platform_spawn({"sleep", "30"}, &error);
    ASSERT_GT(pid, 0) << error;
    kill(pid, SIGKILL);
    // Killed by SIGKILL, the child has no exit code, so the wait gives -1.
    EXPECT_EQ(platform_wait(pid), -1);
}

TEST(Process, FindProgramOnPath) {
    std::string path;
    EXPECT_TRUE(platform_find_program("printf", &path));
    // The path found ends in "/printf"; that full path is found again as given, while an unknown
    // name and the empty name are not found.
    EXPECT_EQ(path.substr(path.size() - 7), "/printf");
    EXPECT_TRUE(platform_find_program(path));
    EXPECT_FALSE(platform_find_program("mossel-no-such-program"));
    EXPECT_FALSE(platform_find_program(""));
}

TEST(ProcessDeathTest, ExecReplacesTheProcess) {
    // exec replaces the death-test child, so false's exit code 1 becomes the child's; a failed
    // exec instead returns -1 with the program named in the error.
    EXPECT_EXIT(platform_exec({"false"}), ::testing::ExitedWithCode(1), "");
    std::string error;
    EXPECT_EQ(platform_exec({"mossel-no-such-program"}, &error), -1);
    EXPECT_NE(error.find("mossel-no-such-program"), std::string::npos) << error;
}

}  // namespace
