// The launcher's Import and Clear on a battery file: only a file the game
// would load is imported, a file the game would not load is set aside as
// the game's own save sets it aside (.bak keeping the last good save), a
// failed Import leaves the folder as it found it, Clear never writes
// through a link in .bak's place nor removes a save it has not kept,
// nothing is touched once the image's battery file is another one than the
// row showed, and each says what it came to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "persist/battery_file_actions.h"
#include "persist/sram_file.h"
#include "runtime/system/snes_init.h"
#include "tests/support/byte_runs.h"
#include "tests/support/kill_soak.h"
#include "tests/persist/persist_folder_fixture.h"
#include "tests/persist/state_machine_fixture.h"
#include "tests/support/sha256_hex.h"

namespace {

namespace fs = std::filesystem;

class BatteryFileActions : public persist_folder_test {
protected:
    state_machine m;
    std::string shared = "saves/save.srm";
    std::string image;  // the game's

    void SetUp() override {
        persist_folder_test::SetUp();
        ASSERT_TRUE(m.load({"lorom", "frame_irq", false})) << m.runner.error();
        ASSERT_EQ(snes_sram_size, 8192u);
        ASSERT_TRUE(read_file_bytes(test_rom_path("lorom", "frame_irq"), &image));
        fs::create_directory("saves");
    }
    battery_action_target target(const std::string& shown) const {
        return {"saves", snes_rom_sha256, snes_sram_size, shown};
    }
    // Runs an action with its log captured in *log.
    static battery_action_result quietly(const std::function<battery_action_result()>& action, std::string* log) {
        testing::internal::CaptureStderr();
        const battery_action_result result = action();
        *log = testing::internal::GetCapturedStderr();
        return result;
    }
    battery_action_result import(const std::string& source, std::string* log = nullptr) {
        std::string ignored;
        return quietly([&] { return battery_file_import(target(shared), source); }, log ? log : &ignored);
    }
    battery_action_result clear(std::string* log = nullptr) {
        std::string ignored;
        return quietly([&] { return battery_file_clear(target(shared)); }, log ? log : &ignored);
    }
    // Every name in saves/ with what it holds (byte_runs; "<folder>" for a folder).
    static std::map<std::string, std::string> saves_folder() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator("saves"))
            files[entry.path().filename().string()] =
                entry.is_directory() ? "<folder>" : byte_runs(read_test_file(entry.path().string()));
        return files;
    }
    // What the game's next start loads.
    static std::string loaded_at_start() {
        std::memset(snes_sram, 0, snes_sram_size);
        testing::internal::CaptureStderr();
        sram_load();
        testing::internal::GetCapturedStderr();
        return byte_runs(std::string(reinterpret_cast<const char*>(snes_sram), snes_sram_size));
    }
    static bool says(const battery_action_result& result, const std::string& text) {
        return result.told.find(text) != std::string::npos;
    }
};

// A file of another size, or anything but a regular file, is refused with
// both sizes named (to the player and in the log), and nothing is written.
TEST_F(BatteryFileActions, ImportTakesOnlyAFileTheGameWouldLoad) {
    write_test_file(shared, std::string(8192, 'S'));
    write_test_file(shared + ".bak", std::string(8192, 'K'));
    const auto before = saves_folder();
    fs::create_directory("folder.srm");
    ASSERT_EQ(mkfifo("fifo.srm", 0600), 0);
    const struct {
        std::string source;
        int size;  // of the file written there first; -1: none is written
        std::string told;
    } refused[] = {
        {"small.srm", 2048, "small.srm is 2048 bytes; this game's save is 8192 bytes"},
        {"short.srm", 8191, "short.srm is 8191 bytes; this game's save is 8192 bytes"},
        {"long.srm", 8193, "long.srm is 8193 bytes; this game's save is 8192 bytes"},
        {"empty.srm", 0, "empty.srm is 0 bytes; this game's save is 8192 bytes"},
        {"folder.srm", -1, "folder.srm is not a regular file"},
        {"fifo.srm", -1, "fifo.srm is not a regular file"},
        {"missing.srm", -1, "missing.srm cannot be found"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.source);
        if (c.size >= 0) write_test_file(c.source, std::string(size_t(c.size), 'x'));
        std::string log;
        const battery_action_result result = import(c.source, &log);
        EXPECT_EQ(result.outcome, battery_action_outcome::refused);
        EXPECT_EQ(result.told, "Not imported: " + c.told + ".");
        EXPECT_NE(log.find("Import of " + c.source + " refused"), std::string::npos) << log;
        EXPECT_NE(log.find("saves/save.srm is left as it is"), std::string::npos) << log;
        EXPECT_EQ(saves_folder(), before);
    }
    std::string log;
    import("small.srm", &log);
    EXPECT_NE(log.find("2048 bytes, but this image's battery RAM is 8192 bytes"), std::string::npos) << log;

    write_test_file("good.srm", std::string(8192, 'N'));
    const battery_action_result result = import("good.srm");
    EXPECT_EQ(result.outcome, battery_action_outcome::done);
    EXPECT_EQ(result.told, "Imported into save.srm.");
    EXPECT_EQ(byte_runs(read_test_file(shared)), byte_runs(std::string(8192, 'N')));
    EXPECT_EQ(byte_runs(read_test_file(shared + ".bak")), byte_runs(std::string(8192, 'S')));
    EXPECT_EQ(read_test_file(shared + ".owner"), sha256_hex(image.data(), image.size()) + "\n");
}

