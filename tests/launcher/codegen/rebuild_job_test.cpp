// The rebuild scripts, and the whole generate, rebuild and relaunch path.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "launcher/core/codegen/rebuild_job.h"
#include "launcher/core/codegen_setup.h"
#include "launcher/shell/window/launch_record.h"
#include "tests/launcher/codegen/project_fixture.h"
#include "tests/support/wait_until.h"

namespace {

// Records its calls; configuring creates the cache; a "fail-build" file in
// the build folder makes the build fail.
const char* const fake_cmake =
    "#!/bin/sh\n"
    "log=\"$(dirname \"$0\")/../cmake-calls.txt\"\n"
    "printf '%s|' \"$@\" >> \"$log\"\n"
    "echo >> \"$log\"\n"
    "if [ \"$1\" = \"-S\" ]; then mkdir -p \"$4\" && : > \"$4/CMakeCache.txt\"; fi\n"
    "if [ \"$1\" = \"--build\" ] && [ -f \"$2/fail-build\" ]; then echo 'error: build failed'; exit 1; fi\n"
    "exit 0\n";
// Records how it was started. The record is written under another name and
// renamed, so that the test, which waits for it to exist, reads it whole.
const char* const fake_program =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" \"$(pwd)\" > \"$(dirname \"$0\")/launched.part\"\n"
    "mv \"$(dirname \"$0\")/launched.part\" \"$(dirname \"$0\")/launched.txt\"\n";

// The detached script runs on its own: waits for what it leaves, with a
// bound that a busy machine does not reach.
constexpr uint32_t script_bound_ms = 30000;

// Polls for up to 30 seconds; the detached script is never joined, so tests can only wait for what
// it leaves behind.
bool wait_for_file(const std::string& path) {
    return wait_until(script_bound_ms, [&] { return file_exists(path); });
}

// Same bound, for text that appears in a file the script is still writing.
bool wait_for_text_in(const std::string& path, const std::string& text) {
    return wait_until(script_bound_ms, [&] { return read_test_file(path).find(text) != std::string::npos; });
}

// The values hold percent signs, quotes, an ampersand, a caret, a pipe and CR/LF, so the golden
// file pins down how each one is quoted in the Windows script.
TEST(RebuildCmd, GoldenText) {
    rebuild_values values;
    values.parent_pid = 4242;
    values.cmake = "C:\\Tools 100%\\bin\\cmake.exe";
    values.build_dir = "C:\\Games\\Bob's %PATH% build";
    values.program = "C:\\Games\\Bob's %PATH% build\\game.exe";
    values.root = "C:\\Games\\Bob's";
    values.target = "game";
    values.title = "100% Fun & \"Games\"\r\n|^";
    values.pack = "";
    std::string text, why;
    ASSERT_TRUE(rebuild_cmd_text(values, &text, &why));
    EXPECT_EQ(text, read_test_file(test_source_path("launcher/codegen/rebuild_cmd.golden")));
}

// A double quote, a CR or an LF in the root each makes the builder return false with this reason.
TEST(RebuildCmd, PathsThatCannotBeCarriedAreRefused) {
    for (const char* bad : {"C:\\a\"b", "C:\\a\rb", "C:\\a\nb"}) {
        rebuild_values values;
        values.root = bad;
        std::string text, why;
        EXPECT_FALSE(rebuild_cmd_text(values, &text, &why));
        EXPECT_EQ(why, "The ROOT path holds a double quote or a line break.");
    }
}

// Puts the fake cmake in the pack's bin folder and the fake program in the build folder, then runs
// the POSIX rebuild script against them.
class RebuildScript : public CodegenProjectTest {
protected:
    void SetUp() override {
        CodegenProjectTest::SetUp();
        write_tool(pack_ + "/bin/cmake", fake_cmake);
        build_ = root_ + "/build";
        make_folder(build_);
        write_tool(build_ + "/game", fake_program);
    }
    // Target and title hold quotes, a dollar sign and a command substitution, so the script must
    // pass them on as literal text.
    rebuild_values values(int parent) const {
        rebuild_values v;
        v.parent_pid = parent;
        v.cmake = pack_ + "/bin/cmake";
        v.build_dir = build_;
        v.program = build_ + "/game";
        v.root = root_;
        v.target = "game $(x) 'y'";
        v.title = "Test 'Game' \"$HOME\"";
        v.pack = pack_;
        v.expected_sha256 = sha256_;
        v.expected_crc32 = crc32_;
        return v;
    }
    // Writes a fresh script for the given parent each time, runs it with sh, collects its output
    // line by line, and returns its exit code.
    int run_script(int parent, std::string* output) {
        std::string script = build_ + "/recomp_deferred_rebuild.sh";
        write_test_file(script, rebuild_script_text(values(parent)));
        platform_start_options options;
        options.output = child_output::pipe_lines;
        options.on_line = [output](const std::string& line) { *output += line + "\n"; };
        return platform_start({"/bin/sh", script}, options);
    }
    // The line the fake cmake records for configure: each argument followed by a bar, in the order
    // the script passes them, then a newline.
    std::string configure_call() const {
        return "-S|" + root_ + "|-B|" + build_ + "|-G|Ninja|-DCMAKE_BUILD_TYPE=Release|-DMOSSEL_EXPECTED_SHA256=" +
               sha256_ + "|-DMOSSEL_EXPECTED_CRC32=" + crc32_ + "|\n";
    }
    std::string build_;
    std::string sha256_ = "9c1e5b0e3f4a2d6c8b7a9f0e1d2c3b4a5f6e7d8c9b0a1f2e3d4c5b6a7f8e9d0c";
    std::string crc32_ = "1A2B3C4D";
};

TEST_F(RebuildScript, WaitsConfiguresOnceBuildsAndStarts) {
    std::string error;
    // A real sleep process serves as the parent the script must wait for.
    int parent = platform_spawn({"sleep", "1"}, &error);
    ASSERT_GT(parent, 0) << error;
    // The waiting script is started first; it may build only once the parent is gone.
    std::thread reaper([parent] { platform_wait(parent); });
    std::string output;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run_script(parent, &output), 0) << output;
    reaper.join();
    // At least half a second passed, so the script waited on the one-second parent instead of
    // building at once.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    EXPECT_EQ(output,
              "Waiting for Test 'Game' \"$HOME\" to exit...\nConfiguring...\nBuilding...\nStarting Test 'Game' "
              "\"$HOME\"...\n");
    EXPECT_EQ(read_test_file(pack_ + "/cmake-calls.txt"),
              configure_call() + "--build|" + build_ + "|--parallel|--target|game $(x) 'y'|\n");
    // The program was started with --launcher and the root as its working folder, as the fake
    // program recorded.
    EXPECT_EQ(read_test_file(build_ + "/launched.txt"), "--launcher\n" + root_ + "\n");
    // The log holds exactly the lines the script printed.
    EXPECT_EQ(read_test_file(build_ + "/ostrel_rebuild.log"), output) << "everything shown is also logged";

    // With CMakeCache.txt in place the configure step is skipped.
    std::remove((pack_ + "/cmake-calls.txt").c_str());
    output.clear();
    EXPECT_EQ(run_script(0x7fffffff, &output), 0) << output;
    EXPECT_EQ(read_test_file(pack_ + "/cmake-calls.txt"),
              "--build|" + build_ + "|--parallel|--target|game $(x) 'y'|\n");
}

