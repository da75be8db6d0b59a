// Battery RAM files: load, save with a backup, the legacy name, files of the
// wrong size kept for the player, save.srm staying the image's that owns it
// (no image's while its owner record cannot be read, and left by a save once
// another copy of the program has taken it), the quiet-time and exit saves writing only changes, a backup that cannot
// be kept, and failures at every step of the replacement or a kill at any
// moment leaving old or new bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "persist/sram_file.h"
#include "runtime/system/hash.h"
#include "runtime/system/snes_init.h"
#include "tests/support/byte_runs.h"
#include "tests/persist/persist_folder_fixture.h"
#include "tests/persist/state_machine_fixture.h"
#include "tests/support/child_deadline.h"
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
    static std::string runs(const std::string& b) { return byte_runs(b); }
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
    // The game's image, or another dump of a cartridge of the same battery
    // size (only its title differs).
    static std::vector<uint8_t> image_of(char title) {
        std::string image;
        EXPECT_TRUE(read_file_bytes(test_rom_path("lorom", "frame_irq"), &image));
        if (title != '\0') image[0x7FC0] = title;
        return std::vector<uint8_t>(image.begin(), image.end());
    }
    void start(const std::vector<uint8_t>& image) {
        ASSERT_TRUE(m.runner.load_image(image)) << m.runner.error();
        ASSERT_EQ(snes_sram_size, 8192u);
        fill(0);
        testing::internal::CaptureStderr();
        sram_load();
        testing::internal::GetCapturedStderr();
    }
    static std::string owner_line(const std::vector<uint8_t>& image) {
        uint8_t digest[32];
        sha256(image.data(), image.size(), digest);
        static const char digits[] = "0123456789abcdef";
        std::string line;
        for (uint8_t byte : digest) line += {digits[byte >> 4], digits[byte & 15]};
        return line + "\n";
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

// The first save after a damaged save.srm finds the disk full: save.srm
// stays in place, not set aside, so the next start loads the good .bak
// again and its first save that goes through keeps the damaged file as .bad.
TEST_F(BatteryFiles, ASaveThatFailsLeavesTheDamagedFileInPlace) {
    const std::string damaged = bytes(100, 0x77);
    std::filesystem::create_directory("saves");
    write_test_file("saves/save.srm", damaged);
    write_test_file("saves/save.srm.bak", bytes(8192, 0x44));
    for (const bool hard_links : {true, false}) {
        SCOPED_TRACE(hard_links ? "with hard links" : "without hard links");
        start(image_of('\0'));
        EXPECT_EQ(runs(ram()), runs(bytes(8192, 0x44)));
        fill(0x33);
        platform_files_fake_disk(0, hard_links);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sram_save(), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        platform_files_fake_disk(-1, true);
        EXPECT_NE(err.find("Unable to write saves/save.srm"), std::string::npos) << err;
        EXPECT_EQ(read_test_file("saves/save.srm"), damaged);
        EXPECT_EQ(runs(read_test_file("saves/save.srm.bak")), runs(bytes(8192, 0x44)));
        EXPECT_FALSE(exists("saves/save.srm.bad"));
        EXPECT_EQ(temporaries(), 0);
    }
    start(image_of('\0'));
    EXPECT_EQ(runs(ram()), runs(bytes(8192, 0x44)));
    fill(0x33);
    EXPECT_EQ(sram_save(), 1);
    EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x33)));
    EXPECT_EQ(read_test_file("saves/save.srm.bad"), damaged);
    EXPECT_EQ(runs(read_test_file("saves/save.srm.bak")), runs(bytes(8192, 0x44)));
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
        if (step == platform_replace_step_backup) continue;  // the save goes through without it (below)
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

    // Without hard links the backup is a copy, which does not fit: the new
    // contents still go in, and the older backup stays as it was.
    platform_files_fake_disk(12 * 1024, false);
    fill(0x44);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sram_save_changes(), sram_written_without_backup);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("saves/save.srm was written without its backup"), std::string::npos) << err;
    EXPECT_EQ(read_test_file("saves/save.srm"), bytes(8192, 0x44));
    EXPECT_EQ(read_test_file("saves/save.srm.bak"), bytes(8192, 0x22));
    EXPECT_EQ(temporaries(), 0);

    // With room for both, the copy keeps the previous file as the backup.
    platform_files_fake_disk(-1, false);
    fill(0x55);
    EXPECT_EQ(sram_save_changes(), sram_written);
    platform_files_fake_disk(-1, true);
    EXPECT_EQ(read_test_file("saves/save.srm"), bytes(8192, 0x55));
    EXPECT_EQ(read_test_file("saves/save.srm.bak"), bytes(8192, 0x44));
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

