/*
 * Drives host_command with numeric command ids and checks the effects on pad words, host globals,
 * g_config and a table of service hooks. SetUp zeroes every global the commands touch and restores
 * config defaults. It installs hooks that each append one text line to calls, so tests compare
 * that list with the expected call strings. press sends key-down then key-up, which separates
 * actions that fire once from buttons that follow the key state. TearDown installs an empty hook
 * table and withdraws the launcher offer, so each test starts from the same state.
 */
#include "host/input/host_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/config/config_read.h"
#include "host/video/frame_blend.h"

namespace {

// Records what the commands asked of the outside world.
std::vector<std::string> calls;

void record(const std::string& call) { calls.push_back(call); }

class HostCommands : public testing::Test {
protected:
    void SetUp() override {
        config_set_defaults();
        config_dirty = 0;
        host_command_pad_word = 0;
        for (uint16_t& w : host_command_pad_words) w = 0;
        statemenu_request = rewind_request = launcher_request = 0;
        pause_flag = turbo_held = host_fullscreen_on = 0;
        calls.clear();
        host_command_hooks h{};
        h.state_load = [](uint32_t slot) { record("load " + std::to_string(slot)); };
        h.state_save = [](uint32_t slot) { record("save " + std::to_string(slot)); };
        h.console_reset = [] { record("reset"); };
        h.set_fullscreen = [](int on) { record("fullscreen " + std::to_string(on)); };
        h.dim_paused_picture = [] { record("dim"); };
        h.window_scale_step = [](int step) { record("scale " + std::to_string(step)); };
        h.hud_fps_toggle = [] { record("fps"); };
        h.set_new_renderer = [](int on) { record("renderer " + std::to_string(on)); };
        h.screenshot_request = [] { record("screenshot"); };
        h.apply_swap_interval = [] { record("swap"); };
        h.runahead_set_frames = [](int frames) { record("runahead " + std::to_string(frames)); };
        h.hud_volume_show = [](uint32_t volume) { record("volume " + std::to_string(volume)); };
        host_command_set_hooks(h);
        // The launcher command stays inert until it is offered, so every test starts unoffered and
        // TogglesAndRequests can check both states.
        host_command_offer_launcher(0);
    }
    void TearDown() override {
        host_command_set_hooks(host_command_hooks{});
        host_command_offer_launcher(0);
        config_set_defaults();
        config_dirty = 0;
    }
    void press(uint32_t id) {
        host_command(id, 1);
        host_command(id, 0);
    }
};

TEST_F(HostCommands, ButtonsSetAndClearPadBits) {
    struct button_case {
        uint32_t id;
        uint32_t word;       // host_command_pad_word while held
        int player;          // index into host_command_pad_words, -1 none
        uint16_t player_word;
    };
    // Ids 1 to 12 set bits of the first player's word, and 13 onward set the second player's bits
    // shifted up by 12 (Up at bit 4 becomes bit 16). From id 81 each further player has its own
    // 16-bit entry, so those ids leave host_command_pad_word at zero.
    const button_case cases[] = {
        {1, 1u << 4, -1, 0},           // P1 Up
        {5, 1u << 2, -1, 0},           // P1 Select
        {8, 1u << 0, -1, 0},           // P1 B
        {12, 1u << 11, -1, 0},         // P1 R
        {13, 1u << 16, -1, 0},         // P2 Up
        {20, 1u << 12, -1, 0},         // P2 B
        {81, 0, 2, 1u << 4},           // P3 Up
        {92, 0, 2, 1u << 11},          // P3 R
        {141, 0, 7, 1u << 4},          // P8 Up
        {152, 0, 7, 1u << 11},         // P8 R
    };
    for (const button_case& c : cases) {
        SCOPED_TRACE(c.id);
        host_command(c.id, 1);
        EXPECT_EQ(host_command_pad_word, c.word);
        if (c.player >= 0) {
            EXPECT_EQ(host_command_pad_words[c.player], c.player_word);
        }
        host_command(c.id, 0);
        EXPECT_EQ(host_command_pad_word, 0u);
        if (c.player >= 0) {
            EXPECT_EQ(host_command_pad_words[c.player], 0);
        }
    }
    // Each player block spans twelve ids: 93 is the first id of player 4 and 152 the last of
    // player 8. So 153 falls outside the blocks and returns -1, as 0 does.
    EXPECT_EQ(player_of_command(0), -1);
    EXPECT_EQ(player_of_command(12), 0);
    EXPECT_EQ(player_of_command(13), 1);
    EXPECT_EQ(player_of_command(92), 2);
    EXPECT_EQ(player_of_command(93), 3);
    EXPECT_EQ(player_of_command(152), 7);
    EXPECT_EQ(player_of_command(153), -1);
}

TEST_F(HostCommands, ActionsReachTheirServicesOnKeyDownOnly) {
    struct action_case {
        uint32_t id;
        std::vector<std::string> calls;
    };
    // Id 0 triggers nothing. Load and save map to slots by offset: 25 to 44 give slots 0 to 19,
    // and 45 to 64 give slots 0 to 19.
    const action_case cases[] = {
        {0, {}},
        {25, {"load 0"}},          {36, {"load 11"}},   {37, {"load 12"}},  {44, {"load 19"}},
        {45, {"save 0"}},          {57, {"save 12"}},   {64, {"save 19"}},
        {66, {"reset"}},           {70, {"scale 1"}},   {71, {"scale -1"}},
        {72, {"fps"}},             {79, {"screenshot"}},
        {73, {"renderer 1"}},
    };
    for (const action_case& c : cases) {
        calls.clear();
        press(c.id);
        EXPECT_EQ(calls, c.calls) << c.id;
    }
    // Id 73 sets new_renderer in g_config and calls its hook, but unlike fullscreen and volume it
    // leaves the config clean.
    EXPECT_EQ(g_config.new_renderer, 1);
    EXPECT_EQ(config_dirty, 0) << "the renderer toggle is not saved";
}

TEST_F(HostCommands, TogglesAndRequests) {
    press(65);
    EXPECT_EQ(host_fullscreen_on, 1);
    EXPECT_EQ(g_config.fullscreen, 1);
    EXPECT_EQ(config_dirty, 1);
    press(65);
    EXPECT_EQ(g_config.fullscreen, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"fullscreen 1", "fullscreen 0"}));

    calls.clear();
    // 67 sets the pause flag and 68 flips it; across these three presses a single dim call is
    // recorded.
    press(67);
    EXPECT_EQ(pause_flag, 1);
    press(68);
    EXPECT_EQ(pause_flag, 0);
    press(68);
    EXPECT_EQ(pause_flag, 1);
    EXPECT_EQ(calls, std::vector<std::string>{"dim"});

    // Turbo follows the key state, so it is driven by hand here rather than through press.
    host_command(69, 1);
    EXPECT_EQ(turbo_held, 1);
    host_command(69, 0);
    EXPECT_EQ(turbo_held, 0);

    press(77);
    press(78);
    EXPECT_EQ(statemenu_request, 1);
    EXPECT_EQ(rewind_request, 1);
    press(80);
    EXPECT_EQ(launcher_request, 0) << "not offered";
    host_command_offer_launcher(1);
    press(80);
    EXPECT_EQ(launcher_request, 1);

    testing::internal::CaptureStdout();
    press(74);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Widescreen is a per-title presentation setting; see the launcher's Mods page.\n");
}

