/*
 * Drives ROM selection end to end. rom_select takes command-line arguments, the path remembered in
 * rom.cfg and a fake file dialog, verifies candidates by SHA-256 against a known_rom table, and
 * writes the chosen absolute path to out and back to rom.cfg. The fixture points rom.cfg at a
 * temporary folder and installs fake_pick and fake_warning as the UI; their shared globals record
 * every dialog opening and message box, and TearDown removes both overrides. Further tests cover
 * romcfg_read and romcfg_write parsing, parsing of expected hashes, building rom_select_info from
 * a game_descriptor, and file-picker argument vectors.
 */
#include "host/rom/rom_select.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/file_picker.h"
#include "runtime/system/hash.h"
#include "tests/support/child_deadline.h"
#include "tests/support/full_disk.h"
#include "tests/support/long_path.h"
#include "tests/support/test_paths.h"

namespace {

// Lowercase hex SHA-256 of a string's bytes, the form stored in the known_rom rows.
std::string sha256_hex(const std::string& bytes) {
    uint8_t d[32];
    sha256(bytes.data(), bytes.size(), d);
    std::string s;
    char b[3];
    for (uint8_t x : d) {
        std::snprintf(b, sizeof b, "%02x", x);
        s += b;
    }
    return s;
}

// What the fake dialog hands out, one per opening; then it is cancelled.
std::vector<std::string> dialog_answers;
// Counts every opening, cancelled ones included, so tests can tell how often the dialog appeared.
int dialog_opened = 0;
// Caption and text of each message box, in the order they were shown.
std::vector<std::pair<std::string, std::string>> warnings;

// Hands out the next answer and returns 1. Once the answers run out it returns 0 with an empty
// buffer, which rom_select takes as a cancel. The buffer is cleared first, so a cancel never
// leaves stale text.
int fake_pick(char* buffer, size_t size) {
    buffer[0] = '\0';
    if (dialog_opened >= static_cast<int>(dialog_answers.size())) {
        ++dialog_opened;
        return 0;
    }
    std::snprintf(buffer, size, "%s", dialog_answers[dialog_opened++].c_str());
    return 1;
}

void fake_warning(const char* caption, const char* text) { warnings.emplace_back(caption, text); }

// As large as the smallest image the load step takes, so the launcher would
// let PLAY start it.
const std::string kGoodBytes = "the supported dump" + std::string(32768 - 18, '\0');

class RomSelect : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_temp_dir("rom_select");
        good = dir + "/good.sfc";
        wrong = dir + "/wrong.sfc";
        gone = dir + "/deleted.sfc";
        write_test_file(good, kGoodBytes);
        write_test_file(wrong, "another dump");
        expected = sha256_hex(kGoodBytes);
        wrong_sha = sha256_hex("another dump");
        rows = {{"Mossel (USA)", expected.c_str(), nullptr, nullptr, nullptr},
                {"Mossel (Japan)", wrong_sha.c_str(), nullptr, nullptr, nullptr}};
        // In order: the expected hash, the rows and their count, the display name, the help text,
        // and whether the start refuses an unverified ROM.
        info = {expected.c_str(), rows.data(), 2, "Mossel", "Use the right dump.", false};
        romcfg = dir + "/rom.cfg";
        // Every rom.cfg read and write in these tests lands in the temporary folder.
        romcfg_set_path_override(romcfg.c_str());
        dialog_answers.clear();
        dialog_opened = 0;
        warnings.clear();
        rom_select_ui ui = {fake_pick, fake_warning};
        rom_select_set_ui(&ui);
    }
    void TearDown() override {
        rom_select_set_ui(nullptr);
        romcfg_set_path_override(nullptr);
    }
    // out[0] is set to 'x' so a call that should empty out visibly does. The vector is passed as
    // argv, with argc taken from its size.
    int select(std::vector<const char*> args) {
        out[0] = 'x';
        return rom_select(static_cast<int>(args.size()), args.data(), out, sizeof out, &info);
    }

    std::string dir, good, wrong, gone, expected, wrong_sha, romcfg;
    std::vector<known_rom> rows;
    rom_select_info info{};
    char out[1024];
};