// A fresh build folder is configured with the digests the running program
// was built with, whatever they hold; empty ones stay empty.
TEST_F(RebuildScript, ConfigureCarriesTheDumpDigests) {
    const struct {
        const char* sha256;
        const char* crc32;
    } cases[] = {
        {"9c1e5b0e3f4a2d6c8b7a9f0e1d2c3b4a5f6e7d8c9b0a1f2e3d4c5b6a7f8e9d0c", "1A2B3C4D"},
        {"", ""},
        {"it's $(touch pwned) `touch pwned` \"$HOME\" \\", "; touch pwned #"},
    };
    // Each case starts with no cache so configure runs; the third case's digests are shell syntax
    // that must reach cmake as literal arguments without running touch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sha256);
        sha256_ = c.sha256;
        crc32_ = c.crc32;
        std::remove((build_ + "/CMakeCache.txt").c_str());
        std::remove((pack_ + "/cmake-calls.txt").c_str());
        std::string output;
        EXPECT_EQ(run_script(0x7fffffff, &output), 0) << output;
        EXPECT_EQ(read_test_file(pack_ + "/cmake-calls.txt"),
                  configure_call() + "--build|" + build_ + "|--parallel|--target|game $(x) 'y'|\n");
        EXPECT_FALSE(file_exists(root_ + "/pwned"));
    }
}

