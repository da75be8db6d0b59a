// The browser's and the filmstrip's modal loops driven by window events, as
// a player would: keys pushed into SDL's queue at chosen pumps.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/app/main_loop.h"
#include "host/app/overlay_modal.h"
#include "host/input/host_commands.h"
#include "host/input/key_pad_bindings.h"
#include "host/video/present.h"
#include "persist/overlay/hud.h"
#include "persist/rewind/rewind_filmstrip.h"
#include "persist/rewind/rewind_ring.h"
#include "persist/states/state_slot.h"
#include "persist/overlay/statemenu.h"
#include "persist/states/thumbnail.h"
#include "runtime/system/snes_init.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {
// These numbers must match the commands the bindings in SetUp send.
const uint16_t command_a = 7, command_b = 8, command_x = 9;  // player-1 pad commands
const uint16_t command_save_slot_1 = 46;
// The bit command_a sets in host_command_pad_word, as the last test asserts.
const uint32_t pad_a_bit = 0x100;

struct key_event {
    uint32_t type;
    SDL_Keycode key;
    int repeat;
};
std::map<uint32_t, std::vector<key_event>> key_script;  // pump -> events pushed then
// Each pump index the hook received, in order.
std::vector<uint32_t> pumps_seen;

// Only type, state, repeat and keysym.sym are filled; an ASSERT failure here leaves only this
// helper, not the test.
void push_key(const key_event& k) {
    SDL_Event e{};
    e.type = k.type;
    e.key.type = k.type;
    e.key.state = k.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = uint8_t(k.repeat);
    e.key.keysym.sym = k.key;
    ASSERT_EQ(1, SDL_PushEvent(&e));
}

void press(SDL_Keycode key, int repeat = 0) { push_key({SDL_KEYDOWN, key, repeat}); }
void release(SDL_Keycode key) { push_key({SDL_KEYUP, key, 0}); }

// Pushed events are seen at the next pump's event pass.
void scripted_pump(uint32_t pump) {
    pumps_seen.push_back(pump);
    for (const key_event& k : key_script[pump]) push_key(k);
}

key_event down(SDL_Keycode key, int repeat = 0) { return {SDL_KEYDOWN, key, repeat}; }
key_event up(SDL_Keycode key) { return {SDL_KEYUP, key, 0}; }

// Slots passed to the state_save hook installed by one test.
std::vector<uint32_t> saves_made;
void record_save(uint32_t slot) { saves_made.push_back(slot); }

class OverlayModalLoop : public testing::Test {
protected:
    snes_runner runner;
    std::filesystem::path previous;
    std::string folder;

