// The host's slot commands go through the slot hotkeys: a save or load that
// fails shows the player a toast.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/app/startup_hooks.h"
#include "host/input/host_commands.h"
#include "persist/overlay/hud.h"
#include "persist/states/state_slot.h"
#include "platform/files/file_replace.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

// Each test runs in its own temporary folder so that slot files are written there. SetUp moves
// into that folder, and TearDown moves back out before removing it.
class StartupHooks : public testing::Test {
protected:
    snes_runner runner;
    std::filesystem::path previous = std::filesystem::current_path();
    std::string folder = test_temp_dir("startup_hooks");

    void SetUp() override {
        std::filesystem::current_path(folder);
        ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "frame_irq"))) << runner.error();
        runner.set_drawing(false);
        runner.run_frames(3);
        hud_reset();
        // This routes host_command to the slot hotkeys. TearDown removes the routing again by
        // passing an empty hook set.
        startup_install_command_hooks();
    }
    void TearDown() override {
        host_command_set_hooks({});
        // Failure injection is turned off here even if a test stops early, so that saves in later
        // tests can still write.
        platform_replace_file_fail_at(platform_replace_step_none);
        hud_reset();
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

TEST_F(StartupHooks, SlotCommandsShowTheirFailures) {
    testing::internal::CaptureStdout();
    // A command is its base plus a zero-based slot index, so load + 7 reports slot 08 and save + 3
    // reports slot 04.
    host_command(host_command_load + 7, 1);
    EXPECT_STREQ("SLOT 08 IS EMPTY", hud_toast_text());
    hud_reset();
    // Making the creation of the temporary file fail causes the save of slot 04 to fail and show
    // its toast.
    platform_replace_file_fail_at(platform_replace_step_create_temp);
    host_command(host_command_save + 3, 1);
    EXPECT_STREQ("SAVE FAILED: SLOT 04", hud_toast_text());
    hud_reset();
    platform_replace_file_fail_at(platform_replace_step_none);
    host_command(host_command_save + 3, 1);
    host_command(host_command_load + 3, 1);
    testing::internal::GetCapturedStdout();
    // With injection off, the save and the load of slot 04 both succeed and leave no toast.
    EXPECT_STREQ("", hud_toast_text());
    char path[128];
    state_slot_path(3, path, sizeof path);
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
