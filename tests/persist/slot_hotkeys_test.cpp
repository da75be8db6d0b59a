// The host's slot save and load commands: a failure shows a toast in the
// browser's words, and a save writes the slot's thumbnail as the browser's
// save does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "persist/overlay/hud.h"
#include "persist/overlay/slot_hotkeys.h"
#include "persist/overlay/statemenu.h"
#include "persist/states/state_slot.h"
#include "persist/states/thumbnail.h"
#include "platform/clock.h"
#include "tests/persist/persist_folder_fixture.h"
#include "tests/persist/presented_frame_source.h"
#include "tests/persist/state_machine_fixture.h"
#include "tests/support/child_deadline.h"

namespace {

uint64_t fixed_clock() { return 5000; }

class SlotHotkeys : public persist_folder_test {
protected:
    state_machine m;
    void SetUp() override {
        testing::internal::CaptureStdout();  // the slot lines
        persist_folder_test::SetUp();
        statemenu_reset();
        presented_frame.assign(256 * 224, 0xFF445566u);
        statemenu_set_thumb_source(presented_frame_source);
        hud_reset();
        platform_clock_override(fixed_clock, 1000);
        ASSERT_TRUE(m.load({"lorom", "frame_irq", false})) << m.runner.error();
        m.runner.run_frames(3);
    }
    void TearDown() override {
        testing::internal::GetCapturedStdout();
        chmod("saves", 0755);
        statemenu_reset();
        hud_reset();
        platform_clock_override(nullptr, 0);
        persist_folder_test::TearDown();
    }
    static std::string path_of(int slot) {
        char path[128];
        state_slot_path(slot, path, sizeof path);
        return path;
    }
    static uint32_t thumb_corner(int slot) {
        std::vector<uint32_t> thumb(thumb_pixels);
        return thumbnail_read((path_of(slot) + ".thumb").c_str(), thumb.data()) ? thumb[0] : 0;
    }
};

TEST_F(SlotHotkeys, SaveIntoAReadOnlyFolderShowsAToast) {
    saves_dir_ensure();
    ASSERT_EQ(0, chmod("saves", 0555));
    // Permission bits do not stop the superuser: there the file layer is
    // made to fail where the folder would refuse the new file.
    if (geteuid() == 0) platform_replace_file_fail_at(platform_replace_step_create_temp);
    EXPECT_EQ(0, slot_hotkey_save(3));
    EXPECT_STREQ("SAVE FAILED: SLOT 04", hud_toast_text());
    EXPECT_EQ(0, slot_hotkey_save(state_quick_slot));
    EXPECT_STREQ("QUICK SAVE FAILED", hud_toast_text());
    EXPECT_FALSE(exists(path_of(3)));
    EXPECT_FALSE(exists(path_of(3) + ".thumb"));
}

TEST_F(SlotHotkeys, SaveOntoAFullDiskShowsAToastAndKeepsTheOldFile) {
    ASSERT_EQ(1, slot_hotkey_save(0));
    const std::string old_bytes = read_test_file(path_of(0));
    m.runner.run_frames(2);
    platform_files_fake_disk(1024, true);
    EXPECT_EQ(0, slot_hotkey_save(0));
    EXPECT_STREQ("SAVE FAILED: SLOT 01", hud_toast_text());
    EXPECT_EQ(read_test_file(path_of(0)), old_bytes);
}

TEST_F(SlotHotkeys, FailedLoadsShowTheBrowsersWords) {
    saves_dir_ensure();
    struct load_case {
        int slot;
        const char* file;  // null: no file
        const char* toast;
    };
    const load_case cases[] = {
        {7, nullptr, "SLOT 08 IS EMPTY"},
        {7, "", "SLOT 08 IS EMPTY"},
        {1, "not a state", "LOAD FAILED: SLOT 02"},
        {15, "not a state", "LOAD FAILED: SLOT 16"},
        {state_quick_slot, nullptr, "QUICK SLOT IS EMPTY"},
        {state_quick_slot, "not a state", "QUICK LOAD FAILED"},
    };
    for (const load_case& c : cases) {
        hud_reset();
        std::filesystem::remove(path_of(c.slot));
        if (c.file != nullptr) write_test_file(path_of(c.slot), c.file);
        const uint64_t hash = m.runner.machine_hash();
        EXPECT_EQ(0, slot_hotkey_load(c.slot)) << c.toast;
        EXPECT_STREQ(c.toast, hud_toast_text());
        EXPECT_EQ(m.runner.machine_hash(), hash) << c.toast;
    }
}

// A FIFO in a slot's place is refused at once with the failure toast (a
// plain open would wait for a writer and freeze the game); a save through a
// link to one is refused with its toast and leaves it a FIFO.
TEST_F(SlotHotkeys, AFifoInTheSlotsPlaceFailsAtOnceWithAToast) {
    saves_dir_ensure();
    std::filesystem::create_directory("elsewhere");
    ASSERT_EQ(0, mkfifo(path_of(0).c_str(), 0600));
    ASSERT_EQ(0, mkfifo(path_of(state_quick_slot).c_str(), 0600));
    ASSERT_EQ(0, mkfifo("elsewhere/node", 0600));
    std::filesystem::create_symlink("../elsewhere/node", path_of(1));
    const std::string answer = answer_of_child_within_deadline([&] {
        const uint64_t hash = m.runner.machine_hash();
        std::string toasts;
        const auto outcome = [&toasts](int result) {
            toasts += std::to_string(result) + " " + hud_toast_text() + ", ";
        };
        outcome(slot_hotkey_load(0));
        outcome(slot_hotkey_load(state_quick_slot));
        outcome(slot_hotkey_save(1));
        return toasts + (m.runner.machine_hash() == hash ? "machine unchanged" : "machine changed");
    });
    EXPECT_EQ(answer, "0 LOAD FAILED: SLOT 01, 0 QUICK LOAD FAILED, 0 SAVE FAILED: SLOT 02, machine unchanged");
    struct stat info {};
    ASSERT_EQ(0, stat(path_of(1).c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_FALSE(exists(path_of(1) + ".thumb"));
}

TEST_F(SlotHotkeys, SaveWritesTheThumbnailAndLoadsQuietly) {
    ASSERT_EQ(1, slot_hotkey_save(4));
    EXPECT_STREQ("", hud_toast_text());
    EXPECT_EQ(0xFF445566u, thumb_corner(4));
    // A later save replaces the picture, so the browser never shows an older
    // one beside a newer state.
    presented_frame.assign(256 * 224, 0xFF778899u);
    ASSERT_EQ(1, slot_hotkey_save(4));
    EXPECT_EQ(0xFF778899u, thumb_corner(4));
    ASSERT_EQ(1, slot_hotkey_save(state_quick_slot));
    EXPECT_EQ(0xFF778899u, thumb_corner(state_quick_slot));
    // Slots the browser does not show get no picture.
    ASSERT_EQ(1, slot_hotkey_save(13));
    EXPECT_FALSE(exists(path_of(13) + ".thumb"));
    EXPECT_EQ(1, slot_hotkey_load(4));
    EXPECT_STREQ("", hud_toast_text());
}

}  // namespace
