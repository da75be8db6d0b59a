// The room's file buttons reach the real pickers, the room's modals step
// aside while the built-in file browser is open, and the host's Lobby Mods
// list follows the mods pages' listing rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/pages/mods/mod_page_services.h"
#include "launcher/shell/browser/builtin_browser.h"
#include "tests/launcher/netplay/netplay_page_fixture.h"
#include "tests/launcher/pickers/fake_dialogs.h"
#include "tests/support/fake_mod_provider.h"

namespace {

std::string picked;  // what the watched picker services were asked for

struct watched_pickers {
    mod_page_services saved = mod_services();
    watched_pickers() {
        picked.clear();
        mod_services().pick_resource = [](launcher_model*, const char* package, const char* feature,
                                          const mod_resource_info& resource) {
            picked += std::string("resource ") + package + "/" + feature + "/" + resource.id + ";";
        };
        mod_services().pick_missing_resources = [](launcher_model*, const char* package, const char* feature,
                                                   int first) {
            picked += std::string("missing ") + package + "/" + feature + " " + std::to_string(first) + ";";
        };
    }
    ~watched_pickers() { mod_services() = saved; }
};

// The built-in browser closed and the dialog fallback forgotten, for the
// pages tested after this one.
struct browser_closed_after {
    bool dialog_failed = picker_dialog_failed;
    ~browser_closed_after() {
        if (builtin_picker.open) builtin_picker_finish(nullptr);
        picker_dialog_failed = dialog_failed;
    }
};

}  // namespace

TEST(NetplayPickers, HostLobbyModsListFollowsTheListingRules) {
    watched_pickers watch;
    netplay_page_fixture f;
    fake_mod_provider mods;
    mods.fill_catalog(true);
    mods.add_package("pkg", "Pack", "2.0");
    fake_mod_feature& plain = mods.add_feature("pkg", "plain", "Plain feature");
    plain.info.enabled = 1;
    plain.options.push_back(fake_mod_provider::make_option(mod_option_info_boolean, "sharp", "Sharp edges", "0"));
    fake_mod_feature& warned = mods.add_feature("pkg", "warned", "Warned feature");
    warned.info.needs_attention = 1;
    std::strcpy(warned.info.status, "Needs a file from another game");
    fake_mod_feature& engine = mods.add_feature("pkg", "engine", "Engine feature");
    engine.info.engine_feature = 1;
    mods.table.hide_engine_features = 1;
    f.model->mods = &mods.table;
    f.verified_game();
    std::strcpy(f.model->settings.player_name, "Ann");
    f.np.host_room("Ann", 2);
    f.model->netplay_page.room_mods_open = 1;
    f.frames(3);
    EXPECT_TRUE(f.ui.shows("Plain feature")) << f.ui.texts;
    EXPECT_TRUE(f.ui.shows("Warned feature"));
    EXPECT_FALSE(f.ui.shows("Engine feature")) << "a hidden engine feature is not offered to the lobby";
    EXPECT_TRUE(f.ui.shows("Sharp edges")) << "an enabled feature shows its options";
    EXPECT_TRUE(f.ui.shows_run("!"));
    EXPECT_EQ(f.ui.colour_of("!"), ImGui::ColorConvertFloat4ToU32(np_colour(f.ui.theme.warn)));
    ASSERT_TRUE(f.ui.hover("!", f.draw));
    EXPECT_TRUE(f.ui.shows("Needs a file from another game"));

    // Switching a feature on tells the lobby and asks for its missing files.
    ASSERT_TRUE(f.ui.click_in({"pkg/warned", "##en"}, f.draw, "##lobby_mod_list"));
    EXPECT_EQ(f.np.count("np_lobby_mods_changed"), 1);
    EXPECT_EQ(picked, "missing pkg/warned 0;");
    // Switching one off asks for nothing; a refusal goes to the status line.
    ASSERT_TRUE(f.ui.click_in({"pkg/plain", "##en"}, f.draw, "##lobby_mod_list"));
    EXPECT_EQ(f.np.count("np_lobby_mods_changed"), 2);
    EXPECT_EQ(picked, "missing pkg/warned 0;");
    mods.refusing.insert("plain");
    ASSERT_TRUE(f.ui.click_in({"pkg/plain", "##en"}, f.draw, "##lobby_mod_list"));
    EXPECT_EQ(f.np.count("np_lobby_mods_changed"), 2);
    EXPECT_TRUE(f.model->mods_status[0]) << "the catalog's error or the fallback text";
}

