/*
 * Tests the launcher's binding capture, where arming a key, pad, hotkey or shortcut slot makes
 * input events and per-frame pad checks bind, skip or cancel that slot. The BindsCapture fixture
 * points the keyboard files at a temp folder, installs a pad source driven by two globals, loads a
 * profile through use(), and feeds events through send() with stdout swallowed. Tests read the
 * outcome from the model's labels, capture flags and the files written to the folder. PsxAssign
 * reuses that fixture for pad auto-assignment, and VirtualPad drives a real SDL virtual controller
 * to check the default pad queries.
 */
#include "launcher/input/capture/binds_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/config/keybinds.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/options/binding_capture.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/consoles/gb_keys.h"
#include "launcher/input/consoles/psx_keyboard.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/snes/snes_keyboard.h"
#include "launcher/input/store/pad_layouts.h"
#include "launcher/input/store/pad_store.h"
#include "launcher/shell/pads/launcher_pads.h"
#include "tests/launcher/input/fake_pads.h"
#include "tests/launcher/input/program_folder.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/profile_lookup.h"
#include "tests/support/test_paths.h"

namespace {

// The two fake pads, holding the buttons and idle as the test sets.
uint32_t fake_held;
// Tests set fake_held and fake_idle to steer what the capture sees: every fake pad reports the
// same held-button mask and idle state whatever id is asked for.
bool fake_idle = true;
uint32_t fake_buttons(int32_t) { return fake_held; }
bool fake_is_idle(int32_t) { return fake_idle; }
const binds_pad_source steered_pad_source = {list_two_fake_pads, fake_buttons, fake_is_idle};

// Builds a zeroed key-down event; `repeat` marks an auto-repeat, which capture treats differently
// from a fresh press.
SDL_Event key(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = 0, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}
// `down` chooses between press and release; the release form matters for the wait-for-release step
// of a full capture.
SDL_Event button(int32_t which, int b, bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = uint8_t(b);
    return e;
}
SDL_Event axis(int32_t which, int a, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = uint8_t(a);
    e.caxis.value = int16_t(value);
    return e;
}
SDL_Event mouse(int b) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = uint8_t(b);
    return e;
}

class BindsCapture : public testing::Test {
protected:
    // The keyboard files go to a fresh canonical temp folder, the steered source replaces live
    // pads, and the pad pool and the PSX and Game Boy binds are reset so no earlier test's
    // bindings leak in.
    void SetUp() override {
        dir = std::filesystem::canonical(test_temp_dir("capture")).string();
        snes_keybinds_use_folder(dir.c_str());
        binds_set_pad_source(&steered_pad_source);
        padstore_pool_reset();
        psx_keybinds_unload();
        gb_keys_unload();
        fake_held = 0;
        fake_idle = true;
        model = make_test_model();
    }
    // Restores the program folder, the default pad source and default keybinds so tests outside
    // this fixture see the usual setup.
    void TearDown() override {
        binds_set_pad_source(nullptr);
        snes_keybinds_use_folder(launcher_test_program_folder().c_str());
        binds_paths_set(nullptr, nullptr);
        keybinds_defaults();
        padstore_pool_reset();
    }
    // Switches the model to the named profile and loads its config.ini and keybinds_<id>.ini from
    // the temp folder; load messages on stdout are discarded.
    void use(const char* id) {
        model->profile = profile_by_id(id);
        testing::internal::CaptureStdout();
        launcher_binds_load(model.get(), (dir + "/config.ini").c_str(), (dir + "/keybinds_" + id + ".ini").c_str());
        testing::internal::GetCapturedStdout();
    }
    // Returns whether capture consumed the event; a true result alone does not mean anything was
    // bound, so tests also check capture_armed and the labels.
    bool send(SDL_Event e) {
        testing::internal::CaptureStdout();
        const bool taken = binds_capture_event(model.get(), &e);
        testing::internal::GetCapturedStdout();
        return taken;
    }
    std::string dir;
    std::unique_ptr<launcher_model> model;
};

TEST_F(BindsCapture, nothing_armed_consumes_nothing) {
    use("snes");
    EXPECT_FALSE(send(key(SDLK_a, SDL_SCANCODE_A)));
}

