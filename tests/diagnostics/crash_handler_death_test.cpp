// The crash handlers in child processes that crash on purpose: each leaves a
// valid report in its own working folder.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "diagnostics/crash/crash_handlers.h"
#include "diagnostics/crash/crash_report.h"
#include "diagnostics/crash/post_mortem.h"
#include "platform/crash/crash_signals.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/crash_report_check.h"

namespace {

// Reads the report that the crashed child left in this folder. Its top-level keys must match the
// list crash_report_expected_keys gives for false, so a missing or partly written report fails
// here.
json_value read_report(const temp_working_folder& folder) {
    json_value report;
    std::string error;
    EXPECT_TRUE(crash_report_read(folder.file(post_mortem_report), &report, &error)) << error;
    EXPECT_EQ(report.keys(), crash_report_expected_keys(false));
    return report;
}

// Volatile so the compiler cannot treat the recursion as endless and drop it. Nothing ever clears
// it, so recurse only ends by running out of stack.
volatile bool keep_recursing = true;

// Each level keeps a 512-byte volatile buffer and adds to the inner call's result after it
// returns. That stops it being a tail call, so every level uses more stack until the stack is
// exhausted.
__attribute__((noinline)) int recurse(int depth) {
    volatile char pad[512];
    pad[0] = char(depth);
    if (keep_recursing) return recurse(depth + 1) + pad[0];
    return pad[0];
}

// Kept out of line so it shows up as its own named frame in the walked stack.
__attribute__((noinline)) void abort_here() { std::abort(); }

TEST(CrashHandlerDeathTest, AbortReportWalksFromTheAbortingCode) {
    temp_working_folder folder("crash_abort_stack");
    // The block runs in a child process. 134 is 128 plus 6, the abort signal, and the pattern is
    // matched against the child's standard error.
    EXPECT_EXIT(
        {
            crash_handlers_install();
            abort_here();
        },
        ::testing::ExitedWithCode(134), "CRASH \\(signal 6\\)");
    const json_value report = read_report(folder);
    ASSERT_EQ(report.find("threads")->items.size(), 1u);
    const json_value& thread = report.find("threads")->items[0];
    std::string problem;
    const auto functions = crash_frame_functions(*thread.find("frames"), &problem);
    // If crash_frame_functions cannot resolve the frames, it reports a problem and the stack is
    // not judged.
    if (!problem.empty()) GTEST_SKIP() << problem;
    // The aborting call is a few library frames below the signal; the
    // handler's own frames are not listed.
    EXPECT_TRUE(crash_frames_pass_through(functions, {"abort_here", "AbortReportWalksFromTheAbortingCode"}, 6));
    // None of the resolved names may belong to the signal handler, so the walk must start below
    // the handler's own frames.
    for (const auto& names : functions)
        for (const std::string& name : names) EXPECT_EQ(name.find("crash_signal_handler"), std::string::npos);
}

TEST(CrashHandlerDeathTest, AbortExitsWith134AndPreservesASignalReport) {
    temp_working_folder folder("crash_abort");
    // The banner starts on a fresh line and names the signal and the last recomp function. The CPU
    // line follows on the next line.
    EXPECT_EXIT(
        {
            crash_handlers_install();
            breadcrumb_log("about to abort");
            std::abort();
        },
        ::testing::ExitedWithCode(134), "\n\\*\\*\\* CRASH \\(signal 6\\) in recomp func: .*\n  CpuState: A=");
    const json_value report = read_report(folder);
    EXPECT_EQ(report.find("reason")->text, "signal");
    EXPECT_EQ(report.find("seh")->type, json_value::kind::null);
    const json_value& events = *report.find("breadcrumbs")->find("events");
    ASSERT_FALSE(events.items.empty());
    EXPECT_EQ(events.items.back().find("msg")->text, "about to abort");
    // Unlike an orderly exit, a signal exit leaves exactly one preserved copy next to the report.
    EXPECT_EQ(crash_report_copies(folder.path).size(), 1u);
}

TEST(CrashHandlerDeathTest, NullWriteIsKilledBySegvWithAWriteAccessReport) {
    temp_working_folder folder("crash_segv");
    // The child must be ended by SIGSEGV itself, not by an exit code. The banner gives the code as
    // 16 hex digits and the null write's address as zero.
    EXPECT_EXIT(
        {
            crash_handlers_install();
            platform_raise_access_fault();
        },
        ::testing::KilledBySignal(SIGSEGV),
        "^\n\\*\\*\\* SEH CRASH code=0x0000000B at [0-9A-F]{16}, last recomp func: .* \\*\\*\\*\n"
        "    access violation: write at 0x0000000000000000\n  CpuState: ");
    const json_value report = read_report(folder);
    EXPECT_EQ(report.find("reason")->text, "seh");
    const json_value& seh = *report.find("seh");
    EXPECT_EQ(seh.keys(), (std::vector<std::string>{"code", "address", "last_recomp_func", "access", "fault_addr"}));
    // The seh code field holds the signal number.
    EXPECT_EQ(seh.find("code")->number_text, std::to_string(SIGSEGV));
    EXPECT_EQ(seh.find("access")->text, "write");
    EXPECT_EQ(seh.find("fault_addr")->number_text, "0");
    // The failing thread is walked from the faulting instruction.
    bool found = false;
    for (const json_value& thread : report.find("threads")->items) {
        const json_value& frames = *thread.find("frames");
        if (frames.items.empty()) continue;
        found = true;
        // A walked thread's first frame must be the faulting address that the seh section records,
        // and no thread lists more than 24 frames.
        EXPECT_EQ(frames.items[0].find("pc")->number_text, seh.find("address")->number_text);
        EXPECT_LE(frames.items.size(), 24u);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(crash_report_copies(folder.path).size(), 1u);
}

// The lock is taken and never released before the fault. The handler still writes a report, with
// write index 0 and no events, so the message logged earlier does not appear.
TEST(CrashHandlerDeathTest, FaultWithTheBreadcrumbLockHeldStillReports) {
    temp_working_folder folder("crash_lock_held");
    EXPECT_EXIT(
        {
            crash_handlers_install();
            breadcrumb_log("not listed");
            breadcrumb_lock_try();
            platform_raise_access_fault();
        },
        ::testing::KilledBySignal(SIGSEGV), "SEH CRASH");
    const json_value report = read_report(folder);
    const json_value& crumbs = *report.find("breadcrumbs");
    EXPECT_EQ(crumbs.find("write_idx")->number_text, "0");
    EXPECT_TRUE(crumbs.find("events")->items.empty());
    EXPECT_EQ(report.find("seh")->find("access")->text, "write");
}

// The handler can only run after the stack is exhausted if it has a stack of its own. The overflow
// is reported as a write access.
TEST(CrashHandlerDeathTest, StackOverflowReportsThroughTheAlternateStack) {
    temp_working_folder folder("crash_overflow");
    EXPECT_EXIT(
        {
            crash_handlers_install();
            recurse(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "SEH CRASH");
    const json_value report = read_report(folder);
    EXPECT_EQ(report.find("reason")->text, "seh");
    EXPECT_EQ(report.find("seh")->find("access")->text, "write");
}

}  // namespace
