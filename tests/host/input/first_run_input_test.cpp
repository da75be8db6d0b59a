// A new player's input through real config.ini and keybinds.ini files: the
// launcher and the host may come in either order, and player 1 must play
// on the keyboard first and on a pad plugged in afterwards.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/config/config_default_text.h"
#include "host/config/config_write.h"
#include "host/config/keybinds.h"
#include "host/input/gamepad.h"
#include "host/input/host_commands.h"
#include "host/input/keyboard_players.h"
#include "host/input/pad_source_ids.h"
#include "host/rom/launcher_bridge.h"
#include "launcher/core/config_ini/config_ini.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/shell/window/launcher_window.h"
#include "tests/host/config/config_folder_fixture.h"
#include "tests/host/input/pad_word_bits.h"

namespace {

class FirstRunInput : public config_folder_test {
protected:
    game_descriptor descriptor{};
    std::string path;

    void SetUp() override {
        enter_folder("first_run_input");
        path = (dir / "config.ini").string();
        write_test_file(path, default_config_text(nullptr));
        descriptor.display_name = "Mossel";
        descriptor.players = 2;
        launcher_bridge_bind(&descriptor, nullptr, 0);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        pads_clear();
    }
    void TearDown() override {
        while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
        pump();
        pads_clear();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        launcher_bridge_bind(nullptr, nullptr, 0);
        for (int32_t& id : pad_source_ids) id = 0;
        keybinds_defaults();
        host_command_pad_word = 0;
        config_folder_test::TearDown();
    }