TEST_F(RomSelect, GoodCandidateFromTheCommandLineIsRemembered) {
    testing::internal::CaptureStdout();
    // --paused and the empty argument are not taken as the candidate. A good file is printed to
    // stdout, remembered, and never leads to the dialog.
    EXPECT_EQ(select({"prog", "--paused", "", good.c_str()}), 1);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(out), good);
    EXPECT_EQ(printed, "[Launcher] ROM: " + good + "\n");
    EXPECT_EQ(read_test_file(romcfg), good + "\n");
    EXPECT_EQ(dialog_opened, 0);
}

TEST_F(RomSelect, WrongDumpOnTheCommandLineIsReportedAndStillStarts) {
    testing::internal::CaptureStderr();
    // A wrong dump from the command line still returns 1. It is reported only on stderr, with the
    // matched row named.
    EXPECT_EQ(select({"prog", wrong.c_str()}), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Launcher] Wrong ROM: '" + wrong + "'\n[Launcher] This is Mossel (Japan)."),
              std::string::npos) << err;
    EXPECT_NE(err.find("[Launcher] Warning: continuing anyway with an unverified ROM\n"),
              std::string::npos);
    EXPECT_TRUE(warnings.empty()) << "no message box for a command-line file";
    EXPECT_EQ(dialog_opened, 0) << "a candidate never leads to the dialog";
}

// Where the start refuses such a file afterwards (the mods commit), it is
// reported without promising to go on.
TEST_F(RomSelect, WrongDumpTheStartRefusesLaterIsNotContinuedAnyway) {
    // When the start will refuse an unverified ROM, the report drops the "continuing anyway"
    // promise.
    info.start_refuses_unverified = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(select({"prog", wrong.c_str()}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Launcher] Wrong ROM: '" + wrong + "'\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("continuing anyway"), std::string::npos) << err;
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RomSelect, RelativeCandidateBecomesAbsolute) {
    std::string name = "relative_candidate.sfc";
    info.expected_sha256 = nullptr;  // no verification: the file need not exist
    EXPECT_EQ(select({"prog", name.c_str()}), 1);
    // The stored path is made absolute, so it starts with '/'.
    EXPECT_EQ(out[0], '/');
    EXPECT_NE(std::string(out).find(name), std::string::npos);
}

TEST_F(RomSelect, RomCfgNamingADeletedFileOpensTheDialogWithoutAMessage) {
    // The remembered file no longer exists. The dialog opens without a box, and the picked file
    // replaces the rom.cfg entry.
    write_test_file(romcfg, gone + "\n");
    dialog_answers = {good};
    testing::internal::CaptureStderr();
    EXPECT_EQ(select({"prog"}), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(dialog_opened, 1);
    EXPECT_EQ(std::string(out), good);
    EXPECT_EQ(read_test_file(romcfg), good + "\n");
}

TEST_F(RomSelect, RomCfgNamingAWrongDumpShowsTheBoxThenTheDialog) {
    // A CRLF ending is accepted when rom.cfg is read.
    write_test_file(romcfg, wrong + "\r\n");
    // The first pick is the same wrong dump, so a box is shown again and the dialog opens a second
    // time.
    dialog_answers = {wrong, good};
    testing::internal::CaptureStderr();
    EXPECT_EQ(select({"prog"}), 1);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(warnings.size(), 2u) << "once for rom.cfg, once for the wrong pick";
    EXPECT_EQ(warnings[0].first, "Wrong ROM");
    EXPECT_EQ(warnings[0].second.rfind("This is Mossel (Japan). Mossel needs Mossel (USA)", 0), 0u);
    const std::string tail = "\n\nPlease select the correct ROM file.";
    EXPECT_EQ(warnings[0].second.substr(warnings[0].second.size() - tail.size()), tail);
    EXPECT_NE(warnings[0].second.find(" Use the right dump."), std::string::npos);
    EXPECT_EQ(dialog_opened, 2);
    EXPECT_EQ(std::string(out), good);
}

TEST_F(RomSelect, EmptyFileGetsItsBoxButAMissingOneDoesNot) {
    std::string empty_rom = dir + "/empty.sfc";
    write_test_file(empty_rom, "");
    // The empty file gets a box but the deleted one does not. The third opening finds no answer
    // and cancels, so the result is 0.
    dialog_answers = {empty_rom, gone};
    testing::internal::CaptureStderr();
    EXPECT_EQ(select({"prog"}), 0);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, "ROM unreadable");
    EXPECT_EQ(warnings[0].second, "This file is empty.\n\nPlease select the correct ROM file.");
    EXPECT_NE(err.find("[Launcher] No ROM selected - exiting.\n"), std::string::npos);
}