// A failing build returns 1, starts no program and leaves the .failed marker; rebuild_take_failure
// reports it once and removes the marker.
TEST_F(RebuildScript, FailingBuildStartsNothingAndTheNextStartSaysSoOnce) {
    write_test_file(build_ + "/fail-build", "");
    std::string output;
    EXPECT_EQ(run_script(0x7fffffff, &output), 1);
    EXPECT_NE(output.find("Build failed. Fix the errors above, then rebuild manually."), std::string::npos);
    // Outside a terminal window the script does not wait for Enter.
    EXPECT_EQ(output.find("Press Enter"), std::string::npos) << "no terminal window: nothing to keep open";
    EXPECT_FALSE(file_exists(build_ + "/launched.txt"));
    EXPECT_TRUE(file_exists(build_ + "/ostrel_rebuild.failed"));

    // The text is the heading, the log as the script wrote it, then the log path.
    EXPECT_EQ(rebuild_take_failure(build_),
              "The last rebuild failed.\nWaiting for Test 'Game' \"$HOME\" to exit...\nConfiguring...\nBuilding...\n"
              "error: build failed\nBuild failed. Fix the errors above, then rebuild manually.\nLog: " +
                  build_ + "/ostrel_rebuild.log");
    EXPECT_FALSE(file_exists(build_ + "/ostrel_rebuild.failed"));
    EXPECT_EQ(rebuild_take_failure(build_), "") << "told once";

    // A rebuild that works clears an earlier failure.
    std::remove((build_ + "/fail-build").c_str());
    // The marker is put back by hand before a passing run; that run removes it, so nothing is
    // reported.
    write_test_file(build_ + "/ostrel_rebuild.failed", "");
    EXPECT_EQ(run_script(0x7fffffff, &output), 0) << output;
    EXPECT_EQ(rebuild_take_failure(build_), "");
}

TEST_F(RebuildScript, FailureTextHoldsTheLogsLastLines) {
    std::string log(20000, 'x');  // more than the tail that is read
    log += "\n";
    for (int i = 1; i <= 12; ++i) log += "line " + std::to_string(i) + "\n";
    std::string long_line;
    // 150 copies of a two-byte character; the 200-byte cut lands between characters, after 100 of
    // them.
    for (int i = 0; i < 150; ++i) long_line += "\xC3\xA9";  // 300 bytes of two-byte characters
    // The blank lines are dropped, a carriage return inside a line keeps only what follows it, and
    // CRLF endings lose the CR.
    log += long_line + "\n   \n\n[1/3] cc a.c\r[3/3] link game\r\nninja: build stopped\r\n";
    write_test_file(build_ + "/ostrel_rebuild.log", log);
    write_test_file(build_ + "/ostrel_rebuild.failed", "");
    EXPECT_EQ(rebuild_take_failure(build_),
              "The last rebuild failed.\nline 8\nline 9\nline 10\nline 11\nline 12\n" +
                  long_line.substr(0, 200) + "\n[3/3] link game\nninja: build stopped\nLog: " + build_ +
                  "/ostrel_rebuild.log");
    write_test_file(build_ + "/ostrel_rebuild.failed", "");
    std::remove((build_ + "/ostrel_rebuild.log").c_str());
    EXPECT_EQ(rebuild_take_failure(build_), "The last rebuild failed.\nLog: " + build_ + "/ostrel_rebuild.log")
        << "a missing log still names where it belongs";
}

// Death tests run the install, jobs and exit path in a forked child; the launch record is cleared
// before and after so one test's record cannot reach the next.
class RebuildRelaunchE2E : public RebuildScript {
protected:
    void SetUp() override {
        RebuildScript::SetUp();
        GTEST_FLAG_SET(death_test_style, "fast");
        dvl_set_launch_record(nullptr);
        here_ = std::filesystem::current_path().string();
    }
    void TearDown() override {
        dvl_set_launch_record(nullptr);
        RebuildScript::TearDown();
    }
    std::string here_;
};