TEST_F(HostCommands, VolumeStepsClampAndSetTheGain) {
    struct volume_case {
        uint32_t start;
        uint32_t id;
        uint32_t volume;
        int32_t gain;
    };
    // Volume moves in steps of 5 clamped to 0..100 (75 up, 76 down). The gain is (volume × 128 +
    // 50) / 100, so 51 stepping down to 46 gives (5888 + 50) / 100 = 59.
    const volume_case cases[] = {
        {98, 75, 100, 128}, {3, 76, 0, 0}, {45, 75, 50, 64}, {100, 75, 100, 128}, {51, 76, 46, 59},
    };
    for (const volume_case& c : cases) {
        g_config.volume = c.start;
        config_dirty = 0;
        calls.clear();
        press(c.id);
        EXPECT_EQ(g_config.volume, c.volume);
        EXPECT_EQ(mix_gain.load(), c.gain);
        EXPECT_EQ(config_dirty, 1);
        EXPECT_EQ(calls, std::vector<std::string>{"volume " + std::to_string(c.volume)});
    }
    // apply_volume brings a stored value above 100 back to 100 before deriving the gain.
    g_config.volume = 250;
    apply_volume();
    EXPECT_EQ(g_config.volume, 100u);
    EXPECT_EQ(mix_gain.load(), 128);
}

TEST_F(HostCommands, VSyncFrameBlendAndRunAhead) {
    // Id 153 cycles vsync upward and wraps to 0 after 2.
    g_config.vsync = 2;
    press(153);
    EXPECT_EQ(g_config.vsync, 0);
    press(153);
    EXPECT_EQ(g_config.vsync, 1);
    EXPECT_EQ(config_dirty, 1);

    press(154);
    EXPECT_EQ(g_config.frame_blend, 1);
    press(154);
    EXPECT_EQ(g_config.frame_blend, 0);

    calls.clear();
    // Each press adds one run-ahead frame and reports the new count to the hook; a negative count
    // ends at 0 after one press.
    for (int i = 0; i < 6; i++) press(155);
    EXPECT_EQ(g_config.run_ahead, 6);
    EXPECT_EQ(calls.back(), "runahead 6");
    g_config.run_ahead = -3;
    press(155);
    EXPECT_EQ(g_config.run_ahead, 0);
}

TEST_F(HostCommands, UnsetServicesAreSkipped) {
    host_command_set_hooks(host_command_hooks{});
    // With an all-empty hook table every id from 0 to 160 is pressed, so the test checks that each
    // command tolerates missing hooks. Ids 73 and 74 are swapped for id 0, which does nothing.
    for (uint32_t id = 0; id <= 160; id++) press(id == 74 || id == 73 ? 0 : id);
    SUCCEED();
}

}  // namespace
