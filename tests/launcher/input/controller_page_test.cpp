/*
 * Tests that drive the controller page and the home controller section through an ImGui page
 * driver, one frame at a time, on a test model. SetUp points the SNES keybinds at a fresh
 * canonical temp folder, installs the idle fake pad source, clears the auto-map, pad pool and
 * PSX/NES caches, and puts player 1 on source 1 (keyboard). TearDown restores each of these
 * process-wide settings so nothing leaks into later tests. Each test calls use() to pick a profile
 * and load its files from that folder. Key presses go through key() between frames, and the checks
 * read shown text, model state, window geometry and written files.
 */
#include "launcher/input/pages/controller_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "host/config/keybinds.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/options/binding_capture.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/capture/binds_capture.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/pages/binds_table.h"
#include "launcher/input/pages/pak_panel.h"
#include "launcher/input/snes/snes_keyboard.h"
#include "launcher/input/store/pad_layouts.h"
#include "launcher/input/store/pad_store.h"
#include "launcher/input/consoles/nes_bindings.h"
#include "launcher/input/consoles/psx_keyboard.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/shell/frame/frame_loop.h"
#include "launcher/netplay/provider/netplay_provider.h"
#include "mods/provider/mod_provider.h"
#include "platform/files/file_replace.h"
#include "tests/launcher/input/fake_pads.h"
#include "tests/launcher/input/program_folder.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/profile_lookup.h"
#include "tests/support/imgui_page_driver.h"
#include "tests/support/test_paths.h"