// Runs in the death-test child: the jobs as the job thread runs them, then
// the host's exit path. The child's working folder is a temp folder.
[[noreturn]] void generate_rebuild_and_exit(const std::string& folder, bool rebuild, const char* rom) {
    // Exit codes 9 to 12 tell which step failed in the child, since EXPECT_EXIT sees only the exit
    // code and stderr.
    if (chdir(folder.c_str()) != 0) std::_Exit(9);
    launcher_config config{};
    codegen_config codegen;
    codegen.title = "Test 'Game' \"$HOME\"";
    codegen.target = "game";
    codegen.exe_name = "game";
    codegen.expected_sha256_setting = "9c1e5b0e3f4a2d6c8b7a9f0e1d2c3b4a5f6e7d8c9b0a1f2e3d4c5b6a7f8e9d0c";
    codegen.expected_crc32_setting = "1A2B3C4D";
    codegen_install_jobs(&config, &codegen);
    if (config.jobs_present != 1) std::_Exit(10);
    char output[1100], error[512];
    // With rebuild, the generate job runs, then the rebuild job on its output, and the rebuild's
    // output becomes the launch record; otherwise the record is the current program path.
    if (rebuild) {
        if (!config.prepare_progress_fn(rom, output, sizeof output, error, sizeof error, nullptr, nullptr))
            std::_Exit(11);
        // The generate job's output is passed as the rebuild job's input, and the same buffer
        // receives the rebuild's result.
        if (!config.rebuild_fn(output, output, sizeof output, error, sizeof error, nullptr, nullptr))
            std::_Exit(12);
        dvl_set_launch_record(output);
    } else {
        dvl_set_launch_record(codegen_current_state().program_path.c_str());
    }
    // The process must end here, with code 0 and the helper message on stderr, for EXPECT_EXIT to
    // pass.
    codegen_exit_relaunch(rom);
}

// The child exits while the detached script carries on; the test waits for launched.txt, then
// checks the ROM path in rom.cfg in the child's folder, both phases in the log, and one configure
// plus a build of the plain target.
TEST_F(RebuildRelaunchE2E, GenerateRebuildAndRelaunch) {
    std::string folder = base_ + "/cwd";
    make_folder(folder);
    EXPECT_EXIT(generate_rebuild_and_exit(folder, true, "my rom's \"$x\".sfc"), ::testing::ExitedWithCode(0),
                "starting deferred rebuild helper");
    ASSERT_TRUE(wait_for_file(build_ + "/launched.txt")) << "the program was never started again";
    EXPECT_EQ(read_test_file(build_ + "/launched.txt"), "--launcher\n" + root_ + "\n");
    EXPECT_EQ(read_test_file(folder + "/rom.cfg"), "my rom's \"$x\".sfc\n");
    std::string log = read_test_file(build_ + "/ostrel_rebuild.log");
    EXPECT_NE(log.find("==== ostrel generate ===="), std::string::npos);
    EXPECT_NE(log.find("Configuring...\nBuilding...\n"), std::string::npos) << log;
    EXPECT_EQ(read_test_file(pack_ + "/cmake-calls.txt"),
              configure_call() + "--build|" + build_ + "|--parallel|--target|game|\n");
}