// Each round's save also records the owner anew (the record is taken away
// first), so kills land inside the record's write too.
TEST_F(BatteryFiles, KilledAtAnyMomentTheFileItsBackupAndItsOwnerAreWhole) {
    const std::vector<uint8_t> game = image_of('\0');
    start(game);
    ASSERT_EQ(sram_save(), 1);
    fill(1);
    ASSERT_EQ(sram_save(), 1);  // the backup exists from here on
    uint8_t value = 1;
    const std::string failure = kill_soak(
        kill_soak_rounds(200),
        [&] {
            value = uint8_t(value + 1);
            fill(value);
            platform_remove_file("saves/save.srm.owner");
            sram_save();
        },
        [&]() -> std::string {
            for (const char* name : {"saves/save.srm", "saves/save.srm.bak"}) {
                const std::string got = read_test_file(name);
                if (got.size() != 8192) return std::string(name) + ": size " + std::to_string(got.size());
                if (got.find_first_not_of(got[0]) != std::string::npos) return std::string(name) + ": mixed bytes";
            }
            if (exists("saves/save.srm.owner") && read_test_file("saves/save.srm.owner") != owner_line(game))
                return "saves/save.srm.owner: " + read_test_file("saves/save.srm.owner");
            return "";
        });
    EXPECT_EQ(failure, "");
}

// The game's own 8 KiB save.srm (from before owner records), then two other
// dumps with 8 KiB of battery RAM, then the game again: the game claims its
// file at its first start; the others keep theirs apart and never touch it.
TEST_F(BatteryFiles, AnotherImageOfTheSameSizeNeverTakesTheGamesSave) {
    const std::vector<uint8_t> game = image_of('\0');
    const std::vector<uint8_t> other = image_of('A');
    const std::vector<uint8_t> third = image_of('B');
    std::filesystem::create_directory("saves");
    write_test_file("saves/save.srm", bytes(8192, 0x5A));
    write_test_file("saves/save.srm.bak", bytes(8192, 0x4B));

    start(game);
    EXPECT_EQ(runs(ram()), runs(bytes(8192, 0x5A)));
    EXPECT_EQ(read_test_file("saves/save.srm.owner"), owner_line(game)) << "claimed at once";
    for (const std::vector<uint8_t>* image : {&other, &third}) {
        start(*image);
        EXPECT_EQ(runs(ram()), runs(bytes(8192, 0))) << "the game's battery RAM is not loaded";
        fill(0x66);
        EXPECT_EQ(sram_save(), 1);
        EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x5A)));
        EXPECT_EQ(runs(read_test_file("saves/save.srm.bak")), runs(bytes(8192, 0x4B)));
        EXPECT_EQ(read_test_file("saves/save.srm.owner"), owner_line(game));
        EXPECT_EQ(runs(read_test_file(own_battery_file(std::string(image->begin(), image->end())))),
                  runs(bytes(8192, 0x66)));
    }
    start(game);
    EXPECT_EQ(runs(ram()), runs(bytes(8192, 0x5A))) << "the game goes on from its own save";
}