TEST_F(RomSelect, CancelledDialogEndsWithNothingSelected) {
    testing::internal::CaptureStderr();
    // No answers are queued, so the first opening cancels. out is emptied and rom.cfg is never
    // created.
    EXPECT_EQ(select({"prog"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Launcher] No ROM selected - exiting.\n");
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(file_exists(romcfg.c_str())) << "nothing accepted, nothing remembered";
}

TEST_F(RomSelect, CaptionsByStatus) {
    std::string zip = dir + "/set.zip";
    write_test_file(zip, std::string("PK\x03\x04", 4) + "rest");
    std::string unknown = dir + "/unknown.sfc";
    write_test_file(unknown, "not listed anywhere");
    struct caption_case {
        std::string path;
        const char* caption;
    };
    const caption_case cases[] = {{wrong, "Wrong ROM"},
                                  {unknown, "ROM not recognized"},
                                  {zip, "Archive, not a ROM"}};
    for (const auto& c : cases) {
        warnings.clear();
        testing::internal::CaptureStderr();
        // Each refused file returns 0 and shows one box. Its caption also starts the stderr line,
        // followed by the quoted path.
        EXPECT_EQ(rom_select_verify(c.path.c_str(), 0, &info), 0);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].first, c.caption);
        EXPECT_EQ(err.rfind("[Launcher] " + std::string(c.caption) + ": '" + c.path + "'\n", 0), 0u);
    }
    EXPECT_EQ(rom_select_verify(good.c_str(), 0, &info), 1);
}

TEST_F(RomSelect, NamelessGameIsCalledThisGame) {
    // With no display name, messages say "This game".
    info.display_name = nullptr;
    testing::internal::CaptureStderr();
    rom_select_verify(wrong.c_str(), 0, &info);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].second.find("This game needs"), std::string::npos);
}

TEST_F(RomSelect, WithoutVerificationEverythingIsAcceptedUnread) {
    write_test_file(romcfg, gone + "\n");
    // With no expectation, the remembered path is accepted unread, even though the file is gone,
    // and no dialog opens.
    info.expected_sha256 = nullptr;
    EXPECT_EQ(select({"prog"}), 1);
    EXPECT_EQ(std::string(out), gone);
    EXPECT_EQ(dialog_opened, 0);
    // argc 1 with a null argv and null info still returns 1.
    EXPECT_EQ(rom_select(1, nullptr, out, sizeof out, nullptr), 1) << "null info verifies nothing";
}

