/*
 * Tests what decides PLAY and how PLAY hands the game to a mod provider's preparation.
 * launcher_can_play and launcher_can_confirm are checked against one change at a time to
 * playable_model. dvl_play_commit, fed by fake_mod_provider, either sets model_action_play at
 * once, shows the provider's error in the mods view, or arms the global launcher_prep_job. A
 * prep_job follows a fixed order: prep_job_start, then prep_job_spawn, then waiting for finished,
 * joining worker and clearing running. Until running is cleared, another start is refused.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "launcher/core/identity/game_identity.h"
#include "launcher/core/play/launch_prep.h"
#include "launcher/core/play/launch_readiness.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/fake_mod_provider.h"
#include "tests/support/test_paths.h"

namespace {

// A model that passes every readiness check, so each case can break exactly one condition.
std::unique_ptr<launcher_model> playable_model() {
    auto m = make_test_model();
    m->file_selected = 1;
    std::strcpy(m->file_path, "/games/game.sfc");
    std::strcpy(m->file_size_text, "1 MB");
    m->bios_usable = 1;
    m->no_cfg_files = 1;  // the last-selection files stay out of the build folder
    return m;
}

// What the frame loop does with an armed preparation: spawn, wait for the
// worker, join it and release the job.
void run_like_the_loop(prep_job* job) {
    // dvl_play_commit leaves spawn_pending set; prep_job_spawn clears it and starts the worker.
    ASSERT_TRUE(job->spawn_pending);
    prep_job_spawn(job);
    EXPECT_FALSE(job->spawn_pending);
    // Polls up to 100000 times at 100 microseconds, about ten seconds, before the assertion fails.
    for (int i = 0; i < 100000 && !job->finished; ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_TRUE(job->finished);
    if (job->worker.joinable()) job->worker.join();
    // Clearing running is what lets the job be started again, as
    // StartRefusesWhileRunningOrWithoutCommit shows.
    job->running = false;
}

// One change to a playable model, with the verdict expected afterwards.
struct model_change {
    const char* what;
    void (*change)(launcher_model*);
    bool allowed;
};

TEST(LaunchReadiness, CanPlay) {
    // A patch is needed only when the patch feature and the setting are both on. An expected CRC
    // or SHA-1 blocks PLAY unless identity is 1. A BIOS matters only when bios_feature is set. A
    // running job always blocks.
    const model_change cases[] = {
        {"ready", [](launcher_model*) {}, true},
        {"no file", [](launcher_model* m) { m->file_selected = 0; }, false},
        {"unknown size", [](launcher_model* m) { std::strcpy(m->file_size_text, "--"); }, false},
        {"patching without a patch", [](launcher_model* m) { m->patch_feature = 1; m->settings.patch_enabled = 1; },
         false},
        {"patching with a patch",
         [](launcher_model* m) {
             m->patch_feature = 1;
             m->settings.patch_enabled = 1;
             std::strcpy(m->settings.patch_path, "/p.bps");
         },
         true},
        {"expected CRC, not verified", [](launcher_model* m) { m->has_expected_crc32 = 1; m->identity = 2; }, false},
        {"expected CRC, verified", [](launcher_model* m) { m->has_expected_crc32 = 1; m->identity = 1; }, true},
        {"expected SHA-1, wrong dump", [](launcher_model* m) { m->expected_sha1_count = 1; m->identity = 3; }, false},
        {"BIOS required, not usable", [](launcher_model* m) { m->bios_feature = 1; m->bios_usable = 0; }, false},
        {"BIOS not needed", [](launcher_model* m) { m->bios_usable = 0; }, true},
        {"job running", [](launcher_model* m) { m->job_busy = 1; }, false},
    };
    for (const model_change& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = playable_model();
        c.change(m.get());
        EXPECT_EQ(launcher_can_play(m.get()), c.allowed);
    }
    // A null model never plays.
    EXPECT_FALSE(launcher_can_play(nullptr));
}

// PLAY against the verdict on the file, with and without the dump's digests
// in the build: what is no game image at all never plays; a plausible ROM
// plays unless the digests say it is not the right dump.
TEST(LaunchReadiness, IdentityVerdictsWithAndWithoutDigests) {
    struct verdict_case {
        identity_status identity;
        bool plays_without_digests;
        bool plays_with_digests;
    };
    // Archive and unreadable files never play. With digests present, only a verified identity
    // plays; without them, every other verdict plays.
    const verdict_case cases[] = {
        {identity_verified, true, true},
        {identity_not_verified, true, false},
        {identity_wrong_dump, true, false},
        {identity_not_recognised, true, false},
        {identity_archive, false, false},
        {identity_unreadable, false, false},
    };
    for (const verdict_case& c : cases) {
        for (const bool digests : {false, true}) {
            SCOPED_TRACE(testing::Message() << "identity " << c.identity << (digests ? " with" : " without")
                                            << " digests");
            auto m = playable_model();
            m->identity = c.identity;
            // Either kind of expected digest counts: a CRC32 and a SHA-256 count are both set
            // together here.
            m->has_expected_crc32 = digests;
            m->expected_sha256_count = digests ? 1 : 0;
            EXPECT_EQ(launcher_can_play(m.get()), digests ? c.plays_with_digests : c.plays_without_digests);
        }
    }
}

// The whole path in a build without digests: a ZIP archive named .sfc gets
// the archive verdict and no PLAY; a plausible ROM beside it plays.
TEST(LaunchReadiness, ArchiveRenamedAsARomDoesNotPlayWithoutDigests) {
    const std::string dir = test_temp_dir("play_archive");
    // The four-byte ZIP signature padded to 4096 bytes, under a .sfc name.
    std::string zip("PK\x03\x04", 4);
    zip.resize(4096, '\x11');
    write_test_file(dir + "/game.sfc", zip);
    // 32768 bytes is enough to pass as a plausible ROM, so this file plays even though it is not
    // verified.
    write_test_file(dir + "/other.sfc", std::string(32768, '\x42'));

    auto m = playable_model();
    launcher_select_file(m.get(), (dir + "/game.sfc").c_str());
    EXPECT_EQ(m->identity, identity_archive);
    EXPECT_EQ(std::string(m->identity_message).rfind("This is a ZIP archive, not a ROM.", 0), 0u) << m->identity_message;
    EXPECT_FALSE(launcher_can_play(m.get()));

    launcher_select_file(m.get(), (dir + "/other.sfc").c_str());
    EXPECT_EQ(m->identity, identity_not_verified);
    EXPECT_TRUE(launcher_can_play(m.get()));
}

TEST(LaunchReadiness, CanConfirm) {
    // Confirming needs no running job, a file, a usable BIOS if one is required, and ready sources
    // when generation is required.
    const model_change cases[] = {
        {"ready", [](launcher_model*) {}, true},
        {"job running", [](launcher_model* m) { m->job_busy = 1; }, false},
        {"no file", [](launcher_model* m) { m->file_selected = 0; }, false},
        {"BIOS not usable", [](launcher_model* m) { m->bios_feature = 1; m->bios_usable = 0; }, false},
        {"sources not ready", [](launcher_model* m) { m->generation_required = 1; }, false},
        {"sources ready", [](launcher_model* m) { m->generation_required = 1; m->sources_ready = 1; }, true},
    };
    for (const model_change& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = playable_model();
        c.change(m.get());
        EXPECT_EQ(launcher_can_confirm(m.get()), c.allowed);
    }
    auto m = playable_model();
    m->setup_open = 1;
    std::strcpy(m->job_error, "old");
    // Confirming closes the setup view and clears any earlier job error.
    launcher_confirm_selection(m.get());
    EXPECT_FALSE(m->setup_open);
    EXPECT_STREQ(m->job_error, "");
}

// With no job object, the commit runs at once. Success starts PLAY and gives the provider the ROM
// path. A failure with an empty error leaves action alone and shows the generic text.
TEST(PlayCommit, WithoutAJobObjectThePrelaunchCheckDecides) {
    fake_mod_provider provider;
    auto m = playable_model();
    m->mods = &provider.table;
    launcher_prep_job = nullptr;
    dvl_play_commit(m.get());
    EXPECT_EQ(m->action, model_action_play);
    EXPECT_EQ(provider.last_path, "/games/game.sfc");

    m->action = 0;
    provider.commit_result = 0;
    provider.error = "";
    dvl_play_commit(m.get());
    EXPECT_EQ(m->action, 0);
    EXPECT_STREQ(m->mods_status, "The mod operation failed.");
}

// A job object exists, but this provider is not asynchronous, so the commit still runs at once.
// Success clears the stale status. A failure moves to the mods view and shows the provider's text
// without arming the job.
TEST(PlayCommit, SynchronousCommitPlaysOrShowsTheErrorInTheModsView) {
    prep_job job;
    launcher_prep_job = &job;
    fake_mod_provider provider;  // prepare_async 0
    auto m = playable_model();
    m->mods = &provider.table;
    std::strcpy(m->mods_status, "stale");
    dvl_play_commit(m.get());
    EXPECT_EQ(m->action, model_action_play);
    EXPECT_STREQ(m->mods_status, "");

    m->action = 0;
    provider.commit_result = 0;
    provider.error = "Missing file: textures/a.png";
    dvl_play_commit(m.get());
    EXPECT_EQ(m->action, 0);
    EXPECT_STREQ(m->mods_status, "Missing file: textures/a.png");
    EXPECT_EQ(m->view, launcher_view_mods);
    EXPECT_FALSE(job.running);
    launcher_prep_job = nullptr;
}

TEST(PlayCommit, PrepareApplyAnswers) {
    struct apply_case {
        int32_t apply;
        fake_mod_provider::raise query_raises, apply_raises;
        int action;
        bool armed;
        const char* status;
    };
    using r = fake_mod_provider::raise;
    // Apply answer 1 plays at once, 0 arms the job, and any other value shows the provider's
    // error. An exception in the query or the apply becomes the status: a standard exception shows
    // its message, and anything else shows the fixed callback text.
    const apply_case cases[] = {
        {1, r::nothing, r::nothing, model_action_play, false, ""},
        {0, r::nothing, r::nothing, 0, true, ""},
        {7, r::nothing, r::nothing, 0, false, "provider says no"},
        {0, r::std_error, r::nothing, 0, false, "disk full"},
        {0, r::other, r::nothing, 0, false, "The mod preparation callback raised an exception."},
        {0, r::nothing, r::std_error, 0, false, "disk full"},
        {0, r::nothing, r::other, 0, false, "The mod preparation callback raised an exception."},
    };
    for (const apply_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "apply " << c.apply << " query " << int(c.query_raises) << " apply "
                                        << int(c.apply_raises));
        prep_job job;
        launcher_prep_job = &job;
        fake_mod_provider provider(true, true, true);
        provider.apply_result = c.apply;
        provider.query_raises = c.query_raises;
        provider.apply_raises = c.apply_raises;
        provider.error = "provider says no";
        auto m = playable_model();
        m->mods = &provider.table;
        dvl_play_commit(m.get());
        EXPECT_EQ(m->action, c.action);
        EXPECT_EQ(job.running, c.armed);
        EXPECT_EQ(job.spawn_pending, c.armed);
        EXPECT_STREQ(m->mods_status, c.status);
        // Every case that ends with a status also switches to the mods view.
        if (c.status[0]) {
            EXPECT_EQ(m->view, launcher_view_mods);
        }
        // An armed job is set to launch when done; running it as the loop would calls the
        // provider's run exactly once and succeeds.
        if (c.armed) {
            EXPECT_TRUE(job.launch_when_done);
            EXPECT_TRUE(job.request_recorded);
            EXPECT_EQ(job.request_value, 7u);
            run_like_the_loop(&job);
            EXPECT_TRUE(job.succeeded);
            EXPECT_EQ(provider.run_calls, 1);
        }
        launcher_prep_job = nullptr;
    }
}

TEST(PrepJob, ProgressOutsideZeroToOneIsIndeterminateAndCancelStopsTheProvider) {
    prep_job job;
    fake_mod_provider provider(true, true, true);
    ASSERT_TRUE(prep_job_start(&job, provider.table.provider_commit, provider.table.provider_error, &provider, "/g",
                               provider.table.provider_prepare_run));
    // A fraction within 0 to 1 is stored with its text, and 1 asks the caller to go on.
    EXPECT_EQ(prep_progress(&job, 0.25f, "Building"), 1);
    EXPECT_EQ(job.fraction, 0.25f);
    EXPECT_STREQ(job.status_text, "Building");
    // Outside 0 to 1, the fraction becomes -1, for indeterminate; a null text empties status_text.
    EXPECT_EQ(prep_progress(&job, 1.5f, nullptr), 1);
    EXPECT_EQ(job.fraction, -1);
    EXPECT_STREQ(job.status_text, "");
    job.cancel = true;
    // Once cancel is set, progress returns 0 and stores nothing.
    EXPECT_EQ(prep_progress(&job, 0.5f, "more"), 0);
    EXPECT_EQ(job.fraction, -1);  // untouched after the cancel

    // A running preparation that is cancelled stops through its progress calls.
    job.running = false;
    // run_hold keeps the fake's run going, so the cancel set after spawn reaches it through its
    // progress calls.
    provider.run_hold = true;
    provider.error = "";
    ASSERT_TRUE(prep_job_start(&job, provider.table.provider_commit, provider.table.provider_error, &provider, "/g",
                               provider.table.provider_prepare_run));
    // Starting the job again clears the earlier cancel.
    EXPECT_FALSE(job.cancel);
    prep_job_spawn(&job);
    job.cancel = true;
    for (int i = 0; i < 100000 && !job.finished; ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
    job.worker.join();
    EXPECT_FALSE(job.succeeded);
    // The provider saw the stop once, and the job ends unsucceeded with the generic text, because
    // the provider's error was emptied.
    EXPECT_EQ(provider.run_stopped, 1);
    EXPECT_STREQ(job.job_error_text, "The mod operation failed.");
}

// This provider is asynchronous but has no prepare slots. prepare_run_fn stays null, and the
// commit runs on the worker, not inside dvl_play_commit.
TEST(PrepJob, WithoutAPrepareRunTheCommitRunsOnTheWorker) {
    prep_job job;
    launcher_prep_job = &job;
    fake_mod_provider provider(true, false, false);  // async, no prepare slots
    auto m = playable_model();
    m->mods = &provider.table;
    dvl_play_commit(m.get());
    EXPECT_EQ(m->action, 0);
    ASSERT_TRUE(job.running);
    EXPECT_EQ(job.prepare_run_fn, nullptr);
    EXPECT_EQ(provider.commit_calls, 0);
    run_like_the_loop(&job);
    EXPECT_EQ(provider.commit_calls, 1);
    EXPECT_TRUE(job.succeeded);

    provider.commit_result = 0;
    provider.error = "bad state";
    // A direct start with a null path leaves rom_path empty; when the commit fails, the worker
    // copies the provider's error into job_error_text.
    ASSERT_TRUE(prep_job_start(&job, provider.table.provider_commit, provider.table.provider_error, &provider, nullptr,
                               nullptr));
    EXPECT_EQ(job.rom_path, "");
    run_like_the_loop(&job);
    EXPECT_FALSE(job.succeeded);
    EXPECT_STREQ(job.job_error_text, "bad state");
    launcher_prep_job = nullptr;
}

// An exception thrown by the run ends the job unsucceeded: a standard exception's message becomes
// the error text, and any other kind gets the fixed text.
TEST(PrepJob, ExceptionsInThePreparationBecomeTheErrorText) {
    using r = fake_mod_provider::raise;
    const std::pair<r, const char*> cases[] = {{r::std_error, "disk full"},
                                               {r::other, "The mod operation raised an exception."}};
    for (const auto& [raise, text] : cases) {
        prep_job job;
        fake_mod_provider provider(true, true, true);
        provider.run_raises = raise;
        ASSERT_TRUE(prep_job_start(&job, provider.table.provider_commit, provider.table.provider_error, &provider,
                                   "/g", provider.table.provider_prepare_run));
        run_like_the_loop(&job);
        EXPECT_FALSE(job.succeeded);
        EXPECT_STREQ(job.job_error_text, text);
    }
}

// A null commit is refused, and so is a second start while the first is running, which keeps the
// first path.
TEST(PrepJob, StartRefusesWhileRunningOrWithoutCommit) {
    prep_job job;
    fake_mod_provider provider;
    EXPECT_FALSE(prep_job_start(&job, nullptr, nullptr, &provider, "/g", nullptr));
    ASSERT_TRUE(prep_job_start(&job, provider.table.provider_commit, nullptr, &provider, "/g", nullptr));
    EXPECT_FALSE(prep_job_start(&job, provider.table.provider_commit, nullptr, &provider, "/h", nullptr));
    EXPECT_EQ(job.rom_path, "/g");
    // Lets the job finish, so its worker is joined before the job object is destroyed.
    run_like_the_loop(&job);
}

TEST(PrepJob, AWorkerThatCannotStartFinishesWithTheErrorText) {
    prep_job job;
    fake_mod_provider provider;
    ASSERT_TRUE(prep_job_start(&job, provider.table.provider_commit, nullptr, &provider, "/g", nullptr));
    // prep_job_start_thread is the hook that spawn uses to start the worker; here it throws as if
    // no thread could be created.
    prep_job_start_thread = [](prep_job*) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    prep_job_spawn(&job);
    // Restores the hook that starts a real thread on prep_job_thread, so later tests spawn
    // normally.
    prep_job_start_thread = [](prep_job* j) { j->worker = std::thread(prep_job_thread, j); };
    // The failed spawn finishes the job itself: no worker to join, no commit call, and a non-empty
    // error text.
    EXPECT_TRUE(job.finished);
    EXPECT_FALSE(job.worker.joinable());
    EXPECT_FALSE(job.succeeded);
    EXPECT_STRNE(job.job_error_text, "");
    EXPECT_EQ(provider.commit_calls, 0);
}

}  // namespace
