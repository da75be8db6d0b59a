/*
 * Tests picker_dispatch and the helpers around it. fake_dialogs stands in for the desktop
 * programs, zenity or kdialog, that it is told exist: it logs each argument in angle brackets
 * after a "[program]" line and returns a scripted path, cancel, crash or exit code. When no
 * program exists, the program fails, or the mode is unknown, the request passes to builtin_picker
 * and picker_dialog_failed is set. The completion is then called later through
 * builtin_picker_finish, not by dispatch. Other tests cover the extension filter, argv building,
 * refusal of paths over 511 characters, and utf8_encode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/core/identity/game_identity.h"
#include "launcher/core/play/launch_readiness.h"
#include "launcher/pages/home/game_file_request.h"
#include "launcher/pages/settings/settings_sections.h"
#include "launcher/shell/browser/builtin_browser.h"
#include "launcher/shell/pickers/picker_request.h"
#include "platform/desktop/desktop_dialogs.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pickers/completion_record.h"
#include "tests/launcher/pickers/fake_dialogs.h"
#include "tests/support/long_path.h"

namespace {

// Both globals are reset on entry and exit, so a browser left open by one test cannot receive
// another test's answer.
struct picker_test : ::testing::Test {
    void SetUp() override {
        picker_dialog_failed = false;
        builtin_picker = builtin_picker_state{};
    }
    void TearDown() override {
        builtin_picker = builtin_picker_state{};  // a pending completion may point into the finished test
        picker_dialog_failed = false;
    }
};

// The completion writes into record, so record must outlive every dispatch or browser finish that
// may call it.
picker_request dispatch_request(int mode, std::vector<std::string> patterns, completion_record* record) {
    picker_request r;
    r.mode = mode;
    r.title = "Pick";
    r.patterns = std::move(patterns);
    r.completion = record->fn();
    return r;
}

// refused is 1 when the path fails the filter. An empty list and "*" or "*.*" accept anything.
// Extensions match regardless of case ("DISC.CUE"). "*.tar.gz", a bare "sfc" and "*." against "a."
// are refused. The extension is taken from the last path component only, so a dot in a directory
// name, with either slash, does not count.
TEST(PickerExtension, PatternTable) {
    fake_dialogs dialogs({});  // no program: the refusal box shows nowhere
    const struct {
        std::vector<const char*> patterns;
        const char* path;
        int refused;
    } cases[] = {
        {{}, "/g/anything.bin", 0},
        {{"*.cue"}, "/g/DISC.CUE", 0},
        {{"*.cue", "*.bin"}, "/g/game.iso", 1},
        {{"*.tar.gz"}, "/g/a.tar.gz", 1},
        {{"*"}, "/g/noext", 0},
        {{"*.*"}, "/g/a.b", 0},
        {{"*."}, "/g/a.", 1},
        {{"sfc"}, "/g/a.sfc", 1},
        {{"*.x"}, "C:\\dir.x\\file", 1},
        {{"*.sfc"}, "/g.sfc/rom", 1},
    };
    for (const auto& c : cases) {
        // A writable copy, because a refused path is cleared in place.
        char path[64];
        std::snprintf(path, sizeof path, "%s", c.path);
        EXPECT_EQ(picker_check_extension("t", c.patterns.data(), int(c.patterns.size()), path), c.refused) << c.path;
        EXPECT_EQ(path[0] == '\0', c.refused == 1) << "a refused path is cleared: " << c.path;
    }
}

// Whatever quotes, shell syntax or leading dashes a title holds, both argv builders keep it inside
// one "--title=" element.
TEST(PickerArgv, HostileTitlesStayOneArgument) {
    for (const char* title : {"it's \"quoted\"", "$(touch /tmp/x) `id`", "-rf --help"}) {
        desktop_dialog dialog;
        dialog.title = title;
        dialog.patterns = {"*.sfc", "*.smc"};
        dialog.description = "SNES ROMs";
        const auto zenity = platform_desktop_dialog_argv("zenity", dialog);
        EXPECT_NE(std::find(zenity.begin(), zenity.end(), std::string("--title=") + title), zenity.end());
        const auto kdialog = platform_desktop_dialog_argv("kdialog", dialog);
        EXPECT_NE(std::find(kdialog.begin(), kdialog.end(), std::string("--title=") + title), kdialog.end());
    }
    desktop_dialog folder;
    folder.kind = desktop_dialog_folder;
    folder.start_folder = "-odd";
    // A kdialog start folder beginning with "-" gets "./" put in front, so the program cannot take
    // it for an option.
    EXPECT_EQ(platform_desktop_dialog_argv("kdialog", folder).back(), "./-odd") << "a path never reads as an option";
    // A program the builder does not know yields an empty argv.
    EXPECT_TRUE(platform_desktop_dialog_argv("sh", folder).empty());
}

TEST_F(picker_test, FakeZenityRecordsOneArgumentPerTitle) {
    fake_dialogs dialogs({"zenity"});
    dialogs.answer_path("/games/Game.sfc");
    completion_record record;
    // The hostile title replaces "Pick" after the request is built, so it is what reaches the
    // argv.
    picker_request r = dispatch_request(picker_mode_open, {"*.sfc"}, &record);
    r.title = "$(rm -rf ~) \"x\"";
    r.description = "SNES";
    picker_dispatch(nullptr, std::move(r));
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.path, "/games/Game.sfc");
    const std::string log = dialogs.log();
    // zenity's argv begins with --file-selection and then the title as one argument, which is
    // exactly what the fake logged.
    EXPECT_NE(log.find("[zenity]\n<--file-selection>\n<--title=$(rm -rf ~) \"x\">\n"), std::string::npos) << log;
    // The filter argument joins the description and the patterns as "SNES | *.sfc".
    EXPECT_NE(log.find("<--file-filter=SNES | *.sfc>"), std::string::npos) << log;
    // A native answer completes directly and never opens the browser.
    EXPECT_FALSE(builtin_picker.open);
}

TEST_F(picker_test, KdialogServesWhenZenityIsAbsent) {
    fake_dialogs dialogs({"kdialog"});
    dialogs.answer_path("/keep");
    EXPECT_TRUE(picker_native_available());
    completion_record record;
    picker_request r = dispatch_request(picker_mode_folder, {}, &record);
    r.title = "-Folder";
    r.start_folder = "/music";
    picker_dispatch(nullptr, std::move(r));
    EXPECT_EQ(record.path, "/keep");
    // kdialog takes the title first, then --getexistingdirectory, then the start folder; "/music"
    // needs no "./" because it does not begin with a dash.
    EXPECT_EQ(dialogs.log(), "[kdialog]\n<--title=-Folder>\n<--getexistingdirectory>\n</music>\n");
}

// A cancel is an answer, not a failure: the completion runs once with null, and no fallback
// happens.
TEST_F(picker_test, CancelCompletesWithNull) {
    fake_dialogs dialogs({"zenity"});
    dialogs.answer_cancel();
    completion_record record;
    picker_dispatch(nullptr, dispatch_request(picker_mode_open, {}, &record));
    EXPECT_EQ(record.calls, 1);
    EXPECT_FALSE(record.path);
    EXPECT_FALSE(picker_dialog_failed);
    EXPECT_FALSE(builtin_picker.open);
}

// Case 0 makes the fake program crash and case 1 makes it exit with an error code. Both count as a
// failed dialog and move the request to the browser, keeping the save mode.
TEST_F(picker_test, FailedDialogFallsBackToTheBrowser) {
    for (int how = 0; how < 2; ++how) {
        fake_dialogs dialogs({"zenity"});
        if (how == 0) dialogs.answer_crash();
        else dialogs.answer_code();
        picker_dialog_failed = false;
        completion_record record;
        picker_dispatch(nullptr, dispatch_request(picker_mode_save, {"*.srm"}, &record));
        EXPECT_EQ(record.calls, 0) << "the browser takes the completion over";
        EXPECT_TRUE(picker_dialog_failed);
        EXPECT_TRUE(builtin_picker.open);
        EXPECT_EQ(builtin_picker.mode, picker_mode_save);
        // The browser's answer reaches the same completion that dispatch was given.
        builtin_picker_finish("/saved.srm");
        EXPECT_EQ(record.path, "/saved.srm");
    }
}

// With no program, picker_native_available is false, and dispatch marks the dialog as failed and
// opens the browser without calling the completion.
TEST_F(picker_test, NeitherProgramGoesStraightToTheBrowser) {
    fake_dialogs dialogs({});
    EXPECT_FALSE(picker_native_available());
    completion_record record;
    picker_dispatch(nullptr, dispatch_request(picker_mode_open, {}, &record));
    EXPECT_TRUE(builtin_picker.open);
    EXPECT_TRUE(picker_dialog_failed);
    EXPECT_EQ(record.calls, 0);
}

// Mode 7 matches none of the picker modes, so no program is run and the browser takes the request.
TEST_F(picker_test, UnknownModeFallsBack) {
    fake_dialogs dialogs({"zenity"});
    completion_record record;
    picker_dispatch(nullptr, dispatch_request(7, {}, &record));
    EXPECT_TRUE(builtin_picker.open);
    EXPECT_EQ(dialogs.log(), "") << "no dialog for a mode it cannot serve";
}

// A path outside the filter is answered as a cancel (one call, null path), and a zenity warning
// box explains the refusal.
TEST_F(picker_test, RefusedTypeWarnsAndCancels) {
    fake_dialogs dialogs({"zenity"});
    dialogs.answer_path("/games/game.iso");
    completion_record record;
    picker_dispatch(nullptr, dispatch_request(picker_mode_open, {"*.cue", "*.bin"}, &record));
    EXPECT_EQ(record.calls, 1);
    EXPECT_FALSE(record.path);
    const std::string log = dialogs.log();
    EXPECT_NE(log.find("<--warning>\n<--no-markup>\n<--title=Pick>\n<--text=That file type is not allowed for this "
                       "picker.\nPlease choose a file matching the filter (for PlayStation discs, select the .cue "
                       "sheet).>"),
              std::string::npos)
        << log;
}

// Save mode does not apply the filter: a .txt answer to an "*.srm" request still completes, and
// the argv carries --save.
TEST_F(picker_test, SavingSkipsTheTypeCheck) {
    fake_dialogs dialogs({"zenity"});
    dialogs.answer_path("/saves/notes.txt");
    completion_record record;
    picker_dispatch(nullptr, dispatch_request(picker_mode_save, {"*.srm"}, &record));
    EXPECT_EQ(record.path, "/saves/notes.txt");
    EXPECT_NE(dialogs.log().find("<--save>"), std::string::npos);
}

// 601 characters: the answer is refused with a null completion and a stderr line, instead of being
// cut to 511.
TEST_F(picker_test, OverlongPathIsRefusedNotCut) {
    fake_dialogs dialogs({"zenity"});
    const std::string held = "/" + std::string(600, 'a');
    dialogs.answer_path(held);
    completion_record record;
    testing::internal::CaptureStderr();
    picker_dispatch(nullptr, dispatch_request(picker_mode_open, {}, &record));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(record.calls, 1);
    EXPECT_FALSE(record.path);
    EXPECT_EQ(err, "[launcher] a chosen file's path longer than 511 characters is not selected: '" + held + "'\n");
}

// A picked game or BIOS file whose path the launcher cannot hold is refused
// where the player looks, as a remembered one is, and the game picked
// before is not kept for PLAY.
struct picked_too_long : picker_test {
    fake_dialogs dialogs{{"zenity"}};
    std::unique_ptr<launcher_model> model = make_test_model();
    std::string folder = test_temp_dir("picked_too_long");
    // path_of_length gives 596 characters, and ".bin" brings it to 600, over the 511 limit.
    std::string held = path_of_length(folder, 596) + ".bin";  // 600 characters, of a type the BIOS picker takes
    std::string err;
    void SetUp() override {
        picker_test::SetUp();
        const std::string before = folder + "/before.sfc";
        // before.sfc is selected first, so the tests can show that the refused pick drops it
        // rather than keeping it for PLAY.
        write_test_file(before, std::string(65536, '\0'));
        write_test_file(held, std::string(65536, '\0'));
        launcher_select_file(model.get(), before.c_str());
        // Every dialog in these tests answers with the overlong path.
        dialogs.answer_path(held);
    }
    // Runs one request with stderr captured into err, for comparison with the expected refusal
    // line.
    void pick(void (*request)(launcher_model*)) {
        testing::internal::CaptureStderr();
        request(model.get());
        err = testing::internal::GetCapturedStderr();
    }
};

TEST_F(picked_too_long, GameFile) {
    // Precondition: the earlier file is playable, so a later false comes from the refused pick.
    ASSERT_TRUE(launcher_can_play(model.get()));
    pick([](launcher_model* m) { request_game_file(m, "Select ROM", nullptr, 0, nullptr, false); });
    EXPECT_EQ(err, "[launcher] a game file's path longer than 511 characters is not selected: '" + held + "'\n");
    // The refused pick clears the selection, path included, leaving nothing to start.
    EXPECT_EQ(model->file_selected, 0);
    EXPECT_STREQ(model->file_path, "");
    EXPECT_FALSE(launcher_can_play(model.get())) << "PLAY would start the game picked before";
    char status[64];
    launcher_status_text(model.get(), status, sizeof status);
    EXPECT_STREQ(status, "ROM unreadable");
    EXPECT_STREQ(model->identity_message,
                 "The ROM's path is longer than 511 characters, more than the launcher can hold, so it was not "
                 "selected. Move the file to a shorter path, then select it again.");
}

// A BIOS pick over the limit keeps the earlier bios_path and explains the refusal in bios_message.
TEST_F(picked_too_long, BiosFile) {
    model->bios_feature = 1;
    std::strcpy(model->settings.bios_path, "/bios/kept.bin");
    pick([](launcher_model* m) { request_bios_file(m, "Select BIOS", false); });
    EXPECT_EQ(err, "[launcher] a BIOS file's path longer than 511 characters is not selected: '" + held + "'\n");
    EXPECT_STREQ(model->settings.bios_path, "/bios/kept.bin");
    EXPECT_STREQ(model->bios_message,
                 "That BIOS file's path is longer than 511 characters, more than the launcher can hold, so it was "
                 "not selected.");
}

// A null buffer or a size of 0 returns -1 before any program runs, so the log stays empty.
TEST_F(picker_test, NoBufferIsAFailure) {
    fake_dialogs dialogs({"zenity"});
    EXPECT_EQ(picker_open("t", nullptr, 0, nullptr, nullptr, 0), -1);
    EXPECT_EQ(picker_folder("t", nullptr, picker_path_buffer, 0), -1);
    EXPECT_EQ(dialogs.log(), "");
}

// One code point for each encoded length, from one byte to four; out is read up to the returned
// count, not as a C string.
TEST(PickerUtf8, EncodesEachLength) {
    const struct {
        unsigned cp;
        const char* bytes;
    } cases[] = {{0x41, "A"}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F1EF, "\xF0\x9F\x87\xAF"}};
    for (const auto& c : cases) {
        char out[4];
        const int n = utf8_encode(c.cp, out);
        EXPECT_EQ(std::string(out, size_t(n)), c.bytes) << c.cp;
    }
}

}  // namespace
