// The program's own files with something else in their place: a FIFO, a
// character device, a folder, a dangling link or a link to a device. Each
// run reads or writes every such file (settings, bindings, the remembered
// game, battery save and its backup, a state slot and its picture, the
// resume file, the run report, also at a crash) and is killed when it
// outlives a deadline. None may hang, each obstacle stays what it was, and
// where the program promises a message, the run prints it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

enum class obstacle { fifo, device, folder, dangling_link, device_link };

struct obstacle_case {
    const char* name;
    obstacle kind;
};

const obstacle_case obstacles[] = {
    {"FIFO", obstacle::fifo},
    {"character device", obstacle::device},
    {"folder", obstacle::folder},
    {"dangling link", obstacle::dangling_link},
    {"link to a device", obstacle::device_link},
};

// One of the program's files and what a run says when it cannot use it
// ("" where nothing is promised).
struct file_row {
    std::string file;
    const char* message;
};

// Puts the obstacle at folder/file. Without the right to make a device node
// a link to /dev/null stands in for it.
void place(obstacle kind, const std::string& folder, const std::string& file) {
    const std::string path = folder + "/" + file;
    switch (kind) {
        case obstacle::fifo: ASSERT_EQ(0, mkfifo(path.c_str(), 0600)) << path; break;
        case obstacle::device:
            if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) fs::create_symlink("/dev/null", path);
            break;
        case obstacle::folder: fs::create_directory(path); break;
        case obstacle::dangling_link:
            fs::create_symlink(folder + "/elsewhere/" + fs::path(file).filename().string(), path);
            break;
        case obstacle::device_link: fs::create_symlink("/dev/null", path); break;
    }
}

// A file named after the second it is made (<stem><date>_<time><extension>,
// then _2, _3, ... while a name is taken): the five obstacles, one at each
// of the first five names, for every second from now to `seconds` ahead.
// The file then has to go to its sixth name.
std::vector<file_row> place_at_stamped_names(const std::string& folder, const std::string& stem,
                                             const std::string& extension, bool utc, int seconds) {
    std::vector<file_row> rows;
    const std::time_t now = std::time(nullptr);
    for (std::time_t when = now - 1; when <= now + seconds; when++) {
        std::tm parts{};
        if (utc) gmtime_r(&when, &parts);
        else localtime_r(&when, &parts);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &parts);
        for (int n = 1; n <= 5; n++) {
            const std::string suffix = n == 1 ? "" : "_" + std::to_string(n);
            rows.push_back({stem + stamp + suffix + extension, ""});
            place(obstacles[n - 1].kind, folder, rows.back().file);
        }
    }
    return rows;
}

bool gl_missing(std::string* why) {
    gl_test_context probe;
    if (probe.open()) return false;
    *why = probe.failure;
    return true;
}

// What stands at the path, links not followed.
std::string kind_at(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return "nothing";
    if (S_ISFIFO(info.st_mode)) return "FIFO";
    if (S_ISCHR(info.st_mode))
        return "device " + std::to_string(major(info.st_rdev)) + "," + std::to_string(minor(info.st_rdev));
    if (S_ISDIR(info.st_mode)) return "folder";
    if (S_ISLNK(info.st_mode)) return "link to " + fs::read_symlink(path).string();
    return "file";
}

class DesktopFileObstaclesE2E : public testing::Test {
protected:
    std::string rom;

    void SetUp() override {
        if (desktop_program_path().empty()) GTEST_SKIP() << "build the mossel3 target first";
        rom = test_rom_path("lorom", "frame_irq");
    }

    static std::string fresh_folder(const std::string& tag) {
        const std::string folder = fs::canonical(test_temp_dir(tag)).string();
        fs::create_directories(folder + "/saves");
        fs::create_directories(folder + "/elsewhere");
        return folder;
    }

    static void write_settings(const std::string& folder) {
        write_test_file(folder + "/config.ini", "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n");
    }

    // "offscreen" video draws with real OpenGL and no X server.
    static program_result run(const std::string& folder, const std::vector<std::string>& args,
                              std::vector<std::pair<std::string, std::string>> env, const char* video = "dummy") {
        env.insert(env.end(), {{"SDL_VIDEODRIVER", video}, {"SDL_AUDIODRIVER", "dummy"}});
        return desktop_program_run_in_within(folder, args, env, 20000);
    }

