// Save-state files: slot names, save and load through files, and what a
// failed save or a damaged file leaves behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "persist/states/state_format.h"
#include "persist/states/state_slot.h"
#include "runtime/system/snes_init.h"
#include "tests/persist/persist_folder_fixture.h"
#include "tests/persist/state_machine_fixture.h"

namespace {

struct slot_name_case {
    const char* prefix;
    const char* name;
    int slot;
    const char* expected;
};

TEST(StateSlotPath, NamesFollowThePrefixOrTheGameName) {
    // Slot 12 is named "quick" while 13 and -1 stay numbers. A prefix gives prefix + slot, a name
    // alone gives name_save + slot, and with neither the bare names are used.
    const slot_name_case cases[] = {
        {"save", "x", 3, "saves/save3.sav"},      {"save", "x", 12, "saves/savequick.sav"},
        {"save", "x", 13, "saves/save13.sav"},    {"save", "x", -1, "saves/save-1.sav"},
        {nullptr, "abc", 3, "saves/abc_save3.sav"}, {nullptr, "abc", 12, "saves/abc_quick.sav"},
        {nullptr, nullptr, 3, "saves/save3.sav"}, {nullptr, nullptr, 12, "saves/quick.sav"},
    };
    // Restored after the loop; EXPECT failures do not leave the loop early.
    const game_info* saved = active_game_info;
    for (const slot_name_case& c : cases) {
        game_info info{};
        info.state_prefix = c.prefix;
        info.name = c.name;
        active_game_info = &info;
        char path[128];
        state_slot_path(c.slot, path, sizeof path);
        EXPECT_STREQ(path, c.expected);
    }
    active_game_info = saved;
    // Six bytes hold five characters and the terminator, so the path is cut to "saves" rather than
    // written past the buffer.
    char tiny[6];
    state_slot_path(3, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "saves");
}

class StateFiles : public persist_folder_test {
protected:
    state_machine m;
    void SetUp() override {
        persist_folder_test::SetUp();
        ASSERT_TRUE(m.load({"lorom", "frame_irq", false})) << m.runner.error();
        m.runner.run_frames(5);
    }
};

TEST_F(StateFiles, SlotSaveAndLoadReturnToTheSameMachine) {
    testing::internal::CaptureStdout();
    // Operation 1 saves a slot and operation 2 loads one; a return of 1 means success.
    ASSERT_EQ(state_slot_io(1, 4), 1);
    const std::string saving = testing::internal::GetCapturedStdout();
    EXPECT_NE(saving.find("*** Saving slot 4: saves/runner_save4.sav"), std::string::npos) << saving;
    // The hash and the next 20 frames are taken after the save. The load must bring back both.
    const uint64_t hash = m.runner.machine_hash();
    const std::vector<uint64_t> original = m.hashes(20);
    ASSERT_EQ(state_slot_io(2, 4), 1);
    EXPECT_EQ(m.runner.machine_hash(), hash);
    EXPECT_EQ(m.hashes(20), original);
    // A successful save must leave no temporary file behind.
    EXPECT_EQ(temporaries(), 0);
}

TEST_F(StateFiles, MissingSlotLoadsNothingAndSaysWhichFile) {
    const uint64_t hash = m.runner.machine_hash();
    const uint64_t loads = state_load_count();
    testing::internal::CaptureStdout();
    // A missing file returns 0 and still prints the path, leaving the machine and the counter as
    // they were.
    EXPECT_EQ(state_slot_io(2, 7), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("*** Loading slot 7: saves/runner_save7.sav"), std::string::npos) << out;
    EXPECT_EQ(m.runner.machine_hash(), hash);
    EXPECT_EQ(state_load_count(), loads);
}

TEST_F(StateFiles, DamagedFilesAreRefusedWithALineAndKept) {
    saves_dir_ensure();
    ASSERT_TRUE(state_write_file("saves/good.sav"));
    const std::string good = read_test_file("saves/good.sav");
    // Empty, 7 bytes, half, one byte short and one byte extra: each must be refused.
    const std::vector<std::string> damaged = {"", good.substr(0, 7), good.substr(0, good.size() / 2),
                                              good.substr(0, good.size() - 1), good + "x"};
    // The machine moves on past the saved one, so any load that wrongly succeeded would change the
    // hash.
    m.runner.run_frames(3);
    const uint64_t hash = m.runner.machine_hash();
    const uint64_t loads = state_load_count();
    for (size_t i = 0; i < damaged.size(); i++) {
        write_test_file("saves/runner_save9.sav", damaged[i]);
        testing::internal::CaptureStdout();
        EXPECT_EQ(state_slot_io(2, 9), 0) << i;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("*** Loading slot 9 FAILED"), std::string::npos) << i << ": " << out;
        EXPECT_FALSE(state_load_file("saves/runner_save9.sav")) << i;
        EXPECT_EQ(m.runner.machine_hash(), hash) << i;
        EXPECT_EQ(state_load_count(), loads) << i;
        EXPECT_EQ(read_test_file("saves/runner_save9.sav"), damaged[i]) << "the file is kept";
    }
    EXPECT_FALSE(state_load_file("saves/absent.sav"));
}