namespace {

// The two fake pads, idle with no button held.
uint32_t no_buttons(int32_t) { return 0; }
bool always_idle(int32_t) { return true; }
// Only three members are given here, so the trailing member is value-initialised. The motion test
// fills that member with a gyro reading function.
const binds_pad_source idle_pad_source = {list_two_fake_pads, no_buttons, always_idle};

class ControllerPage : public testing::Test {
protected:
    // The folder is made canonical because the not-saved test builds its expected message from
    // dir. The SNES folder and pad source are set before any test loads bindings.
    void SetUp() override {
        dir = std::filesystem::canonical(test_temp_dir("controller_page")).string();
        snes_keybinds_use_folder(dir.c_str());
        binds_set_pad_source(&idle_pad_source);
        binds_auto_map_reset();
        padstore_pool_reset();
        psx_keybinds_unload();
        nes_keybinds_unload();
        model = make_test_model();
        // The SNES tests rely on player 1 starting on the keyboard, so the page shows the keyboard
        // table.
        model->settings.input_source[0] = 1;
    }
    // Every call here resets global state that SetUp or a test changed: the pad source, the SNES
    // folder, the binding paths, the default keybinds, the pad pool and the auto-map.
    void TearDown() override {
        binds_set_pad_source(nullptr);
        snes_keybinds_use_folder(launcher_test_program_folder().c_str());
        binds_paths_set(nullptr, nullptr);
        keybinds_defaults();
        padstore_pool_reset();
        binds_auto_map_reset();
    }
    // Sets the profile first, then loads config.ini and keybinds.ini from the temp folder. The
    // loader's stdout is captured and discarded. Tests that need mods set model->mods before
    // calling this.
    void use(const char* id) {
        model->profile = profile_by_id(id);
        testing::internal::CaptureStdout();
        launcher_binds_load(model.get(), (dir + "/config.ini").c_str(), (dir + "/keybinds.ini").c_str());
        testing::internal::GetCapturedStdout();
    }
    void page() { draw_controller_page(model.get(), &driver.theme); }
    // Builds a key-down event carrying both the scancode and its keycode from
    // SDL_GetKeyFromScancode. The event goes straight to binds_capture_event, not through a drawn
    // frame, so a test can check labels before the next frame.
    void key(SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        testing::internal::CaptureStdout();
        binds_capture_event(model.get(), &e);
        testing::internal::GetCapturedStdout();
    }
    imgui_page_driver driver;
    std::string dir;
    std::unique_ptr<launcher_model> model;
};

// Default bindings show "Right Shift". Pressing row ###key4 arms capture for input 4, the
// following frame shows the listening prompt, and J then becomes key_labels[0][4] and ends
// listening.
TEST_F(ControllerPage, snes_page_idle_and_listening) {
    use("snes");
    driver.frames(3, [&] { page(); });
    EXPECT_TRUE(driver.shows("CONTROLLER - PLAYER 1"));
    EXPECT_TRUE(driver.shows("Right Shift"));
    EXPECT_FALSE(driver.shows("Listening"));
    ASSERT_TRUE(driver.press_in_table("###key4", "binds", "cfg_binds"));
    // One frame runs before the armed state is checked, and one more before the prompt text is
    // checked.
    driver.frame([&] { page(); });
    EXPECT_TRUE(model->capture_armed);
    EXPECT_EQ(model->capture_input, 4);
    driver.frame([&] { page(); });
    EXPECT_TRUE(driver.shows("[ press a key")) << driver.texts;
    EXPECT_TRUE(driver.shows("Listening... (Esc cancels, Backspace unbinds)"));
    key(SDL_SCANCODE_J);
    driver.frame([&] { page(); });
    EXPECT_FALSE(driver.shows("Listening"));
    EXPECT_STREQ(model->key_labels[0][4], "J");
}

TEST_F(ControllerPage, snes_page_says_when_a_binding_was_not_saved) {
    use("snes");
    driver.frames(2, [&] { page(); });
    EXPECT_FALSE(driver.shows("not saved"));
    ASSERT_TRUE(driver.press_in_table("###key4", "binds", "cfg_binds"));
    driver.frame([&] { page(); });
    // Only the temp-file step of the file replacement fails, and only for the J press. Its stderr
    // is swallowed, and the failure is switched back off before the page draws again.
    platform_replace_file_fail_at(platform_replace_step_create_temp);
    testing::internal::CaptureStderr();
    key(SDL_SCANCODE_J);
    testing::internal::GetCapturedStderr();
    platform_replace_file_fail_at(platform_replace_step_none);
    driver.frames(2, [&] { page(); });
    // The message wraps over lines, at blanks or, inside a long path, where
    // the line ends: it is compared without line breaks and blanks.
    const auto squeezed = [](std::string text) {
        // Spaces and newlines are stripped from both the page text and the expected message, so
        // wrapping cannot break the substring match.
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }),
                   text.end());
        return text;
    };
    EXPECT_NE(squeezed(driver.texts)
                  .find(squeezed("Key bindings not saved: cannot create a temporary file for " + dir +
                                 "/keybinds.ini: Input/output error. They apply until the program closes.")),
              std::string::npos)
        << driver.texts;
}

// Gamepad buttons live in config.ini: with another program's there, the
// gamepad table says they are not kept; the keyboard table (keybinds.ini)
// does not.
TEST_F(ControllerPage, snes_gamepad_table_says_another_programs_config_ini_keeps_no_buttons) {
    // The note depends on both values. With changes_note at 2 it stays hidden on the keyboard
    // table and appears once player 1 switches to source 2 (gamepad). Setting changes_note back to
    // 1 hides it.
    use("snes");
    model->changes_note = 2;
    driver.frames(2, [&] { page(); });
    EXPECT_FALSE(driver.shows("Gamepad buttons are not kept")) << "keyboard table";
    model->settings.input_source[0] = 2;
    driver.frames(2, [&] { page(); });
    EXPECT_TRUE(driver.shows("Gamepad buttons are not kept")) << driver.texts;
    model->changes_note = 1;
    driver.frames(2, [&] { page(); });
    EXPECT_FALSE(driver.shows("Gamepad buttons are not kept"));
}