// save.srm damaged (cut short, or of another size, with a .bak that fits):
// the game's next save, an Import and a Clear each keep it under the first
// free .bad name and leave .bak, the last good save, as it is.
TEST_F(BatteryFileActions, ADamagedFileIsSetAsideByTheGameImportAndClearAlike) {
    const std::string good(8192, 'G');
    write_test_file("import.srm", std::string(8192, 'N'));
    const struct {
        const char* way;
        std::function<void()> run;
        const char* saved;  // what save.srm holds afterwards ("" for none)
    } ways[] = {
        {"the game's save",
         [] {
             testing::internal::CaptureStderr();
             sram_load();
             EXPECT_EQ(sram_save(), 1);
             testing::internal::GetCapturedStderr();
         },
         "G"},
        {"Import", [this] { EXPECT_TRUE(says(import("import.srm"), "kept as save.srm.bad1")); }, "N"},
        {"Clear", [this] { EXPECT_TRUE(says(clear(), "Cleared. The damaged save.srm is kept as save.srm.bad1")); },
         ""},
    };
    for (size_t size : {size_t(100), size_t(8191), size_t(32768), size_t(0)}) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(way.way) + ", " + std::to_string(size) + " bytes");
            fs::remove_all("saves");
            fs::create_directory("saves");
            const std::string damaged(size, 'D');
            write_test_file(shared, damaged);
            write_test_file(shared + ".bak", good);
            write_test_file(shared + ".bad", "older");
            way.run();
            EXPECT_EQ(byte_runs(read_test_file(shared + ".bak")), byte_runs(good)) << "the last good save stays";
            EXPECT_EQ(read_test_file(shared + ".bad"), "older");
            EXPECT_EQ(byte_runs(read_test_file(shared + ".bad1")), byte_runs(damaged));
            EXPECT_FALSE(exists(shared + ".bad2"));
            if (way.saved[0] != '\0')
                EXPECT_EQ(byte_runs(read_test_file(shared)), byte_runs(std::string(8192, way.saved[0])));
            else
                EXPECT_FALSE(exists(shared));
        }
    }
}

TEST_F(BatteryFileActions, ClearKeepsTheSaveAsBackupAndLeavesWhatIsNoSave) {
    write_test_file(shared, std::string(8192, 'S'));
    write_test_file(shared + ".bak", std::string(8192, 'K'));
    std::string log;
    battery_action_result result = clear(&log);
    EXPECT_EQ(result.outcome, battery_action_outcome::done);
    EXPECT_EQ(result.told, "Cleared. The save is kept as save.srm.bak.");
    EXPECT_NE(log.find("Cleared saves/save.srm; its save is kept as saves/save.srm.bak"), std::string::npos) << log;
    EXPECT_FALSE(exists(shared));
    EXPECT_EQ(byte_runs(read_test_file(shared + ".bak")), byte_runs(std::string(8192, 'S')));

    result = clear();
    EXPECT_EQ(result.outcome, battery_action_outcome::refused);
    EXPECT_EQ(result.told, "No save to clear.");
    EXPECT_EQ(byte_runs(read_test_file(shared + ".bak")), byte_runs(std::string(8192, 'S')));

    // A folder at save.srm, which this image owns: never moved, never read.
    fs::create_directory(shared);
    write_test_file(shared + ".owner", sha256_hex(image.data(), image.size()) + "\n");
    result = clear();
    EXPECT_EQ(result.outcome, battery_action_outcome::refused);
    EXPECT_EQ(result.told, "Not cleared: save.srm is not a regular file.");
    EXPECT_TRUE(fs::is_directory(shared));
    EXPECT_FALSE(exists(shared + ".bad"));
}