    // Only the events subsystem is started, and leftover events are flushed so no earlier test's
    // keys reach this one.
    void SetUp() override {
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        previous = std::filesystem::current_path();
        folder = test_temp_dir("overlay_modal_loop");
        std::filesystem::current_path(folder);  // saves/ lands here
        ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "frame_irq"))) << runner.error();
        runner.set_drawing(false);
        // The cartridge runs 10 frames without drawing before the tests take hashes or save.
        runner.run_frames(10);
        // l, k and s are bound to pad A, B and X, and F2 to the slot-1 save command.
        key_bindings_clear();
        key_binding_add(key_code_from_sdl(SDLK_l, 0), command_a);
        key_binding_add(key_code_from_sdl(SDLK_k, 0), command_b);
        key_binding_add(key_code_from_sdl(SDLK_s, 0), command_x);
        key_binding_add(key_code_from_sdl(SDLK_F2, 0), command_save_slot_1);
        host_command_pad_word = 0;
        held_button_latch = 0;
        statemenu_reset();
        key_script.clear();
        pumps_seen.clear();
        saves_made.clear();
        // From here each modal pump pushes that pump's scripted keys.
        overlay_pump_hook = scripted_pump;
    }
    // Global input, overlay, presentation and rewind state is reset so later tests start clean.
    void TearDown() override {
        overlay_pump_hook = nullptr;
        host_command_set_hooks({});
        key_bindings_clear();
        host_command_pad_word = 0;
        held_button_latch = 0;
        statemenu_reset();
        last_presented_width = last_presented_height = 0;
        hud_reset();
        rewind_free();
        // Undoes the rewind setup fill_ring changes, then frees it again.
        rewind_configure(1, 60, 6);
        rewind_free();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        // The working directory is restored before the folder that held it is removed.
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static std::string slot_file(int slot) {
        // state_slot_path writes the path into this fixed 512-byte buffer.
        char path[512];
        state_slot_path(slot, path, sizeof path);
        return path;
    }

    static uint32_t run_browser(int* running) {
        // Called with 0 first; the call with statemenu_open_mask must then return 1 and open the
        // browser.
        statemenu_pad_open(0);
        EXPECT_EQ(1, statemenu_pad_open(statemenu_open_mask));
        // Cleared so a test can see that the steps run after closing set it again.
        pacer_resync_requested = 0;
        return statemenu_modal_run(running);
    }

    // A ring of 8 entries two frames apart; entry k is hashes[15 - 2k].
    std::vector<uint64_t> fill_ring() {
        rewind_free();
        // Emptied and set up for the 8-entry ring, then filled with 16 captures, one per frame,
        // recording each frame's hash.
        rewind_configure(1, 8, 2);
        testing::internal::CaptureStderr();
        rewind_init();
        std::vector<uint64_t> hashes;
        for (int i = 0; i < 16; ++i) {
            runner.run_frames(1);
            hashes.push_back(runner.machine_hash());
            rewind_capture();
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(8, rewind_state().count);
        return hashes;
    }

    static uint32_t run_filmstrip(int* running) {
        // rewind_begin must return 1 before the filmstrip loop can run.
        EXPECT_EQ(1, rewind_begin());
        pacer_resync_requested = 0;
        testing::internal::CaptureStderr();
        const uint32_t pumps = rewind_filmstrip_run(running);
        testing::internal::GetCapturedStderr();
        return pumps;
    }
};

TEST_F(OverlayModalLoop, BrowserSavesFromABoundKeyAndClosesOnEscape) {
    // Pump 0: key 2 selects SLOT 02, the key bound to X saves; then X is let
    // go and Escape closes.
    key_script[0] = {down(SDLK_2), up(SDLK_2), down(SDLK_s)};
    key_script[2] = {up(SDLK_s)};
    key_script[4] = {down(SDLK_ESCAPE)};
    // The last presented frame, which the host's source hands the save.
    std::fill_n(last_presented_frame, 256 * 224, 0xFF405060u);
    last_presented_width = 256;
    last_presented_height = 224;
    statemenu_set_thumb_source(thumbnail_frame_source);
    int running = 1;
    testing::internal::CaptureStdout();
    const uint32_t pumps = run_browser(&running);
    testing::internal::GetCapturedStdout();
    // Pumps 0 to 5, so the loop returns a count of 6.
    EXPECT_EQ(6u, pumps);  // Escape seen at pump 5
    EXPECT_EQ(1, running);
    EXPECT_EQ(0, statemenu_open());
    // Index 1 is SLOT 02, so slot_file(1) exists and slot_file(0) does not.
    EXPECT_EQ(1, statemenu_selected());
    EXPECT_TRUE(std::filesystem::exists(slot_file(1)));
    std::vector<uint32_t> thumb(thumb_pixels);
    ASSERT_TRUE(thumbnail_read((slot_file(1) + ".thumb").c_str(), thumb.data()));
    // The thumbnail's first pixel is the fill colour of the presented frame.
    EXPECT_EQ(0xFF405060u, thumb[0]);
    EXPECT_FALSE(std::filesystem::exists(slot_file(0)));
    EXPECT_EQ(0, guest_frozen);
    EXPECT_EQ(1, pacer_resync_requested);  // the after-load steps ran
}

TEST_F(OverlayModalLoop, BrowserLoadsFromABoundKeyAndTheGameGoesOnFromThere) {
    const uint64_t saved = runner.machine_hash();
    // s saves the selected slot, index 0 after statemenu_reset, before Escape closes the browser.
    key_script[0] = {down(SDLK_s)};
    key_script[1] = {up(SDLK_s), down(SDLK_ESCAPE)};
    int running = 1;
    testing::internal::CaptureStdout();
    run_browser(&running);
    // 20 more frames change the machine, so a load that works restores the saved hash.
    runner.run_frames(20);
    ASSERT_NE(saved, runner.machine_hash());
    key_script.clear();
    key_script[0] = {down(SDLK_l)};  // the key bound to A loads SLOT 01 and closes
    const uint64_t loads = state_load_count();
    const uint32_t pumps = run_browser(&running);
    testing::internal::GetCapturedStdout();
    // l is pushed at pump 0 and seen at pump 1, which loads and closes.
    EXPECT_EQ(2u, pumps);
    EXPECT_EQ(0, statemenu_open());
    EXPECT_EQ(loads + 1, state_load_count());
    EXPECT_EQ(saved, runner.machine_hash());
    // A still held when the browser closed is kept from the game until released.
    EXPECT_EQ(pad_a_bit, held_button_latch & pad_a_bit);
}

// F2 inside the browser must not reach the save hook; pressing and releasing it outside calls the
// hook once with slot 1.
TEST_F(OverlayModalLoop, SlotHotkeyInsideTheBrowserIsNotDispatched) {
    host_command_hooks hooks{};
    hooks.state_save = record_save;
    host_command_set_hooks(hooks);
    key_script[0] = {down(SDLK_F2)};
    key_script[1] = {up(SDLK_F2)};
    key_script[2] = {down(SDLK_k)};  // bound to B: closes
    int running = 1;
    run_browser(&running);
    EXPECT_TRUE(saves_made.empty());
    EXPECT_EQ(0, statemenu_open());
    host_command(command_save_slot_1, 1);  // the same binding outside an overlay saves
    host_command(command_save_slot_1, 0);
    EXPECT_EQ(std::vector<uint32_t>{1}, saves_made);
}

// The queued quit is seen at the first pump, so the loop ends after one pump with running cleared.
TEST_F(OverlayModalLoop, WindowCloseEndsTheBrowserAndClearsRunning) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(1, SDL_PushEvent(&quit));
    int running = 1;
    const uint32_t pumps = run_browser(&running);
    EXPECT_EQ(1u, pumps);
    EXPECT_EQ(0, running);
    EXPECT_EQ(0, statemenu_open());
    EXPECT_EQ(0, guest_frozen);
}