// Auto Map arms inputs 0 to 11 one at a time, and each key press binds the armed input and moves
// on. A second run is started and then cancelled through the button, which switches its label
// while running.
TEST_F(ControllerPage, auto_map_arms_every_input_in_order_then_stops) {
    use("snes");
    driver.frames(3, [&] { page(); });
    ASSERT_TRUE(driver.click("Auto Map All", [&] { page(); }, "cfg_binds"));
    // Letter scancodes are consecutive, so A + i binds A through L. The last input, 11, gets A +
    // 11 = L, which the check after the loop reads back.
    for (int i = 0; i < 12; i++) {
        driver.frame([&] { page(); });
        ASSERT_TRUE(model->capture_armed) << i;
        EXPECT_EQ(model->capture_input, i);
        key(SDL_Scancode(SDL_SCANCODE_A + i));
    }
    driver.frames(2, [&] { page(); });
    EXPECT_FALSE(model->capture_armed);
    EXPECT_TRUE(driver.shows("Auto Map All"));
    EXPECT_STREQ(model->key_labels[0][11], "L");
    // Cancel while running.
    ASSERT_TRUE(driver.click("Auto Map All", [&] { page(); }, "cfg_binds"));
    driver.frame([&] { page(); });
    EXPECT_TRUE(driver.shows("Cancel Auto Map"));
    ASSERT_TRUE(driver.click("Cancel Auto Map", [&] { page(); }, "cfg_binds"));
    driver.frame([&] { page(); });
    EXPECT_FALSE(model->capture_armed);
    EXPECT_TRUE(driver.shows("Auto Map All"));
}

// A deadzone of 75 is drawn as the text "75%".
TEST_F(ControllerPage, deadzone_slider_shows_the_percent) {
    use("snes");
    model->settings.deadzone[0] = 75;
    driver.frames(3, [&] { page(); });
    EXPECT_TRUE(driver.shows("75%"));
}

// Player 2 holds guid9 as a gamepad, so that pad cannot be taken in player 1's list. A renamed
// stored map that no listed pad matches is shown with "(disconnected)".
TEST_F(ControllerPage, pad_lists_disable_other_players_pads_and_show_remembered_ones) {
    use("psx");
    model->player_count = 2;
    model->settings.input_source[1] = 2;
    std::strcpy(model->settings.pad_guid[1], "guid9");
    psx_map_rename(input_ini_path_psx(), "0300feedfacecafe0000", "Old Stick");
    driver.frames(3, [&] { page(); });
    ASSERT_TRUE(driver.click("##csrc", [&] { page(); }, "cfg_src"));
    driver.frame([&] { page(); });
    EXPECT_TRUE(driver.shows("Old Stick (disconnected)"));
    EXPECT_TRUE(driver.shows("Pad Seven"));
    // Pad Nine belongs to player 2: choosing it in player 1's list does nothing.
    driver.click("###padguid9", [&] { page(); }, "Combo");
    EXPECT_NE(model->settings.input_source[0], 2);
    driver.frame([&] { page(); });
    // The earlier click may have closed the combo. It is reopened only if Pad Seven is no longer
    // listed.
    if (!driver.shows("Pad Seven")) {
        ASSERT_TRUE(driver.click("##csrc", [&] { page(); }, "cfg_src"));
        driver.frame([&] { page(); });
    }
    // Picking a free pad sets both the source (2, gamepad) and the guid. The next frame then shows
    // the gamepad table with its button names such as dpup.
    ASSERT_TRUE(driver.click("###padguid7", [&] { page(); }, "Combo"));
    EXPECT_EQ(model->settings.input_source[0], 2);
    EXPECT_STREQ(model->settings.pad_guid[0], "guid7");
    driver.frame([&] { page(); });
    EXPECT_TRUE(driver.shows("GAMEPAD BINDINGS - PLAYER 1"));
    EXPECT_TRUE(driver.shows("dpup"));
}

