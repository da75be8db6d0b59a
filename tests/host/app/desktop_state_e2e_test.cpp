// Save states through the built program: script slot saves and loads,
// autosave, and --resume-state loaded (the program's own resume file then
// deleted, any other file kept; a file that fails to load kept too), with
// the frames after a resume in a new process equal to the original run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

namespace {

// Each test gets a fresh temp folder and runs with it as the working directory. The relative
// "saves/..." paths the tests check therefore point inside it.
class DesktopStateE2E : public ::testing::Test {
protected:
    std::string dir;
    std::filesystem::path kept;

    // The skip comes before kept is set, so a skipped test leaves kept empty and TearDown changes
    // no directory.
    void SetUp() override {
        if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
        dir = test_temp_dir("desktop_state_e2e");
        kept = std::filesystem::current_path();
        std::filesystem::current_path(dir);  // saves/ is made in the working directory
    }
    void TearDown() override {
        if (!kept.empty()) std::filesystem::current_path(kept);
    }

    // Rewrites t.ini on every call. config_extra lands after the DisableFrameDelay line and before
    // [Sound], so "Autosave = 1" or "RunAhead = 1" is read under [General]. The ROM is always the
    // last argument, after any given ones.
    program_result run(const std::string& config_extra, std::vector<std::string> args, int frames,
                       const std::string& trace = "", const std::string& runahead = "") {
        const std::string config = dir + "/t.ini";
        std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n" << config_extra << "[Sound]\nEnableAudio = 0\n";
        std::vector<std::string> all = {"--config", config, "--no-launcher"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(test_rom_path("lorom", "frame_irq"));
        std::vector<std::pair<std::string, std::string>> env = {
            {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", std::to_string(frames)}};
        // Only non-empty trace or run-ahead values become environment variables, so the plain runs
        // set neither.
        if (!trace.empty()) env.push_back({"OSTREL_STATE_TRACE", trace});
        if (!runahead.empty()) env.push_back({"OSTREL_RUNAHEAD", runahead});
        return desktop_program_run(all, env);
    }

    // Overwrites script.txt, so each test's script replaces the last one.
    std::string script(const std::string& text) {
        const std::string path = dir + "/script.txt";
        std::ofstream(path) << text;
        return path;
    }

    // The trace rows without their frame numbers.
    static std::vector<std::string> trace_rows(const std::string& path) {
        std::vector<std::string> rows;
        std::istringstream in(read_test_file(path));
        std::string line;
        while (std::getline(in, line))
            if (line.find(',') != std::string::npos) rows.push_back(line.substr(line.find(',')));
        return rows;
    }
};

TEST_F(DesktopStateE2E, ScriptSlotSaveAndLoad) {
    // The script needs about 25 frames before it quits, well inside the 100-frame cap.
    const program_result r =
        run("", {"--script", script("wait 10\nsavestate 3\nwait 10\nloadstate 3\nwait 5\nquit\n")}, 100);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("*** Saving slot 3: saves/save3.sav"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("*** Loading slot 3: saves/save3.sav"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists("saves/save3.sav"));
}

TEST_F(DesktopStateE2E, AutosaveWritesSlotZeroAtExitAndLoadsItAtStart) {
    // The first run's exit writes slot 0. The second, shorter run must load it at start with the
    // same setting.
    program_result r = run("Autosave = 1\n", {}, 20);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("*** Saving slot 0: saves/save0.sav"), std::string::npos) << r.out;
    ASSERT_TRUE(std::filesystem::exists("saves/save0.sav"));
    r = run("Autosave = 1\n", {}, 5);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("*** Loading slot 0: saves/save0.sav"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
}

TEST_F(DesktopStateE2E, ResumeStateContinuesTheRunInANewProcessAndIsDeleted) {
    const std::string trace_a = dir + "/a.csv";
    // The 200-frame wait outlasts the 60-frame cap, so the run ends by frame count with exit 0.
    // The trace holds rows for all 60 frames, and the save is made near frame 20.
    program_result r = run("", {"--script", script("wait 20\nsavestate 1\nwait 200\n")}, 60, trace_a);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Where the in-game launcher's restart leaves it.
    const std::string resume = dir + "/saves/resume.sav";
    // The slot file is copied rather than moved, so save1.sav stays. Only the copy at the resume
    // path is expected to disappear.
    std::filesystem::copy_file("saves/save1.sav", resume);

    const std::string trace_b = dir + "/b.csv";
    // With 20 frames, trace_b must hold exactly 20 rows, which the size check below requires.
    r = run("", {"--resume-state", resume}, 20, trace_b);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("resume state " + resume + ": loaded"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(resume));

    const std::vector<std::string> a = trace_rows(trace_a);
    const std::vector<std::string> b = trace_rows(trace_b);
    ASSERT_EQ(b.size(), 20u);
    size_t start = 0;
    while (start < a.size() && a[start] != b[0]) start++;
    // Requires start + 20 <= a.size(): all 20 resumed rows must lie inside the original 60, so
    // start is at most 40. This also fails when no match was found.
    ASSERT_LT(start + b.size(), a.size() + 1) << "the resumed run's first frame is not in the original run";
    // The save was made about 20 frames in, so a match at 15 or earlier would mean the resumed run
    // started near boot.
    EXPECT_GT(start, 15u) << "the resumed run must start where the state was saved, not at boot";
    for (size_t i = 0; i < b.size(); i++) EXPECT_EQ(b[i], a[start + i]) << "frame " << i + 1 << " after the resume";
}

TEST_F(DesktopStateE2E, AnyOtherResumeStateIsLoadedAndKept) {
    program_result r = run("", {"--script", script("wait 20\nsavestate 1\nwait 5\n")}, 30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::filesystem::copy_file("saves/save1.sav", "my.sav");
    std::filesystem::create_symlink(dir + "/saves/save1.sav", "link.sav");
    // An absolute path to a copy, a symlink to the slot file, and the slot file itself. Each must
    // load and still exist afterwards, unlike saves/resume.sav in the test above.
    for (const std::string& given : {dir + "/my.sav", dir + "/link.sav", dir + "/saves/save1.sav"}) {
        r = run("", {"--resume-state", given}, 5);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.err.find("resume state " + given + ": loaded"), std::string::npos) << given << "\n" << r.err;
        EXPECT_TRUE(std::filesystem::exists(given)) << given;
    }
}

TEST_F(DesktopStateE2E, DamagedResumeStateIsKept) {
    const std::string resume = dir + "/resume.sav";
    // The file's text is not a valid state, so the load fails. The file must be kept, and the run
    // still ends normally.
    std::ofstream(resume) << "SLTR not a state";
    const program_result r = run("", {"--resume-state", resume}, 5);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("resume state " + resume + ": FAILED to load (kept)"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(resume));
}

// A FIFO named as the resume state is refused at start-up instead of
// waiting for a writer; the program runs its frames and ends. A program
// still running after the deadline is killed, so a regression fails here.
TEST_F(DesktopStateE2E, FifoResumeStateIsRefusedAtOnceAndKept) {
    const std::string resume = dir + "/resume.sav";
    // mkfifo makes a named pipe with no writer. Opening it for reading the usual way would block,
    // which is what the deadline below catches.
    ASSERT_EQ(mkfifo(resume.c_str(), 0600), 0);
    const std::string config = dir + "/t.ini";
    std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";
    bool ended = false;
    // The callback gets the child's pid and waits up to 20000 ms for it to end. ended stays false
    // if the program is still running then.
    const program_result r = desktop_program_run_during(
        {}, {"--config", config, "--no-launcher", "--resume-state", resume, test_rom_path("lorom", "frame_irq")},
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "5"}},
        [&ended](int pid, const std::string&) { ended = desktop_program_end_within(pid, 20000); });
    EXPECT_TRUE(ended) << "the program hung on the FIFO";
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("resume state " + resume + ": FAILED to load (kept)"), std::string::npos) << r.err;
    // stat is used rather than exists to show the node is still a FIFO and was not replaced by a
    // regular file.
    struct stat kept_node {};
    ASSERT_EQ(stat(resume.c_str(), &kept_node), 0);
    EXPECT_TRUE(S_ISFIFO(kept_node.st_mode));
}

TEST_F(DesktopStateE2E, RunAheadFromTheSettingThenTheSwitchKeepsTheRunIdentical) {
    const std::string plain = dir + "/plain.csv";
    // The plain 40-frame trace is the reference. The second run sets run-ahead to 1 in the config
    // and to 3 through OSTREL_RUNAHEAD.
    program_result r = run("", {}, 40, plain);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string ahead = dir + "/ahead.csv";
    r = run("RunAhead = 1\n", {}, 40, ahead, "3");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const size_t one = r.err.find("[runahead] 1 frame(s)");
    const size_t three = r.err.find("[runahead] 3 frame(s)");
    EXPECT_NE(one, std::string::npos) << r.err;
    EXPECT_NE(three, std::string::npos) << r.err;
    // The 1-frame line must come before the 3-frame line, so the environment value is applied
    // after the config value and wins.
    EXPECT_LT(one, three) << "the switch applies after the setting";
    EXPECT_NE(r.err.find("[runahead] snapshot buffer is"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("rollback load FAILED"), std::string::npos) << r.err;
    // Compares rows without frame numbers. Run-ahead's extra frames and rollbacks must leave the
    // traced frames exactly as in the plain run.
    EXPECT_EQ(trace_rows(ahead), trace_rows(plain)) << "run-ahead must not change the machine's frames";
}

}  // namespace
