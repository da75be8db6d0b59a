// The report written in the test's own process: layout, sections, escaping,
// the fatal record, the execution share, preserved copies and failures.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "diagnostics/crash/crash_report.h"
#include "diagnostics/crash/post_mortem.h"
#include "platform/crash/crash_signals.h"
#include "platform/crash/stacks/thread_stacks.h"
#include "runtime/bus/bus.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/interp/interp_internal.h"
#include "runtime/recomp/recomp_stack.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/crash_report_check.h"
#include "tests/support/full_disk.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// post_mortem's stderr is captured and dropped, then last_run_report.json is read back from the
// folder and parsed.
json_value write_and_read(const temp_working_folder& folder, const char* reason = "atexit") {
    CaptureStderr();
    post_mortem(reason, nullptr);
    GetCapturedStderr();
    json_value report;
    std::string error;
    EXPECT_TRUE(crash_report_read(folder.file(post_mortem_report), &report, &error)) << error;
    return report;
}

class PostMortem : public ::testing::Test {
protected:
    // The breadcrumb log is global, so it is emptied before and after each test. Anything the
    // clear prints is captured and dropped.
    void SetUp() override {
        CaptureStderr();
        breadcrumbs_clear();
        GetCapturedStderr();
    }
    void TearDown() override { breadcrumbs_clear(); }
};

TEST_F(PostMortem, OrderlyExitWritesEverySectionInOrderAndNoCopy) {
    temp_working_folder folder("post_mortem_orderly");
    CaptureStderr();
    host_report_set("Test \"Game\"", "1.2");
    breadcrumb_log("first");
    breadcrumb_log("say \"hi\"\tnow\x01");
    GetCapturedStderr();
    const json_value report = write_and_read(folder);

    EXPECT_EQ(report.keys(), crash_report_expected_keys(false));
    EXPECT_EQ(report.find("reason")->text, "atexit");
    EXPECT_EQ(report.find("timestamp")->text.size(), std::string("2026-01-01T00:00:00Z").size());
    EXPECT_EQ(report.find("build")->find("game")->text, "Test \"Game\"");
    EXPECT_EQ(report.find("build")->find("version")->text, "1.2");
    EXPECT_EQ(report.find("os")->find("platform")->text, "linux");
    EXPECT_EQ(report.find("seh")->type, json_value::kind::null);
    const json_value& crumbs = *report.find("breadcrumbs");
    // The log holds three events after the clear, and the last of them is the second message,
    // decoded back to its raw bytes.
    EXPECT_EQ(crumbs.find("write_idx")->number_text, "3");
    ASSERT_EQ(crumbs.find("events")->items.size(), 3u);
    EXPECT_EQ(crumbs.find("events")->items[2].find("msg")->text, "say \"hi\"\tnow\x01");
    const std::string raw = read_test_file(folder.file(post_mortem_report));
    // In the file itself, the quote, tab and control byte appear escaped.
    EXPECT_NE(raw.find("say \\\"hi\\\"\\tnow\\u0001"), std::string::npos);
    // The running executable is among the modules; this thread among the threads.
    EXPECT_FALSE(report.find("modules")->items.empty());
    ASSERT_FALSE(report.find("threads")->items.empty());
    // An orderly atexit report leaves no preserved copy.
    EXPECT_TRUE(crash_report_copies(folder.path).empty());
}

TEST_F(PostMortem, FatalTextIsReportedAndTheReportPreserved) {
    temp_working_folder folder("post_mortem_fatal");
    CaptureStderr();
    fatal_record(nullptr);
    GetCapturedStderr();
    // A null fatal text is recorded as "(null)".
    EXPECT_EQ(write_and_read(folder).find("fatal")->text, "(null)");
    CaptureStderr();
    fatal_record("second\nline");
    GetCapturedStderr();
    const json_value report = write_and_read(folder);
    // With a fatal record, the report gains the fatal key in the list crash_report_expected_keys
    // gives for true.
    EXPECT_EQ(report.keys(), crash_report_expected_keys(true));
    EXPECT_EQ(report.find("fatal")->text, "second\nline");
    // One copy per report, never one overwriting another.
    const std::vector<std::string> copies = crash_report_copies(folder.path);
    // Both fatal reports keep their own copy, so there are two copies and the later one is not
    // empty.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(read_test_file(folder.file(copies[1])).empty(), false);
}