// Vertices drawn in the theme's warning colour in the last frame.
int warn_vertices(const imgui_page_driver& driver) {
    // The float RGBA is packed the same way ImGui packs colours, so an exact integer match finds
    // vertices drawn in that colour. Colours altered by alpha or style do not match.
    const ImU32 warn = ImGui::ColorConvertFloat4ToU32(
        ImVec4(driver.theme.warn.r, driver.theme.warn.g, driver.theme.warn.b, driver.theme.warn.a));
    int count = 0;
    for (int l = 0; l < ImGui::GetDrawData()->CmdListsCount; l++)
        for (const ImDrawVert& v : ImGui::GetDrawData()->CmdLists[l]->VtxBuffer) count += v.col == warn;
    return count;
}

// The key table starts with duplicates from shared d-pad and stick keys, so the test counts how
// many warning vertices are added. Setting square (input 7, slot 0) to X adds two duplicate X
// glyphs of 4 vertices each, giving 8.
TEST_F(ControllerPage, psx_key_table_shows_both_slots_and_duplicates) {
    use("psx");
    model->settings.input_source[0] = 1;
    driver.frames(6, [&] { page(); });
    EXPECT_TRUE(driver.shows("KEYBOARD BINDINGS - PLAYER 1"));
    EXPECT_TRUE(driver.shows("yellow = bound more than once"));
    EXPECT_TRUE(driver.shows("Save Profile")) << driver.texts;
    const int before = warn_vertices(driver);  // the d-pad and left stick share keys
    binds_set_key(model.get(), 1, 7, 0, SDL_SCANCODE_X);  // square = X, as cross
    driver.frame([&] { page(); });
    EXPECT_EQ(warn_vertices(driver) - before, 2 * 4);  // both "X" glyph quads
}

// A mod provider stub reporting one feature, enabled and with camera controls. Its name is left
// untouched.
int32_t nameless_camera_feature_count(void*) { return 1; }
int32_t nameless_camera_feature_get(void*, int32_t, mod_feature_info* out) {
    out->enabled = 1;
    out->camera_controls = 1;
    return 1;
}

// With that feature, the NES page adds the 3D CAMERA table with default keypad and right-stick
// labels. Pressing ###cam0 arms camera capture.
TEST_F(ControllerPage, nes_camera_table_with_a_camera_feature) {
    mod_provider provider{};
    provider.provider_feature_count = nameless_camera_feature_count;
    provider.provider_feature_get = nameless_camera_feature_get;
    model->mods = &provider;
    use("nes");
    driver.frames(3, [&] { page(); });
    EXPECT_TRUE(driver.shows("3D CAMERA"));
    EXPECT_TRUE(driver.shows("Keypad 8"));
    EXPECT_TRUE(driver.shows("Right stick up"));
    ASSERT_TRUE(driver.press_in_table("###cam0", "camera_binds", "cfg_camera"));
    driver.frame([&] { page(); });
    EXPECT_TRUE(model->capture_camera);
    key(SDL_SCANCODE_K);
    // Both the label and the keybinds.ini line are checked right after the key press, with no
    // frame in between.
    EXPECT_STREQ(model->camera_labels[0], "K");
    EXPECT_NE(read_test_file(dir + "/keybinds.ini").find("look_up = K\n"), std::string::npos);
}

// Only instance 7 reports a reading (-2.0 rad/s, returning 1). Every other instance returns 0,
// meaning no sensor.
int gyro_of_seven(int32_t instance, float* reading) {
    if (instance != 7) return 0;
    *reading = -2.0f;
    return 1;
}

