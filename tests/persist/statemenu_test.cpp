/*
 * Drives the save-state menu through its pad and key entry points, with a fake clock and a loaded
 * machine. It checks the opening and closing edges, the filtering of buttons still held after a
 * close, held-direction repeat timing and slot selection. It also checks save and load outcomes by
 * their status texts, the thumbnail kept beside each slot, and the drawn menu by image checksum.
 * Each test starts from a reset menu and HUD, an empty presented frame installed as the thumbnail
 * source, the overridden clock and a machine that has run three frames; TearDown undoes the menu,
 * HUD and clock in turn. Slots count from zero in code but from one on screen, so path_of(3) is
 * SLOT 04.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "persist/overlay/hud.h"
#include "persist/states/state_slot.h"
#include "persist/overlay/statemenu.h"
#include "persist/states/thumbnail.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "tests/persist/fake_clock.h"
#include "tests/persist/overlay_image_check.h"
#include "tests/persist/pad_bits.h"
#include "tests/persist/persist_folder_fixture.h"
#include "tests/persist/presented_frame_source.h"
#include "tests/persist/state_machine_fixture.h"

namespace {

class StateMenu : public persist_folder_test {
protected:
    // The loaded machine; its runner holds the state that slots save and load, and its hash shows
    // whether a load restored it.
    state_machine m;
    void SetUp() override {
        persist_folder_test::SetUp();
        statemenu_reset();
        presented_frame.clear();
        statemenu_set_thumb_source(presented_frame_source);
        hud_reset();
        // Sets the time fake_clock reports before it is installed, so every time read during the
        // load and the three frames is known.
        fake_ms = 5000;
        platform_clock_override(fake_clock, 1000);
        // On failure the runner's error is printed and ASSERT ends SetUp there.
        ASSERT_TRUE(m.load({"lorom", "frame_irq", false})) << m.runner.error();
        m.runner.run_frames(3);
    }
    void TearDown() override {
        statemenu_reset();
        hud_reset();
        platform_clock_override(nullptr, 0);
        persist_folder_test::TearDown();
    }
    static void open() {
        // Reports every button released first, so the opening press that follows is a fresh rising
        // edge; pad_open must answer 1 for the menu to count as opened.
        statemenu_pad(0, 0);
        ASSERT_EQ(1, statemenu_pad_open(0x804));
    }
    // Gives the width of the toast image as text, or an empty string when no toast is shown; tests
    // tell the toast text apart by that width.
    static std::string toast_shown() {
        const uint32_t* p;
        int w, h;
        return hud_toast_image(&p, &w, &h) ? std::to_string(w) : "";
    }
    static std::string path_of(int slot) {
        // state_slot_path takes the zero-based slot index used in code, not the number on screen.
        char path[512];
        state_slot_path(slot, path, sizeof path);
        return path;
    }
};

TEST_F(StateMenu, OpensOnTheRisingEdgeAndLatchesHeldButtons) {
    // R alone does not open; R with Select added is a new press of the combination and opens.
    EXPECT_EQ(0, statemenu_pad_open(pad_r));
    EXPECT_EQ(1, statemenu_pad_open(pad_r | pad_select));
    EXPECT_EQ(1, statemenu_open());
    // While the menu is open, the same held combination is no rising edge, so pad_open reports 0.
    EXPECT_EQ(0, statemenu_pad_open(pad_r | pad_select));
    statemenu_pad(pad_r | pad_select, 0);
    statemenu_pad(pad_r | pad_select | pad_b, 0);  // B closes
    EXPECT_EQ(0, statemenu_open());
    EXPECT_EQ(0, statemenu_pad_open(pad_r | pad_select));  // still held: no reopening
    // After a close, each button held at that moment is dropped from game input until it has been
    // seen released; only A is new here, so only A passes.
    EXPECT_EQ(pad_a, statemenu_filter_held_pad(pad_r | pad_select | pad_b | pad_a));
    EXPECT_EQ(0u, statemenu_filter_held_pad(pad_select));  // Select still held since the close
    // The call before showed R released, so R passes now while Select, never released, stays
    // dropped; after the all-released input both pass again.
    EXPECT_EQ(pad_r, statemenu_filter_held_pad(pad_r | pad_select));  // R was released once
    EXPECT_EQ(0u, statemenu_filter_held_pad(0));
    EXPECT_EQ(pad_r | pad_select, statemenu_filter_held_pad(pad_r | pad_select));
}

TEST_F(StateMenu, SelectPlusRAgainCloses) {
    open();
    // The buttons that opened the menu still count as held, so they are released first and the
    // close comes from a fresh press of Select with R.
    statemenu_pad(0, 0);
    statemenu_pad(pad_select | pad_r, 0);
    EXPECT_EQ(0, statemenu_open());
}

TEST_F(StateMenu, HeldDirectionRepeatsAfter350ThenEvery90) {
    open();
    // The first press moves at once (1000 gives 1); holding moves again only at 350 ms (1350 gives
    // 2), then every 90 ms (1440, 1530); at 1700 the selection moves one step, not two, though 170
    // ms passed.
    struct step { uint32_t now; int selected; } steps[] = {
        {1000, 1}, {1100, 1}, {1349, 1}, {1350, 2}, {1439, 2}, {1440, 3}, {1530, 4}, {1700, 5}};
    for (const step& s : steps) {
        statemenu_pad(pad_down, s.now);
        EXPECT_EQ(s.selected, statemenu_selected()) << s.now;
    }
    statemenu_pad(0, 1710);
    statemenu_pad(pad_up | pad_down, 1720);  // Down wins over Up
    EXPECT_EQ(6, statemenu_selected());
    statemenu_key('q', 0);
    statemenu_pad(0, 1730);
    statemenu_pad(pad_down, 1740);  // wraps from QUICK to SLOT 01
    EXPECT_EQ(0, statemenu_selected());
    statemenu_pad(0, 1750);
    // The repeat timing uses 32-bit unsigned differences: 0xFFFFFFF0 + 349 wraps to 333, which
    // still reads as 349 ms held, so nothing moves until 350.
    statemenu_pad(pad_up, 0xFFFFFFF0u);  // up from SLOT 01 to QUICK, near the wrap
    EXPECT_EQ(12, statemenu_selected());
    statemenu_pad(pad_up, 0xFFFFFFF0u + 349);
    EXPECT_EQ(12, statemenu_selected());
    statemenu_pad(pad_up, 0xFFFFFFF0u + 350);
    EXPECT_EQ(11, statemenu_selected());
}

TEST_F(StateMenu, KeysSelectWithoutSavingOrLoading) {
    open();
    // Keys 1 to 9, then 0, '-' and '=' pick indexes 0 to 11, and q in either case picks the quick
    // slot at index 12.
    struct row { int key; int selected; } keys[] = {{'1', 0}, {'0', 9}, {'-', 10}, {'=', 11}, {'q', 12}, {'Q', 12}, {'9', 8}};
    for (const row& k : keys) {
        statemenu_key(k.key, 0);
        EXPECT_EQ(k.selected, statemenu_selected()) << (char)k.key;
    }
    statemenu_key('2', 1);  // auto-repeat ignored
    EXPECT_EQ(8, statemenu_selected());
    // Selecting by key saved nothing: index 8, SLOT 09, has no file.
    EXPECT_FALSE(exists(path_of(8)));
    // 27 is the Escape key, which closes the menu.
    statemenu_key(27, 0);
    EXPECT_EQ(0, statemenu_open());
}

TEST_F(StateMenu, EmptySlotSaveThenLoad) {
    open();
    statemenu_key('4', 0);
    // A loads; on an empty slot it only reports that, and the menu stays open.
    statemenu_pad(pad_a, 0);
    EXPECT_STREQ("SLOT 04 IS EMPTY", statemenu_status());
    EXPECT_EQ(1, statemenu_open());
    std::vector<uint32_t> frame(256 * 224, 0xFF336699u);
    statemenu_pad(0, 0);
    // With X and A pressed in the same call A is the one acted on, so nothing is saved.
    statemenu_pad(pad_x | pad_a, 0);  // A first: empty slot again
    EXPECT_STREQ("SLOT 04 IS EMPTY", statemenu_status());
    statemenu_close();
    // The frame is set only now, so the thumbnail taken by the save below carries its colour.
    presented_frame = frame;
    open();
    statemenu_pad(pad_x, 0);
    EXPECT_STREQ("SAVED SLOT 04", statemenu_status());
    EXPECT_EQ(1, statemenu_open());
    // path_of(3) is the file of SLOT 04; its thumbnail lives at the same path with .thumb
    // appended.
    EXPECT_TRUE(exists(path_of(3)));
    std::vector<uint32_t> thumb(thumb_pixels);
    ASSERT_TRUE(thumbnail_read((path_of(3) + ".thumb").c_str(), thumb.data()));
    EXPECT_EQ(0xFF336699u, thumb[0]);
    const uint64_t hash = m.runner.machine_hash();
    // Five more frames move the machine off the saved state, so the load below must bring back the
    // recorded hash.
    m.runner.run_frames(5);
    const uint64_t loads = state_load_count();
    statemenu_pad(0, 0);
    statemenu_pad(pad_a | pad_b, 0);  // B with A closes without loading
    EXPECT_EQ(0, statemenu_open());
    EXPECT_EQ(loads, state_load_count());
    open();
    // The selection survives the close and reopen, so A loads SLOT 04 and closes the menu.
    statemenu_pad(pad_a, 0);
    EXPECT_EQ(0, statemenu_open());
    EXPECT_EQ(hash, m.runner.machine_hash());
    // The expected width 16 * 13 + 8 matches the thirteen characters of that text.
    EXPECT_EQ(std::to_string(16 * 13 + 8), toast_shown());  // "Slot 4 loaded"
}

TEST_F(StateMenu, ThumbnailIsTakenWhenTheSlotIsSaved) {
    saves_dir_ensure();
    // A save through statemenu_save_slot needs no open menu; with nothing presented there is no
    // picture, so no .thumb file appears.
    ASSERT_EQ(1, statemenu_save_slot(2));
    EXPECT_FALSE(exists(path_of(2) + ".thumb")) << "nothing presented yet";
    presented_frame.assign(256 * 224, 0xFF112233u);
    ASSERT_EQ(1, statemenu_save_slot(2));
    std::vector<uint32_t> thumb(thumb_pixels);
    ASSERT_TRUE(thumbnail_read((path_of(2) + ".thumb").c_str(), thumb.data()));
    EXPECT_EQ(0xFF112233u, thumb[0]);
    presented_frame.clear();  // a source that gives nothing: the last picture taken stays
    ASSERT_EQ(1, statemenu_save_slot(5));
    ASSERT_TRUE(thumbnail_read((path_of(5) + ".thumb").c_str(), thumb.data()));
    EXPECT_EQ(0xFF112233u, thumb[0]);
}

TEST_F(StateMenu, DamagedSlotAndQuickSlotTexts) {
    saves_dir_ensure();
    // Text that is no state, in the file of SLOT 02, makes a load fail instead of reporting an
    // empty slot.
    std::ofstream(path_of(1), std::ios::binary) << "not a state";
    open();
    statemenu_key('2', 0);
    statemenu_pad(pad_a, 0);
    EXPECT_STREQ("LOAD FAILED: SLOT 02", statemenu_status());
    statemenu_key('q', 0);
    // Each press needs a release first, because A is still held from the load above.
    statemenu_pad(0, 0);
    statemenu_pad(pad_a, 0);
    EXPECT_STREQ("QUICK SLOT IS EMPTY", statemenu_status());
    statemenu_pad(0, 0);
    statemenu_pad(pad_x, 0);
    EXPECT_STREQ("QUICK STATE SAVED", statemenu_status());
}

TEST_F(StateMenu, GoldenImages) {
    // The rows show file times in local time, so the zone is set to UTC here and restored at the
    // end.
    platform_setenv("TZ", "UTC");
    tzset();
    std::vector<uint32_t> frame(256 * 224);
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 256; ++x) frame[y * 256 + x] = 0xFF000000u | (uint32_t)(x << 16 | y << 8 | (x ^ y));
    presented_frame = frame;
    saves_dir_ensure();
    // path_of(1) is SLOT 02, written directly without the menu and so without a thumbnail.
    ASSERT_TRUE(state_write_file(path_of(1).c_str()));  // saved without a thumbnail
    open();
    statemenu_key('1', 0);
    statemenu_pad(pad_x, 0);  // saved with one
    ASSERT_STREQ("SAVED SLOT 01", statemenu_status());
    const auto fixed = std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds{std::chrono::seconds{1767225600}});  // 2026-01-01 00:00 UTC
    // Both saves stamp the current time; overwriting it with a fixed time makes the drawn dates
    // the same on every run.
    for (int slot : {0, 1}) std::filesystem::last_write_time(path_of(slot), fixed);
    const uint32_t* pixels;
    int w, h;
    ASSERT_EQ(1, statemenu_image(&pixels, &w, &h));
    ASSERT_EQ(512, w);
    EXPECT_EQ(0x6B8D7F45u, overlay_image_crc(pixels, w, h, "browser_slot01"));
    statemenu_key('q', 0);
    ASSERT_EQ(1, statemenu_image(&pixels, &w, &h));
    EXPECT_EQ(0xC392B8E0u, overlay_image_crc(pixels, w, h, "browser_quick"));
    statemenu_close();
    // With the menu closed there is nothing to draw, and statemenu_image reports 0.
    EXPECT_EQ(0, statemenu_image(&pixels, &w, &h));
    platform_setenv("TZ", nullptr);
    tzset();
}

// A folder or a FIFO in a slot's place is not a saved slot: the row says
// the slot cannot be read instead of "SAVED" with the folder's date, and a
// load there fails. Both kinds draw the same row.
TEST_F(StateMenu, NodeInASlotsPlaceShowsAsASlotThatCannotBeRead) {
    platform_setenv("TZ", "UTC");
    tzset();
    saves_dir_ensure();
    const auto fixed = std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds{std::chrono::seconds{1767225600}});  // 2026-01-01 00:00 UTC
    const struct {
        const char* what;
        int (*make)(const char*);
    } kinds[] = {
        {"folder", [](const char* path) { return mkdir(path, 0700); }},
        {"fifo", [](const char* path) { return mkfifo(path, 0600); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        ASSERT_EQ(0, kind.make(path_of(1).c_str()));
        std::filesystem::last_write_time(path_of(1), fixed);
        // Each kind starts from a reset menu, opened and moved to SLOT 02, so both are drawn from
        // the same state.
        statemenu_reset();
        open();
        statemenu_key('2', 0);
        const uint32_t* pixels;
        int w, h;
        ASSERT_EQ(1, statemenu_image(&pixels, &w, &h));
        EXPECT_EQ(0xB999CEA0u, overlay_image_crc(pixels, w, h, std::string("browser_unreadable_") + kind.what));
        statemenu_pad(pad_a, 0);
        EXPECT_STREQ("LOAD FAILED: SLOT 02", statemenu_status());
        // Removing the node frees the path for the next kind; remove deletes the empty folder and
        // the FIFO alike.
        std::filesystem::remove(path_of(1));
    }
    platform_setenv("TZ", nullptr);
    tzset();
}
}  // namespace
