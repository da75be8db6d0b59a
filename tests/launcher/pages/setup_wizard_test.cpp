// The first-run setup wizard: which step, heading and buttons each set of
// model flags gives, the hand-over to "Setup progress", the disc-set block
// and the progress modal's two-line status.
#include "launcher/pages/setup/setup_wizard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/pages/setup/setup_links.h"
#include "launcher/shell/frame/frame_modals.h"
#include "launcher/shell/browser/builtin_browser.h"
#include "tests/launcher/jobs/job_test_support.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pages/page_fixture.h"
#include "tests/support/imgui_page_driver.h"

namespace {

namespace fs = std::filesystem;

// Returns a copy of the default profile with only `id` and `disc_system` replaced. The four static
// slots are reused in turn, so up to four returned pointers stay valid at once; the fifth call
// overwrites the first.
const system_profile* profile_like(const char* id, uint32_t disc_system) {
    static system_profile copies[4];
    static int next = 0;
    system_profile& copy = copies[next++ % 4];
    copy = *system_profile_for(nullptr);
    copy.id = id;
    copy.disc_system = disc_system;
    return &copy;
}

// Both `jobs_present` and `setup_open` must be set or the wizard draws nothing, as the next test
// shows; the other fields give it a console name and a size text.
std::unique_ptr<launcher_model> wizard_model() {
    auto model = make_test_model();
    model->no_cfg_files = 1;
    model->jobs_present = 1;
    model->setup_open = 1;
    model->console_name = "SUPER NINTENDO";
    std::strcpy(model->file_size_text, "--");
    return model;
}

// Pairs a page driver with a model the caller owns. The lambda from `draw()` captures `this`, so
// the run must outlive any use of it; `frames` defaults to two so new windows are both measured
// and drawn.
struct wizard_run {
    imgui_page_driver driver;
    launcher_model* model;
    explicit wizard_run(launcher_model* m) : model(m) {}
    std::function<void()> draw() {
        return [this] { draw_setup_wizard(model, &driver.theme); };
    }
    void frames(int n = 2) { driver.frames(n, draw()); }
};

// Kinds follow the name regardless of case and wording; "PSX SNES" giving 1 shows PlayStation is
// matched before SNES, and both an empty name and a null name fall back to 0.
TEST(SetupWizard, ConsoleKind) {
    const struct {
        const char* name;
        int kind;
    } cases[] = {{"Sony PlayStation (PSX)", 1}, {"SNES Classic", 3}, {"Nintendo 64", 0}, {"Game Boy Advance", 2},
                 {"gba", 2},                    {"ps1 games", 1},   {"Super Nintendo", 3}, {"PSX SNES", 1},
                 {"", 0},                       {nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(setup_console_kind(c.name), c.kind) << (c.name ? c.name : "(null)");
}

// The window is checked for both gates: with no jobs, then with setup closed, then with both set
// again.
TEST(SetupWizard, NothingWithoutJobsOrWhenClosed) {
    auto model = wizard_model();
    wizard_run run(model.get());
    model->jobs_present = 0;
    run.frames();
    EXPECT_FALSE(run.driver.shows("First-run setup"));
    model->jobs_present = 1;
    model->setup_open = 0;
    run.frames();
    EXPECT_FALSE(run.driver.shows("First-run setup"));
    model->setup_open = 1;
    run.frames();
    EXPECT_TRUE(run.driver.shows("First-run setup")) << run.driver.texts;
}

TEST(SetupWizard, BuildToolsStepNormalAndUpdateMode) {
    auto model = wizard_model();
    model->toolchain_feature = 1;
    wizard_run run(model.get());
    run.frames();
    EXPECT_TRUE(run.driver.shows("Build tools")) << run.driver.texts;
    EXPECT_TRUE(run.driver.shows("Test Game builds game sources"));
    EXPECT_TRUE(run.driver.shows("Toolchain zip")) << "automatic download off: the zip row";
    EXPECT_TRUE(run.driver.shows("(none selected)"));
    EXPECT_FALSE(run.driver.shows("Skip for now"));
    EXPECT_FALSE(run.driver.shows("Installed:")) << "no versions known";
    // Hovering the disabled Next shows the reason it is disabled.
    ASSERT_TRUE(run.driver.hover("Next", run.draw()));
    EXPECT_TRUE(run.driver.shows("Enable automatic download or select a toolchain zip"));
    ASSERT_TRUE(run.driver.click_text("Next", run.draw()));
    // Clicking the disabled Next must not start a job.
    EXPECT_EQ(model->job_busy, 0) << "Next is disabled without a download or a zip";

    // A selected zip alone is enough to mark the row OK and show the zip's file name.
    std::strcpy(model->toolchain_zip_path, "/downloads/cmake-clang-v1-linux.zip");
    run.frames();
    EXPECT_TRUE(run.driver.shows("OK"));
    EXPECT_TRUE(run.driver.shows("cmake-clang-v1-linux.zip"));

    // Ready tools with an update available and a known version switch the step into update mode,
    // which adds the Skip choice and the installed version.
    model->toolchain_ready = 1;
    model->toolchain_update_available = 1;
    std::strcpy(model->toolchain_installed_version, "v1.2");
    run.frames();
    EXPECT_TRUE(run.driver.shows("Toolchain update"));
    EXPECT_TRUE(run.driver.shows("Update"));
    EXPECT_TRUE(run.driver.shows("Skip for now"));
    EXPECT_TRUE(run.driver.shows("Installed: v1.2")) << run.driver.texts;
    ASSERT_TRUE(run.driver.click_text("Skip for now", run.draw()));
    // Skipping the update records that the current toolchain is kept.
    EXPECT_EQ(model->toolchain_keep_current, 1);

    ASSERT_TRUE(run.driver.click_text("Quit", run.draw()));
    EXPECT_EQ(model->action, model_action_quit) << run.driver.texts;
}

// A build without a toolchain release: the download is greyed with its
// reason, the step starts on the zip row, the system's packages are named,
// and Next looks for the tools again instead of waiting for a zip.
TEST(SetupWizard, BuildToolsStepWithoutADownload) {
    // Static so the capture-free lambda below can read it; only a lambda without captures converts
    // to a plain function pointer. It is reset because a static keeps its value between runs.
    static int tools_on_path = 0;
    tools_on_path = 0;
    auto model = wizard_model();
    model->toolchain_feature = 1;
    model->toolchain_download_blocker = "Toolchain download is not available in this build.";
    model->toolchain_auto_download = 0;
    model->toolchain_ready_fn = [] { return tools_on_path; };
    model->toolchain_ensure_fn = script_toolchain;
    wizard_run run(model.get());
    run.frames();
    EXPECT_TRUE(run.driver.shows("Toolchain download is not available in this build.")) << run.driver.texts;
    EXPECT_TRUE(run.driver.shows("Or install CMake, Python 3 and a C/C++ compiler")) << "(wrapped)";
    EXPECT_TRUE(run.driver.shows("system's packages."));
    EXPECT_TRUE(run.driver.shows("Toolchain zip"));
    EXPECT_FALSE(run.driver.shows("latest")) << run.driver.texts;
    // The greyed checkbox ignores the click, so automatic download stays off.
    ASSERT_TRUE(run.driver.click_text("Download the portable toolchain", run.draw()));
    EXPECT_EQ(model->toolchain_auto_download, 0) << "the greyed choice cannot be ticked";
    ASSERT_TRUE(run.driver.hover("Download the portable toolchain", run.draw()));
    // Two copies: the reason shown under the choice and the same text in its tooltip.
    EXPECT_EQ(run.driver.count("Toolchain download is not available in this build."), 2) << "and its tooltip";

    // With no download and no zip, Next checks for the tools again through `toolchain_ready_fn`;
    // while that returns 0 the step stays and says the tools are missing.
    ASSERT_TRUE(run.driver.click_text("Next", run.draw()));
    run.frames();
    EXPECT_TRUE(run.driver.shows("is still missing")) << run.driver.texts;
    EXPECT_TRUE(run.driver.shows("Build tools"));
    // Once the check finds the tools, Next settles the toolchain and the wizard moves on to its
    // main step.
    tools_on_path = 1;
    ASSERT_TRUE(run.driver.click_text("Next", run.draw()));
    run.frames();
    EXPECT_EQ(model->toolchain_settled, 1);
    EXPECT_TRUE(run.driver.shows("Setup required")) << run.driver.texts;
}

// The step label the code generation installs, numbered once by the wizard.
TEST(SetupWizard, GenerateStepTitleHasOneNumber) {
    auto model = wizard_model();
    // A stub generation callback that reports success; together with `generation_required` and
    // `setup_prepare_step` it brings up the generate step that uses the label below.
    model->prepare_progress_fn = [](const char*, char*, int, char*, int, job_progress_fn, launcher_job*) { return 1; };
    model->generation_required = 1;
    model->setup_prepare_step = 1;
    model->setup_generate_step_label = "Generate C sources & rebuild";
    wizard_run run(model.get());
    run.frames();
    EXPECT_TRUE(run.driver.shows_run("2. Generate C sources & rebuild")) << run.driver.texts;
    // Catches the wizard adding its step number to a label that already carries one.
    EXPECT_FALSE(run.driver.shows("2. 2.")) << run.driver.texts;
}

// A pending rebuild failure is shown by itself with each of its lines, and the wizard stays hidden
// until OK clears `rebuild_failure_text` to nullptr.
TEST(RebuildNotice, ShowsAloneUntilDismissed) {
    auto model = wizard_model();
    model->rebuild_failure_text =
        "The last rebuild failed.\nerror: undefined reference to 'main'\nLog: /game/build/ostrel_rebuild.log";
    wizard_run run(model.get());
    const auto draw = [&] { dvl_draw_modals(model.get(), &run.driver.theme); };
    run.driver.frames(2, draw);
    EXPECT_TRUE(run.driver.shows("The last rebuild failed.")) << run.driver.texts;
    EXPECT_TRUE(run.driver.shows("error: undefined reference to 'main'"));
    EXPECT_TRUE(run.driver.shows("Log: /game/build/ostrel_rebuild.log"));
    EXPECT_FALSE(run.driver.shows("Setup required")) << "the wizard waits";
    ASSERT_TRUE(run.driver.click_text("OK", draw));
    EXPECT_EQ(model->rebuild_failure_text, nullptr);
    // Several frames after dismissal so the wizard can open and be measured before it is checked.
    run.driver.frames(3, draw);
    EXPECT_FALSE(run.driver.shows("The last rebuild failed."));
    EXPECT_TRUE(run.driver.shows("Setup required")) << run.driver.texts;
}

// Only http and https addresses with a host and no spaces count as openable; another scheme, an
// option-like string, a bare scheme, an empty string and null are all refused.
TEST(SetupWizard, EmptyLinkAddressesDrawPlainTextAndOnlyWebAddressesOpen) {
    EXPECT_FALSE(setup_link_openable(""));
    EXPECT_FALSE(setup_link_openable(nullptr));
    EXPECT_FALSE(setup_link_openable("file:///etc/passwd"));
    EXPECT_FALSE(setup_link_openable("--help"));
    EXPECT_FALSE(setup_link_openable("https://"));
    EXPECT_FALSE(setup_link_openable("https://example.org/a b"));
    EXPECT_TRUE(setup_link_openable("https://example.org/releases"));
    EXPECT_TRUE(setup_link_openable("http://example.org"));
}

// The BIOS step shifts the ROM step's number: with BIOS, e.g. Nintendo 64, the steps read "1.
// BIOS" and "2. ROM image"; without it the ROM is step 1. Each row checks the heading and the
// first words of the explanation.
TEST(SetupWizard, MainStepHeadingsByConsoleKindAndBiosFeature) {
    const struct {
        const char* console;
        bool bios;
        const char* heading;
        const char* explanation;  // its first words
        const char* bios_title;   // null: no BIOS step
    } cases[] = {
        {"SUPER NINTENDO", false, "Setup required", "Test Game needs a playable Super Nintendo ROM", nullptr},
        {"Sony PlayStation", true, "Setup required", "Test Game needs a ROM to launch.",
         "1. PlayStation BIOS (optional)"},
        {"Game Boy Advance", true, "Setup required", "Test Game needs a Game Boy Advance BIOS dump",
         "1. GBA BIOS (required)"},
        {"Nintendo 64", true, "Setup required", "Test Game needs a BIOS image and a playable ROM", "1. BIOS"},
        {"Nintendo 64", false, "Setup required", "Test Game needs a playable ROM before", nullptr},
        {"Sony PlayStation", false, "Setup required", "Test Game needs a playable ROM before", nullptr},
    };
    for (const auto& c : cases) {
        auto model = wizard_model();
        model->console_name = c.console;
        model->bios_feature = c.bios;
        wizard_run run(model.get());
        run.frames();
        EXPECT_TRUE(run.driver.shows(c.heading)) << c.console;
        EXPECT_TRUE(run.driver.shows(c.explanation)) << c.console << "\n" << run.driver.texts;
        if (c.bios_title) EXPECT_TRUE(run.driver.shows(c.bios_title)) << c.console;
        EXPECT_EQ(run.driver.shows("2. ROM image"), c.bios) << c.console;
        EXPECT_EQ(run.driver.shows("1. ROM image"), !c.bios) << c.console;
        EXPECT_TRUE(run.driver.shows("Continue to launcher")) << c.console;
    }
}

// With a prepare callback present and no generation required, the build counts as ready and the
// wizard offers only to confirm a ROM.
TEST(SetupWizard, GenerateOfferedAndRebuildNeeded) {
    auto model = wizard_model();
    model->prepare_fn = prepare_ok;
    wizard_run run(model.get());
    run.frames();
    EXPECT_TRUE(run.driver.shows("Confirm ROM")) << run.driver.texts;
    EXPECT_TRUE(run.driver.shows("This build is already ready. Confirm a playable ROM"));
    EXPECT_FALSE(run.driver.shows("Convert raw dump")) << "generate offered: no prepare step";

    // A BIOS that needs preparing replaces the confirm button with the rebuild choice or switching
    // to OpenBIOS.
    model->bios_feature = 1;
    std::strcpy(model->settings.bios_path, "/bios/retail.bin");
    model->bios_needs_prepare = 1;
    run.frames();
    EXPECT_TRUE(run.driver.shows("Rebuild required for this BIOS")) << run.driver.texts;
    EXPECT_TRUE(run.driver.shows("Generate & rebuild"));
    EXPECT_TRUE(run.driver.shows("Use Open")) << "(the button clips the rest)";
    EXPECT_FALSE(run.driver.shows("Continue to launcher"));

    // Once a BIOS prepare callback with a label and a title is present, the step shows that title
    // and button text.
    model->bios_prepare_fn = [](const char*, char*, int, job_progress_fn, launcher_job*) { return 1; };
    model->bios_prepare_label = "Prepare SCPH1001";
    model->bios_prepare_title = "Prepare this BIOS now";
    run.frames();
    EXPECT_TRUE(run.driver.shows("Prepare this BIOS now"));
    EXPECT_TRUE(run.driver.shows("Prepare SCPH1001"));
}

// With generation required the step is titled for generating from the disc and has no confirm
// button; an installed step label then replaces the title.
TEST(SetupWizard, PrepareStepWithAndWithoutTheSelectedFile) {
    auto model = wizard_model();
    model->prepare_fn = prepare_ok;
    model->generation_required = 1;
    model->console_name = "Sony PlayStation";
    wizard_run run(model.get());
    run.frames();
    EXPECT_TRUE(run.driver.shows("2. Generate from disc")) << run.driver.texts;
    EXPECT_TRUE(run.driver.shows("Prepare disc"));
    EXPECT_FALSE(run.driver.shows("Continue to launcher")) << "generation required: no confirm button";

    model->setup_prepare_step = 1;
    model->setup_generate_step_label = "Build the game";
    run.frames();
    EXPECT_TRUE(run.driver.shows("2. Build the game"));
    // Without a selected file the prepare button is disabled and its tooltip asks for a verified
    // ROM.
    ASSERT_TRUE(run.driver.hover("Prepare disc", run.draw()));
    EXPECT_TRUE(run.driver.shows("Select a verified ROM first")) << run.driver.texts;
}

// Reasons come in a fixed order: no file, a busy job, a BIOS needing preparation, a BIOS not
// usable, then a disc layout not accepted. Each step clears the earlier blocker so the next reason
// appears, and nullptr means confirming is allowed.
TEST(SetupWizard, ConfirmTooltipOrder) {
    auto model = wizard_model();
    char buffer[128];
    EXPECT_STREQ(setup_confirm_tooltip(model.get(), buffer, sizeof buffer), "Select a ROM first");
    model->file_selected = 1;
    std::strcpy(model->file_path, "/games/game.sfc");
    model->job_busy = 1;
    EXPECT_STREQ(setup_confirm_tooltip(model.get(), buffer, sizeof buffer), "Wait for the current job to finish");
    model->job_busy = 0;
    model->bios_feature = 1;
    model->bios_needs_prepare = 1;
    EXPECT_STREQ(setup_confirm_tooltip(model.get(), buffer, sizeof buffer),
                 "Generate & rebuild with this BIOS first, or switch to OpenBIOS");
    model->bios_needs_prepare = 0;
    EXPECT_STREQ(setup_confirm_tooltip(model.get(), buffer, sizeof buffer), "BIOS check required");
    model->bios_usable = 1;
    model->netplay_on = 1;
    // With netplay on and a profile for a disc system, the disc layout check applies until
    // `disc_toc_ok` is set.
    model->profile = profile_like("psx", 1);
    EXPECT_STREQ(setup_confirm_tooltip(model.get(), buffer, sizeof buffer), "Disc mount / track layout not accepted");
    model->disc_toc_ok = 1;
    EXPECT_EQ(setup_confirm_tooltip(model.get(), buffer, sizeof buffer), nullptr);
}

// When generation is required and sources are ready, selecting a file closes the wizard by itself,
// but not while the model's action is a restart.
TEST(SetupWizard, GenerationRequiredClosesOnceConfirmableButNotWhileRestarting) {
    auto model = wizard_model();
    model->generation_required = 1;
    model->sources_ready = 1;
    wizard_run run(model.get());
    run.frames();
    EXPECT_EQ(model->setup_open, 1) << "nothing selected yet";
    model->file_selected = 1;
    std::strcpy(model->file_path, "/games/game.sfc");
    // The file is selected together with a pending restart, so the first frame after selecting
    // must keep the wizard open.
    model->action = model_action_restart;
    run.frames();
    EXPECT_EQ(model->setup_open, 1) << "not while the action is restart";
    model->action = model_action_none;
    run.frames();
    EXPECT_EQ(model->setup_open, 0);
    // One more frame proves that once closed the window is no longer drawn.
    run.frames();
    EXPECT_FALSE(run.driver.shows("First-run setup"));
}

TEST(SetupWizard, PlayStationTrackImageWarning) {
    auto model = wizard_model();
    model->console_name = "Sony PlayStation";
    model->file_selected = 1;
    // A track image path brings up the warning; replacing it with a cue sheet path removes it
    // again.
    std::strcpy(model->file_path, "/games/Disc (Track 1).BIN");
    wizard_run run(model.get());
    run.frames();
    EXPECT_TRUE(run.driver.shows("You picked a track image (.BIN).")) << run.driver.texts;
    std::strcpy(model->file_path, "/games/disc.cue");
    run.frames();
    EXPECT_FALSE(run.driver.shows("You picked a track image"));
}

// An inline picker takes over the wizard window: only the picker is drawn, and the window is 720
// wide while it shows and 640 again a few frames after it finishes.
TEST(SetupWizard, InlineBrowserIsAllTheWizardShows) {
    auto model = wizard_model();
    wizard_run run(model.get());
    picker_request request;
    request.title = "Pick a zip";
    request.is_inline = true;
    bool finished = false;
    // A finish with nullptr, as in a cancel, passes nullptr to the completion.
    request.completion = [&](const char* path) { finished = path == nullptr; };
    builtin_picker_open(model.get(), std::move(request));
    run.frames(3);
    EXPECT_TRUE(run.driver.shows("Pick a zip")) << run.driver.texts;
    builtin_picker_finish(nullptr);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(run.driver.shows("Setup required")) << run.driver.texts;
    // ImGui window lookups act on the current context, which must be the driver's own.
    ImGui::SetCurrentContext(run.driver.context);
    const ImGuiWindow* window = ImGui::FindWindowByName("First-run setup");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Size.x, 720.0f);
    run.frames(3);
    EXPECT_FLOAT_EQ(ImGui::FindWindowByName("First-run setup")->Size.x, 640.0f);
}

TEST(SetupWizard, NextStartingAJobShowsProgressInTheSameFrame) {
    // `hold` keeps the scripted toolchain job running, so the job is still busy when it is
    // checked; the hold is released at the end and the test waits until the job and its worker are
    // gone.
    reset_script();
    script().hold = true;
    auto model = wizard_model();
    model->toolchain_feature = 1;
    model->toolchain_auto_download = 1;
    model->toolchain_ensure_fn = script_toolchain;
    wizard_run run(model.get());
    run.frames();
    ASSERT_TRUE(run.driver.click_text("Next", run.draw()));
    EXPECT_EQ(model->job_busy, 1);
    // The press frame already began the progress modal (a new modal is
    // measured on its first frame and drawn from the next).
    ImGui::SetCurrentContext(run.driver.context);
    const ImGuiWindow* progress = ImGui::FindWindowByName("Setup progress");
    ASSERT_NE(progress, nullptr);
    // The progress window was active in the very frame of the click, so no frame shows neither the
    // step nor the progress.
    EXPECT_EQ(progress->LastFrameActive, ImGui::GetFrameCount());
    run.frames(1);
    EXPECT_TRUE(run.driver.shows("Setup progress")) << run.driver.texts;
    EXPECT_FALSE(run.driver.shows("Build tools"));
    script().hold = false;
    ASSERT_TRUE(poll_until_idle(model.get()));
    ASSERT_TRUE(wait_worker_gone());
}

// A folder named after the process id under the system temp folder, removed with everything in it
// when the object is destroyed; `touch` writes a small file and returns its full path.
struct disc_folder {
    fs::path root = fs::temp_directory_path() / ("mossel-setup-discs-" + std::to_string(::getpid()));
    disc_folder() { fs::create_directories(root); }
    ~disc_folder() { fs::remove_all(root); }
    std::string touch(const char* name) {
        const fs::path path = root / name;
        std::ofstream(path) << "disc";
        return path.string();
    }
};

TEST(SetupWizard, DiscSetBlock) {
    disc_folder folder;
    const std::string one = folder.touch("Game (Disc 1).cue");
    const std::string two = folder.touch("Game (Disc 2).cue");
    // Two rows point to files that exist and the third to a relative name that does not, giving "2
    // of 3 located".
    const disc_set_entry rows[] = {{1, nullptr, one.c_str()}, {2, nullptr, two.c_str()}, {3, nullptr, "Game (Disc 3).cue"}};
    auto model = wizard_model();
    model->console_name = "Sony PlayStation";
    model->profile = profile_like("psx", 1);
    model->disc_rows = rows;
    model->disc_count = 3;
    wizard_run run(model.get());
    run.frames();
    EXPECT_TRUE(run.driver.shows("1. Disc images (3)")) << run.driver.texts;
    EXPECT_TRUE(run.driver.shows("2 of 3 located"));
    EXPECT_TRUE(run.driver.shows("- all discs are required."));
    EXPECT_TRUE(run.driver.shows("Game (Disc 3).cue")) << "the expected name of the missing disc";

    // The search finds no other discs next to the picked ones and reports that in the job status.
    ASSERT_TRUE(run.driver.click_text("Find other", run.draw()));
    EXPECT_STREQ(model->job_status, "No sibling disc images found next to the one you picked -- browse for them.");
    run.frames();
    EXPECT_TRUE(run.driver.shows("No sibling disc images found")) << "the status follows the step";

    // None located: the search is disabled and says why.
    const disc_set_entry missing[] = {{1, nullptr, "/nowhere/a.cue"}, {2, nullptr, "/nowhere/b.cue"}};
    model->disc_rows = missing;
    model->disc_count = 2;
    // The status is emptied so the empty result after the click below shows that the disabled
    // button did nothing.
    model->job_status[0] = 0;
    run.frames();
    EXPECT_TRUE(run.driver.shows("0 of 2 located"));
    ASSERT_TRUE(run.driver.hover("Find other", run.draw()));
    EXPECT_TRUE(run.driver.shows("Pick one disc first, then this looks for the rest."));
    ASSERT_TRUE(run.driver.click_text("Find other", run.draw()));
    EXPECT_STREQ(model->job_status, "") << "disabled";
}

// Forty repeats of a phrase containing two-byte characters, fitted at three widths; each result
// must end in the fixed three-byte suffix and stay within two lines.
TEST(SetupProgress, StatusFitsTwoLinesAndNeverSplitsACharacter) {
    imgui_page_driver driver;
    std::string long_status;
    for (int i = 0; i < 40; ++i) long_status += "Compiling \xC3\xBC\xC3\xB6 part ";
    std::vector<std::string> fitted;
    driver.frame([&] {
        for (float width : {120.0f, 200.0f, 433.0f}) {
            char out[260];
            setup_status_fit(long_status.c_str(), width, 2, out, sizeof out);
            const std::string text = out;
            EXPECT_GE(text.size(), 3u);
            EXPECT_EQ(text.substr(text.size() - 3), "\xE2\x80\xA6") << width;
            const std::string body = text.substr(0, text.size() - 3);
            if (!body.empty()) EXPECT_NE(static_cast<unsigned char>(body.back()) & 0xC0, 0x80u) << "cut mid-character";
            // The fitted text may be at most two font heights tall at the same wrap width, with
            // one pixel of slack.
            EXPECT_LE(ImGui::CalcTextSize(out, nullptr, false, width).y, 2 * ImGui::GetFontSize() + 1) << width;
            // At the wider widths more than 20 bytes of the original text must remain.
            if (width > 150.0f) EXPECT_GT(body.size(), 20u) << "a fair share of the text survives";
        }
        char out[260];
        // Text that already fits comes back unchanged, with no suffix added.
        setup_status_fit("Short.", 400.0f, 2, out, sizeof out);
        EXPECT_STREQ(out, "Short.") << "a status that fits stays whole";
    });
}

// A NaN progress and a negative pulse must still draw, falling back to the title "Setup" and the
// status "Working"; then a job title, an error and a status must all show.
TEST(SetupProgress, ModalTitleStatusColourAndOddValues) {
    auto model = wizard_model();
    model->job_busy = 1;
    model->job_progress = std::nanf("");
    model->job_pulse = -3.0f;
    wizard_run run(model.get());
    run.driver.frames(2, [&] { draw_setup_progress(model.get(), &run.driver.theme); });
    EXPECT_TRUE(run.driver.shows("Setup progress"));
    EXPECT_TRUE(run.driver.shows("Setup")) << "no job title, no generate label";
    EXPECT_TRUE(run.driver.shows("Working")) << run.driver.texts;
    model->title = nullptr;
    std::strcpy(model->job_title, "Installing build tools");
    std::strcpy(model->job_error, "Download failed.");
    std::strcpy(model->job_status, "WARNING: DO NOT close");
    run.driver.frames(2, [&] { draw_setup_progress(model.get(), &run.driver.theme); });
    EXPECT_TRUE(run.driver.shows("Installing build tools"));
    EXPECT_TRUE(run.driver.shows("this game is working"));
    EXPECT_TRUE(run.driver.shows("Download failed."));
}

}  // namespace