TEST_F(BindsCapture, snes_key_capture_binds_and_escape_stops) {
    use("snes");
    launcher_capture_key(model.get(), 4);  // A
    // The click is consumed, yet capture stays armed and nothing is bound.
    EXPECT_TRUE(send(mouse(1)));           // one key slot: a click binds nothing
    EXPECT_TRUE(model->capture_armed);
    EXPECT_TRUE(send(key(SDLK_j, SDL_SCANCODE_J)));
    EXPECT_FALSE(model->capture_armed);
    EXPECT_STREQ(model->key_labels[0][4], "J");
    // The J bind reaches the SNES keyboard table as well as the label.
    EXPECT_EQ(snes_keybinds_get(1, 0), SDL_SCANCODE_J);

    launcher_capture_key(model.get(), 0);
    EXPECT_TRUE(send(key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)));
    EXPECT_FALSE(model->capture_armed);
    // Escape ends the capture and keeps the earlier binding.
    EXPECT_STREQ(model->key_labels[0][0], "Up");

    launcher_capture_key(model.get(), 0);
    EXPECT_TRUE(send(key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)));
    EXPECT_STREQ(model->key_labels[0][0], "(unbound)");
}

TEST_F(BindsCapture, snes_pad_capture_takes_any_pad_and_refuses_sticks) {
    use("snes");
    launcher_capture_pad(model.get(), 4);
    // The host's layout cannot name a stick: nothing changes, the capture ends.
    EXPECT_TRUE(send(axis(9, 0, 32000)));
    EXPECT_FALSE(model->capture_armed);
    EXPECT_STREQ(model->pad_labels[0][4], "B");
    launcher_capture_pad(model.get(), 4);
    // The trigger threshold is inclusive: 19999 keeps waiting and 20000 binds axis 5 as "R2".
    EXPECT_TRUE(send(axis(9, 5, 19999)));  // under the threshold
    EXPECT_TRUE(model->capture_armed);
    EXPECT_TRUE(send(axis(9, 5, 20000)));
    EXPECT_FALSE(model->capture_armed);
    EXPECT_STREQ(model->pad_labels[0][4], "R2");
}

TEST_F(BindsCapture, psx_pad_rules_own_pad_and_dpad) {
    use("psx");
    // Input source 2 with a stored GUID ties player 0 to the pad "guid9", so presses from pad 7
    // are consumed but ignored.
    model->settings.input_source[0] = 2;
    std::strcpy(model->settings.pad_guid[0], "guid9");
    launcher_capture_pad(model.get(), 0);  // up
    EXPECT_TRUE(send(button(7, 11)));      // another pad
    // The "up" slot takes only D-pad input, so button 0 from the right pad is ignored and capture
    // stays armed.
    EXPECT_TRUE(send(button(9, 0)));       // cross for "up": ignored
    EXPECT_TRUE(model->capture_armed);
    EXPECT_TRUE(send(button(9, 11)));
    EXPECT_FALSE(model->capture_armed);
    EXPECT_STREQ(model->pad_labels[0][0], "dpup");

    launcher_capture_pad(model.get(), 6);  // cross
    // The cross slot refuses the left stick and a D-pad button but accepts the trigger on axis 4.
    EXPECT_TRUE(send(axis(9, 0, -32768)));  // left stick refused
    EXPECT_TRUE(send(button(9, 12)));       // d-pad refused
    EXPECT_TRUE(model->capture_armed);
    EXPECT_TRUE(send(axis(9, 4, 30000)));
    EXPECT_STREQ(model->pad_labels[0][6], "lefttrigger+");
    const std::string text = read_test_file(dir + "/input.ini");
    EXPECT_NE(text.find("[mapping.guid9]"), std::string::npos) << text;
    // The mapping is stored under the pad's GUID section in input.ini, with the key name padded to
    // a fixed width.
    EXPECT_NE(text.find("cross     = lefttrigger+"), std::string::npos);
}

TEST_F(BindsCapture, psx_key_capture_binds_mouse_buttons) {
    use("psx");
    // Slot 6, alternate binding 1: PSX keyboard capture accepts mouse buttons and labels them
    // "Mouse2".
    launcher_capture_key_slot(model.get(), 6, 1);
    EXPECT_TRUE(send(mouse(2)));
    EXPECT_FALSE(model->capture_armed);
    EXPECT_STREQ(model->alt_key_labels[0][6], "Mouse2");
}

TEST_F(BindsCapture, game_boy_click_ends_without_change_and_backspace_unbinds) {
    use("gb");
    launcher_capture_key(model.get(), 4);
    // Unlike SNES, a click here ends the capture, and the "Z" binding stays.
    EXPECT_TRUE(send(mouse(1)));  // the back end refuses mouse codes
    EXPECT_FALSE(model->capture_armed);
    EXPECT_STREQ(model->key_labels[0][4], "Z");
    launcher_capture_key(model.get(), 4);
    EXPECT_TRUE(send(key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)));
    EXPECT_STREQ(model->key_labels[0][4], "(unbound)");
    // An unbind is written to the file as "none" for the first binding of the key.
    EXPECT_NE(read_test_file(dir + "/keybinds_gb.ini").find("keyboard.a.0=none\n"), std::string::npos);
}