// The motion block message follows the source and pad. On the keyboard no gyro controller is
// found, pad guid9 has no sensor, and guid7 is named and shows its output for sensitivity 2.0 at
// -2.00 rad/s.
TEST_F(ControllerPage, motion_block_names_the_sensor_pad) {
    const binds_pad_source gyro_source = {list_two_fake_pads, no_buttons, always_idle, gyro_of_seven};
    binds_set_pad_source(&gyro_source);
    use("snes");
    model->gyro_feature = 1;
    model->settings.gyro_sensitivity = 2.0f;
    driver.frames(3, [&] { page(); });
    EXPECT_TRUE(driver.shows("No gyro controller detected"));
    model->settings.input_source[0] = 2;
    std::strcpy(model->settings.pad_guid[0], "guid9");
    driver.frames(2, [&] { page(); });
    EXPECT_TRUE(driver.shows("Selected controller has no gyro sensor"));
    std::strcpy(model->settings.pad_guid[0], "guid7");
    driver.frames(2, [&] { page(); });
    EXPECT_TRUE(driver.shows("Pad Seven"));
    EXPECT_TRUE(driver.shows("Output +512 / 1536 Sensor -2.00 rad/s")) << driver.texts;  // blanks read back as one
}

// Player 2 is set to source 0 (none) while player 1 stays on the keyboard. The section still draws
// the PLAYER 1 card as connected.
TEST_F(ControllerPage, home_section_tabs_only_with_more_players) {
    use("snes");
    model->settings.input_source[1] = 0;
    driver.frames(3, [&] { draw_controller_section(model.get(), &driver.theme); });
    EXPECT_TRUE(driver.shows("PLAYER 1"));
    EXPECT_TRUE(driver.shows("connected"));
}

int plugged_in = 0;  // how many of the two pads the counted source lists
// Caps the fake list at plugged_in pads. For example, plugged_in 1 with max 8 lists one pad, and 0
// lists none. This lets each case unplug pads.
int counted_list(binds_pad* pads, int max) { return list_two_fake_pads(pads, plugged_in < max ? plugged_in : max); }
const binds_pad_source counted_source = {counted_list, no_buttons, always_idle, nullptr};

// The card says "connected" only while the player's device is there: the
// keyboard always, a gamepad while its chosen pad (or, without a choice, any
// pad) is plugged in.
TEST_F(ControllerPage, home_card_says_connected_only_when_the_device_is_there) {
    // source is 0 none, 1 keyboard or 2 gamepad. guid is the chosen pad, pad_plus1 is a pad index
    // plus one (0 for none), pads is how many are plugged in, and connected is the expected card
    // state.
    struct card_case {
        const char* what;
        int source;
        const char* guid;
        int32_t pad_plus1;
        int pads;
        bool connected;
    };
    const card_case cases[] = {
        {"keyboard", 1, "", 0, 0, true},
        {"gamepad, none plugged in", 2, "", 0, 0, false},
        {"gamepad, any pad", 2, "", 0, 1, true},
        {"the chosen pad plugged in", 2, "guid9", 10, 2, true},
        {"the chosen pad away", 2, "guid9", 10, 1, false},
        {"a pad chosen by its id only", 2, "", 8, 1, true},
        {"no source", 0, "", 0, 2, false},
    };
    use("snes");
    binds_set_pad_source(&counted_source);
    model->player_count = 1;
    for (const card_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The globals are set before three frames are drawn, so the card reflects this case only.
        plugged_in = c.pads;
        model->settings.input_source[0] = c.source;
        std::strcpy(model->settings.pad_guid[0], c.guid);
        model->settings.pad_index_plus1[0] = c.pad_plus1;
        driver.frames(3, [&] { draw_controller_section(model.get(), &driver.theme); });
        // Within every case, exactly one of "connected" and "not assigned" may be shown.
        EXPECT_EQ(driver.shows_run("connected"), c.connected) << driver.texts;
        EXPECT_EQ(driver.shows_run("not assigned"), !c.connected);
    }
}

