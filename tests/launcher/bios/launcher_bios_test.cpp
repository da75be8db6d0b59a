/*
 * Tests the launcher's BIOS handling against a model from make_test_model, with a scripted
 * verifier and a recorder of selection callbacks in place of the real ones. Each test begins with
 * bios_model, which resets the shared verifier answer, the recorded selections and the job script,
 * because all three live in statics that outlast any one model. The verifier's return code and
 * result decide what launcher_bios_check and launcher_bios_select do. Preparation jobs run through
 * script_bios and are driven to their end with poll_until_idle. The later tests pin down the order
 * of Generate blockers, when Play must prepare the BIOS, and the fallback prompt texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/jobs/launcher_jobs.h"
#include "tests/launcher/jobs/job_test_support.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/temp_working_folder.h"

namespace {

// What the fake verifier hands back. ret becomes its return value and result is copied to the
// caller's output. paths records each BIOS path the launcher asked about, so a test can tell
// whether a path was verified at all.
struct verify_answer {
    int ret = 1;
    bios_check_result result{};
    std::vector<std::string> paths;  // BIOS paths asked about
};
// A function-local static lets verify, a plain function pointer with no context argument, reach
// the answer the test chose. bios_model resets it to ret 1, a zeroed result and no paths.
verify_answer& answer() {
    static verify_answer a;
    return a;
}

// Stands in for bios_verify_fn: it records the path and writes the configured result whatever the
// path is. The table below shows that ret 0 gives "BIOS verification failed." even with a result
// marked usable, so the return code decides failure before the result is read.
int verify(const char* bios, bios_check_result* out) {
    answer().paths.push_back(bios);
    *out = answer().result;
    return answer().ret;
}

// Holds selection_changed calls as "rom|bios" strings, kept in a static because the callback
// ignores its context pointer.
std::vector<std::string>& remembered() {
    static std::vector<std::string> calls;
    return calls;
}

void selection_changed(void*, const char* rom, const char* bios) { remembered().push_back(std::string(rom) + "|" + bios); }

// Builds a verifier result. The message goes through snprintf, so text longer than the array is
// cut and still terminated.
bios_check_result result_of(int usable, int retail, int needs_prepare, int builtin, const char* message) {
    bios_check_result r{};
    r.usable = usable;
    r.retail = retail;
    r.needs_prepare = needs_prepare;
    r.builtin = builtin;
    std::snprintf(r.message, sizeof r.message, "%s", message);
    return r;
}

// Returns the first profile with disc_system 1, or nullptr. The blocker and prepare-needed tests
// dereference it, so the profile list must hold such a profile.
const system_profile* disc_profile() {
    for (const system_profile* p : system_profiles_all)
        if (p->disc_system == 1) return p;
    return nullptr;
}

// Sets up a model with the BIOS feature on, a selected disc image of known size, jobs present and
// script_bios as preparer. with_verify decides whether the fake verifier is installed, which
// changes how a path is judged. no_cfg_files keeps the last-selection files out of the build
// folder. The resets come first because the answer, the remembered calls and the job script
// outlive each model.
std::unique_ptr<launcher_model> bios_model(bool with_verify) {
    answer() = verify_answer{};
    remembered().clear();
    reset_script();
    auto m = make_test_model();
    m->bios_feature = 1;
    if (with_verify) m->bios_verify_fn = verify;
    m->selection_changed_fn = selection_changed;
    m->no_cfg_files = 1;  // the last-selection files stay out of the build folder
    m->file_selected = 1;
    std::strcpy(m->file_path, "/games/game.cue");
    std::strcpy(m->file_size_text, "640 MB");
    m->jobs_present = 1;
    m->bios_prepare_fn = script_bios;
    return m;
}

// Each row sets the verifier's return code and result, an optional required BIOS name and the
// path, then checks the state launcher_bios_check derives. Row five: ret 1 with needs_prepare 1
// gives usable 0, needs_prepare 1 and the verifier's message. Row seven: an empty path with ret 1
// gives usable 1, needs_prepare 0 and "Using OpenBIOS.", even though the result asked for
// preparation. Row eight is the same but with a required name, and gives an empty message instead.
TEST(LauncherBios, CheckSetsTheStateFromTheVerdict) {
    struct check_case {
        bool with_verify;
        const char* path;
        int ret;
        bios_check_result result;
        const char* required;
        int usable, needs_prepare, builtin;
        const char* message;
    };
    const check_case cases[] = {
        {false, "/missing/bios.bin", 0, {}, nullptr, 0, 0, 0, "BIOS file not found."},
        {false, "", 0, {}, nullptr, 1, 0, 0, "Using OpenBIOS."},
        {true, "/b.bin", 0, result_of(1, 1, 0, 0, "fine"), nullptr, 0, 0, 0, "BIOS verification failed."},
        {true, "", 0, {}, nullptr, 0, 0, 0, "BIOS verification failed."},
        {true, "/b.bin", 1, result_of(0, 1, 1, 0, "needs work"), nullptr, 0, 1, 0, "needs work"},
        {true, "/b.bin", 1, result_of(0, 0, 0, 1, ""), nullptr, 1, 0, 1, ""},
        {true, "", 1, result_of(1, 0, 1, 0, ""), nullptr, 1, 0, 0, "Using OpenBIOS."},
        {true, "", 1, result_of(1, 0, 0, 0, ""), "SCPH-1001", 1, 0, 0, ""},
        {true, "", 1, result_of(0, 0, 0, 0, "Needs SCPH-1001"), "SCPH-1001", 0, 0, 0, "Needs SCPH-1001"},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " ret " << c.ret);
        auto m = bios_model(c.with_verify);
        m->bios_required_name = c.required;
        std::strcpy(m->settings.bios_path, c.path);
        answer().ret = c.ret;
        answer().result = c.result;
        launcher_bios_check(m.get());
        EXPECT_EQ(m->bios_usable, c.usable);
        EXPECT_EQ(m->bios_needs_prepare, c.needs_prepare);
        EXPECT_EQ(m->bios_builtin, c.builtin);
        EXPECT_STREQ(m->bios_message, c.message);
    }
    // With bios_feature at 0 the check reports the BIOS usable without any verifier.
    auto m = bios_model(false);
    m->bios_feature = 0;
    launcher_bios_check(m.get());
    EXPECT_TRUE(m->bios_usable);
}

// Runs in a temporary working folder so that the relative name "bios.bin" resolves there. With no
// verifier, an existing file is usable, its stored path is made absolute, and the callback gets
// "game path|absolute BIOS path".
TEST(LauncherBios, ExistingFileWithoutVerifierIsUsableAndPathsAreAbsolute) {
    temp_working_folder folder("launcher_bios_abs");
    std::FILE* f = std::fopen("bios.bin", "wb");
    std::fputs("x", f);
    std::fclose(f);
    auto m = bios_model(false);
    launcher_bios_select(m.get(), "bios.bin");
    EXPECT_EQ(std::string(m->settings.bios_path), folder.file("bios.bin"));
    EXPECT_TRUE(m->bios_usable);
    ASSERT_EQ(remembered().size(), 1u);
    EXPECT_EQ(remembered()[0], "/games/game.cue|" + folder.file("bios.bin"));
}

// Selecting the current path again does nothing: no verification and no callback. The comparison
// is case-sensitive, so "Retail.bin" and "retail.bin" differ, and the second select verifies and
// stores the new path.
TEST(LauncherBios, SelectingTheSameFileChangesNothingButAnotherCaseIsAnotherFile) {
    auto m = bios_model(true);
    std::strcpy(m->settings.bios_path, "/bios/Retail.bin");
    answer().result = result_of(1, 1, 0, 0, "");
    launcher_bios_select(m.get(), "/bios/Retail.bin");
    EXPECT_TRUE(answer().paths.empty());
    EXPECT_TRUE(remembered().empty());
    launcher_bios_select(m.get(), "/bios/retail.bin");
    EXPECT_EQ(answer().paths.front(), "/bios/retail.bin");
    EXPECT_STREQ(m->settings.bios_path, "/bios/retail.bin");
}

// A verdict with usable, retail, needs_prepare and builtin all 0 rejects the file. The old path
// stays, bios_rejected is set, and the message says why.
TEST(LauncherBios, AnUnusableFileIsRejectedAndTheOldBiosStays) {
    auto m = bios_model(true);
    std::strcpy(m->settings.bios_path, "/bios/old.bin");
    answer().result = result_of(0, 0, 0, 0, "");
    launcher_bios_select(m.get(), "/bios/junk.bin");
    EXPECT_STREQ(m->settings.bios_path, "/bios/old.bin");
    EXPECT_TRUE(m->bios_rejected);
    EXPECT_STREQ(m->bios_message, "That file is not a usable BIOS.");
}

// A BIOS path longer than the launcher holds is refused whole: cut, it
// would name another file, which bios.cfg would then remember.
TEST(LauncherBios, APathTooLongToHoldIsRefusedWholeAndTheOldBiosStays) {
    // A slash plus 511 letters makes 512 characters, one more than the limit the messages name.
    // With or without a verifier, the path must be refused before anything is verified or
    // remembered, and the whole path must appear on stderr.
    const std::string held = "/" + std::string(511, 'b');
    for (const bool with_verify : {false, true}) {
        SCOPED_TRACE(with_verify ? "with a verifier" : "without one");
        auto m = bios_model(with_verify);
        std::strcpy(m->settings.bios_path, "/bios/old.bin");
        testing::internal::CaptureStderr();
        launcher_bios_select(m.get(), held.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(m->settings.bios_path, "/bios/old.bin");
        EXPECT_TRUE(answer().paths.empty()) << "no cut path is asked about";
        EXPECT_TRUE(remembered().empty()) << "nothing is remembered";
        EXPECT_NE(std::string(m->bios_message).find("longer than 511 characters"), std::string::npos)
            << m->bios_message;
        EXPECT_NE(err.find("longer than 511 characters is not selected: '" + held + "'"), std::string::npos) << err;
    }
}

// Runs once with the preparation failing (ok 0) and once succeeding. Outside the wizard, a retail
// BIOS that needs preparation only raises the switch prompt and parks the path in
// bios_pending_path. Confirming switches the path, arms a revert to the old one and starts the
// job. When the job ends, the pending path is cleared and a failure restores the old path. Either
// way the selection is written, so the last callback names the path that stayed.
TEST(LauncherBios, ARetailBiosOutsideTheWizardAsksFirstThenPreparesAndRevertsOnFailure) {
    for (int ok = 0; ok <= 1; ++ok) {
        SCOPED_TRACE(ok);
        auto m = bios_model(true);
        std::strcpy(m->settings.bios_path, "/bios/old.bin");
        answer().result = result_of(0, 1, 1, 0, "");
        launcher_bios_select(m.get(), "/bios/retail.bin");
        EXPECT_TRUE(m->bios_switch_prompt);
        EXPECT_STREQ(m->settings.bios_path, "/bios/old.bin");
        EXPECT_STREQ(m->bios_pending_path, "/bios/retail.bin");
        EXPECT_STREQ(m->bios_message,
                     "This retail BIOS is not compiled into the current build. Generate & rebuild to add it (or Use "
                     "OpenBIOS).");

        // script().ok decides whether the scripted preparation job succeeds.
        script().ok = ok;
        launcher_bios_switch_confirm(m.get());
        EXPECT_FALSE(m->bios_switch_prompt);
        EXPECT_TRUE(m->bios_revert_armed);
        EXPECT_STREQ(m->bios_revert_path, "/bios/old.bin");
        EXPECT_STREQ(m->settings.bios_path, "/bios/retail.bin");
        ASSERT_TRUE(m->job_busy);
        EXPECT_STREQ(m->job_title, "Prepare this BIOS");
        // The revert and the remembered selection settle only once the job has run to its end.
        ASSERT_TRUE(poll_until_idle(m.get()));
        EXPECT_EQ(script().input, "/bios/retail.bin");
        EXPECT_FALSE(m->bios_revert_armed);
        EXPECT_STREQ(m->bios_pending_path, "");
        EXPECT_STREQ(m->settings.bios_path, ok ? "/bios/retail.bin" : "/bios/old.bin");
        EXPECT_STREQ(ok ? m->job_status : m->job_error, ok ? "BIOS ready." : "BIOS prepare failed.");
        ASSERT_FALSE(remembered().empty());  // the last-selection files were written
        EXPECT_EQ(remembered().back(), ok ? "/games/game.cue|/bios/retail.bin" : "/games/game.cue|/bios/old.bin");
    }
}

// With the wizard open there is no prompt, and each select switches at once. The revert path is
// taken from the first switch only, so after a.bin and then b.bin, launcher_bios_revert goes back
// to old.bin rather than a.bin.
TEST(LauncherBios, InTheWizardTheSwitchHappensAtOnceWithTheRevertArmed) {
    auto m = bios_model(true);
    m->setup_open = 1;
    std::strcpy(m->settings.bios_path, "/bios/old.bin");
    answer().result = result_of(0, 1, 1, 0, "");
    launcher_bios_select(m.get(), "/bios/a.bin");
    launcher_bios_select(m.get(), "/bios/b.bin");
    EXPECT_FALSE(m->bios_switch_prompt);
    EXPECT_STREQ(m->settings.bios_path, "/bios/b.bin");
    EXPECT_TRUE(m->bios_revert_armed);
    EXPECT_STREQ(m->bios_revert_path, "/bios/old.bin");  // the first switch's BIOS is kept
    EXPECT_TRUE(m->bios_needs_prepare);
    EXPECT_TRUE(std::strstr(m->bios_message, "Generate & rebuild") != nullptr);
    launcher_bios_revert(m.get());
    EXPECT_STREQ(m->settings.bios_path, "/bios/old.bin");
    EXPECT_FALSE(m->bios_revert_armed);
}

// Play was waiting on the BIOS, so cancelling clears the prompt and the pending path, stops the
// wait and reopens the wizard.
TEST(LauncherBios, CancellingTheSwitchWhilePlayWaitedReopensTheWizard) {
    auto m = bios_model(true);
    m->bios_switch_prompt = 1;
    m->play_waits_for_bios = 1;
    std::strcpy(m->bios_pending_path, "/bios/x.bin");
    launcher_bios_switch_cancel(m.get());
    EXPECT_FALSE(m->bios_switch_prompt);
    EXPECT_TRUE(m->setup_open);
    EXPECT_FALSE(m->play_waits_for_bios);
    EXPECT_STREQ(m->bios_pending_path, "");
}

// launcher_bios_rebuild closes the wizard while its job runs. When the scripted preparation fails,
// the wizard reopens, toolchain_settled is set and Play stops waiting.
TEST(LauncherBios, ARebuildStartedFromTheWizardReopensItWhenThePreparationFails) {
    auto m = bios_model(true);
    m->setup_open = 1;
    m->bios_needs_prepare = 1;
    std::strcpy(m->settings.bios_path, "/bios/retail.bin");
    script().ok = 0;
    launcher_bios_rebuild(m.get());
    EXPECT_FALSE(m->setup_open);  // the job runs outside the wizard
    ASSERT_TRUE(m->job_busy);
    ASSERT_TRUE(poll_until_idle(m.get()));
    EXPECT_TRUE(m->setup_open);
    EXPECT_TRUE(m->toolchain_settled);
    EXPECT_FALSE(m->play_waits_for_bios);
}

// With jobs_present at 0 no job can start. The armed revert is applied at once, Play stops waiting
// and job_busy stays 0.
TEST(LauncherBios, WithoutJobsAStartRevertsAndPlayStopsWaiting) {
    auto m = bios_model(true);
    m->jobs_present = 0;
    m->bios_revert_armed = 1;
    m->play_waits_for_bios = 1;
    std::strcpy(m->bios_revert_path, "/bios/old.bin");
    std::strcpy(m->settings.bios_path, "/bios/new.bin");
    launcher_start_bios_job(m.get());
    EXPECT_STREQ(m->settings.bios_path, "/bios/old.bin");
    EXPECT_FALSE(m->play_waits_for_bios);
    EXPECT_FALSE(m->job_busy);
}

// Each row starts from a model that would pass and changes one thing. launcher_generate_blocker
// returns the first reason that applies, or nullptr. The rows that change two fields show the
// order. "No preparation callback" also clears file_selected but gets the SDK message, so that
// check runs before the file check. "Job running" also sets bios_prepare_fn but gets the wait
// message, so the busy check wins over the nullptr that a set bios_prepare_fn otherwise gives.
TEST(LauncherBios, GenerateBlockerReasonsComeInOrder) {
    struct blocker_case {
        const char* what;
        void (*change)(launcher_model*);
        const char* blocker;
    };
    const blocker_case cases[] = {
        {"no BIOS path", [](launcher_model* m) { m->settings.bios_path[0] = 0; }, nullptr},
        {"no preparation needed", [](launcher_model* m) { m->bios_needs_prepare = 0; }, nullptr},
        {"job running", [](launcher_model* m) { m->job_busy = 1; m->bios_prepare_fn = script_bios; },
         "Wait for the current job to finish"},
        {"BIOS preparation offered", [](launcher_model* m) { m->bios_prepare_fn = script_bios; }, nullptr},
        {"no preparation callback", [](launcher_model* m) { m->prepare_progress_fn = nullptr; m->file_selected = 0; },
         "Generate is unavailable (project/SDK not found)"},
        {"no file", [](launcher_model* m) { m->file_selected = 0; m->disc_status = 0; }, "Select a disc image first"},
        {"unknown size", [](launcher_model* m) { std::strcpy(m->file_size_text, "--"); }, "Select a disc image first"},
        {"disc refused", [](launcher_model* m) { m->disc_status = 3; }, "Disc image not accepted"},
        {"ready", [](launcher_model*) {}, nullptr},
    };
    for (const blocker_case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = bios_model(true);
        m->profile = disc_profile();
        ASSERT_TRUE(m->profile->disc_system);
        // Baseline: a disc profile, no BIOS preparer, a Generate callback, a BIOS that needs
        // preparation, an accepted disc (disc_status 1) and a retail path.
        m->bios_prepare_fn = nullptr;
        m->prepare_progress_fn = script_job;
        m->bios_needs_prepare = 1;
        m->disc_status = 1;
        std::strcpy(m->settings.bios_path, "/bios/retail.bin");
        c.change(m.get());
        const char* blocker = launcher_generate_blocker(m.get());
        if (c.blocker) {
            EXPECT_STREQ(blocker, c.blocker);
        } else {
            EXPECT_EQ(blocker, nullptr);
        }
    }
}

// Starts from a BIOS that needs preparation for an accepted disc and changes one thing per row.
// The rows show preparation is needed when bios_needs_prepare is set, and also when the BIOS is
// unusable and has no required name. It is not needed while a job runs, with no path, with an
// unknown size ("--"), with a refused disc, or with the BIOS feature off.
TEST(LauncherBios, PlayMustPrepareTheBiosFirst) {
    struct needed_case {
        const char* what;
        void (*change)(launcher_model*);
        bool needed;
    };
    const needed_case cases[] = {
        {"needs preparation", [](launcher_model*) {}, true},
        {"usable", [](launcher_model* m) { m->bios_needs_prepare = 0; m->bios_usable = 1; }, false},
        {"unusable", [](launcher_model* m) { m->bios_needs_prepare = 0; m->bios_usable = 0; }, true},
        {"unusable with a required name",
         [](launcher_model* m) { m->bios_needs_prepare = 0; m->bios_required_name = "SCPH-1001"; }, false},
        {"job running", [](launcher_model* m) { m->job_busy = 1; }, false},
        {"no BIOS path", [](launcher_model* m) { m->settings.bios_path[0] = 0; }, false},
        {"unknown size", [](launcher_model* m) { std::strcpy(m->file_size_text, "--"); }, false},
        {"disc refused", [](launcher_model* m) { m->disc_status = 0; }, false},
        {"no BIOS feature", [](launcher_model* m) { m->bios_feature = 0; }, false},
    };
    for (const needed_case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = bios_model(true);
        m->profile = disc_profile();
        m->disc_status = 1;
        m->bios_needs_prepare = 1;
        std::strcpy(m->settings.bios_path, "/bios/retail.bin");
        c.change(m.get());
        EXPECT_EQ(launcher_bios_prepare_needed(m.get()), c.needed);
    }
}

// With a null model, each prompt text falls back to the built-in wording, and a model's own
// bios_prepare_label replaces the label. The hint is compared on its first 39 characters, which is
// exactly its opening sentence.
TEST(LauncherBios, PromptTextsFallBackToTheBuiltInOnes) {
    EXPECT_STREQ(launcher_bios_prepare_label(nullptr), "Prepare BIOS");
    EXPECT_STREQ(launcher_bios_prepare_title(nullptr), "Prepare this BIOS");
    EXPECT_TRUE(std::strncmp(launcher_bios_prepare_hint(nullptr), "This BIOS is not part of the build yet.", 39) == 0);
    auto m = bios_model(true);
    m->bios_prepare_label = "Compile";
    EXPECT_STREQ(launcher_bios_prepare_label(m.get()), "Compile");
}

}  // namespace