    // The host's start-up up to the launcher: config.ini and keybinds.ini.
    void host_start() {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        config_load(path.c_str());
        keybinds_init(dir.c_str());
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    // What the host writes at exit after a setting changed.
    void host_exit_with_a_changed_setting() {
        testing::internal::CaptureStderr();
        ASSERT_EQ(WriteConfigFile(path.c_str()), 1);
        testing::internal::GetCapturedStderr();
    }
    // The launcher opened and closed with PLAY, the player changing nothing:
    // the host describes, the launcher imports config.ini, builds its model,
    // hands back and exports, and the host applies.
    void launcher_round_trip() {
        auto settings = std::make_unique<launcher_settings>();
        auto config = std::make_unique<launcher_config>();
        launcher_describe(settings.get(), config.get(), path.c_str(), 0);
        config_ini_import(settings.get(), config.get());
        auto model = std::make_unique<launcher_model>();
        launcher_model_init(model.get(), settings.get(), config.get(), nullptr);
        const auto baseline = std::make_unique<launcher_settings>(model->settings);
        char rom[64] = "";
        dvl_hand_back(model.get(), model_action_play, settings.get(), baseline.get(), config.get(), nullptr, rom,
                      sizeof rom);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        launcher_settings_apply(settings.get(), path.c_str());
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    // The game starts: the pads that are there now.
    void game_start() {
        testing::internal::CaptureStdout();
        gamepads_enumerate();
        testing::internal::GetCapturedStdout();
    }

    void pump() {
        SDL_Event event;
        testing::internal::CaptureStdout();
        while (SDL_PollEvent(&event)) pad_handle_event(event);
        testing::internal::GetCapturedStdout();
    }
    // Port 1's word for one frame with these keys held.
    uint32_t port1_word(const std::vector<SDL_Scancode>& held) {
        static uint8_t keys[SDL_NUM_SCANCODES];
        std::fill(std::begin(keys), std::end(keys), 0);
        for (SDL_Scancode key : held) keys[key] = 1;
        uint16_t words[host_max_players];
        keyboard_words_read(keys, words);
        return player1_pad_word();
    }
    void press_east_button(SDL_Joystick* joystick, bool down) {
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, down ? 1 : 0);
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        pump();
    }

    // X is A in the default keybinds.ini; the pad's east button is A in the
    // default [GamepadMap].
    void expect_keyboard_then_a_pad_plugged_in(bool keyboard_after_the_pad) {
        EXPECT_EQ(port1_word({SDL_SCANCODE_X}) & snes_a, snes_a) << "the keyboard's A key";
        EXPECT_EQ(port1_word({}) & snes_a, 0u);

        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        const int32_t instance = SDL_JoystickGetDeviceInstanceID(index);
        pump();
        ASSERT_EQ(host_pad_slots[0].instance, instance) << "the pad is player 1's";
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instance);
        ASSERT_NE(joystick, nullptr);
        press_east_button(joystick, true);
        EXPECT_EQ(port1_word({}) & snes_a, snes_a) << "the pad's A button";
        press_east_button(joystick, false);
        EXPECT_EQ(port1_word({}) & snes_a, 0u);
        EXPECT_EQ(port1_word({SDL_SCANCODE_X}) & snes_a, keyboard_after_the_pad ? snes_a : 0u);
    }
    void expect_no_gamepad_switched_off() {
        const std::string text = read_test_file(path);
        EXPECT_EQ(text.find("EnableGamepad1 = false"), std::string::npos) << text;
        EXPECT_EQ(text.find("EnableGamepad2 = false"), std::string::npos) << text;
    }
};

TEST_F(FirstRunInput, LauncherFirstGamepadSourceStillPlaysOnTheKeyboard) {
    host_start();
    launcher_round_trip();
    EXPECT_EQ(g_config.source[0], 2) << "a fresh config.ini enables the gamepads";
    expect_no_gamepad_switched_off();
    game_start();
    expect_keyboard_then_a_pad_plugged_in(false);
}

TEST_F(FirstRunInput, HostFirstKeyboardSourceStillTakesAPadPluggedInLater) {
    host_start();
    game_start();
    host_exit_with_a_changed_setting();
    const std::string first = read_test_file(path);
    ASSERT_NE(first.find("SourceP1 = 1"), std::string::npos) << first;
    ASSERT_NE(first.find("SourceP2 = 0"), std::string::npos) << first;

    host_start();
    launcher_round_trip();
    EXPECT_EQ(g_config.source[0], 1);
    expect_no_gamepad_switched_off();
    game_start();
    expect_keyboard_then_a_pad_plugged_in(true);
}

// The launcher opened a second time in the same run shows the sources the
// first one applied, and keeps them when the player changes nothing.
TEST_F(FirstRunInput, SourcesChosenInTheLauncherSurviveItsNextOpening) {
    host_start();
    auto settings = std::make_unique<launcher_settings>();
    auto config = std::make_unique<launcher_config>();
    launcher_describe(settings.get(), config.get(), path.c_str(), 1);
    ASSERT_EQ(settings->input_source[1], 2);
    settings->input_source[1] = 1;
    testing::internal::CaptureStderr();
    launcher_settings_apply(settings.get(), path.c_str());
    launcher_describe(settings.get(), config.get(), path.c_str(), 1);
    EXPECT_EQ(settings->input_source[1], 1) << "player 2 on the keyboard";
    launcher_settings_apply(settings.get(), path.c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_config.source[1], 1);
}

// Who reads the keyboard: the keyboard players, and a gamepad player whose
// pad has not arrived (player 2 and up only with keys of their own).
TEST_F(FirstRunInput, WhichPlayersReadTheKeyboard) {
    struct reader_case {
        const char* what;
        int player;
        int32_t source;
        bool pad_in_slot;
        bool own_keys;
        bool reads;
    };
    const reader_case cases[] = {
        {"player 1 on the keyboard", 0, 1, false, false, true},
        {"player 1 on the keyboard with a pad", 0, 1, true, false, true},
        {"player 1 waiting for a pad", 0, 2, false, false, true},
        {"player 1 with its pad", 0, 2, true, false, false},
        {"player 1 with no source", 0, 0, false, false, false},
        {"player 2 waiting, player 1's keys", 1, 2, false, false, false},
        {"player 2 waiting, keys of its own", 1, 2, false, true, true},
        {"player 2 with its pad", 1, 2, true, true, false},
        {"player 2 on the keyboard, player 1's keys", 1, 1, false, false, true},
    };
    for (const reader_case& c : cases) {
        SCOPED_TRACE(c.what);
        keybinds_defaults();
        pads_clear();
        g_config.source[c.player] = c.source;
        if (c.pad_in_slot) host_pad_slots[c.player].instance = 40;
        if (c.own_keys) keybinds_set(c.player + 1, 0, SDL_SCANCODE_K);
        EXPECT_EQ(player_reads_keyboard(c.player), c.reads);
    }
    EXPECT_FALSE(player_reads_keyboard(-1));
    EXPECT_FALSE(player_reads_keyboard(host_max_players));
}

}  // namespace
