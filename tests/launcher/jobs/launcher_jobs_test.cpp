/*
 * Tests the launcher's background job runner: each kind of job is started through its public entry
 * point, a worker thread runs the scripted callback from job_test_support, and the results reach
 * the model only through launcher_job_poll. The scripted callback's results come from one shared
 * job_script, so each case resets it through job_model before setting its own values. The tests
 * cover status and error texts, chaining a rebuild after a prepare, restarting, how a toolchain
 * mode is chosen, failed thread starts, and workers that outlive the model they started from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/jobs/launcher_jobs.h"
#include "tests/launcher/jobs/job_test_support.h"
#include "tests/launcher/model_fixture.h"

namespace {

// Gives every job kind what it needs to start: a scripted callback, the features turned on, a BIOS
// path and a selected disc.
std::unique_ptr<launcher_model> job_model() {
    reset_script();
    auto m = make_test_model();
    m->jobs_present = 1;
    m->no_cfg_files = 1;  // the last-selection files stay out of the build folder
    // -1 is the idle bar value; the tests expect it back after every finish.
    m->job_progress = -1;
    m->prepare_progress_fn = script_job;
    m->rebuild_fn = script_job;
    m->fmv_optimize_fn = script_job;
    m->fmv_timing_fn = script_job;
    m->bios_prepare_fn = script_bios;
    m->toolchain_feature = 1;
    m->toolchain_ensure_fn = script_toolchain;
    m->toolchain_auto_download = 1;
    m->bios_feature = 1;
    std::strcpy(m->settings.bios_path, "/bios/scph.bin");
    m->file_selected = 1;
    std::strcpy(m->file_path, "/games/disc.cue");
    return m;
}

// The tables below use plain numbers 0 to 5 in the same order as these cases.
void start_kind(launcher_model* m, int kind) {
    switch (kind) {
    case launcher_job_prepare: launcher_prepare_disc(m, m->file_path); break;
    case launcher_job_rebuild: launcher_start_rebuild(m); break;
    case launcher_job_toolchain: launcher_toolchain_ensure(m); break;
    case launcher_job_fmv_optimize: launcher_start_fmv_optimize(m); break;
    case launcher_job_fmv_timing: launcher_start_fmv_timing(m); break;
    case launcher_job_bios_prepare: launcher_start_bios_job(m); break;
    }
}

struct kind_case {
    int kind;
    int ok;
    const char* output;
    const char* callback_error;
    const char* status;  // job_status after the poll
    const char* error;   // job_error after the poll
};

// Each row runs one job of a kind to the end and checks the exact status and error texts, along
// with the model fields a success fills.
TEST(LauncherJobs, EachKindSucceedsOrFailsWithItsTexts) {
    const kind_case cases[] = {
        {0, 1, "out/game.bin", "", "Disc ready.", ""},
        {0, 0, "out/game.bin", "", "", "Disc prepare failed."},
        {0, 0, "", "bad disc", "", "bad disc"},
        {0, 1, "", "", "", "Disc prepare failed."},  // success without an output is a failure
        {1, 1, "out/game", "", "Build complete.", ""},
        {1, 0, "", "", "", "Rebuild failed."},
        {1, 1, "", "", "", "Rebuild failed."},
        {2, 1, "", "", "Build tools ready \xe2\x80\x94 continue with BIOS and disc.", ""},
        {2, 0, "", "", "", "Toolchain install failed."},
        {2, 0, "", "no network", "", "no network"},
        {3, 1, "out/game", "", "FMV optimize complete.", ""},
        {3, 0, "", "", "", "FMV optimize failed."},
        {4, 1, "out/game", "", "FMV timing applied.", ""},
        {4, 0, "", "", "", "FMV timing apply failed."},
        {5, 1, "", "", "BIOS ready.", ""},
        {5, 0, "", "", "", "BIOS prepare failed."},
    };
    // A fresh model and script for each row, so no row sees another's output or call count.
    for (const kind_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " ok " << c.ok << " output '" << c.output << "'");
        auto m = job_model();
        script().ok = c.ok;
        script().output = c.output;
        script().error = c.callback_error;
        start_kind(m.get(), c.kind);
        ASSERT_TRUE(m->job_busy);
        ASSERT_TRUE(poll_until_idle(m.get()));
        EXPECT_EQ(script().calls, 1);
        EXPECT_STREQ(m->job_status, c.status);
        EXPECT_STREQ(m->job_error, c.error);
        EXPECT_EQ(m->job_progress, -1);
        // A row counts as a success when its expected error is empty; a row where ok is 1 but the
        // output is empty still fails.
        const bool success = c.error[0] == 0;
        if (c.kind == 0 && success) {
            EXPECT_STREQ(m->file_path, "out/game.bin");
        }
        if ((c.kind == 1 || c.kind == 3 || c.kind == 4) && success) {
            EXPECT_STREQ(m->built_program_path, "out/game");
        }
        if (c.kind == 2) {
            EXPECT_EQ(m->toolchain_ready, success ? 1 : 0);
        }
        if (c.kind != 2) {
            // Sources become ready after a successful prepare, rebuild or FMV job, but not after a
            // BIOS job; toolchain rows are checked apart.
            EXPECT_EQ(m->sources_ready, success && c.kind != 5 ? 1 : 0);
        }
    }
}

TEST(LauncherJobs, MissingCallbacksFailWithTheirTexts) {
    const char* const texts[] = {"No prepare callback.",       "No rebuild callback.",
                                 "No toolchain ensure callback.", "No PGO optimize callback.",
                                 "No FMV timing optimize callback.", "No BIOS prepare callback."};
    for (int kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE(kind);
        auto m = job_model();
        m->prepare_progress_fn = nullptr;
        m->rebuild_fn = m->fmv_optimize_fn = m->fmv_timing_fn = nullptr;
        m->bios_prepare_fn = nullptr;
        m->toolchain_ensure_fn = nullptr;
        // launcher_job_start takes the kind number directly, so each kind meets its missing
        // callback and reports its own text.
        ASSERT_TRUE(launcher_job_start(m.get(), kind, "in", "", "working"));
        ASSERT_TRUE(poll_until_idle(m.get()));
        EXPECT_STREQ(m->job_error, texts[kind]);
    }
}

TEST(LauncherJobs, NegativeProgressKeepsTheBarIndeterminateButShowsTheText) {
    auto m = job_model();
    script().fraction = -0.25f;
    script().progress_text = "Scanning tracks";
    // hold keeps the worker inside the callback, so the busy state can be checked before the job
    // ends.
    script().hold = true;
    launcher_start_rebuild(m.get());
    for (int i = 0; i < 100000 && std::strcmp(m->job_status, "Scanning tracks") != 0; ++i) {
        launcher_job_poll(m.get());
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_STREQ(m->job_status, "Scanning tracks");
    // A negative fraction leaves the bar indeterminate at -1 while the text still shows, and the
    // pulse moves to show activity.
    EXPECT_EQ(m->job_progress, -1);
    EXPECT_TRUE(m->job_busy);
    EXPECT_GT(m->job_pulse, 0);
    script().hold = false;
    // Releasing the hold and polling to idle keeps the worker from outliving the test.
    ASSERT_TRUE(poll_until_idle(m.get()));
}

TEST(LauncherJobs, PreparedSourcesChainIntoTheRebuild) {
    auto m = job_model();
    m->chain_rebuild = 1;
    launcher_prepare_disc(m.get(), m->file_path);
    // The first finish starts the rebuild at once.
    for (int i = 0; i < 100000 && script().calls < 2; ++i) {
        launcher_job_poll(m.get());
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_TRUE(poll_until_idle(m.get()));
    EXPECT_EQ(script().calls, 2);
    EXPECT_EQ(script().input, "out/game.bin");  // the rebuild runs on the prepared file
    EXPECT_STREQ(m->job_status, "Build complete.");
    // The script returns the same output for both calls, so the built program path is the prepared
    // file's path.
    EXPECT_STREQ(m->built_program_path, "out/game.bin");
}

// A disc path longer than the launcher holds is refused whole: not cut to
// the name of another file, selected and prepared.
TEST(LauncherJobs, ADiscPathTooLongToHoldIsNeitherCutNorPrepared) {
    auto m = job_model();
    // 7 + 600 + 4 = 611 characters, over the 511 the launcher holds.
    const std::string held = "/games/" + std::string(600, 'd') + ".cue";
    testing::internal::CaptureStderr();
    launcher_prepare_disc(m.get(), held.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    // Refused before any job starts: no callback runs, and no disc is selected.
    EXPECT_FALSE(m->job_busy);
    ASSERT_TRUE(poll_until_idle(m.get()));
    EXPECT_EQ(script().calls, 0);
    EXPECT_STREQ(m->file_path, "");
    EXPECT_NE(std::string(m->identity_message).find("longer than 511 characters"), std::string::npos)
        << m->identity_message;
    EXPECT_NE(err.find("longer than 511 characters is not selected: '" + held + "'"), std::string::npos) << err;
}

TEST(LauncherJobs, ABuildWithRestartEndsTheLauncherWithActionThree) {
    const std::pair<int, const char*> cases[] = {
        {1, "Build complete \xe2\x80\x94 restarting\xe2\x80\xa6"},
        {3, "FMV optimize complete \xe2\x80\x94 restarting\xe2\x80\xa6"},
        {4, "FMV timing applied \xe2\x80\x94 restarting\xe2\x80\xa6"},
    };
    for (const auto& [kind, text] : cases) {
        auto m = job_model();
        m->restart_after_build = 1;
        start_kind(m.get(), kind);
        ASSERT_TRUE(poll_until_idle(m.get()));
        // With restart_after_build set, each build kind ends by asking the launcher to restart,
        // and the status says so.
        EXPECT_EQ(m->action, model_action_restart);
        EXPECT_STREQ(m->job_status, text);
    }
}

TEST(LauncherJobs, ToolchainEnsureChoosesItsMode) {
    struct tool_case {
        int ready, update, keep, automatic;
        const char* zip;
        // mode is what the toolchain callback should see; -1 means no job should start at all.
        int mode;  // -1: no job
        const char* title;
        const char* status;
        const char* error;
    };
    // Traces: ready with an update and automatic download gives mode 2; keep_current skips the
    // update; not ready with automatic gives mode 1; a zip gives mode 0; with neither zip nor
    // automatic download, whether an update exists or the tools are missing, the user is asked to
    // choose one.
    const tool_case cases[] = {
        {1, 1, 0, 1, "", 2, "Updating build tools\xe2\x80\xa6", "Downloading toolchain update\xe2\x80\xa6", ""},
        {1, 1, 1, 1, "", -1, "", "Using the build tools already installed.", ""},
        {1, 0, 0, 0, "", -1, "", "Using the build tools already installed.", ""},
        {0, 0, 0, 1, "", 1, "Installing build tools\xe2\x80\xa6", "Downloading portable cmake/clang\xe2\x80\xa6", ""},
        {0, 0, 0, 0, "/tools.zip", 0, "Installing build tools\xe2\x80\xa6", "Installing toolchain from zip\xe2\x80\xa6", ""},
        {0, 0, 0, 0, "", -1, "", "", "Select a cmake-clang-v1 toolchain zip, or enable automatic download."},
        {1, 1, 0, 0, "", -1, "", "", "Select a cmake-clang-v1 toolchain zip, or enable automatic download."},
    };
    for (const tool_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ready << c.update << c.keep << c.automatic << c.zip);
        auto m = job_model();
        m->toolchain_ready = uint8_t(c.ready);
        m->toolchain_update_available = uint8_t(c.update);
        m->toolchain_keep_current = uint8_t(c.keep);
        m->toolchain_auto_download = uint8_t(c.automatic);
        std::strcpy(m->toolchain_zip_path, c.zip);
        // hold keeps the job running, so its title and status can be read while it is busy.
        script().hold = true;
        launcher_toolchain_ensure(m.get());
        EXPECT_EQ(m->job_busy, c.mode >= 0);
        EXPECT_STREQ(m->job_title, c.title);
        EXPECT_STREQ(m->job_status, c.status);
        EXPECT_STREQ(m->job_error, c.error);
        script().hold = false;
        ASSERT_TRUE(poll_until_idle(m.get()));
        EXPECT_EQ(script().mode, c.mode);
        if (c.mode == 0) {
            EXPECT_EQ(script().zip, "/tools.zip");
        }
        if (c.mode > 0) {
            // Download modes pass no zip, which the script records as "(null)".
            EXPECT_EQ(script().zip, "(null)");
        }
    }
    auto m = job_model();
    m->toolchain_ensure_fn = nullptr;
    launcher_toolchain_ensure(m.get());
    EXPECT_STREQ(m->job_error, "Toolchain install is not available in this build.");
}

TEST(LauncherJobs, AThreadThatCannotStartLeavesNoJob) {
    auto m = job_model();
    // launcher_job_start_thread is a replaceable hook; a stub that returns false stands in for a
    // thread that cannot start.
    launcher_job_start_thread = [](void (*)(launcher_job*), launcher_job*) { return false; };
    launcher_start_rebuild(m.get());
    // A detaching launcher is put back at once, so the later start in this test and the tests
    // after it get a real worker.
    launcher_job_start_thread = [](void (*entry)(launcher_job*), launcher_job* job) {
        std::thread(entry, job).detach();
        return true;
    };
    EXPECT_FALSE(m->job_busy);
    EXPECT_STREQ(m->job_error, "Failed to start prepare thread.");
    EXPECT_STREQ(m->job_status, "");
    EXPECT_FALSE(launcher_job_worker_alive());
    // The failed start left nothing behind that blocks a new one.
    launcher_start_rebuild(m.get());  // a later start works
    ASSERT_TRUE(poll_until_idle(m.get()));
    EXPECT_STREQ(m->job_status, "Build complete.");
}

TEST(LauncherJobs, StartsAreRefusedWhileAWorkerOfAFreedModelLives) {
    auto first = job_model();
    script().hold = true;
    script().progress_storm = 1000;
    launcher_start_rebuild(first.get());
    // The worker is still held in its callback and keeps sending progress while its model is gone.
    first.reset();  // the launcher run ended; its worker runs on

    auto second = make_test_model();
    second->no_cfg_files = 1;
    second->rebuild_fn = script_job;
    launcher_start_rebuild(second.get());
    EXPECT_FALSE(second->job_busy);
    EXPECT_STREQ(second->job_error, "The previous job is still finishing.");
    // Polling the new model must not pick up the old model's job.
    launcher_job_poll(second.get());  // the old job is not this model's
    EXPECT_FALSE(second->job_busy);

    script().hold = false;
    // Only after the old worker ends are new starts accepted.
    ASSERT_TRUE(wait_worker_gone());
    launcher_start_rebuild(second.get());
    ASSERT_TRUE(poll_until_idle(second.get()));
    EXPECT_STREQ(second->job_status, "Build complete.");
}

TEST(LauncherJobs, ManyJobsWithProgressStormsAllFinish) {
    for (int i = 0; i < 1000; ++i) {
        auto m = std::make_unique<launcher_model>();
        m->no_cfg_files = 1;
        m->rebuild_fn = script_job;
        script().progress_storm = 50;
        script().progress_text = "busy";
        // Every third job fails (i = 0, 3, 6, ...), so the odd-numbered ones that are polled see
        // both results.
        script().ok = i % 3 != 0;
        script().output = "out";
        launcher_start_rebuild(m.get());
        ASSERT_TRUE(m->job_busy);
        if (i % 2) {
            ASSERT_TRUE(poll_until_idle(m.get()));
            ASSERT_STREQ(m->job_error, i % 3 ? "" : "Rebuild failed.");
        } else {
            // Even-numbered runs free their model while the worker is still sending progress.
            m.reset();  // abandoned mid-run: the worker must not touch the freed model
            ASSERT_TRUE(wait_worker_gone());
        }
    }
    // Clears the storm and text settings so they do not carry into later tests.
    reset_script();
}

TEST(LauncherJobs, BuildToolUpdateAnswerArrivesThroughThePoll) {
    auto m = job_model();
    m->toolchain_ready = 1;
    m->setup_open = 1;
    m->toolchain_settled = 1;
    // A captureless lambda converts to the plain function pointer the model holds; it reports an
    // installed version and a newer one.
    m->toolchain_update_fn = [](char* installed, int isize, char* available, int asize) {
        snprintf(installed, size_t(isize), "v1");
        snprintf(available, size_t(asize), "v2");
        return 1;
    };
    launcher_toolchain_update_query_start(m.get());
    // The query's answer reaches the model only through polling.
    for (int i = 0; i < 100000 && !m->toolchain_update_available; ++i) {
        launcher_job_poll(m.get());
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_TRUE(m->toolchain_update_available);
    EXPECT_STREQ(m->toolchain_installed_version, "v1");
    EXPECT_STREQ(m->toolchain_available_version, "v2");
    EXPECT_FALSE(m->toolchain_settled);  // the wizard now offers the update
}

// A build without a download: Next is always there and looks for the tools
// again, so tools installed since the launcher started settle the step.
TEST(LauncherJobs, WithoutADownloadNextLooksForTheToolsAgain) {
    // Static, so the captureless lambda below can read it; the test changes it between the two
    // ensure calls.
    static int tools_on_path = 0;
    auto m = job_model();
    m->toolchain_download_blocker = "Toolchain download is not available in this build.";
    m->toolchain_auto_download = 0;
    m->toolchain_ready_fn = [] { return tools_on_path; };
    m->setup_open = 1;
    m->toolchain_settled = 0;
    tools_on_path = 0;
    // Next is offered even with no zip and no download.
    EXPECT_TRUE(launcher_toolchain_step_ready(m.get())) << "no zip needed to press Next";
    launcher_toolchain_ensure(m.get());
    EXPECT_FALSE(m->job_busy);
    EXPECT_FALSE(m->toolchain_settled);
    // No job starts; the error asks for the missing tools or a zip.
    EXPECT_STREQ(m->job_error, "CMake, Python 3 or a C/C++ compiler is still missing. Install them and press Next "
                               "again, or select a cmake-clang-v1 toolchain zip.");
    tools_on_path = 1;  // installed from the system's packages meanwhile
    launcher_toolchain_ensure(m.get());
    EXPECT_FALSE(m->job_busy);
    // With the tools found on the second press, the step settles without a job.
    EXPECT_TRUE(m->toolchain_settled);
    EXPECT_STREQ(m->job_error, "");
    EXPECT_STREQ(m->job_status, "Using the build tools already installed.");

    auto zip = job_model();
    zip->toolchain_download_blocker = "Toolchain download is not available in this build.";
    zip->toolchain_auto_download = 0;
    std::strcpy(zip->toolchain_zip_path, "/tools.zip");
    launcher_toolchain_ensure(zip.get());
    ASSERT_TRUE(poll_until_idle(zip.get()));
    // Without a download, a chosen zip still starts an install job in mode 0.
    EXPECT_EQ(script().mode, 0) << "a chosen zip is still installed";
}

TEST(LauncherJobs, BuildToolStepAndGenerateOffer) {
    auto m = job_model();
    // Ready with automatic download on; ready without it only once a zip is chosen; never while a
    // job is busy.
    EXPECT_TRUE(launcher_toolchain_step_ready(m.get()));  // automatic download
    m->toolchain_auto_download = 0;
    EXPECT_FALSE(launcher_toolchain_step_ready(m.get()));
    std::strcpy(m->toolchain_zip_path, "/t.zip");
    EXPECT_TRUE(launcher_toolchain_step_ready(m.get()));
    m->job_busy = 1;
    EXPECT_FALSE(launcher_toolchain_step_ready(m.get()));
    // Generating is offered until generation_required is set.
    EXPECT_TRUE(launcher_generate_offered(m.get()));
    m->generation_required = 1;
    EXPECT_FALSE(launcher_generate_offered(m.get()));
}

}  // namespace
