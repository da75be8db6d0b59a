/*
 * Checks the gamepad layer in two tiers: pure calls (stick sectors, trigger hysteresis, chord
 * bindings, per-player command words, gesture parsing and firing) on host_pad_slots directly, then
 * slot assignment through SDL virtual joysticks whose events are fed to pad_handle_event. Each
 * test starts with no bindings, empty slots, both gamepads enabled, no preferred pad and two
 * players, and g_config is restored afterwards. A binding key is the player index times
 * pad_button_count plus the button index, with an optional mask of further buttons that must be
 * held with it.
 */
#include "host/input/gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/input/host_commands.h"
#include "host/config/host_config.h"
#include "host/input/key_pad_bindings.h"
#include "host/input/pad_source_ids.h"
#include "tests/host/input/pad_word_bits.h"

namespace {

class Gamepad : public ::testing::Test {
protected:
    host_config saved{};
    void SetUp() override {
        // The tests change the deadzone, enable flags and player count in the shared g_config, so
        // the whole struct is copied here and put back in TearDown, keeping later tests
        // unaffected.
        saved = g_config;
        pad_bindings_clear();
        pads_clear();
        pad_commands_suppressed = 0;
        g_config.gamepad_deadzone = 3277;
        for (auto& on : g_config.enable_gamepad) on = 1;
        for (auto& id : pad_source_ids) id = 0;
        // Two players is why the third virtual pad in the hot-plug test stays unassigned.
        config_set_player_count(2);
    }
    void TearDown() override {
        pad_bindings_clear();
        pads_clear();
        g_config = saved;
    }
};

// Bits read 0x80 right, 0x40 left, 0x10 up (negative y), 0x20 down; a diagonal is the sum of its
// two, e.g. (14000, 14000) gives 0x80|0x20 = 0xA0, while (1000, 1000) stays inside the 3277 dead
// zone and gives 0.
TEST_F(Gamepad, StickSectorsAndDeadZone) {
    struct stick_case {
        int32_t x, y;
        uint8_t bits;
    } cases[] = {
        {20000, 0, 0x80},      {0, -20000, 0x10},      {14000, 14000, 0xA0},
        {1000, 1000, 0x00},    {-20000, 0, 0x40},      {0, 20000, 0x20},
        {-14000, -14000, 0x50}, {14000, -14000, 0x90}, {-14000, 14000, 0x60},
        {32767, 32767, 0xA0},  {-32768, -32768, 0x50},  // full diagonals: no overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(pad_stick_bits(c.x, c.y, 3277), c.bits) << c.x << "," << c.y;
    // The slot keeps both axes, so a second axis adds to the first: x 20000 gives 0x80, then y
    // -20000 gives 0x80|0x10 = 0x90; x 0 with y 100 inside the dead zone clears it.
    host_pad_slot& slot = host_pad_slots[0];
    pad_axis_update(&slot, 0, 20000);
    EXPECT_EQ(slot.stick, 0x80);
    pad_axis_update(&slot, 1, -20000);
    EXPECT_EQ(slot.stick, 0x90);
    pad_axis_update(&slot, 0, 0);
    pad_axis_update(&slot, 1, 100);
    EXPECT_EQ(slot.stick, 0);
}

// Axis 4 is the L2 trigger here; per the steps it presses at 16000 (not 15000), stays pressed down
// to 12000, lets go at 11999, and 15999 does not press it again.
TEST_F(Gamepad, TriggerHysteresis) {
    pad_binding_add(0 * pad_button_count + pad_button_l2, 0, 7);  // L2 -> player 1 A
    host_pad_slot& slot = host_pad_slots[0];
    struct step {
        int16_t value;
        bool pressed;
    } steps[] = {{15000, false}, {16000, true}, {13000, true}, {12000, true}, {11999, false},
                 {15999, false}};
    for (const auto& s : steps) {
        pad_axis_update(&slot, 4, s.value);
        EXPECT_EQ((host_padbutton_word & snes_a) != 0, s.pressed) << s.value;
    }
}

// With Back held first, R3 fires only the Back+R3 command, and releasing Back before R3 must not
// fall back to R3's own Select.
TEST_F(Gamepad, ChordLatchesItsCommandUntilRelease) {
    const int back = 4, r3 = 8;
    pad_binding_add(r3, 0, 5);                // R3 alone: Select
    pad_binding_add(r3, 1u << back, 6);       // Back + R3: Start
    host_pad_slot& slot = host_pad_slots[0];
    pad_button_update(&slot, back, true);
    pad_button_update(&slot, r3, true);
    EXPECT_EQ(host_padbutton_word, snes_start);
    pad_button_update(&slot, back, false);    // Back let go first
    pad_button_update(&slot, r3, false);
    EXPECT_EQ(host_padbutton_word, 0u) << "the release ends the latched chord command";
    pad_button_update(&slot, r3, true);
    EXPECT_EQ(host_padbutton_word, snes_select);
    pad_button_update(&slot, r3, true);       // repeated down changes nothing
    pad_button_update(&slot, r3, false);
    EXPECT_EQ(host_padbutton_word, 0u);
}

// The command must land in player 3's own word, not in host_padbutton_word.
TEST_F(Gamepad, PlayerThreeCommandsReachTheirOwnWord) {
    pad_binding_add(2 * pad_button_count + 0, 0, 81 + 6);  // player 3 A
    host_pad_slot& slot = host_pad_slots[2];
    slot.player = 2;
    pad_button_update(&slot, 0, true);
    EXPECT_EQ(host_padbutton_pad_words[2], snes_a);
    pad_button_update(&slot, 0, false);
    EXPECT_EQ(host_padbutton_pad_words[2], 0u);
}

// Names match case-insensitively and may be joined by '+', blanks or both; clicks holds pad button
// bits (256 is bit 8, the R3 index used in the chord test), and anything unparsable falls back to
// the default text passed second.
TEST_F(Gamepad, GestureParsing) {
    struct parse_case {
        const char* text;
        uint32_t buttons, clicks;
    } cases[] = {
        {"select+r3", snes_select, 256},
        {"Select + R3", snes_select, 256},
        {"", snes_select, 256},            // empty: the default
        {"Select", snes_select, 256},      // one button is no gesture: default
        {"Select+Z", snes_select, 256},    // unknown button: default
        {"start l3", snes_start, 128},
        {"back+a", snes_select | snes_a, 0},
    };
    for (const auto& c : cases) {
        pad_gesture g{};
        pad_gesture_parse(&g, c.text, "Select+R3", "rewind", "RewindGesture");
        EXPECT_EQ(g.valid, 1) << c.text;
        EXPECT_EQ(g.buttons, c.buttons) << c.text;
        EXPECT_EQ(g.clicks, c.clicks) << c.text;
    }
    // "None" switches the gesture off rather than falling back to the default.
    pad_gesture off{};
    pad_gesture_parse(&off, "None", "Select+R3", "rewind", "RewindGesture");
    EXPECT_EQ(off.valid, 0);
}

// Firing needs the pad part (R3 held in slot 0) and the SNES part together; it fires once per
// press, re-arms when the SNES buttons are released, and extra buttons such as A do not stop it.
TEST_F(Gamepad, GestureFiresOnceUntilReleased) {
    pad_gesture g{};
    pad_gesture_parse(&g, "Select+R3", "Select+R3", "rewind", "RewindGesture");
    host_pad_slots[0].held = 1u << 8;  // R3 held on player 1's pad
    EXPECT_FALSE(pad_gesture_fired(&g, 0));
    EXPECT_TRUE(pad_gesture_fired(&g, snes_select));
    EXPECT_FALSE(pad_gesture_fired(&g, snes_select)) << "held: no second firing";
    EXPECT_FALSE(pad_gesture_fired(&g, 0));
    EXPECT_TRUE(pad_gesture_fired(&g, snes_select | snes_a));
    pad_gesture invalid{};
    EXPECT_FALSE(pad_gesture_fired(&invalid, 0xFFF));
}

// Real devices through SDL's virtual joysticks.
class VirtualGamepad : public Gamepad {
protected:
    std::vector<int> attached;
    void SetUp() override {
        Gamepad::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override {
        // Detaching and pumping before quitting SDL lets pad_handle_event see every removal, so
        // slots are freed while the subsystem still runs.
        pads_reset_without_devices();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        Gamepad::TearDown();
    }
    void pads_reset_without_devices() {
        while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
        pump();
    }
    int attach() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }
    void pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) pad_handle_event(event);
    }
    // An empty slot holds instance -1, as the detach check below expects.
    int assigned_count() {
        int n = 0;
        for (const auto& slot : host_pad_slots) n += slot.instance >= 0;
        return n;
    }
};