    // The run ended by itself, each obstacle is what it was, and each
    // promised message was printed.
    static void check(const program_result& r, const std::string& folder, const std::vector<file_row>& rows,
                      const std::vector<std::string>& before, bool dangling) {
        EXPECT_NE(r.term_signal, SIGKILL) << "the program hung\n" << r.out << r.err;
        const std::string said = r.out + r.err;
        for (size_t i = 0; i < rows.size(); i++) {
            SCOPED_TRACE(rows[i].file);
            EXPECT_EQ(kind_at(folder + "/" + rows[i].file), before[i]);
            if (!dangling && rows[i].message[0] != '\0') {
                EXPECT_NE(said.find(rows[i].message), std::string::npos) << said;
            }
        }
    }

    static std::vector<std::string> kinds_of(const std::string& folder, const std::vector<file_row>& rows) {
        std::vector<std::string> kinds;
        for (const file_row& row : rows) kinds.push_back(kind_at(folder + "/" + row.file));
        return kinds;
    }
};

// One run with every file read or written by a headless game run replaced
// by the obstacle: the start reads the settings, bindings and battery save,
// remembers the game and loads the resume file; a script saves and loads a
// slot and the quick slot, the pad self-test opens the state browser (which reads the slots'
// pictures), and the exit writes the battery save and the run report.
TEST_F(DesktopFileObstaclesE2E, EveryFileOfAGameRun) {
    const std::vector<file_row> rows = {
        {"config.ini", "Warning: Unable to read config file"},
        {"keybinds.ini", "keybinds.ini cannot be read"},
        {"rom.cfg", ""},
        {"saves/save.srm", "saves/save.srm"},
        {"saves/save3.sav", "Save write error: saves/save3.sav"},
        {"saves/save3.sav.thumb", ""},
        {"saves/savequick.sav", "Save write error: saves/savequick.sav"},
        {"saves/resume.sav", "FAILED to load (kept)"},
        {"last_run_report.json", "cannot write last_run_report.json"},
    };
    for (const obstacle_case& c : obstacles) {
        SCOPED_TRACE(c.name);
        const std::string folder = fresh_folder("file_obstacles_game");
        for (const file_row& row : rows) place(c.kind, folder, row.file);
        const std::vector<std::string> before = kinds_of(folder, rows);
        const std::string script = folder + "/elsewhere/script.txt";
        write_test_file(script, "wait 10\nsavestate 3\nwait 2\nloadstate 3\nsavestate 12\nwait 2\nloadstate 12\nwait 3\nquit\n");
        const program_result r =
            run(folder, {"--no-launcher", "--script", script, "--resume-state", folder + "/saves/resume.sav", rom},
                {{"OSTREL_RUN_FRAMES", "40"}, {"OSTREL_OVERLAY_SELFTEST_PAD", "3"}});
        check(r, folder, rows, before, c.kind == obstacle::dangling_link);
    }
}

// The battery save keeps its previous version as save.srm.bak: with the
// obstacle there the new save is still written and the player is told that
// no backup was kept.
TEST_F(DesktopFileObstaclesE2E, BatteryBackup) {
    const std::vector<file_row> rows = {{"saves/save.srm.bak", "save.srm.bak"}};
    for (const obstacle_case& c : obstacles) {
        SCOPED_TRACE(c.name);
        const std::string folder = fresh_folder("file_obstacles_backup");
        write_settings(folder);
        const std::vector<std::string> args = {"--no-launcher", rom};
        const program_result first = run(folder, args, {{"OSTREL_RUN_FRAMES", "5"}});
        ASSERT_EQ(first.exit_code, 0) << first.err;
        ASSERT_EQ(kind_at(folder + "/saves/save.srm"), "file");
        // Without the game's mark the second run changes the battery RAM, so
        // its exit writes (an unchanged battery RAM is not written again).
        write_test_file(folder + "/saves/save.srm", std::string(8192, '\0'));
        place(c.kind, folder, rows[0].file);
        const std::vector<std::string> before = kinds_of(folder, rows);
        const program_result r = run(folder, args, {{"OSTREL_RUN_FRAMES", "5"}});
        check(r, folder, rows, before, c.kind == obstacle::dangling_link);
        EXPECT_EQ(kind_at(folder + "/saves/save.srm"), "file");
    }
}

// The crash drill writes the run report from its fault handler: an
// obstacle there must neither stall the crash nor take the report.
TEST_F(DesktopFileObstaclesE2E, RunReportAtACrash) {
    const std::vector<file_row> rows = {{"last_run_report.json", "cannot write last_run_report.json"}};
    for (const obstacle_case& c : obstacles) {
        SCOPED_TRACE(c.name);
        const std::string folder = fresh_folder("file_obstacles_crash");
        write_settings(folder);
        place(c.kind, folder, rows[0].file);
        const std::vector<std::string> before = kinds_of(folder, rows);
        const program_result r =
            run(folder, {"--no-launcher", rom}, {{"OSTREL_RUN_FRAMES", "200"}, {"OSTREL_CRASH_TEST", "1"}});
        EXPECT_EQ(r.term_signal, SIGSEGV) << r.err;
        check(r, folder, rows, before, c.kind == obstacle::dangling_link);
    }
}