TEST_F(PostMortem, CallStackFramesTopFirst) {
    temp_working_folder folder("post_mortem_stack");
    const recomp_stack_state kept = recomp_stack;
    // recomp_stack is global and is put back right after the write. With depth 3, the frames are
    // listed from index 2 down to 0, innermost first, and a null name prints as "?".
    recomp_stack.depth = 3;
    recomp_stack.names[0] = "outer";
    recomp_stack.names[1] = nullptr;
    recomp_stack.names[2] = "inner";
    const json_value report = write_and_read(folder);
    recomp_stack = kept;
    const json_value& stack = *report.find("recomp_stack");
    EXPECT_EQ(stack.find("top")->number_text, "3");
    ASSERT_EQ(stack.find("frames")->items.size(), 3u);
    EXPECT_EQ(stack.find("frames")->items[0].text, "inner");
    EXPECT_EQ(stack.find("frames")->items[1].text, "?");
    EXPECT_EQ(stack.find("frames")->items[2].text, "outer");
}

struct share_case {
    uint64_t cpu_cycles;
    uint64_t interp_cycles;
    const char* interp_pct;
    const char* aot_pct;
};

// The interp share is interp cycles over cpu cycles times 100, capped at 100, and the aot share is
// the rest. Zero cpu cycles gives 0 for both, and 1 of 3 gives 33.3333 and 66.6667. The last case
// needs the ratio taken without overflowing 64 bits.
TEST_F(PostMortem, ExecutionShareWithFourDecimals) {
    temp_working_folder folder("post_mortem_share");
    const share_case cases[] = {
        {0, 5, "0.0000", "0.0000"},
        {100, 250, "100.0000", "0.0000"},
        {1000, 250, "25.0000", "75.0000"},
        {3, 1, "33.3333", "66.6667"},
        {~uint64_t(0), ~uint64_t(0) / 2, "50.0000", "50.0000"},
    };
    // Both counters are globals, kept here and restored after every case has run.
    const uint64_t kept_cpu = main_cpu_context.cpu_cycles;
    const uint64_t kept_interp = interp_cycle_counter;
    for (const share_case& c : cases) {
        SCOPED_TRACE(c.cpu_cycles);
        main_cpu_context.cpu_cycles = c.cpu_cycles;
        interp_cycle_counter = c.interp_cycles;
        const json_value report = write_and_read(folder);
        const json_value& share = *report.find("execution_share");
        EXPECT_EQ(share.find("cpu_cycles")->number_text, std::to_string(c.cpu_cycles));
        EXPECT_EQ(share.find("interp_cycle_pct")->number_text, c.interp_pct);
        EXPECT_EQ(share.find("aot_cycle_pct")->number_text, c.aot_pct);
    }
    main_cpu_context.cpu_cycles = kept_cpu;
    interp_cycle_counter = kept_interp;
}

TEST_F(PostMortem, UnwritableReportSaysSoAndWritesNoCopy) {
    temp_working_folder folder("post_mortem_unwritable");
    // A folder in the report's place makes the write fail with "Is a directory". The message names
    // the file, and no copy is made even though a fatal text is recorded.
    std::filesystem::create_directory(folder.file(post_mortem_report));
    CaptureStderr();
    fatal_record("kept");
    post_mortem("atexit", nullptr);
    const std::string err = GetCapturedStderr();
    EXPECT_NE(err.find("[post_mortem] cannot write last_run_report.json: Is a directory\n"), std::string::npos)
        << err;
    EXPECT_TRUE(crash_report_copies(folder.path).empty());
}

// Every name in the folder, sorted.
std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A full disk while the report is written: the earlier report stays whole,
// no crash copy is made of a cut file, nothing else is left behind, and
// standard error says so.
TEST_F(PostMortem, AFullDiskKeepsTheEarlierReport) {
    // Each case gets a fresh folder holding an earlier report. on_a_full_disk runs the block with
    // writes limited by its 2048 argument and hands back what went to stderr.
    const std::string earlier = "{\n  \"reason\": \"atexit\",\n  \"earlier\": true\n}\n";
    const struct {
        const char* reason;
        bool fatal;
    } cases[] = {{"atexit", false}, {"atexit", true}, {"signal", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reason) + (c.fatal ? " with a fatal error" : ""));
        temp_working_folder folder("post_mortem_full_disk");
        write_test_file(folder.file(post_mortem_report), earlier);
        const std::string err = on_a_full_disk(2048, [&] {
            if (c.fatal) fatal_record("disk full drill");
            post_mortem(c.reason, nullptr);
        });
        EXPECT_EQ(read_test_file(folder.file(post_mortem_report)), earlier);
        // The earlier report is intact and is the only name in the folder, so no partial or
        // temporary file remains.
        EXPECT_EQ(folder_names(folder.path), std::vector<std::string>{post_mortem_report});
        EXPECT_NE(err.find("[post_mortem] cannot write last_run_report.json: File too large; the earlier report is "
                           "kept\n"),
                  std::string::npos)
            << err;
        // The note that no crash report is preserved appears exactly when a copy would otherwise
        // be made: with a fatal record or the signal reason (first letter 's'), never for a plain
        // atexit.
        EXPECT_EQ(err.find("no crash report is preserved") != std::string::npos, c.fatal || c.reason[0] == 's')
            << err;
    }
}

