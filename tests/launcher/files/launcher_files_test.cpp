// Boot-timing lines, status files and the last-selection files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/rom/launcher_records.h"
#include "launcher/core/files/boot_timing.h"
#include "launcher/core/files/last_selection.h"
#include "launcher/core/files/status_file.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/play/launch_readiness.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/profile_lookup.h"
#include "tests/support/full_disk.h"
#include "tests/support/json_check.h"
#include "tests/support/long_path.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Boot timing.

uint64_t fake_ticks = 0;
// Installed as the platform counter, so each test sets elapsed ticks exactly instead of reading
// real time.
uint64_t fake_counter() { return fake_ticks; }

class BootTiming : public testing::Test {
protected:
    void SetUp() override {
        // At 1,000,000 ticks per second, 1,000 ticks are 1 ms. Ticks start at 5,000,000, so the
        // zero totals below show timing runs from the reset, not from tick zero.
        platform_clock_override(fake_counter, 1000000);
        fake_ticks = 5000000;
        boot_timing_reset();
    }
    void TearDown() override {
        // Both variables and the clock are restored, so other tests get the real counter and no
        // timing output.
        platform_setenv("PSX_LAUNCHER_BOOT_TIMING", nullptr);
        platform_setenv("QMT_BOOT_TIMING", nullptr);
        platform_clock_override(nullptr, 0);
        boot_timing_reset();
    }
    // Each step first advances the fake clock, then logs its label. Everything written to standard
    // error between the reset and the last step is returned for comparison.
    std::string run(const std::vector<std::pair<uint64_t, const char*>>& steps) {
        boot_timing_reset();
        testing::internal::CaptureStderr();
        for (const auto& [advance, label] : steps) {
            fake_ticks += advance;
            boot_timing(label);
        }
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(BootTiming, LinesOnAnInjectedClock) {
    // "0" switches timing off, so nothing is printed.
    platform_setenv("QMT_BOOT_TIMING", "0");
    EXPECT_EQ(run({{0, "a"}, {1000, "b"}}), "");

    platform_setenv("QMT_BOOT_TIMING", "1");
    // 1,500 ticks are 1.5 ms and 250,000 ticks are 250.0 ms, for a running total of 251.5 ms. An
    // empty label and a null label both print as "?".
    EXPECT_EQ(run({{0, "dvl:run_window:enter"}, {1500, ""}, {250000, nullptr}}),
              "[boot-timing] +    0.0 ms  total     0.0 ms  dvl:run_window:enter\n"
              "[boot-timing] +    1.5 ms  total     1.5 ms  ?\n"
              "[boot-timing] +  250.0 ms  total   251.5 ms  ?\n");

    // The launcher's own variable comes first; empty counts as unset.
    platform_setenv("PSX_LAUNCHER_BOOT_TIMING", "0");
    // The launcher's "0" wins over QMT_BOOT_TIMING set to "1".
    EXPECT_EQ(run({{0, "a"}}), "");
    platform_setenv("PSX_LAUNCHER_BOOT_TIMING", "");
    // The empty launcher variable falls through to QMT_BOOT_TIMING, still "1", so lines appear.
    // Once that is empty too, nothing appears; "yes" then turns it on again.
    EXPECT_NE(run({{0, "a"}}), "");
    platform_setenv("QMT_BOOT_TIMING", "");
    EXPECT_EQ(run({{0, "a"}}), "");
    platform_setenv("PSX_LAUNCHER_BOOT_TIMING", "yes");
    EXPECT_NE(run({{0, "a"}}), "");

    // Without a counter frequency there is nothing to measure.
    platform_clock_override(fake_counter, 0);
    EXPECT_EQ(run({{0, "a"}}), "");
}

// Status files.

struct status_case {
    // The reason handed to write_status_file, with the text a strict JSON reader should decode
    // from the why field.
    const char* reason;
    const char* why;  // as a JSON reader decodes it
};

// Quotes and backslashes come back unchanged, so they are escaped. Tab, bell, LF and CR each come
// back as one space. A valid two-byte UTF-8 sequence passes through, while invalid bytes and a cut
// sequence become one "?" per byte. A null reason gives an empty why.
const status_case status_cases[] = {
    {"say \"no\"", "say \"no\""},
    {"tab\there", "tab here"},
    {"C:\\games\\x", "C:\\games\\x"},
    {"bell\x07 and\nline\r", "bell  and line "},
    {"caf\xc3\xa9 \xff\xfe", "caf\xc3\xa9 ??"},
    {"cut \xe2\x82", "cut ??"},
    {nullptr, ""},
};

// Every line must end in a newline, start with the false prefix, and parse strictly with exactly
// the keys ok and why, in that order. With ok true the reason is dropped and only {"ok":true} is
// written.
TEST(StatusFile, ReadBackByAStrictJsonReader) {
    const std::string record = test_temp_dir("status_file") + "/launch.rec";
    for (const status_case& c : status_cases) {
        write_status_file(record.c_str(), false, c.reason);
        // The status file sits next to the record, named with ".status" appended.
        const std::string line = read_test_file(record + ".status");
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\n');
        EXPECT_EQ(line.rfind("{\"ok\":false,\"why\":\"", 0), 0u) << line;
        json_value value;
        std::string error;
        ASSERT_TRUE(json_parse(line, &value, &error)) << error << ": " << line;
        ASSERT_EQ(value.keys(), (std::vector<std::string>{"ok", "why"}));
        EXPECT_FALSE(value.find("ok")->flag);
        EXPECT_EQ(value.find("why")->text, c.why);
    }
    write_status_file(record.c_str(), true, "ignored");
    EXPECT_EQ(read_test_file(record + ".status"), "{\"ok\":true}\n");
}

TEST(StatusFile, EmptyPathWritesNothing) {
    temp_working_folder work("status_file_none");
    // Both an empty and a null record path leave the working folder empty.
    write_status_file("", false, "x");
    write_status_file(nullptr, false, "x");
    EXPECT_TRUE(fs::is_empty(work.path));
}

// Last-selection files.

class LastSelection : public testing::Test {
protected:
    // Relative names such as "rom.cfg" below resolve into this temporary working folder.
    temp_working_folder work{"last_selection"};
    std::string exe = test_temp_dir("last_selection_exe");
    std::unique_ptr<launcher_model> model = make_test_model();

    // The executable's folder is redirected to its own temporary folder, so tests can check the
    // two folders apart.
    void SetUp() override { exe_dir_override(exe.c_str()); }
    void TearDown() override { exe_dir_override(nullptr); }
    // As large as the smallest image the game loads, so PLAY would start it.
    std::string game(const std::string& name) { return game_at(work.file(name)); }
    static std::string game_at(const std::string& path) {
        // "game" followed by 32,764 zero bytes makes a 32,768-byte file. The path is returned, so
        // callers can keep it.
        write_test_file(path, "game" + std::string(32768 - 4, '\0'));
        return path;
    }
};

// The lines of a text that start with the prefix.
int lines_starting_with(const std::string& text, const std::string& prefix) {
    int count = 0;
    std::istringstream lines(text);
    // rfind(prefix, 0) == 0 means the line starts with the prefix.
    for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

TEST_F(LastSelection, ReadOrderAndFallbacks) {
    const std::string a = game("a.sfc"), b = game("b.sfc");
    char out[512];
    launcher_config config{};

    // Nothing remembered.
    EXPECT_EQ(launcher_cfg_find(&config, "missing.sfc", out, sizeof out), 0);
    // A hint that opens wins.
    write_test_file("rom.cfg", a + "\n");
    // Returns 0 although rom.cfg names a, because the hint b opens and the selection is left to
    // it.
    EXPECT_EQ(launcher_cfg_find(&config, b.c_str(), out, sizeof out), 0);
    // rom.cfg with CRLF.
    write_test_file("rom.cfg", a + "\r\n");
    // The CR before the newline is stripped, so out equals a exactly.
    ASSERT_EQ(launcher_cfg_find(&config, nullptr, out, sizeof out), 1);
    EXPECT_EQ(std::string(out), a);
    // A stale rom.cfg is skipped for disc.cfg.
    write_test_file("rom.cfg", work.file("gone.sfc") + "\n");
    write_test_file("disc.cfg", b + "\n");
    // An empty hint counts as no hint, so the search goes on to disc.cfg.
    ASSERT_EQ(launcher_cfg_find(&config, "", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), b);
    // The config's own name comes first, then rom.cfg.
    config.rom_cfg_name = "game.cfg";
    write_test_file("game.cfg", a + "\n");
    ASSERT_EQ(launcher_cfg_find(&config, nullptr, out, sizeof out), 1);
    EXPECT_EQ(std::string(out), a);
    fs::remove("game.cfg");
    write_test_file("rom.cfg", b + "\n");
    ASSERT_EQ(launcher_cfg_find(&config, nullptr, out, sizeof out), 1);
    EXPECT_EQ(std::string(out), b);

    // The executable's folder when the working folder has nothing.
    fs::remove("rom.cfg");
    fs::remove("disc.cfg");
    write_test_file(exe + "/rom.cfg", a + "\n");
    // With no rom.cfg in the working folder, the same name is read from the executable's folder.
    ASSERT_EQ(cfg_read_path("rom.cfg", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), a);
    // A stale working-folder file does not hide the executable's folder.
    write_test_file("rom.cfg", work.file("gone.sfc") + "\n");
    ASSERT_EQ(cfg_read_path("rom.cfg", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), a);
    // A name that is a path of its own is not joined to the folder.
    EXPECT_EQ(cfg_read_path("sub/rom.cfg", out, sizeof out), 0);
    // An empty first line counts as nothing.
    write_test_file(exe + "/rom.cfg", "\n" + a + "\n");
    // Only the first line is read: an empty first line makes the file count as nothing, even with
    // a valid path on the second.
    EXPECT_EQ(cfg_read_path("rom.cfg", out, sizeof out), 0);
}

// An editor's byte-order marks and CR line ends are read past; a path longer
// than the buffer is refused with a message (cut, it would name another
// file), and the next candidate is tried.
TEST_F(LastSelection, MarksAndLineEndsAreReadPastAndATooLongPathIsRefused) {
    const std::string a = game("a.sfc");
    const std::string mark = "\xEF\xBB\xBF";
    char out[512];
    struct read_case {
        std::string content;
        bool found;
    };
    // One or two leading marks and a lone CR are read past. A mark followed straight by CRLF
    // leaves an empty first line. A line of NULs, or a NUL inside the path, is refused.
    const read_case cases[] = {
        {mark + a + "\r\n", true},
        {mark + mark + a + "\n", true},
        {a + "\r", true},
        {mark + "\r\n" + a + "\n", false},
        {"\r\n", false},
        {std::string(a.size(), '\0') + "\n", false},
        {a + std::string("\0x", 2) + "\n", false},  // a NUL would cut the path short
    };
    // The same reading rules hold for all three last-selection names; each is removed before the
    // next name runs.
    for (const char* name : {"rom.cfg", "disc.cfg", "bios.cfg"}) {
        for (const read_case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.content);
            write_test_file(name, c.content);
            // Filling with 'x' makes a missing terminator or a partial write show up in the
            // comparison.
            std::memset(out, 'x', sizeof out);
            EXPECT_EQ(cfg_read_path(name, out, sizeof out), c.found ? 1 : 0);
            if (c.found) {
                EXPECT_EQ(std::string(out), a);
            }
        }
        fs::remove(name);
    }

    write_test_file("rom.cfg", mark + a + "\r\n");
    std::vector<char> exact(a.size() + 1);
    // A buffer of exactly the path length plus one is enough, since the skipped mark takes no
    // room.
    ASSERT_EQ(cfg_read_path("rom.cfg", exact.data(), exact.size()), 1) << "the marks take no room";
    EXPECT_EQ(std::string(exact.data()), a);
    char small[6];
    testing::internal::CaptureStderr();
    // Six bytes hold at most 5 characters plus the NUL, hence "longer than 5" in the message and
    // the return of 0.
    EXPECT_EQ(cfg_read_path("rom.cfg", small, sizeof small), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "rom.cfg: the path in it is longer than 5 characters, so it is not used\n");

    // The working folder's path does not fit: the executable folder's does.
    const std::string short_game = exe + "/g.sfc";
    write_test_file(short_game, "game" + std::string(32768 - 4, '\0'));
    write_test_file(exe + "/rom.cfg", short_game + "\n");
    // A 600-character file name cannot fit the 512-byte buffer. So the working folder's rom.cfg is
    // refused and the executable folder's short path is taken; a null config is accepted too.
    const std::string too_long = work.file(std::string(600, 'n') + ".sfc");
    write_test_file("rom.cfg", too_long + "\n");
    testing::internal::CaptureStderr();
    ASSERT_EQ(launcher_cfg_find(nullptr, nullptr, out, sizeof out), 1);
    // The refusal message is captured only to keep it out of the test output.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(out), short_game);
}

// A remembered path longer than the launcher holds (512 to 1,023
// characters: the host reads such a path whole and hands it over) is
// refused whole, never cut to the name of the game standing at its first
// 511 characters; standard error and the game section say why, PLAY stays
// off, and the last-selection file is left as it was.
TEST_F(LastSelection, APathTooLongToHoldIsRefusedWholeNeverCut) {
    const struct {
        const char* what;
        size_t length;
        const char* file;  // the last-selection file that holds the path
        bool handed_over;  // by the host, which read it whole
    } cases[] = {
        {"rom.cfg's path handed over by the host", 512, "rom.cfg", true},
        {"the longest path the host reads", 1023, "rom.cfg", true},
        {"rom.cfg read by the launcher", 512, "rom.cfg", false},
        {"disc.cfg read by the launcher", 600, "disc.cfg", false},
    };
    // Each round uses a distinct file name, so files from earlier rounds cannot be picked up.
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove("rom.cfg");
        fs::remove("disc.cfg");
        const std::string held = game_at(path_of_length(work.file("long" + std::to_string(round++)), c.length));
        // Also creates a game at the path's first 511 characters. If the path were cut, a real
        // game would open, so an empty file_path proves the path was refused whole.
        game_at(held.substr(0, 511));
        write_test_file(c.file, held + "\n");
        auto settings = std::make_unique<launcher_settings>();
        auto config = std::make_unique<launcher_config>();
        config->console_name = "SUPER NINTENDO";

        testing::internal::CaptureStderr();
        // Handed-over cases pass the long path as the hint. The others leave the launcher to read
        // the last-selection file itself.
        launcher_model_init(model.get(), settings.get(), config.get(), c.handed_over ? held.c_str() : nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(model->file_path, "") << "not the game at the cut";
        EXPECT_EQ(model->file_selected, 0);
        EXPECT_FALSE(launcher_can_play(model.get()));
        EXPECT_EQ(model->identity, identity_unreadable);
        EXPECT_NE(std::string(model->identity_message).find("The ROM's path is longer than 511 characters"),
                  std::string::npos)
            << model->identity_message;
        EXPECT_NE(err.find("longer than 511 characters"), std::string::npos) << err;

        // The hand-back must leave the file holding the long path untouched, create no other
        // last-selection file, and write nothing into the executable's folder.
        launcher_settings_out(model.get(), settings.get());
        EXPECT_EQ(read_test_file(c.file), held + "\n");
        EXPECT_FALSE(fs::exists(c.file == std::string("rom.cfg") ? "disc.cfg" : "rom.cfg"));
        EXPECT_TRUE(fs::is_empty(exe));
    }
}

TEST_F(LastSelection, WritingAndRemoving) {
    // A null folder means the working folder, and the folder is joined with or without a trailing
    // slash. The value gets a newline. An empty or null value removes the file instead.
    cfg_write_path(nullptr, "x.cfg", "value");
    EXPECT_EQ(read_test_file("x.cfg"), "value\n");
    cfg_write_path((exe + "/").c_str(), "x.cfg", "other");
    EXPECT_EQ(read_test_file(exe + "/x.cfg"), "other\n");
    cfg_write_path(exe.c_str(), "x.cfg", "");
    EXPECT_FALSE(fs::exists(exe + "/x.cfg"));
    cfg_write_path(nullptr, "x.cfg", nullptr);
    EXPECT_FALSE(fs::exists("x.cfg"));
    EXPECT_TRUE(fs::is_empty(exe));
}

// A last-selection file that cannot be written (a full disk) is told on
// standard error for each file a later start would read instead of the new
// path: the working folder's, which is read first, and an older one left
// elsewhere. A place written twice is told once; a folder that holds no
// such file and cannot take one stays quiet.
TEST_F(LastSelection, AFailedWriteIsToldWhereALaterStartWouldMissThePath) {
    const std::string a = game("a.sfc");
    model->file_selected = 1;
    std::strcpy(model->file_path, a.c_str());
    model->bios_feature = 1;
    std::strcpy(model->settings.bios_path, "/bios/scph.bin");
    // The executable's folder holds an older rom.cfg naming another game, so a failed write there
    // must be reported.
    write_test_file(exe + "/rom.cfg", "/earlier.sfc\n");

    std::string confirmed, closed;
    {
        // While this object lives, writes fail; the braces limit the full disk to the two calls
        // inside.
        full_disk_for_replaced_files full;
        testing::internal::CaptureStderr();
        launcher_cfg_write(model.get());
        confirmed = testing::internal::GetCapturedStderr();
        // The program's folder is the working folder: one file, told once.
        exe_dir_override(work.path.c_str());
        testing::internal::CaptureStderr();
        launcher_write_rom_cfg(model.get());
        closed = testing::internal::GetCapturedStderr();
    }
    // One message each for the working folder's three files and the executable folder's rom.cfg.
    // The executable folder has no disc.cfg, so it stays quiet, and its older rom.cfg keeps its
    // content.
    const std::vector<std::string> told = {"rom.cfg: ", "disc.cfg: ", "bios.cfg: ", exe + "/rom.cfg: "};
    for (const std::string& name : told)
        EXPECT_EQ(lines_starting_with(confirmed, name + "could not remember '"), 1) << name << "\n" << confirmed;
    EXPECT_EQ(lines_starting_with(confirmed, exe + "/disc.cfg"), 0) << confirmed;
    EXPECT_EQ(read_test_file(exe + "/rom.cfg"), "/earlier.sfc\n");
    EXPECT_FALSE(fs::exists("rom.cfg"));

    // The message from launcher_write_rom_cfg names the file, the path it could not remember and
    // the reason after the colon.
    EXPECT_EQ(lines_starting_with(closed, "rom.cfg: could not remember '" + a + "' in it: "), 1) << closed;
    EXPECT_EQ(lines_starting_with(closed, work.path), 0) << closed;

    // A program folder that cannot take the file, on a disk with room.
    exe_dir_override(work.file("gone").c_str());
    testing::internal::CaptureStderr();
    launcher_write_rom_cfg(model.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read_test_file("rom.cfg"), a + "\n");
}

// Records each callback: calls counts both kinds, and the strings are copied so they outlive the
// call.
struct selection_record {
    int calls = 0;
    std::string rom, bios;
    std::vector<std::string> discs;
};

void on_selection(void* user, const char* rom, const char* bios) {
    auto* record = static_cast<selection_record*>(user);
    record->calls++;
    record->rom = rom;
    record->bios = bios;
}

// Copies exactly count paths from the array the model passes.
void on_disc_set(void* user, const char* const* paths, int count, const char* bios) {
    auto* record = static_cast<selection_record*>(user);
    record->calls++;
    record->discs.assign(paths, paths + count);
    record->bios = bios;
}

// The selection is written to three folders: the working folder, the executable's, and the folder
// of built_program_path (program_dir, from "program_dir/game"). A single file goes into both
// rom.cfg and disc.cfg, with the BIOS in bios.cfg. The callback then runs once.
TEST_F(LastSelection, ConfirmedSelectionInThreeFoldersAndRemovalOnClearing) {
    const std::string program_dir = test_temp_dir("last_selection_program");
    const std::string rom = game("a.sfc");
    selection_record record;
    model->file_selected = 1;
    std::strcpy(model->file_path, rom.c_str());
    model->bios_feature = 1;
    std::strcpy(model->settings.bios_path, "/bios/scph.bin");
    std::snprintf(model->built_program_path, sizeof model->built_program_path, "%s/game", program_dir.c_str());
    model->selection_changed_fn = on_selection;
    model->selection_user_data = &record;

    launcher_cfg_write(model.get());
    for (const std::string& dir : {work.path, exe, program_dir}) {
        EXPECT_EQ(read_test_file(dir + "/rom.cfg"), rom + "\n") << dir;
        EXPECT_EQ(read_test_file(dir + "/disc.cfg"), rom + "\n") << dir;
        EXPECT_EQ(read_test_file(dir + "/bios.cfg"), "/bios/scph.bin\n") << dir;
    }
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.rom, rom);
    EXPECT_EQ(record.bios, "/bios/scph.bin");

    // An empty BIOS removes bios.cfg in all three folders while rom.cfg stays. The callback
    // receives "" rather than the old path.
    model->settings.bios_path[0] = 0;
    launcher_cfg_write(model.get());
    for (const std::string& dir : {work.path, exe, program_dir}) {
        EXPECT_FALSE(fs::exists(dir + "/bios.cfg")) << dir;
        EXPECT_TRUE(fs::exists(dir + "/rom.cfg")) << dir;
    }
    EXPECT_EQ(record.bios, "");

    // Without the BIOS feature a set BIOS is not remembered.
    model->bios_feature = 0;
    std::strcpy(model->settings.bios_path, "/bios/scph.bin");
    launcher_cfg_write(model.get());
    EXPECT_FALSE(fs::exists("bios.cfg"));
}

TEST_F(LastSelection, NoCfgFilesStillCallsTheCallbacks) {
    selection_record record;
    // no_cfg_files skips every file write, but the host callback is still made with the selected
    // path.
    model->no_cfg_files = 1;
    model->file_selected = 1;
    std::strcpy(model->file_path, game("a.sfc").c_str());
    model->selection_changed_fn = on_selection;
    model->selection_user_data = &record;
    launcher_cfg_write(model.get());
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.rom, model->file_path);
    EXPECT_FALSE(fs::exists("rom.cfg"));
    EXPECT_TRUE(fs::is_empty(exe));
}

