// Battery RAM files: load, save with a backup, the legacy name, files of the
// wrong size kept for the player, the quiet-time save, and failures at every
// step of the replacement or a kill at any moment leaving old or new bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "persist/sram_file.h"
#include "runtime/system/hash.h"
#include "runtime/system/snes_init.h"
#include "tests/persist/persist_folder_fixture.h"
#include "tests/persist/state_machine_fixture.h"
#include "tests/support/kill_soak.h"

namespace {

class BatteryFiles : public persist_folder_test {
protected:
    state_machine m;
    void SetUp() override {
        persist_folder_test::SetUp();
        ASSERT_TRUE(m.load({"lorom", "frame_irq", false})) << m.runner.error();
        ASSERT_EQ(snes_sram_size, 8192u);
    }
    void fill(uint8_t value) { std::memset(snes_sram, value, snes_sram_size); }
    std::string ram() const { return std::string(reinterpret_cast<const char*>(snes_sram), snes_sram_size); }
    static std::string bytes(size_t n, char value) { return std::string(n, value); }
    // "<size> bytes of <value>" for a run of one byte value, so a mismatch
    // between two large runs reads as one line.
    static std::string runs(const std::string& b) {
        const size_t size = b.size();
        if (size != 0 && b.find_first_not_of(b[0]) != std::string::npos) return std::to_string(size) + " mixed bytes";
        return std::to_string(size) + " bytes of " + std::to_string(size != 0 ? uint8_t(b[0]) : 0);
    }
    // The battery file of a cartridge that does not fit save.srm: named after
    // its image.
    static std::string own_battery_file(const std::string& image) {
        uint8_t digest[32];
        sha256(image.data(), image.size(), digest);
        char name[64];
        std::snprintf(name, sizeof name, "saves/save-%02x%02x%02x%02x%02x%02x%02x%02x.srm", digest[0], digest[1],
                      digest[2], digest[3], digest[4], digest[5], digest[6], digest[7]);
        return name;
    }
};

TEST_F(BatteryFiles, SaveKeepsThePreviousFileAsBackupAndLoadReadsItBack) {
    sram_load();
    fill(0x11);
    ASSERT_EQ(sram_save(), 1);
    fill(0x22);
    ASSERT_EQ(sram_save(), 1);
    EXPECT_EQ(read_test_file("saves/save.srm"), bytes(8192, 0x22));
    EXPECT_EQ(read_test_file("saves/save.srm.bak"), bytes(8192, 0x11));
    fill(0);
    sram_load();
    EXPECT_EQ(ram(), bytes(8192, 0x22));
    EXPECT_EQ(temporaries(), 0);
}

TEST_F(BatteryFiles, LegacyFileIsMigratedOnce) {
    std::filesystem::create_directory("saves");
    write_test_file("saves/runner.srm", bytes(8192, 0x5A));
    testing::internal::CaptureStderr();
    sram_load();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[saves] migrated legacy saves/runner.srm -> saves/save.srm"), std::string::npos) << err;
    EXPECT_EQ(ram(), bytes(8192, 0x5A));
    EXPECT_EQ(read_test_file("saves/save.srm"), bytes(8192, 0x5A));
    EXPECT_TRUE(exists("saves/runner.srm"));
    testing::internal::CaptureStderr();
    sram_load();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("migrated"), std::string::npos);
}

// A file of another size beside a backup that fits is this cartridge's save,
// damaged: the backup is loaded and the first save keeps the file as .bad.
TEST_F(BatteryFiles, DamagedFileIsNotLoadedAndIsKeptAside) {
    for (size_t size : {size_t(8191), size_t(8704), size_t(32768), size_t(0)}) {
        std::filesystem::remove_all("saves");
        std::filesystem::create_directory("saves");
        const std::string player = bytes(size, 0x77);
        write_test_file("saves/save.srm", player);
        write_test_file("saves/save.srm.bak", bytes(8192, 0x44));
        write_test_file("saves/save.srm.bad", "older");
        fill(0x33);
        testing::internal::CaptureStderr();
        sram_load();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Error reading saves/save.srm"), std::string::npos) << size << ": " << err;
        EXPECT_NE(err.find(std::to_string(size) + " bytes"), std::string::npos) << size << ": " << err;
        EXPECT_EQ(runs(ram()), runs(bytes(8192, 0x44))) << size;
        fill(0x33);
        EXPECT_EQ(sram_save(), 1);
        EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x33))) << size;
        EXPECT_EQ(read_test_file("saves/save.srm.bad"), "older") << "never over an existing one";
        EXPECT_EQ(runs(read_test_file("saves/save.srm.bad1")), runs(player)) << size;
        // Only the first exit moves it aside.
        EXPECT_EQ(sram_save(), 1);
        EXPECT_FALSE(exists("saves/save.srm.bad2"));
    }
}