// The row showed save.srm; another image has taken it since. Import and
// Clear touch nothing and name the file chosen now.
TEST_F(BatteryFileActions, NothingIsTouchedOnceTheImageUsesAnotherFile) {
    write_test_file(shared, std::string(8192, 'B'));
    write_test_file(shared + ".bak", std::string(8192, 'b'));
    write_test_file(shared + ".owner", std::string(64, 'a') + "\n");
    write_test_file("import.srm", std::string(8192, 'N'));
    const auto before = saves_folder();
    const std::string own = "save-" + sha256_hex(image.data(), image.size()).substr(0, 16) +
                            ".srm";
    std::string log;
    for (const battery_action_result& result : {import("import.srm", &log), clear()}) {
        EXPECT_EQ(result.outcome, battery_action_outcome::changed);
        EXPECT_EQ(result.told, "Nothing done: the save file changed since it was shown (now " + own + ").");
        EXPECT_EQ(saves_folder(), before);
    }
    EXPECT_NE(log.find("Import of saves/save.srm not done: this image's battery file is saves/" + own + " now"),
              std::string::npos)
        << log;
}

// An Import whose write fails at any step leaves the save and says why;
// without its backup it still goes through, and says so. Clear is one
// rename: when that fails, the save and .bak stay as they were.
TEST_F(BatteryFileActions, AFailedStepLeavesTheSaveAndSaysWhy) {
    write_test_file("import.srm", std::string(8192, 'N'));
    for (int step : {platform_replace_step_create_temp, platform_replace_step_write, platform_replace_step_sync_file,
                     platform_replace_step_close, platform_replace_step_rename}) {
        SCOPED_TRACE(step);
        write_test_file(shared, std::string(8192, 'S'));
        write_test_file(shared + ".bak", std::string(8192, 'K'));
        platform_replace_file_fail_at(step);
        const battery_action_result imported = import("import.srm");
        platform_replace_file_fail_at(platform_replace_step_none);
        EXPECT_EQ(imported.outcome, battery_action_outcome::failed);
        EXPECT_EQ(imported.told.rfind("Import failed: save.srm is left as it was (", 0), 0u) << imported.told;
        EXPECT_GT(imported.told.size(), std::string("Import failed: save.srm is left as it was ().").size())
            << "with the reason";
        EXPECT_EQ(byte_runs(read_test_file(shared)), byte_runs(std::string(8192, 'S')));
        // The import's backup is made before its last step.
        const std::string backup = read_test_file(shared + ".bak");
        EXPECT_TRUE(backup == std::string(8192, 'K') || backup == std::string(8192, 'S'));
        EXPECT_EQ(temporaries(), 0);
    }
    fs::remove(shared + ".bak");  // which may be a second name of save.srm now
    write_test_file(shared + ".bak", std::string(8192, 'K'));
    platform_replace_file_fail_at(platform_replace_step_rename);
    const battery_action_result cleared = clear();
    platform_replace_file_fail_at(platform_replace_step_none);
    EXPECT_EQ(cleared.outcome, battery_action_outcome::failed);
    EXPECT_EQ(cleared.told, "Not cleared: save.srm could not be moved to save.srm.bak (Input/output error).");
    EXPECT_EQ(byte_runs(read_test_file(shared)), byte_runs(std::string(8192, 'S')));
    EXPECT_EQ(byte_runs(read_test_file(shared + ".bak")), byte_runs(std::string(8192, 'K')));

    // Without its backup the import still goes through, and says so.
    platform_replace_file_fail_at(platform_replace_step_backup);
    const battery_action_result imported = import("import.srm");
    platform_replace_file_fail_at(platform_replace_step_none);
    EXPECT_EQ(imported.outcome, battery_action_outcome::done);
    EXPECT_EQ(imported.told.rfind("Imported into save.srm. No backup was kept: ", 0), 0u) << imported.told;
    EXPECT_EQ(byte_runs(read_test_file(shared)), byte_runs(std::string(8192, 'N')));
}