TEST_F(OverlayModalLoop, FilmstripScrubsWithArrowsAndAppliesWithReturn) {
    const std::vector<uint64_t> hashes = fill_ring();
    // Left twice (the second an auto-repeat, which still scrubs), then Return.
    key_script[0] = {down(SDLK_LEFT), down(SDLK_LEFT, 1), up(SDLK_LEFT)};
    key_script[1] = {down(SDLK_RETURN)};
    int running = 1;
    const uint64_t loads = state_load_count();
    const uint32_t pumps = run_filmstrip(&running);
    // Return is pushed at pump 1 and seen at pump 2.
    EXPECT_EQ(3u, pumps);
    EXPECT_EQ(0, rewind_active());
    EXPECT_EQ(loads + 1, state_load_count());
    // Two steps back from entry 0 is entry 2, the hash after frame 11.
    EXPECT_EQ(hashes[15 - 2 * 2], runner.machine_hash());
    // The count falls from 8 by the two entries scrubbed past.
    EXPECT_EQ(6, rewind_state().count);
    EXPECT_EQ(1, pacer_resync_requested);
    EXPECT_EQ(0, guest_frozen);
}

TEST_F(OverlayModalLoop, FilmstripLeavesTheGameOnEscapeAndIgnoresPadBoundKeys) {
    fill_ring();
    const uint64_t now = runner.machine_hash();
    // The key bound to pad A is not pressed inside the filmstrip.
    key_script[0] = {down(SDLK_LEFT), down(SDLK_l)};
    key_script[2] = {up(SDLK_l), down(SDLK_ESCAPE)};
    int running = 1;
    const uint64_t loads = state_load_count();
    const uint32_t pumps = run_filmstrip(&running);
    // Escape is pushed at pump 2 and seen at pump 3; nothing is loaded and the selection goes back
    // to 0.
    EXPECT_EQ(4u, pumps);
    EXPECT_EQ(loads, state_load_count());
    EXPECT_EQ(now, runner.machine_hash());
    EXPECT_EQ(8, rewind_state().count);
    EXPECT_EQ(0, rewind_state().selection);
    EXPECT_EQ(1, pacer_resync_requested);  // run after a cancel too
}