TEST_F(LastSelection, DiscSetsJoinTheirPathsAndTellTheHost) {
    const std::string d1 = game("d1.cue"), d2 = game("d2.cue");
    // The first row names d1 and the second names a file that does not exist. But the second row's
    // disc path is set to d2, so both discs count as located.
    const disc_set_entry rows[2] = {{1, nullptr, d1.c_str()}, {2, nullptr, "missing.cue"}};
    selection_record record;
    model->disc_rows = rows;
    model->disc_count = 2;
    std::strcpy(model->disc_paths[1], d2.c_str());
    model->file_selected = 1;
    std::strcpy(model->file_path, d1.c_str());
    model->selection_changed_fn = on_selection;
    model->disc_set_changed_fn = on_disc_set;
    model->selection_user_data = &record;
    launcher_cfg_write(model.get());
    // disc.cfg holds one line per located disc, in row order, while rom.cfg holds the selected
    // file. Only the disc-set callback runs, so calls stays 1 and the ROM string stays empty.
    EXPECT_EQ(read_test_file("disc.cfg"), d1 + "\n" + d2 + "\n");
    EXPECT_EQ(read_test_file("rom.cfg"), d1 + "\n");
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.discs, (std::vector<std::string>{d1, d2}));
    EXPECT_TRUE(record.rom.empty()) << "the single-file callback is not called";

    // No disc of the set located: disc.cfg holds the selection.
    const disc_set_entry missing[2] = {{1, nullptr, "x1.cue"}, {2, nullptr, "x2.cue"}};
    model->disc_rows = missing;
    model->disc_paths[1][0] = 0;
    launcher_cfg_write(model.get());
    EXPECT_EQ(read_test_file("disc.cfg"), d1 + "\n");
}

