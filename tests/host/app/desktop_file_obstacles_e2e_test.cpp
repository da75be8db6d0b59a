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

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/desktop_program_runner.h"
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
    const char* file;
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

    static program_result run(const std::string& folder, const std::vector<std::string>& args,
                              std::vector<std::pair<std::string, std::string>> env) {
        env.insert(env.end(), {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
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
// slot, the pad self-test opens the state browser (which reads the slots'
// pictures), and the exit writes the battery save and the run report.
TEST_F(DesktopFileObstaclesE2E, EveryFileOfAGameRun) {
    const std::vector<file_row> rows = {
        {"config.ini", "Warning: Unable to read config file"},
        {"keybinds.ini", "keybinds.ini cannot be read"},
        {"rom.cfg", ""},
        {"saves/save.srm", "saves/save.srm"},
        {"saves/save3.sav", "Save write error: saves/save3.sav"},
        {"saves/save3.sav.thumb", ""},
        {"saves/resume.sav", "FAILED to load (kept)"},
        {"last_run_report.json", "cannot write last_run_report.json"},
    };
    for (const obstacle_case& c : obstacles) {
        SCOPED_TRACE(c.name);
        const std::string folder = fresh_folder("file_obstacles_game");
        for (const file_row& row : rows) place(c.kind, folder, row.file);
        const std::vector<std::string> before = kinds_of(folder, rows);
        const std::string script = folder + "/elsewhere/script.txt";
        write_test_file(script, "wait 10\nsavestate 3\nwait 2\nloadstate 3\nwait 3\nquit\n");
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

}  // namespace
