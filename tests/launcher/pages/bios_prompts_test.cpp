// The two BIOS questions: what they show for each model state, when the
// rebuild button is offered, and what each button does to the model.
#include "launcher/pages/bios/bios_prompts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "launcher/core/jobs/launcher_jobs.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/imgui_page_driver.h"

namespace {

// Always succeeds; only whether prepare_fn is set decides the button's state.
int fake_prepare(const char*, char*, int, char*, int) { return 1; }
int fake_bios_prepare(const char*, char*, int, job_progress_fn, launcher_job*) { return 1; }
// Reports that no thread was started, so a job a button starts goes no further.
bool no_thread(void (*)(launcher_job*), launcher_job*) { return false; }

// Jobs the buttons start never get a thread: the prompt's part ends at the start.
struct no_job_threads {
    // Captures the current starter at construction and restores it in the destructor, so tests
    // that run afterwards get the real starter.
    launcher_job_thread_starter saved = launcher_job_start_thread;
    no_job_threads() { launcher_job_start_thread = no_thread; }
    ~no_job_threads() { launcher_job_start_thread = saved; }
};

struct bios_prompt_fixture : ::testing::Test {
    imgui_page_driver driver;
    std::unique_ptr<launcher_model> model = make_test_model();
    bios_prompt_fixture() { model->no_cfg_files = 1; }
    // Both modals are drawn every frame; each shows only while its flag is set.
    void draw() {
        draw_switch_bios_modal(model.get(), &driver.theme);
        draw_bios_not_ready_modal(model.get(), &driver.theme);
    }
    std::function<void()> drawer() {
        return [this] { draw(); };
    }
};

TEST_F(bios_prompt_fixture, NothingWithoutTheFlags) {
    driver.frames(2, drawer());
    EXPECT_FALSE(driver.shows("Switch BIOS?"));
    EXPECT_FALSE(driver.shows("BIOS not ready to Play"));
}

TEST_F(bios_prompt_fixture, SwitchPromptShowsThePendingChoiceAndTheMessage) {
    model->bios_switch_prompt = 1;
    std::strcpy(model->bios_pending_path, "/bios/SCPH1001.BIN");
    std::strcpy(model->bios_message, "Needs a rebuild.");
    driver.frames(2, drawer());
    EXPECT_TRUE(driver.shows("Switch BIOS?")) << driver.texts;
    EXPECT_TRUE(driver.shows("This retail BIOS is not compiled")) << "wrapped: its first words";
    EXPECT_TRUE(driver.shows("Selected:"));
    EXPECT_TRUE(driver.shows("/bios/SCPH1001.BIN"));
    EXPECT_TRUE(driver.shows("Needs a rebuild."));
    EXPECT_TRUE(driver.shows("Generate & rebuild"));

    // An empty pending path is the built-in BIOS, shown as "Selected: OpenBIOS".
    model->bios_pending_path[0] = 0;
    driver.frame(drawer());
    EXPECT_TRUE(driver.shows("Selected: OpenBIOS"));
}

TEST(BiosPrompts, RebuildButtonAvailability) {
    const struct {
        bool file, callback, bios_prepare;
        bool enabled;
        const char* tooltip;  // while disabled
    } cases[] = {
        {false, true, false, false, "Select a disc image first"},
        {true, false, false, false, "Generate is unavailable (project/SDK not found)."},
        {true, true, false, true, nullptr},
        {false, false, true, true, nullptr},
    };
    // Held for the whole loop so every enabled click hits no_thread.
    const no_job_threads threads;
    for (const auto& c : cases) {
        // A fresh driver and model per case, so no popup or hover state carries over.
        imgui_page_driver fresh;
        auto m = make_test_model();
        m->no_cfg_files = 1;
        m->jobs_present = 1;
        m->bios_prepare_prompt = 1;
        std::strcpy(m->settings.bios_path, "/bios/retail.bin");
        if (c.file) {
            m->file_selected = 1;
            std::strcpy(m->file_path, "/games/disc.cue");
        }
        if (c.callback) m->prepare_fn = fake_prepare;
        if (c.bios_prepare) {
            m->bios_prepare_fn = fake_bios_prepare;
            m->bios_prepare_label = "Prepare SCPH1001";
        }
        const auto draw = [&] { draw_bios_not_ready_modal(m.get(), &fresh.theme); };
        fresh.frames(2, draw);
        const char* shown = c.bios_prepare ? "Prepare SCPH1001" : "Generate & rebuild";
        ASSERT_TRUE(fresh.shows(shown)) << fresh.texts;
        if (c.tooltip) {
            // Hovering the disabled button is what brings up its tooltip.
            ASSERT_TRUE(fresh.hover(shown, draw));
            EXPECT_TRUE(fresh.shows(c.tooltip)) << fresh.texts;
        }
        // A disabled button cannot start the job; an enabled one clears the prompt.
        ASSERT_TRUE(fresh.click_text(shown, draw));
        // A click on the disabled button must leave the prompt set; on an enabled one it clears
        // it.
        EXPECT_EQ(m->bios_prepare_prompt == 0, c.enabled) << shown;
    }
}

TEST_F(bios_prompt_fixture, SwitchUseOpenBiosDismissesThenSelectsTheBuiltInBios) {
    std::strcpy(model->settings.bios_path, "/bios/old.bin");
    std::strcpy(model->bios_pending_path, "/bios/new.bin");
    model->bios_switch_prompt = 1;
    driver.frames(2, drawer());
    // The third argument names the popup window the button lives in.
    ASSERT_TRUE(driver.click("Use OpenBIOS", drawer(), "Switch BIOS?"));
    EXPECT_EQ(model->bios_switch_prompt, 0);
    EXPECT_STREQ(model->bios_pending_path, "");
    // Both the pending choice and the current selection are emptied, and the empty path selects
    // the built-in BIOS.
    EXPECT_STREQ(model->settings.bios_path, "") << "OpenBIOS is the empty path";
    driver.frames(2, drawer());
    EXPECT_FALSE(driver.shows("Switch BIOS?")) << "the popup closes when the flag clears";
}

TEST_F(bios_prompt_fixture, NotReadyPromptButtons) {
    std::strcpy(model->settings.bios_path, "/bios/retail.bin");
    model->bios_prepare_prompt = 1;
    driver.frames(2, drawer());
    EXPECT_TRUE(driver.shows("Current selection:"));
    EXPECT_TRUE(driver.shows("/bios/retail.bin"));
    // Cancel clears only the prompt flag.
    ASSERT_TRUE(driver.click("Cancel", drawer(), "BIOS not ready to Play"));
    EXPECT_EQ(model->bios_prepare_prompt, 0);
    EXPECT_STREQ(model->settings.bios_path, "/bios/retail.bin") << "cancel keeps the selection";
    driver.frames(2, drawer());
    EXPECT_FALSE(driver.shows("BIOS not ready to Play"));

    model->bios_prepare_prompt = 1;
    driver.frames(2, drawer());
    // Reopened by setting the flag again; Use OpenBIOS here empties the selection as well as the
    // flag.
    ASSERT_TRUE(driver.click("Use OpenBIOS", drawer(), "BIOS not ready to Play"));
    EXPECT_EQ(model->bios_prepare_prompt, 0);
    EXPECT_STREQ(model->settings.bios_path, "");
}

}  // namespace
