// A whole launcher frame drawn headless: the footer's left side, the lobby
// footers, the lobby room's label and the launcher's own modals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/core/play/launch_prep.h"
#include "launcher/shell/frame/frame_draw.h"
#include "launcher/shell/frame/lobby_footer.h"
#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/frame/frame_draw.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/fake_mod_provider.h"
#include "tests/support/imgui_page_driver.h"

namespace {

// Pairs an ImGui page driver of the given width with a fresh test model; draw() wraps one full
// dvl_draw_frame call so frames and click can replay the launcher frame as often as needed.
struct frame_fixture {
    imgui_page_driver driver;
    std::unique_ptr<launcher_model> model = make_test_model();
    explicit frame_fixture(float width = 1100.0f) : driver(width, 880.0f) {}
    std::function<void()> draw() {
        return [this] {
            // The display size is read from ImGui's IO on every frame, so the width given to the
            // fixture is the width the layout sees.
            dvl_draw_frame(model.get(), &driver.theme, ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);
        };
    }
    void frames(int n) { driver.frames(n, draw()); }
    // Clicks default to the main launcher window; a modal's title is passed to click inside that
    // modal.
    bool click(const char* label, const char* window = "##launcher") { return driver.click(label, draw(), window); }
    bool shows(const char* text) const { return driver.shows(text); }
};

TEST(FrameFooter, SkipLauncherCheckboxAsksBeforeSkipping) {
    frame_fixture f;
    f.frames(2);
    EXPECT_TRUE(f.shows("Skip launcher on boot")) << f.driver.texts;
    // Ticking the box only raises skip_launcher_prompt; the setting changes when the modal is
    // confirmed.
    ASSERT_TRUE(f.click("Skip launcher on boot"));
    EXPECT_EQ(f.model->skip_launcher_prompt, 1);
    EXPECT_EQ(f.model->settings.skip_launcher, 0) << "not before the player confirms";
    f.frames(1);
    EXPECT_TRUE(f.shows("Skip the launcher on boot?")) << f.driver.texts;
    // The prompt quotes the config.ini entry alongside its question.
    EXPECT_TRUE(f.shows("\"SkipLauncher = 0\" in config.ini")) << f.driver.texts;
    ASSERT_TRUE(f.click("Skip on Boot", "Skip the launcher on boot?"));
    EXPECT_EQ(f.model->settings.skip_launcher, 1);
    f.frames(1);
    EXPECT_FALSE(f.shows("Skip the launcher on boot?"));

    // Unticking needs no prompt; the box is only on the dashboard.
    ASSERT_TRUE(f.click("Skip launcher on boot"));
    EXPECT_EQ(f.model->settings.skip_launcher, 0);
    EXPECT_EQ(f.model->skip_launcher_prompt, 0);
    f.model->view = launcher_view_credits;
    f.frames(1);
    EXPECT_FALSE(f.shows("Skip launcher on boot"));
}

TEST(FrameFooter, RestoreDefaultsOnTheSettingsPageAsksFirst) {
    frame_fixture f;
    f.model->view = launcher_view_settings;
    f.frames(2);
    // Without has_defaults the button is not drawn at all; only a prefix is checked since labels
    // may be cut at this width.
    EXPECT_FALSE(f.shows("Restore De")) << "no defaults to restore";

    f.model->has_defaults = 1;
    // defaults differ from settings only in volume, 40 against 90, so the volume shows whether a
    // restore happened.
    f.model->defaults = f.model->settings;
    f.model->defaults.volume = 40;
    f.model->settings.volume = 90;
    f.frames(1);
    ASSERT_TRUE(f.shows("Restore De")) << f.driver.texts;
    ASSERT_TRUE(f.click("Restore Defaults"));
    f.frames(1);
    EXPECT_TRUE(f.shows("Restore default settings?"));
    EXPECT_TRUE(f.shows("save states")) << f.driver.texts;
    ASSERT_TRUE(f.click("Cancel", "Restore default settings?"));
    EXPECT_EQ(f.model->settings.volume, 90);
    f.frames(1);
    EXPECT_FALSE(f.shows("Restore default settings?"));

    ASSERT_TRUE(f.click("Restore Defaults"));
    f.frames(1);
    // Confirming copies the defaults back, so volume returns to 40, and the prompt flag is
    // cleared.
    ASSERT_TRUE(f.click("Restore Defaults", "Restore default settings?"));
    EXPECT_EQ(f.model->settings.volume, 40);
    EXPECT_EQ(f.model->restore_defaults_prompt, 0);
}

TEST(FrameModals, FmvPromptsShowTheirTextsAndCancel) {
    frame_fixture f;
    f.model->fmv_optimize_prompt = 1;
    // Setting the flag alone is enough for the frame to open the modal.
    f.frames(2);
    EXPECT_TRUE(f.shows("Optimize FMV Playback?")) << f.driver.texts;
    EXPECT_TRUE(f.shows("Start training"));
    EXPECT_TRUE(f.shows("Digests must still match."));
    ASSERT_TRUE(f.click("Cancel", "Optimize FMV Playback?"));
    // Cancel clears fmv_optimize_prompt itself, and the next frame confirms the popup is gone.
    EXPECT_EQ(f.model->fmv_optimize_prompt, 0);
    f.frames(1);
    EXPECT_FALSE(f.shows("Optimize FMV Playback?"));

    f.model->fmv_timing_prompt = 1;
    f.frames(2);
    EXPECT_TRUE(f.shows("Apply FMV Timing Opt?"));
    EXPECT_TRUE(f.shows("Generate & re")) << f.driver.texts;  // the stand-in font is wide: labels are cut
    f.model->fmv_timing_prompt = 0;  // cleared elsewhere: the popup closes itself
    f.frames(2);
    EXPECT_FALSE(f.shows("Apply FMV Timing Opt?"));
}

TEST(FrameModals, NoModalOnTheFramePlayArmedAPreparation) {
    frame_fixture f;
    fake_mod_provider provider(true, true, true);
    provider.apply_result = 0;  // PLAY arms a preparation
    f.model->mods = &provider.table;
    f.model->file_selected = 1;
    std::snprintf(f.model->file_path, sizeof f.model->file_path, "%s", "/games/game.sfc");
    prep_job job;
    // launcher_prep_job is a global the frame reads; it points at this local job here and is reset
    // to null before the test ends.
    launcher_prep_job = &job;
    f.frames(2);
    // The pending skip prompt would open a modal, but none is shown on the frame where PLAY armed
    // the preparation.
    f.model->skip_launcher_prompt = 1;
    ASSERT_TRUE(f.click("##play"));
    EXPECT_TRUE(job.running) << "PLAY armed a preparation";
    EXPECT_FALSE(f.shows("Skip the launcher on boot?")) << f.driver.texts;

    job.running = false;  // the preparation ended: modals are back
    job.spawn_pending = false;
    f.frames(2);
    // With running and spawn_pending both cleared, the still-pending skip prompt opens again.
    EXPECT_TRUE(f.shows("Skip the launcher on boot?")) << f.driver.texts;
    launcher_prep_job = nullptr;
}

TEST(FrameFooter, PlayWithABiosToPrepareOpensItsPrompt) {
    frame_fixture f;
    f.model->bios_feature = 1;
    f.model->bios_usable = 1;
    // A usable BIOS that still needs preparing makes PLAY open bios_prepare_prompt instead of
    // launching.
    f.model->bios_needs_prepare = 1;
    f.model->file_selected = 1;
    std::snprintf(f.model->file_path, sizeof f.model->file_path, "%s", "/games/game.sfc");
    std::snprintf(f.model->settings.bios_path, sizeof f.model->settings.bios_path, "%s", "bios.bin");
    f.frames(2);
    ASSERT_TRUE(f.click("##play"));
    EXPECT_EQ(f.model->bios_prepare_prompt, 1);
    EXPECT_EQ(f.model->action, model_action_none) << "no launch before the BIOS is prepared";
}

// Values returned by the netplay provider stubs below; tests set them to drive the automatch
// state.
int automatch_available = 0, automatch_state = 0, queue_waiting = 0, queue_seconds = 0;
int available(void*) { return automatch_available; }
int state(void*) { return automatch_state; }
int waiting(void*) { return queue_waiting; }
int seconds(void*) { return queue_seconds; }

// The label as drawn: its lightning bolt is an emoji glyph once a font with
// emoji has been built.
std::string encoded(const char* label) {
    char text[64];
    // Labels are compared after emoji_encode_text, the form in which the footer draws them.
    emoji_encode_text(label, text, sizeof text);
    return text;
}

TEST(LobbyFooter, AutomatchLabelsHoverTextsAndEnabling) {
    auto model = make_test_model();
    netplay_provider np{};
    model->netplay = &np;
    model->netplay_on = 1;
    // With netplay on but no automatch callbacks, the button stays disabled with the no-support
    // hover.
    automatch_view a = dvl_automatch_view(model.get());
    EXPECT_STREQ(a.hover, "This build has no automatch support yet");
    EXPECT_EQ(a.label, encoded("\xe2\x9a\xa1 Automatch"));
    EXPECT_FALSE(a.enabled);

    np.np_automatch_available = available;
    np.np_automatch_state = state;
    np.np_queue_waiting = waiting;
    np.np_queue_seconds = seconds;
    // State 0 offers to queue when available, state 1 shows a m:ss timer with a hover that depends
    // on whether others wait, and states 2 and 3 disable the button; 75 seconds shows as 1:15 and
    // a negative time as 0:00.
    const struct {
        int available, state, waiting, seconds;
        bool enabled;
        const char* label;
        const char* hover;
    } cases[] = {
        {0, 0, 0, 0, false, "\xe2\x9a\xa1 Automatch", "This lobby server does not offer automatch"},
        {1, 0, 0, 0, true, "\xe2\x9a\xa1 Automatch", "Queue for a match against anyone else waiting"},
        {1, 1, 0, 75, true, "\xe2\x9a\xa1 Queued 1:15", "Nobody else is waiting yet - click to leave"},
        {1, 1, 3, 5, true, "\xe2\x9a\xa1 Queued 0:05", "Others are waiting in this queue - click to leave"},
        {1, 2, 3, 5, false, "\xe2\x9a\xa1 Automatch", "Answer the match offer to continue"},
        {1, 3, 0, 0, false, "\xe2\x9a\xa1 Automatch", "Answer the match offer to continue"},
        {1, 1, 0, -9, true, "\xe2\x9a\xa1 Queued 0:00", "Nobody else is waiting yet - click to leave"},
    };
    for (const auto& c : cases) {
        automatch_available = c.available;
        automatch_state = c.state;
        queue_waiting = c.waiting;
        queue_seconds = c.seconds;
        a = dvl_automatch_view(model.get());
        EXPECT_EQ(a.enabled, c.enabled) << c.label;
        EXPECT_EQ(a.label, encoded(c.label));
        EXPECT_STREQ(a.hover, c.hover);
    }
    model->netplay_on = 0;
    EXPECT_STREQ(dvl_automatch_view(model.get()).hover, "This build has no automatch support yet")
        << "the provider is asked only with netplay on";
}

TEST(LobbyFooter, WideRowOrOneActionsMenuBelow708) {
    // The footer's own width decides: the window's padding takes its share.
    launcher_theme theme;
    launcher_theme_default(&theme);
    // edge is the window width at which the footer's own width reaches lobby_footer_compact_below;
    // the four widths cover wide, exactly at the edge, one below it and narrow.
    const float edge = lobby_footer_compact_below + 2.0f * theme.layout_size[3];
    for (const float width : {1100.0f, edge, edge - 1.0f, 600.0f}) {
        frame_fixture f(width);
        f.model->view = launcher_view_lobby_browser;
        f.frames(2);
        const bool compact = width < edge;
        EXPECT_EQ(f.shows("Actions"), compact) << width << "\n" << f.driver.texts;
        EXPECT_EQ(f.shows("Network Set"), !compact) << width << "\n" << f.driver.texts;
        EXPECT_EQ(f.shows("Refresh"), !compact) << width;
        EXPECT_FALSE(f.shows("PLAY")) << "the lobby browser's footer has no PLAY";
        // Only the compact layout has the Actions menu, so the wide widths end their checks here.
        if (!compact) continue;
        ASSERT_TRUE(f.click("Actions##np_footer"));
        f.frames(1);
        for (const char* item : {"Host Lobby", "Network Settings", "Refresh", "Automatch"})
            EXPECT_TRUE(f.shows(item)) << item << "\n" << f.driver.texts;
        // In LAN mode the menu offers Join Direct, which closes the menu.
        f.model->netplay_page.browse_mode = 1;
        f.frames(1);
        EXPECT_TRUE(f.shows("Join Direct"));
        // Join Direct is found in the footer's scroll window; choosing it sets join_direct_open,
        // and on the next frame the menu items are gone.
        ASSERT_TRUE(f.click("Join Direct", "##np_footer_scroll"));
        EXPECT_EQ(f.model->netplay_page.join_direct_open, 1);
        f.frames(1);
        EXPECT_FALSE(f.shows("Host Lobby"));
    }
}

TEST(LobbyFooter, PlayerNameButtonDrawsItsLabelThroughTheEmojiGlyphs) {
    // A name is outside text: a private-use code point in it must not pose
    // as one of the launcher's emoji glyphs, so the label loses it.
    frame_fixture f;
    f.model->netplay_on = 1;
    f.model->view = launcher_view_lobby_browser;
    f.frames(2);
    EXPECT_TRUE(f.shows("Set player name")) << f.driver.texts;
    // The label drawn for this name is "AnaBo", and a set name replaces the placeholder text.
    std::snprintf(f.model->settings.player_name, sizeof f.model->settings.player_name, "%s", "Ana\xEE\x80\x80" "Bo");
    f.frames(2);
    EXPECT_TRUE(f.shows("AnaBo")) << f.driver.texts;
    EXPECT_FALSE(f.shows("Set player name"));
}

TEST(LobbyFooter, JoinDirectInLanModeAndWaitingCountWhileQueued) {
    frame_fixture f;
    netplay_provider np{};
    np.np_automatch_available = available;
    np.np_automatch_state = state;
    np.np_queue_waiting = waiting;
    np.np_queue_seconds = seconds;
    automatch_available = 1;
    automatch_state = 1;
    queue_waiting = 4;
    // 61 seconds shows as 1:01, and while queued the footer also shows how many others are
    // waiting.
    queue_seconds = 61;
    f.model->netplay = &np;
    f.model->netplay_on = 1;
    f.model->view = launcher_view_lobby_browser;
    f.frames(2);
    EXPECT_TRUE(f.shows("Queued 1:01")) << f.driver.texts;
    EXPECT_TRUE(f.shows("4 waiting"));
    // LAN browse mode swaps the queued automatch status for Join Direct.
    f.model->netplay_page.browse_mode = 1;
    f.frames(1);
    EXPECT_TRUE(f.shows("Join Direct"));
    EXPECT_FALSE(f.shows("Queued"));
    ASSERT_TRUE(f.click("Join Direct"));
    EXPECT_EQ(f.model->netplay_page.join_direct_open, 1);
}

// One feature row served by the stub provider: its name, enabled flag and engine-feature flag.
struct feature_row {
    const char* name;
    int enabled, engine;
};
std::vector<feature_row> lobby_feature_rows;
int32_t lobby_feature_count(void*) { return int32_t(lobby_feature_rows.size()); }
// Out-of-range indexes return 0; otherwise the output is zeroed, filled from the row, and 1 is
// returned.
int32_t lobby_feature_get(void*, int32_t i, mod_feature_info* out) {
    if (i < 0 || size_t(i) >= lobby_feature_rows.size()) return 0;
    *out = mod_feature_info{};
    std::snprintf(out->name, sizeof out->name, "%s", lobby_feature_rows[size_t(i)].name);
    out->enabled = lobby_feature_rows[size_t(i)].enabled;
    out->engine_feature = lobby_feature_rows[size_t(i)].engine;
    return 1;
}

TEST(LobbyRoomLabel, NamesTheEnabledListedFeatures) {
    auto model = make_test_model();
    char text[192];
    // Without a mods provider the label is plain LOBBY and the function returns -1.
    EXPECT_EQ(dvl_lobby_mods_label(model.get(), text, sizeof text), -1);
    EXPECT_STREQ(text, "LOBBY");

    mod_provider provider{};
    provider.provider_feature_count = lobby_feature_count;
    provider.provider_feature_get = lobby_feature_get;
    model->mods = &provider;
    // Only enabled features are named: the first one is shown and the rest counted as "+N more";
    // with hide_engine_features set, engine features are skipped, so Music becomes the first and
    // only one.
    const struct {
        std::vector<feature_row> rows;
        uint32_t hide_engine;
        const char* label;
    } cases[] = {
        {{}, 0, "Mods: vanilla match"},
        {{{"Widescreen", 0, 0}}, 0, "Mods: vanilla match"},
        {{{"Widescreen", 1, 0}}, 0, "Mods: Widescreen"},
        {{{"Off", 0, 0}, {"Widescreen", 1, 0}, {"Music", 1, 0}, {"Text", 1, 0}}, 0, "Mods: Widescreen +2 more"},
        {{{"Engine", 1, 1}, {"Music", 1, 0}}, 0, "Mods: Engine +1 more"},
        {{{"Engine", 1, 1}, {"Music", 1, 0}}, 1, "Mods: Music"},
    };
    for (const auto& c : cases) {
        lobby_feature_rows = c.rows;
        provider.hide_engine_features = c.hide_engine;
        dvl_lobby_mods_label(model.get(), text, sizeof text);
        EXPECT_STREQ(text, c.label);
    }
    // A provider name without its terminator is cut, never read past.
    lobby_feature_rows = {{"x", 1, 0}};
    // This getter fills the name to its full size with no terminator, so the label holds "Mods: "
    // plus sizeof(name) - 1 bytes of it.
    provider.provider_feature_get = [](void*, int32_t, mod_feature_info* out) -> int32_t {
        *out = mod_feature_info{};
        std::memset(out->name, 'n', sizeof out->name);
        out->enabled = 1;
        return 1;
    };
    dvl_lobby_mods_label(model.get(), text, sizeof text);
    EXPECT_EQ(std::strlen(text), std::strlen("Mods: ") + sizeof(mod_feature_info{}.name) - 1);

    // The header of view 7 shows it.
    frame_fixture f;
    lobby_feature_rows = {{"Widescreen", 1, 0}};
    provider.provider_feature_get = lobby_feature_get;
    f.model->mods = &provider;
    f.model->view = launcher_view_lobby_room;
    f.frames(2);
    EXPECT_TRUE(f.shows("Mods: Widescreen")) << f.driver.texts;
    // lobby_feature_rows is global, so it is cleared to keep later tests from seeing these rows.
    lobby_feature_rows.clear();
}

}  // namespace