// A copy the disk cannot take whole is no copy.
TEST_F(PostMortem, ACopyCutByAFullDiskIsRemoved) {
    temp_working_folder folder("post_mortem_copy_full_disk");
    // The 6003-byte source is larger than the 2048 limit, so copying it must fail partway.
    write_test_file(folder.file("source.json"), std::string(6000, ' ') + "{}\n");
    const std::string answer = on_a_full_disk(2048, [] {
        const char* copy = crash_report_copy("source.json");
        std::fprintf(stderr, "%s %s", copy == nullptr ? "null" : copy, platform_error_text(platform_last_error()));
    });
    // The copy call returns null, the last error reads "File too large", and the cut copy is
    // deleted, leaving only the source.
    EXPECT_EQ(answer, "null File too large");
    EXPECT_EQ(folder_names(folder.path), std::vector<std::string>{"source.json"});
}

// The report at the end of a link goes where the link leads; the link stays.
TEST_F(PostMortem, ALinkedReportIsReplacedWhereTheLinkLeads) {
    // The report name is a symbolic link to elsewhere/report.json. Writing replaces the target's
    // contents, keeps the link, and leaves nothing extra beside the target.
    temp_working_folder folder("post_mortem_linked");
    std::filesystem::create_directory(folder.file("elsewhere"));
    write_test_file(folder.file("elsewhere/report.json"), "old");
    std::filesystem::create_symlink("elsewhere/report.json", folder.file(post_mortem_report));
    write_and_read(folder);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file(post_mortem_report)));
    EXPECT_NE(read_test_file(folder.file("elsewhere/report.json")), "old");
    EXPECT_EQ(folder_names(folder.file("elsewhere")), std::vector<std::string>{"report.json"});
}

TEST_F(PostMortem, CopyNeedsAReadableSource) {
    temp_working_folder folder("post_mortem_copy");
    // A missing source gives null and makes no copy.
    EXPECT_EQ(crash_report_copy("no_such_report.json"), nullptr);
    EXPECT_TRUE(crash_report_copies(folder.path).empty());
    write_test_file(folder.file("source.json"), "{\"x\": 1}\n");
    // Three copies of the same source in a row all succeed and are counted as three, so none
    // replaces another.
    for (int i = 0; i < 3; i++) {
        const char* copy = crash_report_copy("source.json");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(read_test_file(copy), "{\"x\": 1}\n");
    }
    EXPECT_EQ(crash_report_copies(folder.path).size(), 3u);
    // The minidump writer returns null when given null.
    EXPECT_EQ(crash_minidump_write(nullptr), nullptr);
}

TEST_F(PostMortem, MainCyclesIsTheBusCounter) {
    temp_working_folder folder("post_mortem_main_cycles");
    const uint64_t kept = io_touch_count;
    // main_cycles is io_touch_count passed through as it is: 768 in, 768 out.
    io_touch_count = 3 * 256;
    const json_value report = write_and_read(folder);
    io_touch_count = kept;
    EXPECT_EQ(report.find("status")->find("main_cycles")->number_text, "768");
}

// Finds a thread by comparing its tid's number text with the decimal form of the id, and returns
// null if the thread is absent.
const json_value* thread_entry(const json_value& report, uint32_t tid) {
    for (const json_value& thread : report.find("threads")->items)
        if (thread.find("tid")->number_text == std::to_string(tid)) return &thread;
    return nullptr;
}

TEST_F(PostMortem, FramesNameTheirModuleWhichCarriesItsBuildId) {
    temp_working_folder folder("post_mortem_modules");
    const json_value report = write_and_read(folder);
    const json_value& modules = *report.find("modules");
    ASSERT_FALSE(modules.items.empty());
    // The program itself comes first, by its path, with the linker's build id.
    std::error_code error;
    // The first module's path must be where /proc/self/exe points, and its build id must be 40
    // lower-case hex digits.
    EXPECT_EQ(modules.items[0].find("path")->text, std::filesystem::read_symlink("/proc/self/exe", error).string());
    EXPECT_EQ(modules.items[0].find("build_id")->text.size(), 40u);
    EXPECT_EQ(modules.items[0].find("build_id")->text.find_first_not_of("0123456789abcdef"), std::string::npos);

    // The writer's own thread is walked too. Its resolved names must pass through post_mortem and
    // then this test.
    const json_value* self = thread_entry(report, platform_thread_id());
    ASSERT_NE(self, nullptr);
    std::string problem;
    const auto functions = crash_frame_functions(*self->find("frames"), &problem);
    if (!problem.empty()) GTEST_SKIP() << problem;
    // Resolved through module and offset, the walk starts in the report
    // writer and reaches this test.
    EXPECT_TRUE(crash_frames_pass_through(functions, {"post_mortem", "FramesNameTheirModule"}, 6));
}