// With no save.srm yet, the first image to save takes it; a second image of
// the same size keeps its own file and neither starts from the other's RAM.
TEST_F(BatteryFiles, TwoImagesOfOneSizeWithoutASaveKeepTheirOwn) {
    const std::vector<uint8_t> a = image_of('A');
    const std::vector<uint8_t> b = image_of('B');
    const struct {
        const std::vector<uint8_t>* image;
        uint8_t finds;  // what the image's battery RAM holds after loading
        uint8_t writes;
    } runs_in_order[] = {{&a, 0, 0x11}, {&b, 0, 0x22}, {&a, 0x11, 0x12}, {&b, 0x22, 0x23}, {&a, 0x12, 0x12}};
    for (const auto& run : runs_in_order) {
        start(*run.image);
        EXPECT_EQ(runs(ram()), runs(bytes(8192, char(run.finds)))) << (run.image == &a ? "A" : "B");
        fill(run.writes);
        EXPECT_EQ(sram_save(), 1);
    }
    EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x12)));
    EXPECT_EQ(read_test_file("saves/save.srm.owner"), owner_line(a));
    EXPECT_EQ(runs(read_test_file(own_battery_file(std::string(b.begin(), b.end())))), runs(bytes(8192, 0x23)));
}

// A record that is there but cannot be read as one names nobody, so
// save.srm is no image's while it stands: neither the image that wrote it
// nor another loads or writes it, each keeps its battery RAM in its own
// file, the record is left as it is, and the log says how to go on from
// save.srm.
TEST_F(BatteryFiles, UnusableOwnerRecordLeavesSaveSrmToNoImage) {
    const std::vector<uint8_t> a = image_of('A');
    const std::vector<uint8_t> b = image_of('B');
    const std::string a_line = owner_line(a);
    const struct {
        const char* what;
        std::function<void()> put;
    } records[] = {
        {"an empty file", [] { write_test_file("saves/save.srm.owner", ""); }},
        {"an empty line", [] { write_test_file("saves/save.srm.owner", "\n"); }},
        {"garbage", [] { write_test_file("saves/save.srm.owner", "not a digest at all\n"); }},
        {"a digest one digit short", [&] { write_test_file("saves/save.srm.owner", a_line.substr(0, 63) + "\n"); }},
        {"two lines", [&] { write_test_file("saves/save.srm.owner", a_line + a_line); }},
        {"over the size limit", [&] { write_test_file("saves/save.srm.owner", a_line + std::string(5000, ' ')); }},
        {"a folder", [] { std::filesystem::create_directory("saves/save.srm.owner"); }},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("saves/save.srm.owner", 0600), 0); }},
        {"a link leading nowhere", [] { std::filesystem::create_symlink("gone", "saves/save.srm.owner"); }},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.what);
        std::filesystem::remove_all("saves");
        std::filesystem::create_directory("saves");
        write_test_file("saves/save.srm", bytes(8192, 0x5A));
        write_test_file("saves/save.srm.bak", bytes(8192, 0x4B));
        r.put();
        const auto record_type = std::filesystem::symlink_status("saves/save.srm.owner").type();
        std::string record;
        if (record_type == std::filesystem::file_type::regular) record = read_test_file("saves/save.srm.owner");
        // Each image in turn: what it loaded, what its save did, what it was told.
        const std::string answer = answer_of_child_within_deadline([&] {
            std::string seen;
            for (const std::vector<uint8_t>* image : {&b, &a}) {
                if (!m.runner.load_image(*image)) return "cannot load: " + m.runner.error();
                fill(0);
                testing::internal::CaptureStderr();
                sram_load();
                const std::string told = testing::internal::GetCapturedStderr();
                seen += runs(ram()) + ", ";
                fill(image == &a ? 0x1A : 0x1B);
                seen += std::to_string(sram_save_changes()) + ", ";
                seen += sram_load_notice_of() == sram_load_owner_unusable ? "notice, " : "no notice, ";
                const std::string own = own_battery_file(std::string(image->begin(), image->end()));
                const bool says_how = told.find(own) != std::string::npos &&
                                      told.find("remove saves/save.srm.owner") != std::string::npos;
                seen += says_how ? "told; " : "not told: " + told + "; ";
            }
            return seen;
        });
        const std::string expected = runs(bytes(8192, 0)) + ", " + std::to_string(sram_written) + ", notice, told; ";
        EXPECT_EQ(answer, expected + expected);
        EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x5A)));
        EXPECT_EQ(runs(read_test_file("saves/save.srm.bak")), runs(bytes(8192, 0x4B)));
        EXPECT_EQ(runs(read_test_file(own_battery_file(std::string(b.begin(), b.end())))), runs(bytes(8192, 0x1B)));
        EXPECT_EQ(runs(read_test_file(own_battery_file(std::string(a.begin(), a.end())))), runs(bytes(8192, 0x1A)));
        EXPECT_EQ(std::filesystem::symlink_status("saves/save.srm.owner").type(), record_type);
        if (record_type == std::filesystem::file_type::regular) {
            EXPECT_EQ(read_test_file("saves/save.srm.owner"), record);
        }
    }
}