// A ZIP archive named like a ROM, with nothing to verify against: the
// launcher's verdict refuses it where the digests cannot.
TEST_F(RomSelect, RememberedArchiveIsRefusedEvenWithoutVerification) {
    const std::string zip = dir + "/z.sfc";
    write_test_file(zip, std::string("PK\x03\x04", 4) + std::string(4096, 'z'));
    info.expected_sha256 = nullptr;
    write_test_file(romcfg, zip + "\n");
    // The same archive is picked again, so its box shows a second time before the good file is
    // chosen.
    dialog_answers = {zip, good};
    testing::internal::CaptureStderr();
    EXPECT_EQ(select({"prog"}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string reason =
        "This is a ZIP archive, not a ROM. Extract it first, then select the ROM file that was inside.";
    ASSERT_EQ(warnings.size(), 2u) << "once for rom.cfg, once for the same file picked again";
    EXPECT_EQ(warnings[0].first, "Archive, not a ROM");
    EXPECT_EQ(warnings[0].second, reason + "\n\nPlease select the correct ROM file.");
    EXPECT_NE(err.find("[Launcher] Archive, not a ROM: '" + zip + "'\n[Launcher] " + reason + "\n"),
              std::string::npos) << err;
    EXPECT_EQ(dialog_opened, 2);
    EXPECT_EQ(std::string(out), good);
    EXPECT_EQ(read_test_file(romcfg), good + "\n");
}

// A file from the command line starts (the start-up refuses archives before
// the selection), but rom.cfg keeps only a file the launcher would play.
TEST_F(RomSelect, CommandLineFileTheLauncherWouldRefuseIsNotRemembered) {
    const std::string zip = dir + "/z.sfc";
    write_test_file(zip, std::string("PK\x03\x04", 4) + "rest");
    const std::string empty_rom = dir + "/empty.sfc";
    write_test_file(empty_rom, "");
    const std::string tiny = dir + "/tiny.sfc";
    write_test_file(tiny, std::string(100, 'x'));
    info.expected_sha256 = nullptr;
    // An archive, an empty file, a deleted path and 100 bytes (less than the load step takes) each
    // start from the command line, but rom.cfg keeps the good path.
    for (const std::string& path : {zip, empty_rom, gone, tiny}) {
        write_test_file(romcfg, good + "\n");
        testing::internal::CaptureStdout();
        EXPECT_EQ(select({"prog", path.c_str()}), 1) << path;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::string(out), path);
        EXPECT_EQ(read_test_file(romcfg), good + "\n") << path;
    }
}

// A path is never cut to the name of the game standing at its cut. One the
// host cannot hold (1,024 characters or more) is refused with a message;
// one only the launcher cannot hold (512 to 1,023) starts, but rom.cfg
// keeps the game before it, as for any file PLAY could not start.
TEST_F(RomSelect, CommandLinePathsTooLongToHoldAreNeverCut) {
    // The 1,030-character path has a good ROM at its 1,023-character prefix, so a cut would
    // verify; it must still give 0 with a refusal. At 600 characters the full file exists and is
    // selected, while a good file at the 511-character prefix would catch a cut to the launcher's
    // limit.
    const struct {
        size_t length, cut;
        int selected;
    } cases[] = {
        {1030, 1023, 0},
        {600, 511, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string held = path_of_length(dir + "/long" + std::to_string(c.length), c.length);
        write_test_file(held.substr(0, c.cut), kGoodBytes);
        if (c.selected) write_test_file(held, kGoodBytes);
        write_test_file(romcfg, wrong + "\n");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(select({"prog", held.c_str()}), c.selected);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(out), c.selected ? held : "");
        const std::string refusal =
            "[launcher] a game file's path longer than 1023 characters is not selected: '" + held + "'\n";
        if (c.selected) {
            EXPECT_EQ(err.find("is not selected"), std::string::npos) << "no refusal told\n" << err;
        } else {
            EXPECT_NE(err.find(refusal), std::string::npos) << err;
        }
        // rom.cfg still names the wrong dump in both cases, so neither long path was remembered.
        EXPECT_EQ(read_test_file(romcfg), wrong + "\n");
    }
}

// "lnk/.." is the folder above the link's target, as the system opens it:
// that file starts and is remembered, not the one beside the link.
TEST_F(RomSelect, ACandidateThroughALinkAndDotDotIsTheFileTheSystemOpens) {
    std::filesystem::create_directories(dir + "/other/sub");
    std::filesystem::create_symlink("other/sub", dir + "/lnk");
    write_test_file(dir + "/A.sfc", "beside the link");
    write_test_file(dir + "/other/A.sfc", kGoodBytes);
    // The link's target is resolved first, so lnk/.. is other and the file opened is other/A.sfc.
    const std::string opened = std::filesystem::canonical(dir + "/other").string() + "/A.sfc";
    const std::string named = dir + "/lnk/../A.sfc";
    testing::internal::CaptureStdout();
    EXPECT_EQ(select({"prog", named.c_str()}), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(out), opened);
    EXPECT_EQ(read_test_file(romcfg), opened + "\n");
}

// A rom.cfg that cannot be written (a full disk) is told, and the game
// still starts; the old rom.cfg stays whole.
TEST_F(RomSelect, AFailedRomCfgWriteIsToldAndTheGameStillStarts) {
    write_test_file(romcfg, wrong + "\n");
    // While full exists, replacing rom.cfg is expected to fail.
    full_disk_for_replaced_files full;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(select({"prog", good.c_str()}), 1);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(out), good);
    EXPECT_NE(err.find(romcfg + ": could not remember '" + good + "' in it: "), std::string::npos) << err;
    // The failed write leaves the earlier contents intact.
    EXPECT_EQ(read_test_file(romcfg), wrong + "\n");
}

