// A battery save that fails or goes through incomplete is seen: a toast
// during play, the error box with the file and the reason at exit, and the
// reason in the log either way.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "host/app/battery_notices.h"
#include "persist/overlay/hud.h"
#include "persist/sram_file.h"
#include "platform/crash/host_fatal.h"
#include "platform/files/file_replace.h"
#include "runtime/system/snes_init.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

std::string shown;  // what the error box was given
void capture_box(const char* message) { shown += message; }

class BatteryNotices : public testing::Test {
protected:
    snes_runner runner;
    std::filesystem::path previous = std::filesystem::current_path();
    std::string folder = test_temp_dir("battery_notices");

    void SetUp() override {
        std::filesystem::current_path(folder);
        ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "frame_irq"))) << runner.error();
        std::filesystem::create_directory("saves");
        write_test_file("saves/save.srm", std::string(snes_sram_size, '\1'));
        testing::internal::CaptureStderr();
        sram_load();
        testing::internal::GetCapturedStderr();
        hud_reset();
        shown.clear();
        host_fatal_set_hooks(nullptr, capture_box);
    }
    void TearDown() override {
        host_fatal_set_hooks(nullptr, nullptr);
        platform_replace_file_fail_at(platform_replace_step_none);
        hud_reset();
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

struct notice_case {
    const char* what;
    std::function<void()> obstacle;
    const char* toast;
    const char* logged;  // the log line's start; "" when nothing is logged
};

const notice_case notice_cases[] = {
    {"a whole save", [] {}, "", ""},
    {"a failed save", [] { platform_replace_file_fail_at(platform_replace_step_create_temp); },
     "SAVE FAILED: BATTERY", "battery save FAILED: saves/save.srm: cannot create a temporary file"},
    {"a folder in the backup's place", [] { std::filesystem::create_directory("saves/save.srm.bak"); },
     "BATTERY SAVED, NO BACKUP KEPT", "battery save incomplete: saves/save.srm: cannot keep the backup"},
    // save.srm is no image's while that stands: the save goes to the image's own file.
    {"a folder in the owner record's place", [] { std::filesystem::create_directory("saves/save.srm.owner"); },
     "BATTERY SAVED TO ITS OWN FILE", "battery save moved: saves/save-"},
};

TEST_F(BatteryNotices, TheQuietTimeSaveShowsWhatWentWrongAsAToast) {
    double now = 10.0;
    for (const notice_case& c : notice_cases) {
        SCOPED_TRACE(c.what);
        now += 100.0;
        std::filesystem::remove_all("saves/save.srm.owner");
        c.obstacle();
        snes_sram[0] += 1;
        testing::internal::CaptureStderr();
        battery_poll(now);
        battery_poll(now + 2.5);  // 2 s without a change: written now
        const std::string log = testing::internal::GetCapturedStderr();
        platform_replace_file_fail_at(platform_replace_step_none);
        std::filesystem::remove_all("saves/save.srm.bak");
        EXPECT_STREQ(hud_toast_text(), c.toast);
        if (c.logged[0] != '\0') EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_TRUE(shown.empty()) << shown;
        hud_reset();
    }
}

TEST_F(BatteryNotices, AFailedExitSaveShowsTheErrorBoxWithTheFileAndTheReason) {
    snes_sram[0] = 2;
    platform_replace_file_fail_at(platform_replace_step_write);
    testing::internal::CaptureStderr();
    battery_save_at_exit();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("saves/save.srm"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Input/output error"), std::string::npos) << shown;
    EXPECT_NE(log.find("battery save FAILED: saves/save.srm"), std::string::npos) << log;
    std::string file;
    ASSERT_TRUE(read_file_bytes("saves/save.srm", &file));
    EXPECT_EQ(file, std::string(snes_sram_size, '\1')) << "the file keeps what it held";
}

// An exit save that went through, or had nothing to write, shows no box.
TEST_F(BatteryNotices, AnExitSaveThatWentThroughShowsNoBox) {
    battery_save_at_exit();
    std::filesystem::create_directory("saves/save.srm.bak");
    snes_sram[0] = 2;
    testing::internal::CaptureStderr();
    battery_save_at_exit();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, "");
    std::string file;
    ASSERT_TRUE(read_file_bytes("saves/save.srm", &file));
    EXPECT_EQ(file[0], 2);
}

}  // namespace

namespace {

// A save.srm that no image may take while its owner record cannot be read
// is named at load: the toast says how to go on from it, the log names the
// file this image uses instead.
TEST_F(BatteryNotices, ALoadThatLeavesSaveSrmSaysHowToGoOnFromIt) {
    write_test_file("saves/save.srm.owner", "garbage\n");
    testing::internal::CaptureStderr();
    battery_load();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(hud_toast_text(), "REMOVE SAVE.SRM.OWNER TO USE IT");
    EXPECT_NE(log.find("remove saves/save.srm.owner"), std::string::npos) << log;
    EXPECT_NE(log.find("battery save.srm refused: its owner record cannot be read; this image uses saves/save-"),
              std::string::npos)
        << log;

    hud_reset();
    std::filesystem::remove("saves/save.srm.owner");
    testing::internal::CaptureStderr();
    battery_load();
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(hud_toast_text(), "") << "save.srm is the image's again";
    EXPECT_EQ(sram_file_path(), "saves/save.srm");
}

}  // namespace