// What an editor may do to a record that still names the image is read
// past: the owner goes on from save.srm, another image keeps its own file.
TEST_F(BatteryFiles, OwnerRecordIsReadPastMarksBlanksLineEndsAndCase) {
    const std::vector<uint8_t> a = image_of('A');
    const std::vector<uint8_t> b = image_of('B');
    std::string digits = owner_line(a);
    digits.pop_back();
    std::string capitals = digits;
    for (char& c : capitals) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string mark = "\xEF\xBB\xBF";
    for (const std::string& record : {mark + digits + "\n", mark + mark + digits, "  " + digits + " \r\n",
                                      "\n\t" + capitals + "\r\n\r\n", digits}) {
        SCOPED_TRACE(record);
        std::filesystem::remove_all("saves");
        std::filesystem::create_directory("saves");
        write_test_file("saves/save.srm", bytes(8192, 0x5A));
        write_test_file("saves/save.srm.owner", record);
        start(b);
        EXPECT_EQ(runs(ram()), runs(bytes(8192, 0))) << "not B's";
        fill(0x1B);
        EXPECT_EQ(sram_save_changes(), sram_written);
        EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x5A)));
        start(a);
        EXPECT_EQ(runs(ram()), runs(bytes(8192, 0x5A))) << "A's";
        EXPECT_EQ(sram_load_notice_of(), sram_load_quiet);
        EXPECT_EQ(read_test_file("saves/save.srm.owner"), record) << "a record naming the image stays as it is";
    }
}

// Two copies of the program at once, as one process can show them: B
// chose save.srm at its start, when nothing was there yet; A's copy then
// saved and recorded itself. B's next save reads the record again and goes
// to B's own file, which B keeps using and finds at its next start. A
// record that stopped being readable does the same.
TEST_F(BatteryFiles, ASaveReadsTheRecordAgainAndLeavesASaveSrmTakenMeanwhile) {
    const std::vector<uint8_t> a = image_of('A');
    const std::vector<uint8_t> b = image_of('B');
    const std::string b_own = own_battery_file(std::string(b.begin(), b.end()));
    const struct {
        const char* what;
        const char* record;  // null: A's digest
        const char* told;
    } takers[] = {
        {"another image's record", nullptr, "taken by another image"},
        {"a record that became garbage", "garbage\n", "remove saves/save.srm.owner"},
    };
    for (const auto& t : takers) {
        SCOPED_TRACE(t.what);
        std::filesystem::remove_all("saves");
        start(b);
        EXPECT_EQ(sram_file_path(), "saves/save.srm");
        std::filesystem::create_directory("saves");
        write_test_file("saves/save.srm", bytes(8192, 0x1A));
        write_test_file("saves/save.srm.owner", t.record != nullptr ? t.record : owner_line(a));
        fill(0x1B);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sram_save_changes(), sram_written_to_own_file);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(t.told), std::string::npos) << err;
        EXPECT_NE(err.find(b_own), std::string::npos) << err;
        EXPECT_NE(sram_problem().find(b_own), std::string::npos) << sram_problem();
        EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x1A)));
        EXPECT_EQ(read_test_file("saves/save.srm.owner"), t.record != nullptr ? t.record : owner_line(a));
        EXPECT_FALSE(exists("saves/save.srm.bak"));
        EXPECT_EQ(runs(read_test_file(b_own)), runs(bytes(8192, 0x1B)));
        fill(0x1C);
        EXPECT_EQ(sram_save_changes(), sram_written) << "later saves go there too";
        EXPECT_EQ(runs(read_test_file(b_own)), runs(bytes(8192, 0x1C)));
        EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x1A)));
        start(b);
        EXPECT_EQ(runs(ram()), runs(bytes(8192, 0x1C))) << "B's next start finds its own";
    }
}