TEST_F(BindsCapture, strict_profile_without_own_pad_binds_nothing) {
    use("n64");
    model->settings.input_source[0] = 2;
    std::strcpy(model->settings.pad_guid[0], "absent");
    launcher_capture_pad(model.get(), 0);
    // With the player's pad absent, even a press from a present pad binds nothing and capture
    // keeps waiting.
    EXPECT_TRUE(send(button(7, 0)));
    EXPECT_TRUE(model->capture_armed);
}

TEST_F(BindsCapture, release_wait_ends_only_when_the_pad_is_idle) {
    use("psx");
    model->settings.input_source[0] = 2;
    std::strcpy(model->settings.pad_guid[0], "guid7");
    // A full capture walks the slots in order; after each pad bind capture_all_pad stays set until
    // the pad reports idle, so a still-held button cannot bind the next step.
    launcher_capture_all(model.get());
    EXPECT_TRUE(send(button(7, 11)));  // step 0: up
    EXPECT_EQ(model->capture_input, 1);
    EXPECT_TRUE(model->capture_all_pad);
    fake_idle = false;
    EXPECT_TRUE(send(button(7, 12, false)));
    EXPECT_TRUE(model->capture_all_pad);
    // While the pad is not idle, a fresh press is swallowed and capture_input stays at 1.
    EXPECT_TRUE(send(button(7, 12)));  // waiting: binds nothing
    EXPECT_EQ(model->capture_input, 1);
    fake_idle = true;
    // The wait clears on a release event only once the pad reports idle; the next press then binds
    // step 1 and moves to 2.
    EXPECT_TRUE(send(button(7, 12, false)));
    EXPECT_FALSE(model->capture_all_pad);
    EXPECT_TRUE(send(button(7, 12)));
    EXPECT_EQ(model->capture_input, 2);
    EXPECT_TRUE(send(key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)));
    EXPECT_FALSE(model->capture_all);
    EXPECT_FALSE(model->capture_armed);
}

// The frame's own look at the pads: the D-pad binds from the held buttons
// even when no event arrives, and the release wait ends once the pad is idle.
TEST_F(BindsCapture, psx_dpad_and_release_wait_from_pad_state) {
    // The held masks use SDL's button numbers: bit 11 is D-pad up, 12 down and 14 right.
    use("psx");
    model->settings.input_source[0] = 2;
    std::strcpy(model->settings.pad_guid[0], "guid7");
    launcher_capture_all(model.get());
    fake_idle = false;
    fake_held = 1u << 12;  // down held while "up" is asked for
    // Down held while up is asked for binds nothing and the step stays 0.
    binds_capture_frame(model.get());
    EXPECT_EQ(model->capture_input, 0);
    fake_held = 1u << 11;
    binds_capture_frame(model.get());
    EXPECT_STREQ(model->pad_labels[0][0], "dpup");
    EXPECT_EQ(model->capture_input, 1);
    EXPECT_TRUE(model->capture_all_pad);
    fake_held = 1u << 12;  // still held down: the wait binds nothing
    binds_capture_frame(model.get());
    EXPECT_EQ(model->capture_input, 1);
    EXPECT_TRUE(model->capture_all_pad);
    fake_held = 0;
    fake_idle = true;
    // An idle pad ends the wait with no bind, and the step stays 1 until a direction is held.
    binds_capture_frame(model.get());
    EXPECT_FALSE(model->capture_all_pad);
    EXPECT_EQ(model->capture_input, 1);
    fake_held = 1u << 12;
    fake_idle = false;
    binds_capture_frame(model.get());
    EXPECT_STREQ(model->pad_labels[0][1], "dpdown");
    EXPECT_EQ(model->capture_input, 2);

    // A single capture stops after its D-pad direction; past the D-pad
    // inputs the frame binds nothing (face buttons come as events).
    launcher_capture_stop(model.get());
    // A single capture of slot 3, D-pad right, ends once that direction is held.
    launcher_capture_pad(model.get(), 3);
    fake_held = 1u << 14;
    binds_capture_frame(model.get());
    EXPECT_FALSE(model->capture_armed);
    EXPECT_STREQ(model->pad_labels[0][3], "dpright");
    launcher_capture_pad(model.get(), 6);
    // 0x7FFF holds bits 0 to 14, every button, yet slot 6 is not a D-pad input, so the frame binds
    // nothing and capture stays armed.
    fake_held = 0x7FFFu;
    binds_capture_frame(model.get());
    EXPECT_TRUE(model->capture_armed);
    EXPECT_EQ(model->capture_input, 6);
}