struct rom_cfg_case {
    const char* name;
    // setup adjusts a fresh model for the case. written says whether both rom.cfg files must hold
    // the absolute path afterwards.
    void (*setup)(launcher_model* model);
    bool written;
};

const uint8_t some_digest[32] = {1};

// rom.cfg is written only for a selected, existing cartridge file with a one-line path. It also
// needs no jobs, at most one disc, no disc profile and no PLAY at the start. Either no digest is
// expected and the file is plain or merely unverified, or the expected digest was verified.
const rom_cfg_case rom_cfg_cases[] = {
    {"a selected file of a game without expectations", [](launcher_model*) {}, true},
    {"jobs exist", [](launcher_model* m) { m->jobs_present = 1; }, false},
    {"two discs", [](launcher_model* m) { m->disc_count = 2; }, false},
    {"a disc system", [](launcher_model* m) { m->profile = profile_by_id("psx"); }, false},
    {"nothing selected", [](launcher_model* m) { m->file_selected = 0; }, false},
    {"the file is gone", [](launcher_model* m) { std::strcpy(m->file_path, "gone.sfc"); }, false},
    {"a CRC to match, not verified", [](launcher_model* m) { m->has_expected_crc32 = 1; }, false},
    {"a SHA-256 to match, verified",
     [](launcher_model* m) {
         m->expected_sha256 = some_digest;
         m->expected_sha256_count = 1;
         m->identity = identity_verified;
     },
     true},
    {"a SHA-1 to match, wrong dump",
     [](launcher_model* m) {
         m->expected_sha1_count = 1;
         m->identity = identity_wrong_dump;
     },
     false},
    {"an archive of a game without expectations", [](launcher_model* m) { m->identity = identity_archive; }, false},
    {"an unreadable file of a game without expectations", [](launcher_model* m) { m->identity = identity_unreadable; },
     false},
    {"an unverified file of a game without expectations", [](launcher_model* m) { m->identity = identity_not_verified; },
     true},
    {"a path with a line break", [](launcher_model* m) { std::strcpy(m->file_path, "sub/two\nlines.sfc"); }, false},
    // The host remembers the file a PLAY at the start hands it.
    {"PLAY at the start", [](launcher_model* m) { m->action = model_action_play; }, false},
    {"PLAY in a running game",
     [](launcher_model* m) {
         m->action = model_action_play;
         m->in_game = 1;
     },
     true},
};