// Without a backup that fits, a file of another size is another cartridge's
// battery RAM: it is neither loaded nor touched, and this cartridge's goes
// to a file of its own, which the next start loads.
TEST_F(BatteryFiles, FileOfAnotherSizeIsLeftAsItIsAndTheCartridgeKeepsItsOwn) {
    std::string image;
    ASSERT_TRUE(read_file_bytes(test_rom_path("lorom", "frame_irq"), &image));
    const std::string own = own_battery_file(image);
    for (size_t size : {size_t(8191), size_t(8704), size_t(32768), size_t(0)}) {
        for (const char* backup : {"", "another size"}) {
            std::filesystem::remove_all("saves");
            std::filesystem::create_directory("saves");
            const std::string other = bytes(size, 0x77);
            write_test_file("saves/save.srm", other);
            if (backup[0] != '\0') write_test_file("saves/save.srm.bak", backup);
            fill(0x33);
            testing::internal::CaptureStderr();
            sram_load();
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find("saves/save.srm holds " + std::to_string(size) + " bytes"), std::string::npos)
                << size << ": " << err;
            EXPECT_NE(err.find(own), std::string::npos) << size << ": " << err;
            EXPECT_EQ(runs(ram()), runs(bytes(8192, 0x33))) << size;
            fill(0x34);
            EXPECT_EQ(sram_save(), 1);
            EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(other)) << size;
            if (backup[0] != '\0') {
                EXPECT_EQ(runs(read_test_file("saves/save.srm.bak")), runs(backup)) << size;
            }
            EXPECT_FALSE(exists("saves/save.srm.bad")) << size;
            EXPECT_EQ(runs(read_test_file(own)), runs(bytes(8192, 0x34))) << size;
            fill(0);
            sram_load();
            EXPECT_EQ(runs(ram()), runs(bytes(8192, 0x34))) << size;
        }
    }
}

// The game's 8 KiB save, then a cartridge with 32 KiB of battery RAM, then
// the game again, then the other again: each finds its own battery RAM, and
// the game's file never changes while the other runs.
TEST_F(BatteryFiles, AnotherCartridgeNeverTakesTheGamesSave) {
    std::string image;
    ASSERT_TRUE(read_file_bytes(test_rom_path("lorom", "frame_irq"), &image));
    image[0x7FD8] = 5;  // battery RAM 1 KiB << 5
    const std::vector<uint8_t> other(image.begin(), image.end());
    std::filesystem::create_directory("saves");
    write_test_file("saves/save.srm", bytes(8192, 0x5A));
    write_test_file("saves/save.srm.bak", bytes(8192, 0x4B));

    ASSERT_TRUE(m.runner.load_image(other)) << m.runner.error();
    ASSERT_EQ(snes_sram_size, 32768u);
    testing::internal::CaptureStderr();
    sram_load();
    testing::internal::GetCapturedStderr();
    fill(0x66);
    EXPECT_EQ(sram_save(), 1);
    EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x5A)));
    EXPECT_EQ(runs(read_test_file("saves/save.srm.bak")), runs(bytes(8192, 0x4B)));
    EXPECT_FALSE(exists("saves/save.srm.bad"));

    ASSERT_TRUE(m.load({"lorom", "frame_irq", false})) << m.runner.error();
    fill(0);
    sram_load();
    EXPECT_EQ(runs(ram()), runs(bytes(8192, 0x5A))) << "the game finds its save";
    fill(0x5B);
    EXPECT_EQ(sram_save(), 1);
    EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x5B)));

    ASSERT_TRUE(m.runner.load_image(other)) << m.runner.error();
    fill(0);
    testing::internal::CaptureStderr();
    sram_load();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(runs(ram()), runs(bytes(32768, 0x66))) << "the other finds its own";
    EXPECT_EQ(runs(read_test_file(own_battery_file(image))), runs(bytes(32768, 0x66)));
    EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x5B)));
}

TEST_F(BatteryFiles, ShortFileFallsBackToABackupOfTheRightSize) {
    std::filesystem::create_directory("saves");
    write_test_file("saves/save.srm", bytes(100, 0x01));
    write_test_file("saves/save.srm.bak", bytes(8192, 0x44));
    testing::internal::CaptureStderr();
    sram_load();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error reading saves/save.srm"), std::string::npos) << err;
    EXPECT_EQ(ram(), bytes(8192, 0x44));
}

TEST_F(BatteryFiles, EachFailedReplacementStepLeavesTheOldFile) {
    sram_load();
    fill(0x10);
    ASSERT_EQ(sram_save(), 1);
    fill(0x20);
    for (int step = platform_replace_step_create_temp; step <= platform_replace_step_rename; step++) {
        platform_replace_file_fail_at(step);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sram_save(), 0) << step;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Unable to write saves/save.srm"), std::string::npos) << err;
        EXPECT_EQ(read_test_file("saves/save.srm"), bytes(8192, 0x10)) << step;
        EXPECT_EQ(temporaries(), 0) << step;
    }
    platform_replace_file_fail_at(platform_replace_step_none);
    EXPECT_EQ(sram_save(), 1);
    EXPECT_EQ(read_test_file("saves/save.srm"), bytes(8192, 0x20));
}