// save.srm cut short beside the good .bak, which the game loads instead,
// and an Import over it that fails at any step of its write, a full disk
// among them, with hard links or without: the folder is as it was (no
// .bad, no owner record, no temporary), the row says so, and the game's
// next start still loads the good save. Where it goes through, the damaged
// file is kept as .bad either way.
TEST_F(BatteryFileActions, AFailedImportOverADamagedSaveLeavesTheFolderAsItFoundIt) {
    const std::string damaged(100, 'D');
    const std::string good(8192, 'G');
    write_test_file("import.srm", std::string(8192, 'N'));
    const struct {
        const char* failure;
        int step;
        int64_t bytes_free;  // on the fake disk; -1: no limit
    } failures[] = {
        {"no temporary file", platform_replace_step_create_temp, -1},
        {"a full disk", platform_replace_step_none, 100},
        {"a write error", platform_replace_step_write, -1},
        {"no flush", platform_replace_step_sync_file, -1},
        {"no close", platform_replace_step_close, -1},
        {"no setting aside", platform_replace_step_backup, -1},
        {"the last rename", platform_replace_step_rename, -1},
    };
    for (const bool hard_links : {true, false}) {
        for (const auto& f : failures) {
            SCOPED_TRACE(std::string(f.failure) + (hard_links ? "" : ", without hard links"));
            fs::remove_all("saves");
            fs::create_directory("saves");
            write_test_file(shared, damaged);
            write_test_file(shared + ".bak", good);
            const auto before = saves_folder();
            platform_replace_file_fail_at(f.step);
            platform_files_fake_disk(f.bytes_free, hard_links);
            const battery_action_result result = import("import.srm");
            platform_replace_file_fail_at(platform_replace_step_none);
            platform_files_fake_disk(-1, true);
            EXPECT_EQ(result.outcome, battery_action_outcome::failed);
            EXPECT_EQ(result.told.rfind("Import failed: save.srm is left as it was (", 0), 0u) << result.told;
            EXPECT_EQ(saves_folder(), before);

            EXPECT_EQ(loaded_at_start(), byte_runs(good));
        }
        platform_files_fake_disk(-1, hard_links);
        const battery_action_result result = import("import.srm");
        platform_files_fake_disk(-1, true);
        EXPECT_EQ(result.told, "Imported into save.srm. The damaged file it replaced is kept as save.srm.bad.");
        EXPECT_EQ(byte_runs(read_test_file(shared)), byte_runs(std::string(8192, 'N')));
        EXPECT_EQ(read_test_file(shared + ".bad"), damaged);
        EXPECT_EQ(byte_runs(read_test_file(shared + ".bak")), byte_runs(good));
    }
}

// An Import over a damaged save.srm killed at any moment: save.srm is
// always there, damaged or the new save (the damaged one then kept as
// .bad), and .bak is always the good save.
TEST_F(BatteryFileActions, AnImportOverADamagedSaveKilledAtAnyMomentLosesNothing) {
    const std::string damaged(100, 'D');
    const std::string good(8192, 'G');
    const std::string imported(8192, 'N');
    write_test_file("import.srm", imported);
    const auto lay_out = [&] {
        fs::remove_all("saves");
        fs::create_directory("saves");
        write_test_file(shared, damaged);
        write_test_file(shared + ".bak", good);
    };
    lay_out();
    const std::string failure = kill_soak(
        kill_soak_rounds(100),
        [&] {
            if (std::freopen("/dev/null", "w", stderr) == nullptr) std::_Exit(11);
            battery_file_import(target(shared), "import.srm");
            for (;;) pause();
        },
        [&]() -> std::string {
            const std::string save = read_test_file(shared);
            std::string problem;
            if (!exists(shared)) problem = "save.srm is gone";
            else if (save != damaged && save != imported) problem = "save.srm holds " + byte_runs(save);
            else if (read_test_file(shared + ".bak") != good) problem = "save.srm.bak is not the good save";
            else if (save == imported && read_test_file(shared + ".bad") != damaged) problem = "no .bad";
            lay_out();
            return problem;
        });
    EXPECT_EQ(failure, "");
}