TEST_F(LastSelection, RomCfgOnlyForAVerifiedCartridgeFile) {
    fs::create_directory("sub");
    write_test_file("sub/game.sfc", "game");
    write_test_file("sub/two\nlines.sfc", "game");
    for (const rom_cfg_case& c : rom_cfg_cases) {
        fs::remove("rom.cfg");
        fs::remove(exe + "/rom.cfg");
        // A fresh model per case keeps one case's setup from leaking into the next.
        model = make_test_model();
        model->file_selected = 1;
        // "sub/../sub/game.sfc" is written as the absolute work.path/sub/game.sfc. A file that is
        // not written reads back as "".
        std::strcpy(model->file_path, "sub/../sub/game.sfc");
        c.setup(model.get());
        launcher_write_rom_cfg(model.get());
        const std::string absolute = work.path + "/sub/game.sfc\n";
        EXPECT_EQ(read_test_file("rom.cfg"), c.written ? absolute : "") << c.name;
        EXPECT_EQ(read_test_file(exe + "/rom.cfg"), c.written ? absolute : "") << c.name;
    }
    model = make_test_model();
    model->file_selected = 1;
    std::strcpy(model->file_path, "sub/game.sfc");
    // A config name replaces rom.cfg in both folders.
    model->rom_cfg_name = "game.cfg";
    launcher_write_rom_cfg(model.get());
    EXPECT_TRUE(fs::exists("game.cfg"));
    EXPECT_TRUE(fs::exists(exe + "/game.cfg"));
}