// A disk with 12 KiB free and an 8 KiB battery RAM: the new file fits, a
// second copy of the old one beside it would not.
TEST_F(BatteryFiles, FullDiskWithRoomForTheNewFileStillTakesTheSave) {
    sram_load();
    fill(0x11);
    ASSERT_EQ(sram_save(), 1);
    fill(0x22);
    ASSERT_EQ(sram_save(), 1);
    platform_files_fake_disk(12 * 1024, true);
    fill(0x33);
    EXPECT_EQ(sram_save(), 1);
    EXPECT_EQ(read_test_file("saves/save.srm"), bytes(8192, 0x33));
    EXPECT_EQ(read_test_file("saves/save.srm.bak"), bytes(8192, 0x22));
    EXPECT_EQ(temporaries(), 0);

    // Without hard links the backup is a copy, which does not fit: the save
    // fails and loses nothing.
    platform_files_fake_disk(12 * 1024, false);
    fill(0x44);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sram_save(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unable to write saves/save.srm"), std::string::npos) << err;
    EXPECT_EQ(read_test_file("saves/save.srm"), bytes(8192, 0x33));
    EXPECT_EQ(read_test_file("saves/save.srm.bak"), bytes(8192, 0x22));
    EXPECT_EQ(temporaries(), 0);

    // With room for both, the copy keeps the previous file as the backup.
    platform_files_fake_disk(-1, false);
    EXPECT_EQ(sram_save(), 1);
    platform_files_fake_disk(-1, true);
    EXPECT_EQ(read_test_file("saves/save.srm"), bytes(8192, 0x44));
    EXPECT_EQ(read_test_file("saves/save.srm.bak"), bytes(8192, 0x33));
    EXPECT_EQ(temporaries(), 0);
}

// The backup shares the old file's bytes only until the new file replaces
// it: a later save never changes what the backup holds.
TEST_F(BatteryFiles, BackupStaysThePreviousSaveAfterLaterSaves) {
    sram_load();
    for (uint8_t value : {0x51, 0x52, 0x53}) {
        fill(value);
        ASSERT_EQ(sram_save(), 1);
        EXPECT_EQ(read_test_file("saves/save.srm"), bytes(8192, char(value)));
        if (value > 0x51) {
            EXPECT_EQ(read_test_file("saves/save.srm.bak"), bytes(8192, char(value - 1)));
        }
    }
}

TEST_F(BatteryFiles, SaveWritesThroughALinkAndClearsItsStaleTemporaries) {
    std::filesystem::create_directory("saves");
    write_test_file("real.srm", bytes(8192, 0x01));
    std::filesystem::create_symlink("../real.srm", "saves/save.srm");
    // A temporary a killed write left beside the file the link stands for.
    write_test_file("real.srm.tmp.AbC123", "left by a crash");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    std::filesystem::last_write_time("real.srm.tmp.AbC123", old);
    sram_load();
    EXPECT_EQ(ram(), bytes(8192, 0x01));
    fill(0x02);
    ASSERT_EQ(sram_save(), 1);
    EXPECT_TRUE(std::filesystem::is_symlink("saves/save.srm"));
    EXPECT_EQ(read_test_file("real.srm"), bytes(8192, 0x02));
    EXPECT_FALSE(exists("real.srm.tmp.AbC123"));
}

TEST_F(BatteryFiles, WrittenTwoSecondsAfterTheGameLastChangedIt) {
    sram_load();
    sram_poll(10.0);
    EXPECT_FALSE(exists("saves/save.srm")) << "nothing changed, nothing written";
    snes_sram[5] = 0x99;
    sram_poll(11.0);
    sram_poll(12.5);
    snes_sram[6] = 0x98;  // still writing: the quiet time starts again
    sram_poll(12.6);
    sram_poll(14.5);
    EXPECT_FALSE(exists("saves/save.srm"));
    sram_poll(14.7);
    ASSERT_TRUE(exists("saves/save.srm"));
    EXPECT_EQ(read_test_file("saves/save.srm"), ram());
}

TEST_F(BatteryFiles, NoBatteryRamTouchesNoFile) {
    ASSERT_TRUE(m.load({"bridge", "bridge", false}));
    ASSERT_EQ(snes_sram_size, 0u);
    sram_load();
    EXPECT_EQ(sram_save(), 1);
    EXPECT_FALSE(exists("saves"));
}

TEST_F(BatteryFiles, KilledAtAnyMomentTheFileAndItsBackupHoldOldOrNewBytes) {
    sram_load();
    fill(0);
    ASSERT_EQ(sram_save(), 1);
    ASSERT_EQ(sram_save(), 1);  // the backup exists from here on
    uint8_t value = 0;
    const std::string failure = kill_soak(
        kill_soak_rounds(200),
        [&] {
            value = uint8_t(value + 1);
            fill(value);
            sram_save();
        },
        [&]() -> std::string {
            for (const char* name : {"saves/save.srm", "saves/save.srm.bak"}) {
                const std::string got = read_test_file(name);
                if (got.size() != 8192) return std::string(name) + ": size " + std::to_string(got.size());
                if (got.find_first_not_of(got[0]) != std::string::npos) return std::string(name) + ": mixed bytes";
            }
            return "";
        });
    EXPECT_EQ(failure, "");
}

}  // namespace