TEST_F(OverlayModalLoop, WindowCloseCancelsTheFilmstrip) {
    fill_ring();
    const uint64_t now = runner.machine_hash();
    key_script[0] = {down(SDLK_LEFT)};
    int running = 1;
    // A lambda with no captures converts to the plain function pointer the hook needs, and it adds
    // a quit after pump 1's keys.
    overlay_pump_hook = [](uint32_t pump) {
        scripted_pump(pump);
        if (pump == 1) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    const uint32_t pumps = run_filmstrip(&running);
    EXPECT_EQ(3u, pumps);  // the close is seen at pump 2
    EXPECT_EQ(0, running);
    EXPECT_EQ(0, rewind_active());
    EXPECT_EQ(now, runner.machine_hash());
}

// The event pass on its own: which overlay sees a pad-bound key, what a
// key-up does, and what the callback receives.
std::vector<std::pair<int, int>> keys_seen;
// Stores each key and repeat flag the callback gets.
void record_key(int key, int repeat) { keys_seen.push_back({key, repeat}); }

// With statemenu_key a pad-bound key presses and releases its pad bit; with the filmstrip's or any
// other callback it leaves the pad word alone, and the callback gets key-downs with their repeat
// flag but no key-ups.
TEST_F(OverlayModalLoop, PumpRoutesPadBoundKeysOnlyToTheBrowser) {
    int running = 1;
    press(SDLK_l);
    overlay_pump_events(&running, statemenu_key);
    EXPECT_EQ(pad_a_bit, host_command_pad_word & pad_a_bit);
    release(SDLK_l);
    overlay_pump_events(&running, statemenu_key);
    EXPECT_EQ(0u, host_command_pad_word);

    press(SDLK_l);
    overlay_pump_events(&running, rewind_filmstrip_key);
    EXPECT_EQ(0u, host_command_pad_word);

    keys_seen.clear();
    press(SDLK_l);
    press(SDLK_RIGHT, 1);
    release(SDLK_RIGHT);
    overlay_pump_events(&running, record_key);
    EXPECT_EQ(0u, host_command_pad_word);  // only the browser presses pad keys
    const std::vector<std::pair<int, int>> want = {{SDLK_l, 0}, {SDLK_RIGHT, 1}};
    EXPECT_EQ(want, keys_seen);  // key-ups are not passed on
    EXPECT_EQ(1, running);
}

// command_a is set directly, and the key-up for l clears it even with the filmstrip's callback.
TEST_F(OverlayModalLoop, PumpReleasesAHeldCommandOnKeyUpForEitherOverlay) {
    int running = 1;
    host_command(command_a, 1);
    ASSERT_EQ(pad_a_bit, host_command_pad_word & pad_a_bit);
    release(SDLK_l);
    overlay_pump_events(&running, rewind_filmstrip_key);
    EXPECT_EQ(0u, host_command_pad_word);
}
}  // namespace