// The launcher closed on a file PLAY refuses: the game remembered last stays.
TEST_F(LastSelection, AnArchiveSelectedAndTheLauncherClosedKeepsTheRememberedGame) {
    const std::string a = game("a.sfc");
    const std::string zip = work.file("z.sfc");
    // Content that init classifies as an archive, as the ASSERT below checks.
    write_test_file(zip, std::string("PK\x03\x04", 4) + std::string(4096, 'z'));
    write_test_file("rom.cfg", a + "\n");
    write_test_file(exe + "/rom.cfg", a + "\n");
    auto settings = std::make_unique<launcher_settings>();
    auto config = std::make_unique<launcher_config>();
    config->console_name = "SUPER NINTENDO";

    launcher_model_init(model.get(), settings.get(), config.get(), zip.c_str());
    ASSERT_EQ(model->identity, identity_archive) << model->identity_message;
    // Handing back a selection PLAY refuses leaves both remembered rom.cfg files at a.
    launcher_settings_out(model.get(), settings.get());
    EXPECT_EQ(read_test_file("rom.cfg"), a + "\n");
    EXPECT_EQ(read_test_file(exe + "/rom.cfg"), a + "\n");
}

// A confirmed selection that is no game at all, or whose path rom.cfg
// cannot hold as one line, leaves rom.cfg and disc.cfg, but the BIOS chosen
// with it is remembered.
TEST_F(LastSelection, ConfirmedSelectionThatCannotBeRememberedLeavesTheGameFiles) {
    const std::string a = game("a.sfc");
    const struct {
        const char* what;
        std::string path;
        identity_status identity;
    } cases[] = {
        {"an archive", work.file("z.sfc"), identity_archive},
        {"a path with a line break", game("two\nlines.sfc"), identity_not_verified},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both game files are reset to a each round, and the executable folder's bios.cfg is
        // removed, so the BIOS write is observed fresh.
        for (const char* name : {"rom.cfg", "disc.cfg"}) write_test_file(name, a + "\n");
        fs::remove(exe + "/bios.cfg");
        selection_record record;
        model = make_test_model();
        model->file_selected = 1;
        std::strcpy(model->file_path, c.path.c_str());
        model->identity = c.identity;
        model->bios_feature = 1;
        std::strcpy(model->settings.bios_path, "/bios/scph.bin");
        model->selection_changed_fn = on_selection;
        model->selection_user_data = &record;
        launcher_cfg_write(model.get());
        for (const char* name : {"rom.cfg", "disc.cfg"}) EXPECT_EQ(read_test_file(name), a + "\n") << name;
        EXPECT_EQ(read_test_file("bios.cfg"), "/bios/scph.bin\n");
        // The executable folder never gets a rom.cfg for such a selection, yet it does get
        // bios.cfg.
        EXPECT_FALSE(fs::exists(exe + "/rom.cfg"));
        EXPECT_EQ(read_test_file(exe + "/bios.cfg"), "/bios/scph.bin\n");
        EXPECT_EQ(record.calls, 1) << "the host is still told";
    }
}