// With a desktop and its terminal emulator the script runs in a window of its
// own: a failure stays on screen until Enter, the rebuilt program outlives
// the window.
TEST_F(RebuildRelaunchE2E, TerminalWindowWhenTheDesktopHasOne) {
    const std::string tools = base_ + "/desktop-bin";
    make_folder(tools);
    write_tool(tools + "/x-terminal-emulator",
               "#!/bin/sh\n"
               "here=$(dirname \"$0\")\n"
               "printf '%s\\n' \"$@\" > \"$here/terminal-args.part\"\n"
               "mv \"$here/terminal-args.part\" \"$here/terminal-args.txt\"\n"
               "[ \"$1\" = -e ] || exit 2\n"
               "shift\n"
               "\"$@\" < /dev/null > \"$here/terminal-output.txt\" 2>&1\n");
    // Puts the fake terminal first on PATH, with a default PATH when none was saved.
    const std::string path = tools + ":" + saved_["PATH"].value_or("/usr/bin:/bin");
    std::string folder = base_ + "/cwd";
    make_folder(folder);
    // The failing pass runs first; the passing pass then also shows that the .failed marker it
    // left is removed.
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails);
        if (fails) write_test_file(build_ + "/fail-build", "");
        else std::remove((build_ + "/fail-build").c_str());
        std::remove((tools + "/terminal-output.txt").c_str());
        // PATH and DISPLAY are set only inside the child, so the test process keeps its own
        // environment.
        EXPECT_EXIT(
            {
                platform_setenv("PATH", path.c_str());
                platform_setenv("DISPLAY", ":99");
                generate_rebuild_and_exit(folder, true, "rom.sfc");
            },
            ::testing::ExitedWithCode(0), "starting deferred rebuild helper in .*x-terminal-emulator");
        ASSERT_TRUE(wait_for_file(tools + "/terminal-args.txt")) << "the terminal was never started";
        // The terminal got -e, then sh, the script and --in-terminal as separate arguments.
        EXPECT_EQ(read_test_file(tools + "/terminal-args.txt"),
                  "-e\n/bin/sh\n" + build_ + "/recomp_deferred_rebuild.sh\n--in-terminal\n");
        if (fails) {
            // The fake terminal feeds the script /dev/null, so the Enter prompt is printed and
            // reading it ends at once.
            EXPECT_TRUE(wait_for_text_in(tools + "/terminal-output.txt", "Press Enter to close this window."))
                << "the failed build did not ask for Enter:\n" << read_test_file(tools + "/terminal-output.txt");
            EXPECT_TRUE(file_exists(build_ + "/ostrel_rebuild.failed"));
            EXPECT_FALSE(file_exists(build_ + "/launched.txt"));
        } else {
            ASSERT_TRUE(wait_for_file(build_ + "/launched.txt")) << "the rebuilt program was never started";
            EXPECT_EQ(read_test_file(build_ + "/launched.txt"), "--launcher\n" + root_ + "\n");
            EXPECT_FALSE(file_exists(build_ + "/ostrel_rebuild.failed"));
        }
        std::remove((tools + "/terminal-args.txt").c_str());
    }
}

// The child still exits 0, because the build fails later in the detached script.
TEST_F(RebuildRelaunchE2E, FailingBuildStartsNothing) {
    std::string folder = base_ + "/cwd";
    make_folder(folder);
    write_test_file(build_ + "/fail-build", "");
    EXPECT_EXIT(generate_rebuild_and_exit(folder, true, "rom.sfc"), ::testing::ExitedWithCode(0), "");
    ASSERT_TRUE(wait_for_file(build_ + "/recomp_deferred_rebuild.sh")) << "no rebuild script was written";
    EXPECT_TRUE(wait_for_text_in(build_ + "/ostrel_rebuild.log", "Build failed"))
        << "the log never said the build failed:\n" << read_test_file(build_ + "/ostrel_rebuild.log");
    EXPECT_FALSE(file_exists(build_ + "/launched.txt"));
}

TEST_F(RebuildRelaunchE2E, RelaunchWithoutRebuild) {
    std::string folder = base_ + "/cwd";
    make_folder(folder);
    // Without rebuild, the program path is started again straight away and cmake is never called.
    EXPECT_EXIT(generate_rebuild_and_exit(folder, false, nullptr), ::testing::ExitedWithCode(0), "relaunching");
    ASSERT_TRUE(wait_for_file(build_ + "/launched.txt")) << "the program was never started again";
    EXPECT_EQ(read_test_file(build_ + "/launched.txt"), "--launcher\n" + root_ + "\n");
    EXPECT_FALSE(file_exists(pack_ + "/cmake-calls.txt"));
}

// rom.cfg holds one path as its one line: a path with a line break would
// be read back as another file, so the relaunch does not remember it, and
// says why.
TEST_F(RebuildRelaunchE2E, RelaunchRemembersNoPathWithALineBreak) {
    std::string folder = base_ + "/cwd";
    make_folder(folder);
    EXPECT_EXIT(generate_rebuild_and_exit(folder, false, "/roms/two\nlines.sfc"), ::testing::ExitedWithCode(0),
                "rom.cfg: not remembering a path with a line break in it: '/roms/two\nlines.sfc'");
    ASSERT_TRUE(wait_for_file(build_ + "/launched.txt")) << "the program was never started again";
    EXPECT_FALSE(file_exists(folder + "/rom.cfg"));
}

// With no launch record set, the exit path ends with code 1 and says no path was given.
TEST_F(RebuildRelaunchE2E, NoRecordExitsWithTheMessage) {
    EXPECT_EXIT(codegen_exit_relaunch(nullptr), ::testing::ExitedWithCode(1),
                "ostrel-codegen: relaunch requested but no path");
}

}  // namespace
