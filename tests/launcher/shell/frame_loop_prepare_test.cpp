// The frame loop's side of launch preparations: the automatic check, a
// preparation running under the loop, and closing while one runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <system_error>

#include "launcher/core/play/launch_prep.h"
#include "launcher/shell/frame/dbg_script.h"
#include "launcher/shell/frame/frame_loop.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/window/platform_window.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/shell/launcher_run_fixture.h"
#include "tests/support/fake_mod_provider.h"

namespace {

// Builds a fresh model for each call, wired to the fake provider's table, with a file marked
// selected and the given launch path. The snprintf bounded by sizeof cuts an over-long path to fit
// the fixed buffer and always ends it with a terminator.
std::unique_ptr<launcher_model> model_with(fake_mod_provider* provider, const char* path = "/games/game.sfc") {
    auto model = make_test_model();
    model->mods = &provider->table;
    model->file_selected = 1;
    std::snprintf(model->file_path, sizeof model->file_path, "%s", path);
    return model;
}

// Changes only the launch path and leaves the provider and the selection as they are, so the
// auto-prepare tests can show that a new path alone counts as a new question.
void select(launcher_model* model, const char* path) {
    std::snprintf(model->file_path, sizeof model->file_path, "%s", path);
}

// The check answers true only for a model with nothing else going on. It answers false when the
// third argument, the closing flag, is true. It also answers false when any single condition in
// the table below is changed.
TEST(AutoPrepare, AsksOnlyWhenNothingElseIsGoingOn) {
    fake_mod_provider provider(true, true);
    auto model = model_with(&provider);
    prep_job job;
    EXPECT_TRUE(dvl_auto_prepare_due(&job, model.get(), false));
    EXPECT_FALSE(dvl_auto_prepare_due(&job, model.get(), true)) << "closing";

    // Each case applies one change to its own fresh model and job, so every expectation isolates a
    // single reason for answering false.
    const struct {
        const char* what;
        void (*change)(launcher_model*, prep_job*);
    } cases[] = {
        {"a preparation runs", [](launcher_model*, prep_job* j) { j->running = true; }},
        {"an action is set", [](launcher_model* m, prep_job*) { m->action = model_action_quit; }},
        {"no file", [](launcher_model* m, prep_job*) { m->file_selected = 0; }},
        {"a job runs", [](launcher_model* m, prep_job*) { m->job_busy = 1; }},
        {"in game", [](launcher_model* m, prep_job*) { m->in_game = 1; }},
        {"lobby browser", [](launcher_model* m, prep_job*) { m->view = launcher_view_lobby_browser; }},
        {"lobby room", [](launcher_model* m, prep_job*) { m->view = launcher_view_lobby_room; }},
        {"netplay hub", [](launcher_model* m, prep_job*) { m->view = launcher_view_netplay_hub; }},
        {"sign-in", [](launcher_model* m, prep_job*) { m->view = launcher_view_netplay_sign_in; }},
        {"empty launch path", [](launcher_model* m, prep_job*) { m->file_path[0] = 0; }},
        {"no provider", [](launcher_model* m, prep_job*) { m->mods = nullptr; }},
    };
    for (const auto& c : cases) {
        auto m = model_with(&provider);
        prep_job j;
        c.change(m.get(), &j);
        EXPECT_FALSE(dvl_auto_prepare_due(&j, m.get(), false)) << c.what;
    }
    // A provider with only one of its first two constructor flags set is not enough. This loop
    // reuses the outer job rather than a fresh one.
    for (const bool async : {false, true}) {
        fake_mod_provider partial(async, !async);
        auto m = model_with(&partial);
        EXPECT_FALSE(dvl_auto_prepare_due(&job, m.get(), false)) << "async " << async;
    }
    // These views still allow the check. The outer model is changed in place, so the loop starts
    // from the same ready state each time.
    for (const int view : {launcher_view_home, launcher_view_settings, launcher_view_mods, launcher_view_credits}) {
        model->view = view;
        EXPECT_TRUE(dvl_auto_prepare_due(&job, model.get(), false)) << view;
    }
}

// The job remembers the path, the provider and the query's answer it last asked about. A call with
// all three unchanged returns without calling apply, and changing any one of them asks again.
TEST(AutoPrepare, AsksOncePerPathProviderAndAnswer) {
    fake_mod_provider provider(true, true);
    provider.apply_result = 1;  // nothing to prepare
    auto model = model_with(&provider);
    std::snprintf(model->mods_status, sizeof model->mods_status, "%s", "old");
    prep_job job;
    // Only the first of the three calls reaches apply. An apply result of 1 means nothing needs
    // preparing, so no preparation is armed.
    for (int i = 0; i < 3; ++i) dvl_auto_prepare(&job, model.get());
    EXPECT_EQ(provider.apply_calls, 1);
    EXPECT_STREQ(model->mods_status, "") << "ready clears the status";
    EXPECT_FALSE(job.running);

    select(model.get(), "/games/other.sfc");
    dvl_auto_prepare(&job, model.get());
    dvl_auto_prepare(&job, model.get());
    EXPECT_EQ(provider.apply_calls, 2) << "a new path asks again";
    EXPECT_EQ(provider.last_path, "/games/other.sfc");

    // Path and provider are unchanged here. Only the value the provider's query answers differs,
    // and that alone makes the next call ask again.
    provider.query_value = 8;
    dvl_auto_prepare(&job, model.get());
    dvl_auto_prepare(&job, model.get());
    EXPECT_EQ(provider.apply_calls, 3) << "a new answer asks again";

    fake_mod_provider second(true, true);
    // The model now points at the second provider's table. The job's remembered provider no longer
    // matches, so the next call asks again.
    model->mods = &second.table;
    dvl_auto_prepare(&job, model.get());
    EXPECT_EQ(second.apply_calls, 1) << "a new provider asks again";

    // A refused apply shows its error once and is not repeated.
    second.apply_result = 2;
    second.error = "plan does not hold";
    // A new query answer is set so that this call actually reaches the refused apply instead of
    // being skipped as already asked.
    second.query_value = 9;
    dvl_auto_prepare(&job, model.get());
    // The refusal copies the provider's error into the status and switches to the mods view.
    EXPECT_STREQ(model->mods_status, "plan does not hold");
    EXPECT_EQ(model->view, launcher_view_mods);
    // The status is cleared so that the next call can show whether the error would be written a
    // second time.
    model->mods_status[0] = 0;
    dvl_auto_prepare(&job, model.get());
    // The apply count stays at 2 and the status stays empty: the refused answer is remembered like
    // any other.
    EXPECT_EQ(second.apply_calls, 2);
    EXPECT_STREQ(model->mods_status, "");
}

TEST(AutoPrepare, AFailedQueryIsNotRepeatedForTheSamePath) {
    fake_mod_provider provider(true, true);
    // The fake's query throws a standard exception. The test expects its message, "disk full", to
    // land in the status.
    provider.query_raises = fake_mod_provider::raise::std_error;
    auto model = model_with(&provider);
    prep_job job;
    dvl_auto_prepare(&job, model.get());
    EXPECT_STREQ(model->mods_status, "disk full");
    EXPECT_EQ(model->view, launcher_view_mods);
    // The failure is kept on the job as request_failed. That flag is what stops a repeat for this
    // path.
    EXPECT_TRUE(job.request_failed);

    model->mods_status[0] = 0;
    dvl_auto_prepare(&job, model.get());
    EXPECT_STREQ(model->mods_status, "") << "not asked again";

    // Even once the query works again, the failed path is not retried. Only selecting a new path
    // asks again.
    provider.query_raises = fake_mod_provider::raise::nothing;
    dvl_auto_prepare(&job, model.get());
    EXPECT_EQ(provider.apply_calls, 0) << "still the failed path";
    select(model.get(), "/games/other.sfc");
    dvl_auto_prepare(&job, model.get());
    EXPECT_EQ(provider.apply_calls, 1) << "a new path asks again";
}

TEST(AutoPrepare, ArmsAPreparationThatDoesNotLaunch) {
    fake_mod_provider provider(true, true);
    // An apply result of 0 means work is needed. The check then arms the job instead of answering
    // ready.
    provider.apply_result = 0;  // needs preparing
    auto model = model_with(&provider);
    prep_job job;
    dvl_auto_prepare(&job, model.get());
    EXPECT_TRUE(job.running);
    EXPECT_TRUE(job.spawn_pending);
    EXPECT_FALSE(job.launch_when_done) << "the automatic check never launches";
    // Spawning starts the worker thread. The join comes before reading succeeded and commit_calls,
    // so the test sees them after the worker has finished.
    prep_job_spawn(&job);
    job.worker.join();
    EXPECT_TRUE(job.succeeded);
    EXPECT_EQ(provider.commit_calls, 1);
}

TEST(FrameLoopPrepare, TheAutomaticCheckPreparesAndTheLauncherStaysOpen) {
    REQUIRE_OFFSCREEN_GL();
    // The script waits 10 frames, switches to settings, waits 2 and quits. The env object keeps
    // the switches set until the test ends.
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "wait:10;view:settings;wait:2;quit"}});
    fake_mod_provider provider(true, true, true);
    provider.apply_result = 0;
    // The fake's run steps through three fractions ending at 1.0 before it completes.
    provider.run_fractions = {0.25f, 0.5f, 1.0f};
    auto model = model_with(&provider);
    std::snprintf(model->mods_status, sizeof model->mods_status, "%s", "old");
    EXPECT_EQ(run_loop(model.get()), model_action_quit);
    EXPECT_EQ(provider.apply_calls, 1) << "asked once for the path";
    EXPECT_EQ(provider.run_calls, 1);
    EXPECT_STREQ(model->mods_status, "") << "success clears the status";
    // Reaching the settings view proves the script went on after the preparation instead of the
    // launcher closing.
    EXPECT_EQ(model->view, launcher_view_settings) << "the script went on after the preparation";
}