// Initialisation takes the remembered game unless the config fixes the
// selection or a hint opens; the hand-back remembers the selection.
TEST_F(LastSelection, InitialisationTakesTheRememberedGameAndTheHandBackKeepsIt) {
    const std::string a = game("a.sfc"), b = game("b.sfc");
    write_test_file("rom.cfg", a + "\n");
    auto settings = std::make_unique<launcher_settings>();
    auto config = std::make_unique<launcher_config>();
    config->console_name = "SUPER NINTENDO";

    // With no hint, init takes a from rom.cfg.
    launcher_model_init(model.get(), settings.get(), config.get(), nullptr);
    EXPECT_EQ(std::string(model->file_path), a);
    launcher_model_init(model.get(), settings.get(), config.get(), b.c_str());
    EXPECT_EQ(std::string(model->file_path), b) << "a hint that opens wins";
    config->selection_fixed = 1;
    launcher_model_init(model.get(), settings.get(), config.get(), nullptr);
    EXPECT_EQ(model->file_selected, 0) << "a fixed selection ignores rom.cfg";

    config->selection_fixed = 0;
    launcher_model_init(model.get(), settings.get(), config.get(), b.c_str());
    // rom.cfg is removed first, so finding b in it afterwards shows the hand-back itself wrote the
    // selection.
    fs::remove("rom.cfg");
    launcher_settings_out(model.get(), settings.get());
    EXPECT_EQ(read_test_file("rom.cfg"), b + "\n");
}

}  // namespace