TEST_F(StateFiles, FailedSaveAtAnyStepKeepsTheOldFileWhole) {
    ASSERT_EQ(state_slot_io(1, 0), 1);
    const std::string old_bytes = read_test_file("saves/runner_save0.sav");
    m.runner.run_frames(2);
    // Fails each replace step in turn. Each failure must keep the old file byte for byte and leave
    // no temporary.
    for (int step = platform_replace_step_create_temp; step <= platform_replace_step_rename; step++) {
        if (step == platform_replace_step_backup) continue;  // states keep no backup
        platform_replace_file_fail_at(step);
        testing::internal::CaptureStdout();
        EXPECT_EQ(state_slot_io(1, 0), 0) << "step " << step;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Save write error: saves/runner_save0.sav"), std::string::npos) << out;
        EXPECT_EQ(read_test_file("saves/runner_save0.sav"), old_bytes) << "step " << step;
        EXPECT_EQ(temporaries(), 0) << "step " << step;
    }
    // Clears the injected failure; the final save then succeeds and differs, since the machine ran
    // two more frames.
    platform_replace_file_fail_at(platform_replace_step_none);
    EXPECT_EQ(state_slot_io(1, 0), 1);
    EXPECT_NE(read_test_file("saves/runner_save0.sav"), old_bytes);
}

TEST_F(StateFiles, SaveWritesThroughALinkAndClearsItsStaleTemporaries) {
    saves_dir_ensure();
    write_test_file("elsewhere.sav", "old");
    // The slot file is a relative link to a file outside saves. The save must write the target and
    // keep the link.
    std::filesystem::create_symlink("../elsewhere.sav", "saves/runner_save2.sav");
    write_test_file("elsewhere.sav.tmp.Zz9999", "left by a crash");
    // Backdated five minutes. The test expects a temporary that old beside the target to be
    // removed by the save.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    std::filesystem::last_write_time("elsewhere.sav.tmp.Zz9999", old);
    ASSERT_EQ(state_slot_io(1, 2), 1);
    EXPECT_TRUE(std::filesystem::is_symlink("saves/runner_save2.sav"));
    EXPECT_NE(read_test_file("elsewhere.sav"), "old");
    EXPECT_FALSE(exists("elsewhere.sav.tmp.Zz9999"));
    m.runner.run_frames(2);
    // Loading through the link reads the file just written.
    EXPECT_EQ(state_slot_io(2, 2), 1);
}

TEST_F(StateFiles, GameVetoRefusesFilesToo) {
    game_info info = *active_game_info;
    // A game that refuses state I/O must also make file writes fail without creating the file.
    info.state_io_allowed = [] { return false; };
    const game_info* saved = active_game_info;
    active_game_info = &info;
    EXPECT_FALSE(state_write_file("saves/vetoed.sav"));
    EXPECT_FALSE(exists("saves/vetoed.sav"));
    active_game_info = saved;
}

}  // namespace