TEST_F(BindsCapture, frame_dpad_only_for_psx_with_a_pad) {
    use("snes");
    const std::string before = model->pad_labels[0][0];
    launcher_capture_pad(model.get(), 0);
    fake_held = 1u << 11;
    fake_idle = false;
    binds_capture_frame(model.get());
    // For SNES the frame never binds from held buttons, even with D-pad up held.
    EXPECT_TRUE(model->capture_armed) << "other profiles bind from events only";
    EXPECT_EQ(model->pad_labels[0][0], before);

    use("psx");
    model->settings.input_source[0] = 2;
    std::strcpy(model->settings.pad_guid[0], "absent");  // not connected
    launcher_capture_pad(model.get(), 0);
    // With capture_all_pad set and the player's pad absent, the frame clears the wait but binds
    // nothing.
    model->capture_all_pad = 1;
    binds_capture_frame(model.get());
    EXPECT_FALSE(model->capture_all_pad) << "an unknown pad holds nothing";
    EXPECT_TRUE(model->capture_armed);
    EXPECT_EQ(model->capture_input, 0);
}

TEST_F(BindsCapture, hotkey_capture_waits_past_modifiers) {
    use("snes");
    launcher_capture_hotkey(model.get(), 1);
    // A modifier alone keeps the hotkey capture open; the next key binds with the held modifiers
    // as "Ctrl+R".
    EXPECT_TRUE(send(key(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL)));
    EXPECT_TRUE(model->capture_hotkey);
    EXPECT_TRUE(send(key(SDLK_r, SDL_SCANCODE_R, KMOD_LCTRL)));
    EXPECT_FALSE(model->capture_hotkey);
    EXPECT_STREQ(model->hotkey_labels[1], "Ctrl+R");
    launcher_capture_hotkey(model.get(), 1);
    EXPECT_TRUE(send(key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)));
    EXPECT_STREQ(model->hotkey_labels[1], "(unbound)");
}

TEST_F(BindsCapture, shortcut_chords_and_select_in_settings_held_mode) {
    use("snes");
    // settings_bindings = 1 selects the held-button mode for shortcuts; shortcut 2, slot 1 is
    // armed.
    model->settings_bindings = 1;
    model->shortcut_count = 4;
    launcher_capture_shortcut(model.get(), 2, 1);
    // Button 4, select, pressed alone does not finish a shortcut chord.
    EXPECT_TRUE(send(button(7, 4)));  // select alone keeps waiting
    EXPECT_TRUE(model->capture_armed);
    fake_held = 1u << 9;
    EXPECT_TRUE(send(button(7, 0)));
    // With bit 9 held and button 0 pressed, the stored value is 1000 + 512 + 1 = 1513.
    EXPECT_EQ(model->settings.shortcut_pads[2], 1000 + (1 << 9) + 1);
    EXPECT_FALSE(model->capture_armed);
}

TEST_F(BindsCapture, backspace_repeat_does_nothing) {
    use("snes");
    launcher_capture_key(model.get(), 0);
    // An auto-repeated Backspace is consumed but neither unbinds nor ends the capture.
    EXPECT_TRUE(send(key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, true)));
    EXPECT_TRUE(model->capture_armed);
    EXPECT_STREQ(model->key_labels[0][0], "Up");
}

TEST_F(BindsCapture, snes_autoassign_gives_one_pad_to_one_player) {
    use("snes");
    model->settings.input_source[0] = 2;
    model->settings.input_source[1] = 2;
    // With one pad and two players set to pads, only player 0 gets it, along with its name,
    // instance id and a deadzone of 10.
    const binds_pad one[1] = {{5, "guid5", "Only Pad"}};
    testing::internal::CaptureStdout();
    snes_pads_autoassign(model.get(), one, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(model->settings.pad_guid[0], "guid5");
    EXPECT_STREQ(model->pad_device_name[0], "Only Pad");
    EXPECT_EQ(model->pad_index[0], 5);
    EXPECT_STREQ(model->settings.pad_guid[1], "");
    EXPECT_EQ(model->settings.deadzone[0], 10);
}

}  // namespace