TEST_F(VirtualGamepad, SlotsHotPlugAndAThirdPadLeftUnassigned) {
    attach();
    attach();
    attach();
    pump();
    ASSERT_TRUE(SDL_IsGameController(0)) << "virtual pads have a known layout";
    EXPECT_EQ(assigned_count(), 2) << "two players: the third pad stays unassigned";
    const int32_t first = SDL_JoystickGetDeviceInstanceID(0);
    EXPECT_EQ(host_pad_slots[0].instance, first);

    // A held button with a command is released when its pad goes away.
    pad_binding_add(0, 0, 7);  // A -> player 1 A
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(first);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(pad), 0, 1);
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    pump();
    EXPECT_EQ(host_padbutton_word, snes_a);
    // Index 0 is the first pad attached, the one player 1 holds.
    SDL_JoystickDetachVirtual(0);
    pump();
    EXPECT_EQ(host_pad_slots[0].instance, -1);
    EXPECT_EQ(host_padbutton_word, 0u);

    // Plugged in again: the free slot takes it.
    attach();
    pump();
    EXPECT_EQ(assigned_count(), 2);
    EXPECT_GE(host_pad_slots[0].instance, 0);
}

// With slot 0 disabled, the only pad skips it and goes to slot 1.
TEST_F(VirtualGamepad, DisabledSlotAndPreferredDevice) {
    g_config.enable_gamepad[0] = 0;
    attach();
    pump();
    EXPECT_EQ(host_pad_slots[0].instance, -1);
    EXPECT_EQ(host_pad_slots[1].instance, SDL_JoystickGetDeviceInstanceID(0));
    // Both devices and slot state are cleared so the second half starts empty.
    pads_reset_without_devices();
    pads_clear();

    g_config.enable_gamepad[0] = 1;
    attach();
    attach();
    const int32_t second = SDL_JoystickGetDeviceInstanceID(1);
    // The preferred id is stored as the instance id plus one, so the 0 set in SetUp means no
    // preference.
    pad_source_ids[0] = second + 1;  // player 1 keeps its slot for the second pad
    pump();
    EXPECT_EQ(host_pad_slots[0].instance, second);
    EXPECT_EQ(host_pad_slots[1].instance, SDL_JoystickGetDeviceInstanceID(0));
}

}  // namespace