// The crash drill with the report's time-stamped copy: every name the copy
// could take in the run's seconds holds an obstacle (one of each kind per
// second), so the copy has to pass all five and lands on the sixth.
TEST_F(DesktopFileObstaclesE2E, CrashReportCopy) {
    const std::string folder = fresh_folder("file_obstacles_crash_copy");
    write_settings(folder);
    const std::vector<file_row> rows = place_at_stamped_names(folder, "crash_report_", ".json", true, 25);
    const std::vector<std::string> before = kinds_of(folder, rows);
    const program_result r =
        run(folder, {"--no-launcher", rom}, {{"OSTREL_RUN_FRAMES", "200"}, {"OSTREL_CRASH_TEST", "1"}});
    EXPECT_EQ(r.term_signal, SIGSEGV) << r.err;
    check(r, folder, rows, before, false);
    const size_t copied = r.err.find("crash report preserved: ./crash_report_");
    ASSERT_NE(copied, std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(r.err.find('\n', copied) - 7, 7), "_6.json") << r.err;
}

// A screenshot and a quick save with its picture, taken from the pad on the
// OpenGL output: the picture's place holds the obstacle, and so does the
// screenshots folder itself, or, where it is a folder, each name a
// screenshot could take in the run's seconds.
TEST_F(DesktopFileObstaclesE2E, ScreenshotsAndTheQuickSlotPicture) {
    std::string why;
    if (gl_missing(&why)) GTEST_SKIP() << "OpenGL is not available here (" << why << ")";
    for (const obstacle_case& c : obstacles) {
        SCOPED_TRACE(c.name);
        const std::string folder = fresh_folder("file_obstacles_shots");
        write_test_file(folder + "/config.ini",
                        "[General]\nDisableFrameDelay = 1\n[Graphics]\nOutputMethod = 2\n[Sound]\nEnableAudio = 0\n"
                        "[GamepadMap]\nSave = ,,,,,,,,,,,,Back+R1\nScreenshot = Back+R3\n");
        std::vector<file_row> rows = {{"saves/savequick.sav.thumb", "savestate: no picture kept"}};
        place(c.kind, folder, rows[0].file);
        if (c.kind == obstacle::folder) {
            fs::create_directory(folder + "/screenshots");
            for (const file_row& row : place_at_stamped_names(folder, "screenshots/screenshot_", ".bmp", false, 20))
                rows.push_back(row);
        } else {
            rows.push_back({"screenshots", "Screenshot: couldn't save"});
            place(c.kind, folder, rows.back().file);
        }
        const std::vector<std::string> before = kinds_of(folder, rows);
        const program_result r = run(folder, {"--no-launcher", rom},
                                     {{"OSTREL_RUN_FRAMES", "100"}, {"OSTREL_OVERLAY_SELFTEST_PAD", "20"}}, "offscreen");
        check(r, folder, rows, before, c.kind == obstacle::dangling_link);
        EXPECT_NE(r.out.find("*** Saving slot 12: saves/savequick.sav"), std::string::npos) << r.out;
        EXPECT_EQ(kind_at(folder + "/saves/savequick.sav"), "file");
        if (c.kind == obstacle::folder) {
            const size_t saved = r.out.find("Screenshot saved: screenshots/screenshot_");
            ASSERT_NE(saved, std::string::npos) << r.out << r.err;
            EXPECT_EQ(r.out.substr(r.out.find('\n', saved) - 6, 6), "_6.bmp") << r.out;
        }
    }
}

