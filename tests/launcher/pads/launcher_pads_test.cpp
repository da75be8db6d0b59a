/*
 * Exercises the launcher's gamepad slots (pads_open_all, pads_buttons_down, pads_idle) against
 * real SDL2 game-controller state, using virtual joysticks attached through SDL's virtual driver.
 * The fixture's attach() creates a pad, opens its own SDL handle to drive buttons and axes, and
 * latches them with SDL_JoystickUpdate before the launcher reads them. Each test opens slots with
 * pads_open_all, captures stderr to check the per-pad log line, then reads buttons and idleness by
 * instance id. TearDown undoes everything in order: launcher slots, then the fixture's handles,
 * then every virtual device, then the subsystem.
 */
#include "launcher/shell/pads/launcher_pads.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Virtual gamepads through SDL2's virtual joystick driver; each test starts
// and ends with none attached and every slot closed.
struct pads_test : ::testing::Test {
    std::vector<int> devices;  // joystick device indices of attached pads
    // Handles in attach order, so handles[8] is the ninth pad; each is closed in TearDown unless a
    // test closes it and erases it first.
    std::vector<SDL_Joystick*> handles;

    void SetUp() override {
        // SetUp must assert rather than return a value, and a failure stops the test before any
        // pad is attached.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        // Every virtual device is then detached at index 0 until none remain, so the next test
        // starts with zero joysticks.
        pads_close_all();
        for (SDL_Joystick* j : handles) SDL_JoystickClose(j);
        while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // Attaches a pad at rest (triggers released) and returns its handle.
    SDL_Joystick* attach() {
        // The version field is required by SDL_JoystickAttachVirtualEx; game-controller type with
        // a full set of axes and buttons lets SDL map the pad as a gamepad, which the ninth-pad
        // test asserts.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test Pad";
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_GE(device, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(device);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        handles.push_back(j);
        // Per the comment above, -32768 is the released end of a trigger axis; AxisIdleLimit
        // relies on a fresh pad reading idle.
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        // Virtual axis and button values take effect only after SDL_JoystickUpdate.
        SDL_JoystickUpdate();
        return j;
    }
};

TEST_F(pads_test, NinthPadIsNeitherListedNorOpened) {
    // Nine pads against a capacity of eight: the last one attached must get no slot.
    for (int i = 0; i < 9; ++i) attach();
    ASSERT_EQ(SDL_NumJoysticks(), 9);
    ASSERT_TRUE(SDL_IsGameController(0)) << "virtual pads need a gamepad mapping";
    pad_info info[8];
    testing::internal::CaptureStderr();
    EXPECT_EQ(pads_open_all(info, 8, 0), 8);
    const std::string err = testing::internal::GetCapturedStderr();
    size_t opened = 0;
    // Counts every occurrence of the log prefix; ++at restarts the search one past the current
    // match. Eight matches means one line per opened pad.
    for (size_t at = 0; (at = err.find("[launcher] gamepad opened: id=", at)) != std::string::npos; ++at) ++opened;
    EXPECT_EQ(opened, 8u) << err;
    EXPECT_NE(err.find("name=\"Test Pad\""), std::string::npos) << err;
    const uint32_t ninth = uint32_t(SDL_JoystickInstanceID(handles[8]));
    for (const pad_info& p : info) EXPECT_NE(p.instance_id, ninth);
    // Pressing a button on the slotless ninth pad must still leave it reported as idle with no
    // buttons down.
    EXPECT_EQ(pads_buttons_down(ninth), 0u);
    SDL_JoystickSetVirtualButton(handles[8], 0, 1);
    SDL_JoystickUpdate();
    EXPECT_TRUE(pads_idle(ninth)) << "a pad without a slot counts as idle";

    testing::internal::CaptureStderr();
    // Same pads again: still eight, and no log line, because already-open pads are kept rather
    // than reopened.
    EXPECT_EQ(pads_open_all(info, 8, 0), 8);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "open pads are not opened again";
    // Zero capacity and a null array both open nothing and return 0.
    EXPECT_EQ(pads_open_all(info, 0, 0), 0);
    EXPECT_EQ(pads_open_all(nullptr, 8, 0), 0);
}

TEST_F(pads_test, DetachedPadClosesAndCountsAsIdle) {
    SDL_Joystick* first = attach();
    attach();
    pad_info info[8];
    testing::internal::CaptureStderr();
    ASSERT_EQ(pads_open_all(info, 8, 0), 2);
    testing::internal::GetCapturedStderr();
    const uint32_t id = uint32_t(SDL_JoystickInstanceID(first));
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickUpdate();
    // Button A down sets exactly bit SDL_CONTROLLER_BUTTON_A in the returned mask.
    EXPECT_EQ(pads_buttons_down(id), 1u << SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(pads_idle(id));

    // The fixture's handle is closed and erased so TearDown does not close it a second time.
    SDL_JoystickClose(first);
    handles.erase(handles.begin());
    // Device index 0 is the first pad attached, so this detaches the pressed pad.
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
    // Reopening drops the detached pad's slot: one pad remains, its entry goes first, and later
    // entries are zeroed.
    EXPECT_EQ(pads_open_all(info, 8, 0), 1);
    EXPECT_NE(info[0].instance_id, id);
    EXPECT_EQ(info[1].instance_id, 0u) << "entries past the count are cleared";
    EXPECT_TRUE(pads_idle(id));
    EXPECT_EQ(pads_buttons_down(id), 0u);
}

TEST_F(pads_test, AxisIdleLimit) {
    SDL_Joystick* pad = attach();
    pad_info info[8];
    testing::internal::CaptureStderr();
    ASSERT_EQ(pads_open_all(info, 8, 0), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(info[0].name, "Test Pad");
    // SDL's GUID string is 32 hex characters for its 16 bytes.
    EXPECT_EQ(std::string(info[0].guid).size(), 32u);
    const uint32_t id = info[0].instance_id;
    EXPECT_TRUE(pads_idle(id));
    const struct {
        int value;
        bool idle;
    } cases[] = {{7999, true}, {8000, false}, {-7999, true}, {-8000, false}};
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, Sint16(c.value));
        SDL_JoystickUpdate();
        EXPECT_EQ(pads_idle(id), c.idle) << c.value;
    }
}

}  // namespace