TEST_F(RomSelect, RomCfgReadAndWrite) {
    // 16 bytes holds 15 characters plus the terminator, e.g. "/roms/abcde.sfc" (15) fits and
    // "/roms/abcdef.sfc" (16) is refused.
    char buffer[16];
    // A missing file reads as 0. Writing an empty or null path returns 0 and creates no file.
    EXPECT_EQ(romcfg_read(buffer, sizeof buffer), 0) << "missing file";
    EXPECT_EQ(romcfg_write(""), 0);
    EXPECT_EQ(romcfg_write(nullptr), 0);
    EXPECT_FALSE(file_exists(romcfg.c_str()));

    struct read_case {
        std::string content;
        int result;
        const char* text;
    };
    // Only the first line counts, ending at CR or LF or at end of file. A blank first line gives
    // 0, leading byte-order marks are dropped even when repeated, and an embedded NUL refuses the
    // line.
    const read_case cases[] = {
        {"/roms/a.sfc\n", 1, "/roms/a.sfc"},
        {"/roms/a.sfc\r\n", 1, "/roms/a.sfc"},
        {"/roms/a.sfc\r\r", 1, "/roms/a.sfc"},
        {"/roms/a.sfc", 1, "/roms/a.sfc"},
        {"/roms/b.sfc\nsecond line\n", 1, "/roms/b.sfc"},
        {"\n/roms/c.sfc\n", 0, ""},
        {"\r\n", 0, ""},
        {"\xEF\xBB\xBF/roms/a.sfc\r\n", 1, "/roms/a.sfc"},  // an editor's byte-order mark
        {"\xEF\xBB\xBF\xEF\xBB\xBF/roms/a.sfc\n", 1, "/roms/a.sfc"},
        {"\xEF\xBB\xBF\r\n", 0, ""},
        {"\xEF\xBB\xBF/roms/abcde.sfc\r\n", 1, "/roms/abcde.sfc"},  // the marks take no room
        {"/roms/abcdef.sfc\n", 0, ""},                         // one more than fits: refused, never cut
        {"/a/very/long/path/name.sfc\n", 0, ""},
        {std::string("/roms/a.sfc\0junk\n", 17), 0, ""},        // a NUL would cut the path short
        {std::string("\0\0/r.sfc\n", 9), 0, ""},
    };
    for (const auto& c : cases) {
        write_test_file(romcfg, c.content);
        testing::internal::CaptureStderr();
        EXPECT_EQ(romcfg_read(buffer, sizeof buffer), c.result) << c.content;
        testing::internal::GetCapturedStderr();
        EXPECT_STREQ(buffer, c.text);
    }
    // A successful write stores the path followed by a single LF.
    EXPECT_EQ(romcfg_write("/roms/new.sfc"), 1);
    EXPECT_EQ(read_test_file(romcfg), "/roms/new.sfc\n");
}

