// The built program's post-mortem report in its own working folder: an
// orderly quit, the crash drill in both modes, and a report that cannot be
// written.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/full_disk.h"
#include "tests/support/crash_report_check.h"
#include "tests/support/temp_working_folder.h"

namespace {

class CrashReportE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    }

    // Runs the bridge ROM headless for the given frames in the folder.
    // Behind the wrapper (its argv, then the program and its arguments) when one is given.
    program_result run(const temp_working_folder& folder, const char* frames, const char* crash_test,
                       const std::vector<std::string>& wrapper = {}) {
        const std::string config = folder.file("t.ini");
        std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";
        std::vector<std::pair<std::string, std::string>> env = {
            {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", frames}};
        if (crash_test != nullptr) env.emplace_back("OSTREL_CRASH_TEST", crash_test);
        const std::vector<std::string> args = {"--config", config, "--no-launcher", test_rom_path("bridge", "bridge")};
        if (wrapper.empty()) return desktop_program_run(args, env);
        return desktop_program_run_during(wrapper, args, env, [](int, const std::string&) {});
    }

    json_value report(const temp_working_folder& folder, bool with_fatal) {
        json_value value;
        std::string error;
        EXPECT_TRUE(crash_report_read(folder.file("last_run_report.json"), &value, &error)) << error;
        EXPECT_EQ(value.keys(), crash_report_expected_keys(with_fatal));
        return value;
    }
};

// The failing thread's frames, resolved as a developer would, start in the
// first function named and pass through the others in order; every frame
// lies in a listed module that carries its build id.
void expect_failing_thread(const json_value& report, const std::vector<std::string>& path) {
    std::string error;
    bool found = false;
    for (const json_value& thread : report.find("threads")->items) {
        const json_value& frames = *thread.find("frames");
        const std::vector<std::vector<std::string>> functions = crash_frame_functions(frames, &error);
        ASSERT_TRUE(error.empty()) << error;
        if (!crash_frames_pass_through(functions, path, 1)) continue;
        found = true;
        EXPECT_NE(thread.find("rip")->number_text, "0");
        EXPECT_NE(thread.find("rsp")->number_text, "0");
        for (const json_value& frame : frames.items) {
            const json_value* module = nullptr;
            for (const json_value& m : report.find("modules")->items)
                if (m.find("path")->text == frame.find("file")->text) module = &m;
            ASSERT_NE(module, nullptr) << frame.find("file")->text << " is not among the modules";
            EXPECT_EQ(module->find("build_id")->text.size() % 2, 0u);
            EXPECT_GE(module->find("build_id")->text.size(), 16u) << module->find("path")->text;
        }
    }
    EXPECT_TRUE(found) << "no thread's frames lead through " << path.front() << " to " << path.back();
}

TEST_F(CrashReportE2E, OrderlyQuitLeavesAnAtexitReportAndNoCopy) {
    temp_working_folder folder("crash_e2e_quit");
    const program_result result = run(folder, "5", nullptr);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const json_value r = report(folder, false);
    EXPECT_EQ(r.find("reason")->text, "atexit");
    EXPECT_EQ(r.find("seh")->type, json_value::kind::null);
    EXPECT_EQ(r.find("build")->find("version")->text.empty(), false);
    EXPECT_TRUE(crash_report_copies(folder.path).empty());
}

TEST_F(CrashReportE2E, DieDrillExitsWithOneAtThe120thIterationAndPreservesTheReport) {
    temp_working_folder folder("crash_e2e_die");
    const program_result result = run(folder, "300", "die");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("OSTREL_CRASH_TEST firing (mode=die)"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Error: OSTREL_CRASH_TEST=die drill\n"), std::string::npos) << result.err;
    const json_value r = report(folder, true);
    EXPECT_EQ(r.find("reason")->text, "atexit");
    EXPECT_EQ(r.find("fatal")->text, "OSTREL_CRASH_TEST=die drill");
    // 119 frames ran before the top of the 120th iteration.
    EXPECT_EQ(r.find("status")->find("frame")->number_text, "119");
    EXPECT_NE(r.find("status")->find("main_cycles")->number_text, "0");
    // Walked from where host_fatal was called, not from the exit handler.
    expect_failing_thread(r, {"host_fatal", "crash_test_tick", "main_loop_run"});
    EXPECT_EQ(crash_report_copies(folder.path).size(), 1u);
}

TEST_F(CrashReportE2E, FaultDrillDiesBySegvWithASehReport) {
    temp_working_folder folder("crash_e2e_fault");
    const program_result result = run(folder, "300", "1");
    EXPECT_EQ(result.term_signal, SIGSEGV) << result.err;
    EXPECT_NE(result.err.find("\n*** SEH CRASH code=0x0000000B at "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("    access violation: write at 0x0000000000000000\n"), std::string::npos);
    const json_value r = report(folder, false);
    EXPECT_EQ(r.find("reason")->text, "seh");
    EXPECT_EQ(r.find("seh")->find("access")->text, "write");
    EXPECT_NE(r.find("status")->find("main_cycles")->number_text, "0");
    // Walked from the fault's own registers, not from the handler's stack.
    // The drill's tick may jump to the faulting call as its last act, which
    // leaves no frame of its own on the stack.
    expect_failing_thread(r, {"platform_raise_access_fault", "main_loop_run"});
    EXPECT_EQ(crash_report_copies(folder.path).size(), 1u);
}

TEST_F(CrashReportE2E, EmptyDrillValueLeavesTheDrillOff) {
    temp_working_folder folder("crash_e2e_empty");
    const program_result result = run(folder, "150", "");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err.find("OSTREL_CRASH_TEST firing"), std::string::npos);
    EXPECT_EQ(report(folder, false).find("reason")->text, "atexit");
    EXPECT_TRUE(crash_report_copies(folder.path).empty());
}

TEST_F(CrashReportE2E, UnwritableReportIsSaidAndLeavesTheExitCode) {
    temp_working_folder folder("crash_e2e_unwritable");
    // A folder in the report's place cannot be opened for writing, not even by root.
    std::filesystem::create_directory(folder.file("last_run_report.json"));
    const program_result result = run(folder, "5", nullptr);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.err.find("[post_mortem] cannot write last_run_report.json: Is a directory\n"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("last_run_report.json")));
}

// A report write killed in an earlier run left its new file beside the
// report; the next start removes it once older than a minute, and nothing
// else: not a young one, not another program's file.
TEST_F(CrashReportE2E, StaleReportTemporariesGoAtTheNextStart) {
    temp_working_folder folder("crash_e2e_stale");
    const struct {
        const char* name;
        bool old;  // last written two minutes ago, else just now
        bool removed;
    } files[] = {
        {"last_run_report.json.4242.tmp", true, true},
        {"last_run_report.json.4343.tmp", false, false},
        {"last_run_report.json.12x.tmp", true, false},
        {"last_run_report.json.tmp.a1b2c3", true, false},
        {"notes.txt", true, false},
    };
    for (const auto& f : files) {
        write_test_file(folder.file(f.name), "partial");
        if (f.old)
            std::filesystem::last_write_time(folder.file(f.name), std::filesystem::file_time_type::clock::now() -
                                                                      std::chrono::minutes(2));
    }
    const program_result result = run(folder, "5", nullptr);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    for (const auto& f : files) EXPECT_EQ(std::filesystem::exists(folder.file(f.name)), !f.removed) << f.name;
    report(folder, false);
}

// A full disk at the end of a run: no file may grow past a few kilobytes
// (a write past that fails as on a full disk, SIGXFSZ ignored). The
// earlier report stays whole and readable, and standard error says so; a
// run that recorded a fatal error makes no copy of any report.
TEST_F(CrashReportE2E, AFullDiskKeepsTheEarlierReport) {
    temp_working_folder folder("crash_e2e_full_disk");
    ASSERT_EQ(run(folder, "5", nullptr).exit_code, 0);
    const std::string earlier = read_test_file(folder.file("last_run_report.json"));
    const std::vector<std::string> full_disk = full_disk_wrapper(4096);
    for (const char* drill : {static_cast<const char*>(nullptr), "die"}) {
        SCOPED_TRACE(drill == nullptr ? "orderly quit" : "die drill");
        const program_result result = run(folder, drill == nullptr ? "5" : "300", drill, full_disk);
        EXPECT_EQ(result.exit_code, drill == nullptr ? 0 : 1) << result.err;
        EXPECT_NE(result.err.find("[post_mortem] cannot write last_run_report.json: File too large; the earlier "
                                  "report is kept\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(read_test_file(folder.file("last_run_report.json")), earlier);
        report(folder, false);
        EXPECT_TRUE(crash_report_copies(folder.path).empty());
        for (const auto& entry : std::filesystem::directory_iterator(folder.path))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

}  // namespace