// save.srm a link to a damaged file outside the saves folder: Import keeps
// the link itself as .bad and never writes through it; the new save is a
// file of its own.
TEST_F(BatteryFileActions, ADamagedSaveBehindALinkIsKeptAsThatLink) {
    write_test_file("import.srm", std::string(8192, 'N'));
    for (const bool hard_links : {true, false}) {
        SCOPED_TRACE(hard_links ? "with hard links" : "without hard links");
        fs::remove_all("saves");
        fs::create_directory("saves");
        write_test_file("elsewhere.srm", std::string(100, 'D'));
        fs::create_symlink("../elsewhere.srm", shared);
        write_test_file(shared + ".bak", std::string(8192, 'G'));
        platform_files_fake_disk(-1, hard_links);
        const battery_action_result result = import("import.srm");
        platform_files_fake_disk(-1, true);
        EXPECT_EQ(result.told, "Imported into save.srm. The damaged file it replaced is kept as save.srm.bad.");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shared)));
        EXPECT_EQ(byte_runs(read_test_file(shared)), byte_runs(std::string(8192, 'N')));
        EXPECT_EQ(fs::read_symlink(shared + ".bad"), "../elsewhere.srm");
        EXPECT_EQ(read_test_file("elsewhere.srm"), std::string(100, 'D'));
        EXPECT_EQ(byte_runs(read_test_file(shared + ".bak")), byte_runs(std::string(8192, 'G')));
    }
}

// Something but a regular file in .bak's place: a link to save.srm, to the
// game file outside the saves folder, one leading nowhere, or a folder.
// Clear never writes through it nor removes the save: it leaves both as
// they are and says so.
TEST_F(BatteryFileActions, ClearLeavesTheSaveWhenSomethingButAFileHoldsTheBackupsName) {
    const std::string save(8192, 'S');
    const std::string backup = shared + ".bak";
    write_test_file("game.sfc", image);
    const struct {
        const char* what;
        const char* link_to;  // nullptr: a folder
    } cases[] = {
        {"a link to save.srm", "save.srm"},
        {"a link to the game file", "../game.sfc"},
        {"a link leading nowhere", "../elsewhere.srm"},
        {"a folder", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("saves");
        fs::create_directory("saves");
        write_test_file(shared, save);
        if (c.link_to != nullptr)
            fs::create_symlink(c.link_to, backup);
        else
            fs::create_directory(backup);
        std::string log;
        const battery_action_result result = clear(&log);
        EXPECT_EQ(result.outcome, battery_action_outcome::refused);
        EXPECT_EQ(result.told, std::string("Not cleared: save.srm.bak is ") +
                                   (c.link_to != nullptr ? "a symbolic link" : "a folder") +
                                   ", which is left as it is, and so is the save.");
        EXPECT_NE(log.find("Clear of saves/save.srm refused: saves/save.srm.bak is "), std::string::npos) << log;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shared)));
        EXPECT_EQ(byte_runs(read_test_file(shared)), byte_runs(save));
        if (c.link_to != nullptr)
            EXPECT_EQ(fs::read_symlink(backup), c.link_to);
        else
            EXPECT_TRUE(fs::is_empty(backup));
        EXPECT_EQ(read_test_file("game.sfc"), image);
        EXPECT_FALSE(exists("elsewhere.srm"));
    }
}

// Two copies of the program clear the same save at once, again and again:
// one keeps it as .bak, the other finds it gone and says there is no save
// to clear, never that it failed; the save is whole in .bak.
TEST_F(BatteryFileActions, TwoClearsAtOnceKeepTheSaveAndTellWhatHappened) {
    std::string log;
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        const std::string save(8192, char('a' + round));
        write_test_file(shared, save);
        battery_action_result results[2];
        std::atomic<int> ready{0};
        const auto run = [&](battery_action_result* result) {
            ready += 1;
            while (ready.load() < 2) std::this_thread::yield();
            *result = battery_file_clear(target(shared));
        };
        quietly(
            [&] {
                std::thread other(run, &results[1]);
                run(&results[0]);
                other.join();
                return battery_action_result{};
            },
            &log);
        int cleared = 0;
        for (const battery_action_result& result : results) {
            if (result.outcome == battery_action_outcome::done) {
                cleared += 1;
                EXPECT_EQ(result.told, "Cleared. The save is kept as save.srm.bak.");
            } else {
                EXPECT_EQ(result.outcome, battery_action_outcome::refused) << result.told;
                EXPECT_EQ(result.told, "No save to clear.");
            }
        }
        EXPECT_EQ(cleared, 1);
        EXPECT_FALSE(exists(shared));
        EXPECT_EQ(byte_runs(read_test_file(shared + ".bak")), byte_runs(save));
    }
}

}  // namespace