// The exit save writes only what the game changed, so the backup stays the
// earlier version after a run without a battery write.
TEST_F(BatteryFiles, ExitSaveWritesOnlyAChangedBatteryRam) {
    std::filesystem::create_directory("saves");
    write_test_file("saves/save.srm", bytes(8192, 7));
    write_test_file("saves/save.srm.bak", bytes(8192, 6));
    start(image_of('\0'));
    EXPECT_EQ(sram_save_changes(), sram_nothing_written);
    EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 7)));
    EXPECT_EQ(runs(read_test_file("saves/save.srm.bak")), runs(bytes(8192, 6)));
    snes_sram[100] = 8;
    EXPECT_EQ(sram_save_changes(), sram_written);
    EXPECT_EQ(runs(read_test_file("saves/save.srm.bak")), runs(bytes(8192, 7)));
    EXPECT_EQ(sram_save_changes(), sram_nothing_written) << "written once";
}

// Anything but a file where the backup goes is left exactly as it is; the
// new contents still reach save.srm, and the save says why no backup was
// kept.
TEST_F(BatteryFiles, ABackupThatCannotBeKeptDoesNotStopTheSave) {
    const struct {
        const char* what;
        std::function<void()> put;
    } obstacles[] = {
        {"a folder", [] { std::filesystem::create_directories("saves/save.srm.bak/inside"); }},
        {"a FIFO", [] { mkfifo("saves/save.srm.bak", 0600); }},
        {"the backup step failing", [] { platform_replace_file_fail_at(platform_replace_step_backup); }},
    };
    for (const auto& o : obstacles) {
        SCOPED_TRACE(o.what);
        std::filesystem::remove_all("saves");
        std::filesystem::create_directory("saves");
        write_test_file("saves/save.srm", bytes(8192, 0x31));
        o.put();
        const auto before = std::filesystem::symlink_status("saves/save.srm.bak").type();
        const std::string answer = answer_of_child_within_deadline([&] {
            start(image_of('\0'));
            fill(0x32);
            testing::internal::CaptureStderr();
            const int outcome = sram_save_changes();
            testing::internal::GetCapturedStderr();
            return std::to_string(outcome) + " " + sram_problem();
        });
        platform_replace_file_fail_at(platform_replace_step_none);
        EXPECT_EQ(answer.substr(0, 2), std::to_string(sram_written_without_backup) + " ") << answer;
        EXPECT_NE(answer.find("save.srm.bak"), std::string::npos) << answer;
        EXPECT_EQ(runs(read_test_file("saves/save.srm")), runs(bytes(8192, 0x32)));
        EXPECT_EQ(std::filesystem::symlink_status("saves/save.srm.bak").type(), before);
        EXPECT_EQ(temporaries(), 0);
    }
}

}  // namespace