// Kept out of line so the parked thread has a named frame to find. The flag is set before the wait
// so the constructor knows the thread has reached this function.
__attribute__((noinline)) void park_until_released(const std::atomic<bool>* released, std::atomic<bool>* parked) {
    parked->store(true);
    while (!released->load()) usleep(1000);
}

// A second thread parked in a known function while the report is written.
struct parked_thread {
    std::atomic<bool> released{false};
    std::atomic<bool> parked{false};
    std::atomic<uint32_t> tid{0};
    std::thread thread;

    // The constructor waits until the thread is parked, so its tid is stored before any report is
    // written. With block_all_signals, the thread masks every signal first.
    explicit parked_thread(bool block_all_signals) {
        thread = std::thread([this, block_all_signals] {
            if (block_all_signals) {
                sigset_t all;
                sigfillset(&all);
                pthread_sigmask(SIG_BLOCK, &all, nullptr);
            }
            tid.store(platform_thread_id());
            park_until_released(&released, &parked);
        });
        while (!parked.load()) usleep(1000);
    }
    // Releases the thread and joins it, so the std::thread is never destroyed while still
    // joinable.
    ~parked_thread() {
        released.store(true);
        thread.join();
    }
};

TEST_F(PostMortem, AnotherThreadAnswersWithItsRegistersAndFrames) {
    temp_working_folder folder("post_mortem_other_thread");
    // The stack request must be installed before another thread can answer it with its registers
    // and frames.
    ASSERT_TRUE(platform_thread_stacks_install());
    parked_thread other(false);
    const json_value report = write_and_read(folder);
    const json_value* entry = thread_entry(report, other.tid.load());
    ASSERT_NE(entry, nullptr);
    // A thread that answered carries no note, non-zero rip and rsp, and frames that pass through
    // park_until_released.
    EXPECT_EQ(entry->find("frames_note"), nullptr);
    EXPECT_NE(entry->find("rip")->number_text, "0");
    EXPECT_NE(entry->find("rsp")->number_text, "0");
    std::string problem;
    const auto functions = crash_frame_functions(*entry->find("frames"), &problem);
    if (!problem.empty()) GTEST_SKIP() << problem;
    EXPECT_TRUE(crash_frames_pass_through(functions, {"park_until_released"}, 8));
}

// A thread that blocks every signal cannot answer the request. It is still listed, with no frames
// and a note saying why, and the report is still written.
TEST_F(PostMortem, ThreadBlockingTheRequestIsListedWithANote) {
    temp_working_folder folder("post_mortem_blocked_thread");
    ASSERT_TRUE(platform_thread_stacks_install());
    parked_thread other(true);
    const json_value report = write_and_read(folder);
    const json_value* entry = thread_entry(report, other.tid.load());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->find("frames")->items.empty());
    ASSERT_NE(entry->find("frames_note"), nullptr);
    EXPECT_EQ(entry->find("frames_note")->text, "the thread blocks the stack request signal");
}

struct stamp_case {
    int64_t seconds;
    const char* iso;
    const char* file;
};

// Seconds since the epoch become a UTC civil date: ISO with T and Z when the flag is true, a
// compact stamp without separators when it is false. The cases cover the epoch, a leap day, the
// last second of a year, and March 1 after February in a century year.
TEST(UtcStamp, CivilDatesFromSeconds) {
    const stamp_case cases[] = {
        {0, "1970-01-01T00:00:00Z", "19700101_000000"},
        {951782400, "2000-02-29T00:00:00Z", "20000229_000000"},
        {1798761599, "2026-12-31T23:59:59Z", "20261231_235959"},
        {4107542400, "2100-03-01T00:00:00Z", "21000301_000000"},
    };
    for (const stamp_case& c : cases) {
        char text[32];
        utc_stamp(c.seconds, true, text, sizeof text);
        EXPECT_STREQ(text, c.iso);
        utc_stamp(c.seconds, false, text, sizeof text);
        EXPECT_STREQ(text, c.file);
    }
}

}  // namespace
