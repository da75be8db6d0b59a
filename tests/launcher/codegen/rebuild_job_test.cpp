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
// Records how it was started.
const char* const fake_program =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" \"$(pwd)\" > \"$(dirname \"$0\")/launched.txt\"\n";

bool wait_for_file(const std::string& path) {
    for (int i = 0; i < 400; ++i) {
        if (file_exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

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

TEST(RebuildCmd, PathsThatCannotBeCarriedAreRefused) {
    for (const char* bad : {"C:\\a\"b", "C:\\a\rb", "C:\\a\nb"}) {
        rebuild_values values;
        values.root = bad;
        std::string text, why;
        EXPECT_FALSE(rebuild_cmd_text(values, &text, &why));
        EXPECT_EQ(why, "The ROOT path holds a double quote or a line break.");
    }
}

class RebuildScript : public CodegenProjectTest {
protected:
    void SetUp() override {
        CodegenProjectTest::SetUp();
        write_tool(pack_ + "/bin/cmake", fake_cmake);
        build_ = root_ + "/build";
        make_folder(build_);
        write_tool(build_ + "/game", fake_program);
    }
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
        return v;
    }
    int run_script(int parent, std::string* output) {
        std::string script = build_ + "/recomp_deferred_rebuild.sh";
        write_test_file(script, rebuild_script_text(values(parent)));
        platform_start_options options;
        options.output = child_output::pipe_lines;
        options.on_line = [output](const std::string& line) { *output += line + "\n"; };
        return platform_start({"/bin/sh", script}, options);
    }
    std::string build_;
};

TEST_F(RebuildScript, WaitsConfiguresOnceBuildsAndStarts) {
    std::string error;
    int parent = platform_spawn({"sleep", "1"}, &error);
    ASSERT_GT(parent, 0) << error;
    // The waiting script is started first; it may build only once the parent is gone.
    std::thread reaper([parent] { platform_wait(parent); });
    std::string output;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run_script(parent, &output), 0) << output;
    reaper.join();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    EXPECT_EQ(output,
              "Waiting for Test 'Game' \"$HOME\" to exit...\nConfiguring...\nBuilding...\nStarting Test 'Game' "
              "\"$HOME\"...\n");
    EXPECT_EQ(read_test_file(pack_ + "/cmake-calls.txt"),
              "-S|" + root_ + "|-B|" + build_ + "|-G|Ninja|-DCMAKE_BUILD_TYPE=Release|\n--build|" + build_ +
                  "|--parallel|--target|game $(x) 'y'|\n");
    EXPECT_EQ(read_test_file(build_ + "/launched.txt"), "--launcher\n" + root_ + "\n");

    // With CMakeCache.txt in place the configure step is skipped.
    std::remove((pack_ + "/cmake-calls.txt").c_str());
    output.clear();
    EXPECT_EQ(run_script(0x7fffffff, &output), 0) << output;
    EXPECT_EQ(read_test_file(pack_ + "/cmake-calls.txt"),
              "--build|" + build_ + "|--parallel|--target|game $(x) 'y'|\n");
}

TEST_F(RebuildScript, FailingBuildStartsNothing) {
    write_test_file(build_ + "/fail-build", "");
    std::string output;
    EXPECT_EQ(run_script(0x7fffffff, &output), 1);
    EXPECT_NE(output.find("Build failed. Fix the errors above, then rebuild manually."), std::string::npos);
    EXPECT_FALSE(file_exists(build_ + "/launched.txt"));
}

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
    if (chdir(folder.c_str()) != 0) std::_Exit(9);
    launcher_config config{};
    codegen_config codegen;
    codegen.title = "Test 'Game' \"$HOME\"";
    codegen.target = "game";
    codegen.exe_name = "game";
    codegen_install_jobs(&config, &codegen);
    if (config.jobs_present != 1) std::_Exit(10);
    char output[1100], error[512];
    if (rebuild) {
        if (!config.prepare_progress_fn(rom, output, sizeof output, error, sizeof error, nullptr, nullptr))
            std::_Exit(11);
        if (!config.rebuild_fn(output, output, sizeof output, error, sizeof error, nullptr, nullptr))
            std::_Exit(12);
        dvl_set_launch_record(output);
    } else {
        dvl_set_launch_record(codegen_current_state().program_path.c_str());
    }
    codegen_exit_relaunch(rom);
}

TEST_F(RebuildRelaunchE2E, GenerateRebuildAndRelaunch) {
    std::string folder = base_ + "/cwd";
    make_folder(folder);
    EXPECT_EXIT(generate_rebuild_and_exit(folder, true, "my rom's \"$x\".sfc"), ::testing::ExitedWithCode(0),
                "starting deferred rebuild helper");
    ASSERT_TRUE(wait_for_file(build_ + "/launched.txt"));
    EXPECT_EQ(read_test_file(build_ + "/launched.txt"), "--launcher\n" + root_ + "\n");
    EXPECT_EQ(read_test_file(folder + "/rom.cfg"), "my rom's \"$x\".sfc\n");
    std::string log = read_test_file(build_ + "/ostrel_rebuild.log");
    EXPECT_NE(log.find("==== ostrel generate ===="), std::string::npos);
    EXPECT_NE(log.find("Configuring...\nBuilding...\n"), std::string::npos) << log;
    EXPECT_EQ(read_test_file(pack_ + "/cmake-calls.txt"),
              "-S|" + root_ + "|-B|" + build_ + "|-G|Ninja|-DCMAKE_BUILD_TYPE=Release|\n--build|" + build_ +
                  "|--parallel|--target|game|\n");
}

TEST_F(RebuildRelaunchE2E, FailingBuildStartsNothing) {
    std::string folder = base_ + "/cwd";
    make_folder(folder);
    write_test_file(build_ + "/fail-build", "");
    EXPECT_EXIT(generate_rebuild_and_exit(folder, true, "rom.sfc"), ::testing::ExitedWithCode(0), "");
    ASSERT_TRUE(wait_for_file(build_ + "/recomp_deferred_rebuild.sh"));
    for (int i = 0; i < 100 && read_test_file(build_ + "/ostrel_rebuild.log").find("Build failed") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(read_test_file(build_ + "/ostrel_rebuild.log").find("Build failed"), std::string::npos);
    EXPECT_FALSE(file_exists(build_ + "/launched.txt"));
}

TEST_F(RebuildRelaunchE2E, RelaunchWithoutRebuild) {
    std::string folder = base_ + "/cwd";
    make_folder(folder);
    EXPECT_EXIT(generate_rebuild_and_exit(folder, false, nullptr), ::testing::ExitedWithCode(0), "relaunching");
    ASSERT_TRUE(wait_for_file(build_ + "/launched.txt"));
    EXPECT_EQ(read_test_file(build_ + "/launched.txt"), "--launcher\n" + root_ + "\n");
    EXPECT_FALSE(file_exists(pack_ + "/cmake-calls.txt"));
}

TEST_F(RebuildRelaunchE2E, NoRecordExitsWithTheMessage) {
    EXPECT_EXIT(codegen_exit_relaunch(nullptr), ::testing::ExitedWithCode(1),
                "ostrel-codegen: relaunch requested but no path");
}

}  // namespace