namespace {

class PsxAssign : public BindsCapture {};

// Pads free of any player are handed out first in list order; with no live pads, a player falls
// back to the first remembered pad that another player is not using.
TEST_F(PsxAssign, free_pads_then_remembered_ones_and_names_follow_live_pads) {
    use("psx");
    model->player_count = 2;
    model->settings.input_source[0] = 2;
    model->settings.input_source[1] = 2;
    binds_pad pads[2] = {{7, "guid7", "Pad Seven"}, {9, "guid9", "Gamepad"}};
    psx_pads_autoassign(model.get(), pads, 2);
    EXPECT_STREQ(model->settings.pad_guid[0], "guid7");
    EXPECT_STREQ(model->settings.pad_guid[1], "guid9");
    EXPECT_EQ(model->pad_index[1], 9);
    // At launch both are remembered; the one SDL calls "Gamepad" is listed
    // as "Controller" (its GUID is too short for the "…" form).
    psx_pads_remember(model.get(), pads, 2);
    char guid[40], name[64];
    ASSERT_EQ(psx_map_device_at(input_ini_path_psx(), 0, guid, sizeof guid, name, sizeof name), 1);
    EXPECT_STREQ(name, "Pad Seven");
    ASSERT_EQ(psx_map_device_at(input_ini_path_psx(), 1, guid, sizeof guid, name, sizeof name), 1);
    EXPECT_STREQ(name, "Controller");
    // No pads connected: a player takes the first remembered pad nobody uses.
    auto other = make_test_model();
    other->profile = model->profile;
    other->player_count = 2;
    other->settings.input_source[1] = 2;
    std::strcpy(other->settings.pad_guid[0], "guid7");
    other->settings.input_source[0] = 2;
    // No live pads: player 1 skips guid7, which player 0 holds, and takes the remembered guid9
    // with index 0.
    psx_pads_autoassign(other.get(), nullptr, 0);
    EXPECT_STREQ(other->settings.pad_guid[1], "guid9");
    EXPECT_STREQ(other->pad_device_name[1], "Controller");
    EXPECT_EQ(other->pad_index[1], 0);
}

// SDL's own game controllers through a virtual joystick.
class VirtualPad : public testing::Test {
protected:
    // The virtual device offers every controller axis and button, so SDL opens it as a game
    // controller; the launcher's pad table is then filled the way the frame loop fills it.
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual Test Pad";
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        controller = SDL_GameControllerOpen(device);
        ASSERT_NE(controller, nullptr) << SDL_GetError();
        joystick = SDL_GameControllerGetJoystick(controller);
        // The bindings see pads through the launcher's table, as the frame loop fills it.
        launcher_pads.count = pads_open_all(launcher_pads.pads, launcher_pad_slots, 0);
    }
    // The pad table is closed and cleared before the controller is closed and the device detached,
    // then the subsystems are shut down.
    void TearDown() override {
        pads_close_all();
        launcher_pads = {};
        if (controller) SDL_GameControllerClose(controller);
        SDL_JoystickDetachVirtual(device);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }
    int device = -1;
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(VirtualPad, listed_with_guid_and_idle_until_a_button_is_held) {
    binds_pad pads[4];
    // This fixture installs no fake source, and the checks show binds_pads() reporting the virtual
    // device found by its joystick instance id.
    const int count = binds_pads().list(pads, 4);
    ASSERT_GE(count, 1);
    const binds_pad* pad = nullptr;
    for (int i = 0; i < count; i++)
        if (pads[i].instance_id == SDL_JoystickInstanceID(joystick)) pad = &pads[i];
    ASSERT_NE(pad, nullptr);
    // The reported GUID is 32 characters long.
    EXPECT_EQ(std::strlen(pad->guid), 32u);
    EXPECT_TRUE(binds_pads().idle(pad->instance_id));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    // SDL_GameControllerUpdate makes the virtual button state visible; button A is SDL button 0,
    // so the mask is 1.
    SDL_GameControllerUpdate();
    EXPECT_EQ(binds_pads().buttons_down(pad->instance_id), 1u);
    EXPECT_FALSE(binds_pads().idle(pad->instance_id));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    // A stick pushed to 25000 also keeps the pad from counting as idle, and idle returns once the
    // axis is back at 0.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 25000);
    SDL_GameControllerUpdate();
    EXPECT_FALSE(binds_pads().idle(pad->instance_id));
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_GameControllerUpdate();
    EXPECT_TRUE(binds_pads().idle(pad->instance_id));
}

}  // namespace
