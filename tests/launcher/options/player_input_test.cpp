/*
 * Tests per-player input options and binding capture, each on a fresh test model. The device and
 * pad-type setters decide a player's source, pad and variant, and the binding count and label
 * follow from them. Other setters clamp sensitivities and deadzones, and the zapper mouse option
 * is written either to settings or to a keybinds file, depending on settings_bindings. Capture
 * calls arm one input, shortcut, camera key or hotkey at a time, and the store calls write the
 * next code only where something is armed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/core/launcher_model.h"
#include "launcher/core/options/binding_capture.h"
#include "launcher/core/options/player_input.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/consoles/nes_bindings.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/profile_lookup.h"
#include "tests/support/test_paths.h"

namespace {

TEST(PlayerInput, DeviceAndItsLabel) {
    auto m = make_test_model();
    // launcher_set_player_device takes the player, the source, the pad index, a name and a GUID.
    // Source 2 with pad 3 stores pad_index_plus1 4, and the label prefers the GUID, then the name,
    // then 'Gamepad'.
    launcher_set_player_device(m.get(), 1, 2, 3, nullptr, "03000000de280000ff11000001000000");
    EXPECT_EQ(m->settings.input_source[1], 2);
    EXPECT_EQ(m->settings.pad_index_plus1[1], 4);
    EXPECT_EQ(m->pad_index[1], 3);
    EXPECT_STREQ(m->pad_device_name[1], "Gamepad");
    EXPECT_STREQ(launcher_device_label(m.get(), 1), "03000000de280000ff11000001000000") << "the GUID names it";
    launcher_set_player_device(m.get(), 1, 2, 0, "Arcade Stick", nullptr);
    EXPECT_STREQ(launcher_device_label(m.get(), 1), "Arcade Stick");
    EXPECT_STREQ(m->settings.pad_guid[1], "");
    launcher_set_player_device(m.get(), 1, 2, 0, "", nullptr);
    EXPECT_STREQ(launcher_device_label(m.get(), 1), "Gamepad");

    // Source 7 clamps to 2. Source 1 clears the pad index, name and GUID and labels the player
    // 'Keyboard'. Player 9 clamps to the last player, index 7, whose source 0 reads 'None'.
    launcher_set_player_device(m.get(), 1, 7, 5, "Pad", "guid");
    EXPECT_EQ(m->settings.input_source[1], 2) << "source clamped to 2";
    launcher_set_player_device(m.get(), 1, 1, 5, "Pad", "guid");
    EXPECT_EQ(m->settings.pad_index_plus1[1], 0);
    EXPECT_STREQ(m->pad_device_name[1], "");
    EXPECT_STREQ(m->settings.pad_guid[1], "");
    EXPECT_STREQ(launcher_device_label(m.get(), 1), "Keyboard");
    launcher_set_player_device(m.get(), 9, 0, 0, nullptr, nullptr);
    EXPECT_STREQ(launcher_device_label(m.get(), 7), "None") << "player 9 is player 8";

    // With the mouse feature, keyboard mode 1 sets source 1, drops the pad and shows 'Keyboard +
    // Mouse'. Mode 0 shows 'Keyboard', and a null model reads 'None'.
    m->mouse_feature = 1;
    launcher_set_player_device(m.get(), 0, 2, 0, "Pad", "g");
    launcher_set_keyboard_mode(m.get(), 1);
    EXPECT_EQ(m->settings.input_source[0], 1);
    EXPECT_EQ(m->settings.pad_index_plus1[0], 0);
    EXPECT_STREQ(launcher_device_label(m.get(), 0), "Keyboard + Mouse");
    launcher_set_keyboard_mode(m.get(), 0);
    EXPECT_STREQ(launcher_device_label(m.get(), 0), "Keyboard");
    EXPECT_STREQ(launcher_device_label(nullptr, 0), "None");
}

TEST(PlayerInput, PadTypesAndBindingCounts) {
    auto m = make_test_model();
    m->pad_variant_feature = 1;
    m->pad_variant_choice = 1;
    m->profile = profile_by_id("psx");  // no variant list: 1 analog, 2 digital
    // With pad_variant_choice set, a keyboard player is forced to the digital id 2 and a pad
    // player gets 1. Pad type 0 maps to 1 and 9 maps to 2, and a keyboard player's request for 1
    // still ends at 2.
    launcher_set_player_device(m.get(), 0, 1, 0, nullptr, nullptr);
    EXPECT_EQ(m->settings.pad_variant_ids[0], 2) << "keyboard players are digital";
    launcher_set_player_device(m.get(), 0, 2, 0, nullptr, nullptr);
    EXPECT_EQ(m->settings.pad_variant_ids[0], 1);
    launcher_set_pad_type(m.get(), 0, 0);
    EXPECT_EQ(m->settings.pad_variant_ids[0], 1);
    launcher_set_pad_type(m.get(), 0, 9);
    EXPECT_EQ(m->settings.pad_variant_ids[0], 2);
    launcher_set_player_device(m.get(), 1, 1, 0, nullptr, nullptr);
    launcher_set_pad_type(m.get(), 1, 1);
    EXPECT_EQ(m->settings.pad_variant_ids[1], 2) << "a keyboard player accepts only digital";

    m->profile = profile_by_id("genesis");  // 3-Button (0, 8 inputs), 6-Button (1, 12 inputs)
    launcher_set_pad_type(m.get(), 0, 1);
    EXPECT_EQ(m->settings.pad_variant_ids[0], 1);
    EXPECT_EQ(launcher_binding_count(m.get(), 0), 12);
    // Id 4 is not a genesis id, so the stored 1 stays. The binding count follows the pad type: 12
    // for id 1 and 8 for id 0.
    launcher_set_pad_type(m.get(), 0, 4);
    EXPECT_EQ(m->settings.pad_variant_ids[0], 1) << "not a listed id";
    launcher_set_pad_type(m.get(), 0, 0);
    EXPECT_EQ(launcher_binding_count(m.get(), 0), 8);
    EXPECT_EQ(launcher_binding_count(m.get(), 5), launcher_binding_count(m.get(), 1)) << "players clamp to 0..1";
    m->profile = nullptr;
    EXPECT_EQ(launcher_binding_count(m.get(), 0), 12);
}

// Deadzones clamp to 0..100. Mouse sensitivity clamps to 0.01..0.5 and the setter returns the
// stored value. Gyro sensitivity is capped at 4 and set only with its feature. Mouse buttons below
// -1 become -1.
TEST(PlayerInput, SettersAndZapper) {
    auto m = make_test_model();
    launcher_set_deadzone(m.get(), 0, 140);
    EXPECT_EQ(m->settings.deadzone[0], 100);
    launcher_set_deadzone(m.get(), 3, -5);
    EXPECT_EQ(m->settings.deadzone[3], 0);
    EXPECT_FLOAT_EQ(launcher_set_mouse_sensitivity(m.get(), 0.9f), 0.5f);
    EXPECT_FLOAT_EQ(launcher_set_mouse_sensitivity(m.get(), 0.0f), 0.01f);
    launcher_set_gyro_sensitivity(m.get(), 9.0f);
    EXPECT_FLOAT_EQ(m->settings.gyro_sensitivity, 0.0f) << "no gyro feature";
    m->gyro_feature = 1;
    launcher_set_gyro_sensitivity(m.get(), 9.0f);
    EXPECT_FLOAT_EQ(m->settings.gyro_sensitivity, 4.0f);
    launcher_set_mouse_button(m.get(), 2, -7);
    EXPECT_EQ(m->settings.mouse_buttons[2], -1);
    launcher_set_mouse_button(m.get(), 1, 4);
    EXPECT_EQ(m->settings.mouse_buttons[1], 4);
    launcher_toggle_mouse_invert_x(m.get());
    launcher_toggle_mouse_invert_y(m.get());
    EXPECT_EQ(m->settings.mouse_invert_x, 1);
    EXPECT_EQ(m->settings.mouse_invert_y, 1);

    m->zapper_feature = 1;
    // With settings_bindings on, the zapper mouse toggle sets both zapper_mouse and its setting.
    // The crosshair setting starts at -1 and toggles to 1.
    m->settings_bindings = 1;
    launcher_toggle_zapper_mouse(m.get());
    EXPECT_EQ(m->zapper_mouse, 1);
    EXPECT_EQ(m->settings.zapper_mouse_setting, 1);
    EXPECT_EQ(m->settings.zapper_crosshair_setting, -1);
    launcher_toggle_zapper_crosshair(m.get());
    EXPECT_EQ(m->settings.zapper_crosshair_setting, 1);
    m->settings_bindings = 0;
    const std::string keybinds = test_temp_dir("zapper") + "/keybinds.ini";
    // With settings_bindings off, the toggle writes a temporary keybinds file set through
    // binds_paths_set. The setting keeps its 1, and the file gains a [zapper] section with mouse =
    // false.
    binds_paths_set(nullptr, keybinds.c_str());
    nes_keybinds_unload();
    launcher_toggle_zapper_mouse(m.get());
    EXPECT_EQ(m->zapper_mouse, 0);
    EXPECT_EQ(m->settings.zapper_mouse_setting, 1) << "kept in the binding file instead";
    EXPECT_NE(read_test_file(keybinds).find("[zapper]\n# Mouse as the Zapper light gun (default on for Zapper games):\n"
                                            "# left click = trigger, mouse position = aim.  Set false to disable.\n"
                                            "mouse = false\n"),
              std::string::npos);
    // Clearing the path and unloading again keeps this file out of later tests.
    binds_paths_set(nullptr, nullptr);
    nes_keybinds_unload();
}

TEST(PlayerInput, BindingCodesShortcutsAndResets) {
    auto m = make_test_model();
    m->chord_shortcut = 2;
    // Mode 2 gives 1000 plus the input's bit, so input 3 gives 1008 and input 30 gives 1000 +
    // 2^30. Mode 1 gives the input plus one. Inputs at 32 or below 0 give 0.
    EXPECT_EQ(launcher_binding_code(m.get(), 2, 3), 1008);
    EXPECT_EQ(launcher_binding_code(m.get(), 1, 3), 4);
    EXPECT_EQ(launcher_binding_code(m.get(), 1, 32), 0);
    EXPECT_EQ(launcher_binding_code(m.get(), 2, 30), 1000 + (1 << 30));
    EXPECT_EQ(launcher_binding_code(m.get(), 2, 31), 0) << "the bit would not fit a pad code";
    EXPECT_EQ(launcher_binding_code(m.get(), 1, -1), 0);

    // launcher_shortcuts_reset copies the eight default keys and pads into settings, so the 9
    // stored at slot 3 becomes 43.
    for (int i = 0; i < 8; ++i) {
        m->default_shortcut_keys[i] = 40 + i;
        m->default_shortcut_pads[i] = 60 + i;
    }
    m->settings.shortcut_keys[3] = 9;
    launcher_shortcuts_reset(m.get());
    EXPECT_EQ(m->settings.shortcut_keys[3], 43);
    EXPECT_EQ(m->settings.shortcut_pads[7], 67);

    m->settings.key_codes[1][5] = 77;
    m->defaults.key_codes[1][5] = 11;
    m->defaults.pad_codes[1][5] = 12;
    m->settings_bindings = 1;
    // Resetting a player's bindings needs has_defaults. Without it the custom 77 stays; with it,
    // key and pad codes come from defaults.
    launcher_binds_reset_player(m.get(), 1);
    EXPECT_EQ(m->settings.key_codes[1][5], 77) << "no defaults";
    m->has_defaults = 1;
    launcher_binds_reset_player(m.get(), 1);
    EXPECT_EQ(m->settings.key_codes[1][5], 11);
    EXPECT_EQ(m->settings.pad_codes[1][5], 12);

    // Opening player 12 switches to the controller view and clamps to the last player, 7.
    launcher_open_player(m.get(), 12);
    EXPECT_EQ(m->view, launcher_view_controller);
    EXPECT_EQ(m->player, 7);
}

TEST(BindingCapture, ArmingAndStoring) {
    auto m = make_test_model();  // SNES: 12 inputs
    m->capture_shortcut = 1;
    m->capture_camera = 1;
    // Input 12 is one past the 12 inputs and arms nothing. Input 4 arms a capture, clears shortcut
    // and camera mode and sets capture_mouse, and both calls return the input count.
    EXPECT_EQ(launcher_capture_key(m.get(), 12), 12);
    EXPECT_EQ(m->capture_armed, 0) << "beyond the inputs";
    EXPECT_EQ(launcher_capture_key(m.get(), 4), 12);
    EXPECT_EQ(m->capture_armed, 1);
    EXPECT_EQ(m->capture_input, 4);
    EXPECT_EQ(m->capture_shortcut, 0);
    EXPECT_EQ(m->capture_camera, 0);
    EXPECT_EQ(m->capture_mouse, 1);
    // An armed key capture ignores a pad code and stores the next key in key_codes for the shown
    // player.
    launcher_capture_store_pad(m.get(), 99);
    EXPECT_EQ(m->settings.pad_codes[0][4], 0) << "a key capture takes no pad code";
    launcher_capture_store_key(m.get(), 44);
    EXPECT_EQ(m->settings.key_codes[0][4], 44);

    m->player = 1;
    // Pad capture for player 1 stores into pad_codes[1][2]. Key slot 1 is accepted, but slot 7
    // falls back to 0.
    launcher_capture_pad(m.get(), 2);
    EXPECT_EQ(m->capture_pad, 1);
    launcher_capture_store_pad(m.get(), 5);
    EXPECT_EQ(m->settings.pad_codes[1][2], 5);
    launcher_capture_key_slot(m.get(), 3, 1);
    EXPECT_EQ(m->capture_slot, 1);
    launcher_capture_key_slot(m.get(), 3, 7);
    EXPECT_EQ(m->capture_slot, 0);

    m->shortcut_count = 2;
    // With two shortcuts, index 2 arms nothing, so capture_input keeps the 3 from the slot
    // capture. Index 1 arms a shortcut capture, and the pad code lands in shortcut_pads[1].
    launcher_capture_shortcut(m.get(), 2, 0);
    EXPECT_EQ(m->capture_input, 3) << "beyond the shortcuts: nothing armed";
    launcher_capture_shortcut(m.get(), 1, 1);
    EXPECT_EQ(m->capture_shortcut, 1);
    launcher_capture_store_pad(m.get(), 1008);
    EXPECT_EQ(m->settings.shortcut_pads[1], 1008);
    // After stop, nothing is armed, so a stored key goes nowhere.
    launcher_capture_stop(m.get());
    EXPECT_EQ(m->capture_armed, 0);
    EXPECT_EQ(m->capture_shortcut, 0);
    launcher_capture_store_key(m.get(), 1);
    EXPECT_EQ(m->settings.shortcut_keys[1], 0) << "nothing armed";

    // Camera and hotkey capture exclude each other: arming a hotkey clears camera capture. Hotkey
    // 18 is past the last index, 17, and keeps the previous index.
    launcher_capture_camera_key(m.get(), 11);
    EXPECT_EQ(m->capture_camera, 1);
    EXPECT_EQ(m->capture_camera_key, 11);
    launcher_capture_hotkey(m.get(), 17);
    EXPECT_EQ(m->capture_camera, 0);
    EXPECT_EQ(m->capture_hotkey, 1);
    EXPECT_EQ(m->capture_hotkey_index, 17);
    launcher_capture_hotkey(m.get(), 18);
    EXPECT_EQ(m->capture_hotkey_index, 17);
    launcher_capture_hotkey_stop(m.get());
    EXPECT_EQ(m->capture_hotkey, 0);
    launcher_capture_camera_key(m.get(), 2);
    launcher_capture_camera_stop(m.get());
    EXPECT_EQ(m->capture_camera, 0);
}

TEST(BindingCapture, MapAllOrderOnThePlayStation) {
    auto m = make_test_model();
    // Map-all is refused on the default profile. On psx it arms each input in turn in a fixed
    // order, advanced by launcher_capture_next, until capture_all drops and capture_step returns
    // to 0.
    launcher_capture_all(m.get());
    EXPECT_EQ(m->capture_all, 0) << "PlayStation only";
    m->profile = profile_by_id("psx");
    ASSERT_GE(m->profile->button_count, 24);
    launcher_capture_all(m.get());
    std::vector<int> order;
    while (m->capture_all) {
        ASSERT_EQ(m->capture_armed, 1);
        EXPECT_EQ(m->capture_pad, 0) << "a keyboard player";
        order.push_back(m->capture_input);
        launcher_capture_next(m.get());
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 16, 17, 18, 19, 6, 5, 7, 4, 20, 21, 22, 23, 8, 9, 10, 11, 14, 15,
                                       12, 13}));
    EXPECT_EQ(m->capture_armed, 0);
    EXPECT_EQ(m->capture_step, 0);

    // After player 0 switches to a pad with a GUID, map-all captures pad codes. One step keeps pad
    // mode, sets capture_all_pad and moves to input 1.
    launcher_set_player_device(m.get(), 0, 2, 0, "Pad", "guid");
    launcher_capture_all(m.get());
    EXPECT_EQ(m->capture_pad, 1) << "a gamepad player with a GUID binds its pad";
    launcher_capture_next(m.get());
    EXPECT_EQ(m->capture_all_pad, 1);
    EXPECT_EQ(m->capture_input, 1);
    EXPECT_EQ(m->capture_pad, 1);
}

}  // namespace