TEST(FrameLoopPrepare, ClosingDuringAPreparationCancelsJoinsThenQuits) {
    REQUIRE_OFFSCREEN_GL();
    // The script's "view:" waits while the preparation runs; the smoke limit
    // asks the launcher to close, which cancels the preparation first.
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "wait:1;view:credits"}, {"QMT_SMOKE_FRAMES", "6"}});
    fake_mod_provider provider(true, true, true);
    provider.apply_result = 0;
    // With run_hold set, the run is expected to end only through the cancel, which run_stopped
    // counts.
    provider.run_hold = true;
    auto model = model_with(&provider);
    EXPECT_EQ(run_loop(model.get()), model_action_quit);
    EXPECT_EQ(provider.run_stopped, 1) << "the provider saw the cancel";
    // The view stays at home because "view:credits" never ran. dbgscript's next index of 1 means
    // the script stopped before its second command.
    EXPECT_EQ(model->view, launcher_view_home) << "the model command waited for the preparation";
    EXPECT_EQ(dbgscript_state()->next, 1);
}

TEST(FrameLoopPrepare, AScriptQuitDuringAPreparationCancelsIt) {
    REQUIRE_OFFSCREEN_GL();
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "wait:3;quit"}});
    fake_mod_provider provider(true, true, true);
    provider.apply_result = 0;
    provider.run_hold = true;
    auto model = model_with(&provider);
    EXPECT_EQ(run_loop(model.get()), model_action_quit);
    EXPECT_EQ(provider.run_stopped, 1);
    // A cancel caused by closing leaves the status empty instead of reporting an error.
    EXPECT_STREQ(model->mods_status, "") << "a close is no failure to show";
}

TEST(FrameLoopPrepare, AWorkerThatCannotStartShowsItsError) {
    REQUIRE_OFFSCREEN_GL();
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "wait:4;quit"}});
    fake_mod_provider provider(true, true, true);
    provider.apply_result = 0;
    auto model = model_with(&provider);
    // The real thread starter is saved so that it can be restored right after the loop, before
    // later tests use it.
    const prep_thread_starter saved = prep_job_start_thread;
    // The replacement throws std::system_error, whose what() text includes the "no thread"
    // argument checked below.
    prep_job_start_thread = [](prep_job*) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "no thread");
    };
    const int action = run_loop(model.get());
    prep_job_start_thread = saved;
    EXPECT_EQ(action, model_action_quit);
    // No worker ever ran, so the provider's run was never called.
    EXPECT_EQ(provider.run_calls, 0);
    EXPECT_NE(std::string(model->mods_status).find("no thread"), std::string::npos) << model->mods_status;
    // The start failure is shown like any other preparation error: its message goes into the
    // status and the view switches to mods.
    EXPECT_EQ(model->view, launcher_view_mods);
}

}  // namespace