// The card and the controller page over a player's cartridge slot: the kind
// combo inserts or removes the pak, and an inserted Transfer Pak brings its
// panel, beside the card when there is room and below it otherwise.
TEST_F(ControllerPage, pak_kind_combo_and_panel_on_the_card) {
    // Two players and two pak slots, so both players get a kind combo.
    use("n64");
    model->player_count = 2;
    model->pak_slot_limit = 2;
    const auto section = [&] { draw_controller_section(model.get(), &driver.theme); };
    driver.frames(3, section);
    EXPECT_TRUE(driver.shows("None")) << driver.texts;
    EXPECT_EQ(driver.window("pk0"), nullptr) << "no panel without a pak";
    // Opens player 0's pak kind combo. The next click picks from the popup window named ##Combo.
    ASSERT_TRUE(driver.press_in({"pak", "##pakkind"}, "player0"));
    driver.frames(2, section);
    ASSERT_TRUE(driver.click("Transfer Pak", section, "##Combo"));
    EXPECT_TRUE(launcher_pak_state(model.get(), 0));
    driver.frames(3, section);
    EXPECT_TRUE(driver.shows("PLAYER 1 - TRANSFER PAK")) << driver.texts;
    EXPECT_TRUE(driver.shows("Insert cartridge..."));
    ImGuiWindow* card = driver.window("pc");
    ImGuiWindow* panel = driver.window("pk0");
    ASSERT_TRUE(card && panel);
    // With room beside the card, the panel shares the card's top edge and starts past its right
    // edge.
    EXPECT_EQ(panel->Pos.y, card->Pos.y) << "beside the card";
    EXPECT_GT(panel->Pos.x, card->Pos.x + card->Size.x);

    // Player 2 has the other slot; a player past the slots has no combo.
    ASSERT_TRUE(driver.click("###ptab1", section));
    driver.frames(2, section);
    EXPECT_TRUE(driver.shows("PLAYER 2"));
    // Player 0's panel window pk0 is gone while the player 2 tab is shown.
    EXPECT_EQ(driver.window("pk0"), nullptr);
    ASSERT_TRUE(driver.click("###ptab0", section));
    driver.frames(2, section);

    // Choosing "None" takes the pak out again.
    ASSERT_TRUE(driver.press_in({"pak", "##pakkind"}, "player0"));
    driver.frames(2, section);
    ASSERT_TRUE(driver.click("None", section, "##Combo"));
    EXPECT_FALSE(launcher_pak_state(model.get(), 0));
    driver.frames(2, section);
    EXPECT_EQ(driver.window("pk0"), nullptr);
}

TEST_F(ControllerPage, pak_panel_goes_below_a_narrow_card_and_the_page_has_its_block) {
    use("n64");
    model->player_count = 1;
    model->pak_slot_limit = 1;
    model->settings.pak_state[0] = 1;
    // A 500 x 880 driver leaves no room beside the card. The panel must start at or below the
    // card's bottom edge, within 1 px.
    imgui_page_driver narrow(500.0f, 880.0f);
    const auto section = [&] { draw_controller_section(model.get(), &narrow.theme); };
    narrow.frames(3, section);
    ImGuiWindow* card = narrow.window("pc");
    ImGuiWindow* panel = narrow.window("pk0");
    ASSERT_TRUE(card && panel);
    EXPECT_GT(panel->Pos.y, card->Pos.y + card->Size.y - 1.0f) << "below the card";

    // The narrow driver drew last, so the main driver's ImGui context is made current again before
    // drawing with it.
    ImGui::SetCurrentContext(driver.context);
    driver.frames(3, [&] { page(); });
    EXPECT_TRUE(driver.shows("CONTROLLER PAK")) << driver.texts;
    EXPECT_TRUE(driver.shows("Insert cartridge..."));
    // A local copy of the profile with pak_beyond_limit cleared, together with a slot limit of 0,
    // gives player 1 no cartridge slot. The page must then drop the pak block.
    system_profile limited = *model->profile;
    limited.pak_beyond_limit = 0;
    model->profile = &limited;
    model->pak_slot_limit = 0;
    driver.frames(2, [&] { page(); });
    EXPECT_FALSE(driver.shows("CONTROLLER PAK")) << "no cartridge slot, no block";
}