// A remembered path longer than the reader holds would name another file
// when cut: it is refused, the player is told, and the dialog opens.
TEST_F(RomSelect, RememberedPathTooLongForTheReaderIsRefusedWithAMessage) {
    // 1 + 1,024 + 4 = 1,029 characters, beyond the 1,023 that out can hold.
    const std::string longer = "/" + std::string(sizeof out, 'p') + ".sfc";
    write_test_file(romcfg, longer + "\n");
    dialog_answers = {good};
    testing::internal::CaptureStderr();
    EXPECT_EQ(select({"prog"}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(out), good);
    EXPECT_EQ(dialog_opened, 1);
    EXPECT_TRUE(warnings.empty());
    EXPECT_NE(err.find(romcfg + ": the path in it is longer than 1023 characters, so it is not used\n"),
              std::string::npos) << err;
}

// rom.cfg naming a FIFO in a build that verifies the ROM: no ROM, so the
// dialog opens at once. A plain open of the FIFO would wait for a writer
// for good, so this runs in a child with a deadline.
TEST_F(RomSelect, RememberedFifoGoesStraightToTheDialog) {
    const std::string fifo = dir + "/fifo.sfc";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    write_test_file(romcfg, fifo + "\n");
    // The child is given a deadline, since a plain open of the FIFO would wait for a writer.
    const std::string answer = answer_of_child_within_deadline([&] {
        testing::internal::CaptureStderr();
        const int picked = select({"prog"});
        testing::internal::GetCapturedStderr();
        return std::to_string(picked) + " boxes " + std::to_string(warnings.size()) + " dialogs " +
               std::to_string(dialog_opened) + (file_exists(fifo.c_str()) ? " exists" : "");
    });
    // No ROM, no box and one cancelled dialog. The missing " exists" means file_exists reports
    // nothing at the FIFO path.
    EXPECT_EQ(answer, "0 boxes 0 dialogs 1");
}

// A remembered game saved by an editor with a byte-order mark and CRLF
// starts without the dialog.
TEST_F(RomSelect, RomCfgWithAMarkAndCrLfStartsTheRememberedGame) {
    // A byte-order mark and CRLF around the good path still select it without a dialog or box.
    write_test_file(romcfg, "\xEF\xBB\xBF" + good + "\r\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(select({"prog"}), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(out), good);
    EXPECT_EQ(dialog_opened, 0);
    EXPECT_TRUE(warnings.empty());
}

// A path with a line break would be read back as its first line, naming
// another file: it is not remembered, and the player is told.
TEST_F(RomSelect, PathWithALineBreakIsNotRemembered) {
    write_test_file(romcfg, good + "\n");
    info.expected_sha256 = nullptr;
    // One path has a line feed and the other a carriage return; each starts but is never written
    // to rom.cfg.
    for (const char* name : {"/two\nlines.sfc", "/carriage\rreturn.sfc"}) {
        const std::string path = dir + name;
        write_test_file(path, kGoodBytes);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(select({"prog", path.c_str()}), 1) << "the start still runs it";
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(out), path);
        EXPECT_EQ(read_test_file(romcfg), good + "\n") << name;
        EXPECT_NE(err.find("rom.cfg: not remembering a path with a line break in it: '" + path + "'"),
                  std::string::npos) << err;
    }
    // romcfg_write itself refuses a path containing a line break.
    EXPECT_EQ(romcfg_write((dir + "/a\nb.sfc").c_str()), 0);
}

// With the program's folder read-only the launcher's rom.cfg is only in the
// working folder: a start without the launcher reads it from there.
TEST_F(RomSelect, RomCfgIsReadFromTheWorkingFolderFirst) {
    // Clears the override so the default rom.cfg lookup is used.
    romcfg_set_path_override(nullptr);
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    write_test_file(dir + "/rom.cfg", good + "\n");
    char buffer[1024];
    const int read = romcfg_read(buffer, sizeof buffer);
    // The working folder is restored before the checks, so a failure here cannot leave later tests
    // in the temporary folder.
    std::filesystem::current_path(kept);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(std::string(buffer), good);
}

TEST(RomExpectedHash, ParseTable) {
    // 64 hex digits in mixed case, to show parsing ignores case.
    const std::string sha = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
    const std::string short_sha = sha.substr(1);
    const std::string bad_sha = sha.substr(1) + "g";
    struct hash_case {
        const char* what;
        const char* sha;
        const char* crc;
        int ok;
    };
    const hash_case cases[] = {
        {"valid", sha.c_str(), "DEADbeef", 1},
        {"crc of 7", sha.c_str(), "DEADbee", 0},
        {"crc of 9", sha.c_str(), "DEADbeef0", 0},
        {"sha of 63", short_sha.c_str(), "DEADBEEF", 0},
        {"non-hex", bad_sha.c_str(), "DEADBEEF", 0},
        {"missing sha", nullptr, "DEADBEEF", 0},
        {"missing crc", sha.c_str(), nullptr, 0},
    };
    for (const auto& c : cases) {
        expected_rom_digests d;
        // Filling with 0xCC means a failure must actively clear crc32 and valid.
        std::memset(&d, 0xCC, sizeof d);
        EXPECT_EQ(rom_expected_hash_parse(c.sha, c.crc, &d), c.ok) << c.what;
        EXPECT_EQ(d.valid, c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(d.crc32, 0xDEADBEEFu);
            EXPECT_EQ(d.sha256[0], 0x00);
            // Bytes are read in pairs of digits, so byte 5 is the sixth pair, "55", and byte 10 is
            // "AA".
            EXPECT_EQ(d.sha256[5], 0x55);
            EXPECT_EQ(d.sha256[10], 0xAA);
            EXPECT_EQ(d.sha256[31], 0xFF);
        } else {
            EXPECT_EQ(d.crc32, 0u);
        }
    }
}

TEST(RomSelectInfo, BrokenCrcTurnsVerificationOff) {
    game_descriptor d{};
    d.display_name = "Mossel";
    d.expected_sha256 = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    // A seven-digit CRC fails parsing, which turns verification off and falls back to
    // rom_default_help_text.
    d.expected_crc32 = "1234567";
    rom_select_info info = rom_select_info_for(&d, nullptr, 0);
    EXPECT_EQ(info.expected_sha256, nullptr);
    EXPECT_STREQ(info.help_text, rom_default_help_text);
    d.expected_crc32 = "12345678";
    d.rom_help_text = "Own help.";
    info = rom_select_info_for(&d, nullptr, 0);
    EXPECT_STREQ(info.expected_sha256, d.expected_sha256);
    EXPECT_STREQ(info.help_text, "Own help.");
    EXPECT_STREQ(info.display_name, "Mossel");
}

TEST(FilePicker, ArgumentVectorsForEachDialogProgram) {
    // Each filter pairs a label with its glob patterns.
    std::vector<file_picker_filter> filters = {{"SNES ROMs (*.sfc;*.smc)", {"*.sfc", "*.smc"}},
                                               {"All Files (*.*)", {"*"}}};
    // zenity receives one --file-filter argument per filter, with the label and the space-joined
    // globs separated by " | ".
    EXPECT_EQ(platform_file_picker_argv("zenity", "Select SNES ROM", filters),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=Select SNES ROM",
                                        "--file-filter=SNES ROMs (*.sfc;*.smc) | *.sfc *.smc",
                                        "--file-filter=All Files (*.*) | *"}));
    // kdialog receives every filter in a single argument as "globs|label" lines, starting from the
    // current folder.
    EXPECT_EQ(platform_file_picker_argv("kdialog", "Select SNES ROM", filters),
              (std::vector<std::string>{"kdialog", "--title", "Select SNES ROM", "--getopenfilename",
                                        ".", "*.sfc *.smc|SNES ROMs (*.sfc;*.smc)\n*|All Files (*.*)"}));
    // A program that is not one of the known dialog programs yields an empty vector.
    EXPECT_TRUE(platform_file_picker_argv("sh", "x", filters).empty());
}

}  // namespace