// The battery files beside save.srm: a damaged save.srm is loaded from its
// backup and moved aside to save.srm.bad at the next save, and a save.srm
// of another size (another image's) sends this image's battery RAM to
// save-<16 hex>.srm. Each holds the obstacle in turn.
TEST_F(DesktopFileObstaclesE2E, BatteryFilesBesideTheSave) {
    // A first run learns the battery RAM's size and this image's own name.
    const std::string learn = fresh_folder("file_obstacles_battery_learn");
    write_settings(learn);
    const std::vector<std::string> args = {"--no-launcher", rom};
    ASSERT_EQ(run(learn, args, {{"OSTREL_RUN_FRAMES", "5"}}).exit_code, 0);
    std::string battery;
    ASSERT_TRUE(read_file_bytes(learn + "/saves/save.srm", &battery));
    const std::string foreign(100, 'x');
    // Another image's save from before owner records: no record, another size.
    write_test_file(learn + "/saves/save.srm", foreign);
    fs::remove(learn + "/saves/save.srm.owner");
    const program_result named = run(learn, args, {{"OSTREL_RUN_FRAMES", "5"}});
    const size_t at = named.err.find("kept in saves/save-");
    ASSERT_NE(at, std::string::npos) << named.err;
    const std::string own = named.err.substr(at + 8, std::string("saves/save-0123456789abcdef.srm").size());

    for (const obstacle_case& c : obstacles) {
        SCOPED_TRACE(c.name);
        const bool dangling = c.kind == obstacle::dangling_link;
        {
            SCOPED_TRACE("damaged save");
            const std::string folder = fresh_folder("file_obstacles_battery_bad");
            write_settings(folder);
            write_test_file(folder + "/saves/save.srm", foreign);
            // A backup without the game's mark: the run changes the battery RAM, so it saves.
            write_test_file(folder + "/saves/save.srm.bak", std::string(battery.size(), '\0'));
            const std::vector<file_row> rows = {{"saves/save.srm.bad", ""}};
            place(c.kind, folder, rows[0].file);
            const std::vector<std::string> before = kinds_of(folder, rows);
            const program_result r = run(folder, args, {{"OSTREL_RUN_FRAMES", "5"}});
            check(r, folder, rows, before, false);
            // The damaged bytes are kept: still in save.srm, or set aside under the next free name.
            const bool kept = read_test_file(folder + "/saves/save.srm") == foreign ||
                              read_test_file(folder + "/saves/save.srm.bad1") == foreign;
            EXPECT_TRUE(kept) << r.err;
        }
        {
            SCOPED_TRACE("another image's save");
            const std::string folder = fresh_folder("file_obstacles_battery_own");
            write_settings(folder);
            write_test_file(folder + "/saves/save.srm", foreign);
            const std::vector<file_row> rows = {{own, own.c_str()}};
            place(c.kind, folder, own);
            const std::vector<std::string> before = kinds_of(folder, rows);
            const program_result r = run(folder, args, {{"OSTREL_RUN_FRAMES", "5"}});
            check(r, folder, rows, before, dangling);
            EXPECT_EQ(read_test_file(folder + "/saves/save.srm"), foreign);
        }
    }
}


// The launcher's own files: its window's size, read at the opening and
// written at the close; keybinds.ini, saved when a key is bound in the
// bindings table; config.ini, saved when a shortcut is bound and at the
// close, which takes Skip launcher on boot; and rom.cfg, which remembers
// the game it offered.
TEST_F(DesktopFileObstaclesE2E, LauncherFiles) {
    std::string why;
    if (gl_missing(&why)) GTEST_SKIP() << "OpenGL is not available here (" << why << ")";
    // Player 1's first button takes the K key, the first shortcut the J key;
    // then the footer's checkbox, and "Skip on Boot" in the prompt it opens.
    const std::string script =
        "capbtn:0;key:k;wait:1;caphk:0;key:j;wait:1;click:40,818;wait:1;click:528,501;wait:1;quit";
    const std::vector<file_row> rows = {
        {"launcher-window.ini", ""},
        {"rom.cfg", ""},
        {"config.ini", "Warning: Unable to read config file"},
        {"keybinds.ini", "keybinds.ini cannot be read; it is not rewritten"},
    };
    for (const obstacle_case& c : obstacles) {
        SCOPED_TRACE(c.name);
        const std::string folder = fresh_folder("file_obstacles_launcher");
        for (const file_row& row : rows) place(c.kind, folder, row.file);
        const std::vector<std::string> before = kinds_of(folder, rows);
        const program_result r = run(folder, {"--launcher", rom},
                                     {{"QMT_TEST_HIDDEN", "1"},
                                      {"QMT_FORCE_USABLE_BOUNDS", "4000x4000"},
                                      {"QMT_SCRIPT", script},
                                      {"OSTREL_RUN_FRAMES", "3"},
                                      {"ASAN_OPTIONS", desktop_program_asan_options_without_leak_check()}},
                                     "offscreen");
        EXPECT_NE(r.err.find("launcher: opening GUI"), std::string::npos) << r.err;
        check(r, folder, rows, before, c.kind == obstacle::dangling_link);
        // A dangling link is written through to its target: the run reached every write.
        if (c.kind == obstacle::dangling_link)
            for (const file_row& row : rows) EXPECT_EQ(kind_at(folder + "/elsewhere/" + row.file), "file") << row.file;
    }
}


}  // namespace