TEST(NetplayPickers, ModFilesButtonsOpenTheResourcePicker) {
    watched_pickers watch;
    netplay_page_fixture f;
    fake_mod_provider mods;
    mods.fill_catalog(true);
    mods.add_package("pkg", "Pack");
    fake_mod_feature& feature = mods.add_feature("pkg", "hd", "HD");
    feature.info.enabled = 1;
    feature.resources.push_back(fake_mod_provider::make_resource("rom2", "Other game ROM", true, ""));
    f.model->mods = &mods.table;
    f.verified_game();
    std::strcpy(f.model->settings.player_name, "Ann");
    auto room = f.np.host_room("Ann", 2);
    netplay_lobby_mod plan{};
    std::strcpy(plan.package_id, "pkg");
    std::strcpy(plan.name, "Pack");
    std::strcpy(plan.features, "hd");
    plan.installed = 1;
    room->mods = {plan};
    f.frames(3);
    ASSERT_TRUE(f.ui.shows("Mod files needed")) << f.ui.texts;
    ASSERT_TRUE(f.ui.shows("Select file"));
    ASSERT_TRUE(f.ui.click_text("Select file", f.draw));
    EXPECT_EQ(picked, "resource pkg/hd/rom2;");
}

TEST(NetplayPickers, SelectRomOpensTheGamePickerAndThePromptStepsAside) {
    fake_dialogs no_dialogs({});  // no desktop dialog: the built-in browser
    browser_closed_after close_browser;
    netplay_page_fixture f;
    std::strcpy(f.model->settings.player_name, "Guesty");
    auto room = std::make_shared<fake_netplay_room>();
    fake_netplay_provider::add_member(*room, 0, "Hosty", true, true);
    fake_netplay_provider::add_member(*room, 1, "Guesty", false, false);
    f.np.room = room;
    f.np.local_seat = 1;
    f.frames(3);
    ASSERT_TRUE(f.ui.shows("Every player runs the match from their own copy")) << f.ui.texts;
    ASSERT_TRUE(f.ui.click_in({"Later"}, f.draw, "Game ROM needed"));
    f.frames(2);
    EXPECT_FALSE(f.ui.shows("Every player runs the match from their own copy"));

    // The room bar's button opens the game-file picker.
    ASSERT_TRUE(f.click("##lobby_select_rom")) << f.ui.texts;
    ASSERT_TRUE(builtin_picker.open);
    EXPECT_STREQ(builtin_picker.title, "Select ROM");
    builtin_picker_finish(nullptr);

    // The prompt's own button does too, and the prompt does not come back
    // over the browser; it returns once the browser closes.
    f.model->netplay_page.rom_prompt_dismissed = 0;
    f.frames(3);
    ASSERT_TRUE(f.ui.shows("Every player runs the match from their own copy"));
    ASSERT_TRUE(f.ui.press_in({"Select ROM…"}, "Game ROM needed"));
    f.frames(3);
    ASSERT_TRUE(builtin_picker.open);
    EXPECT_FALSE(f.ui.shows("Every player runs the match from their own copy")) << f.ui.texts;
    builtin_picker_finish(nullptr);
    f.frames(3);
    EXPECT_TRUE(f.ui.shows("Every player runs the match from their own copy"));
}