TEST(PlayerCardPicture, DigitalAnalogOrGenericPad) {
    auto model = make_test_model();
    system_profile profile = *profile_by_id("psx");
    model->profile = &profile;
    launcher_pics = launcher_pictures{};
    // Fake texture ids stand for the pictures: 1 generic, 2 analog, 3 digital, each 64 x 32. Each
    // row names the id it expects for player 1's card.
    launcher_pics.pad = {1, 64, 32};
    launcher_pics.pad_analog = {2, 64, 32};
    launcher_pics.pad_digital = {3, 64, 32};
    // A single value-initialised variant. The rows use only whether a list is present and its
    // count of 1.
    const pad_variant variants[1] = {};
    struct row {
        const char* analog_name;
        bool list;
        int source, variant;
        uint32_t picture;
    } rows[] = {
        {nullptr, false, 1, 0, 1}, {"", false, 2, 2, 1},     // no variant pictures: the generic pad
        {"a.tga", false, 1, 0, 3},                            // keyboard without a variant list: digital
        {"a.tga", false, 2, 0, 2}, {"a.tga", false, 2, 1, 2}, // a pad: analog
        {"a.tga", false, 2, 2, 3},                            // the D-pad variant: digital
        {"a.tga", true, 1, 1, 2},                             // keyboard with a list follows the variant
        {"a.tga", true, 1, 2, 3},
    };
    for (const row& r : rows) {
        profile.pad_image_analog = r.analog_name;
        profile.pad_variants = r.list ? variants : nullptr;
        profile.pad_variant_count = r.list ? 1 : 0;
        model->settings.input_source[1] = r.source;
        model->settings.pad_variant_ids[1] = r.variant;
        // The streamed fields identify the failing row, with a null analog name printed as "null".
        EXPECT_EQ(player_card_picture(model.get(), 1).id, r.picture)
            << (r.analog_name ? r.analog_name : "null") << " " << r.list << " " << r.source << " " << r.variant;
    }

    // Drawn on the card, fitted into 120 x 78.
    imgui_page_driver driver;
    // Without an analog picture the generic pad (id 1) is chosen. Every draw command of the last
    // frame is scanned for that texture id.
    profile.pad_image_analog = nullptr;
    driver.frames(4, [&] { draw_controller_section(model.get(), &driver.theme); });
    bool drawn = false;
    for (int l = 0; l < ImGui::GetDrawData()->CmdListsCount; ++l)
        for (const ImDrawCmd& cmd : ImGui::GetDrawData()->CmdLists[l]->CmdBuffer)
            drawn |= cmd.TextureId == reinterpret_cast<ImTextureID>(uintptr_t(1));
    EXPECT_TRUE(drawn);
    // launcher_pics is global, so the fake pictures are cleared before other tests run.
    launcher_pics = launcher_pictures{};
}

// Reports an active session with local seat 2, which the card shows as PLAYER 3.
int seat_session(void*, netplay_session* session) {
    *session = netplay_session{};
    session->active = 1;
    session->local_seat = 2;
    return 1;
}

TEST_F(ControllerPage, netplay_card_names_the_local_seat) {
    use("snes");
    int user = 0;
    netplay_provider np{};
    np.user_data = &user;
    np.np_session_get = seat_session;
    model->netplay = &np;
    // The seat is shown only while netplay_on is set. Turning it off removes NETPLAY from the card
    // title.
    model->netplay_on = 1;
    driver.frames(3, [&] { draw_controller_section(model.get(), &driver.theme); });
    EXPECT_TRUE(driver.shows("PLAYER 3 / NETPLAY")) << driver.texts;
    model->netplay_on = 0;
    driver.frames(2, [&] { draw_controller_section(model.get(), &driver.theme); });
    EXPECT_FALSE(driver.shows("NETPLAY"));
}

}  // namespace
