/*
 * Checks the keybinds module: key-name parsing, loading keybinds.ini from a folder or writing the
 * defaults when it is missing, and turning held SDL scancodes into a player's button bits. It also
 * covers writing the table back and choosing where the file lives. The binding table is
 * process-wide state, so tests that change it end with keybinds_defaults to keep later tests on
 * the default layout. The fixture gives each test a canonical temporary folder and clears injected
 * replace failures afterwards. Its init() runs keybinds_init with standard output captured and
 * thrown away, and tests that check the "Wrote" or "Loaded" line capture it themselves.
 */
#include "host/config/keybinds.h"

#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/file_replace.h"
#include "platform/files/paths.h"
#include "platform/files/regular_file.h"
#include "tests/host/golden.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Bits a player's word shows with exactly these scancodes held.
uint16_t bits_with(int player, std::vector<int> held) {
    // A static table reused by every call and cleared first, so only the keys listed in this call
    // read as held. Each scancode must be below SDL_NUM_SCANCODES.
    static uint8_t state[SDL_NUM_SCANCODES];
    std::fill(std::begin(state), std::end(state), 0);
    for (int scancode : held) state[scancode] = 1;
    return keybinds_pad_bits(state, player);
}

TEST(KeyNameParse, NamesAndAliases) {
    struct name_case {
        const char* text;
        int scancode;
    };
    // Parsing ignores case and takes aliases such as enter, esc, lshift and rctrl. "None", an
    // empty string, an unknown name and an over-long name all give scancode 0.
    const name_case cases[] = {
        {"Z", SDL_SCANCODE_Z},           {"z", SDL_SCANCODE_Z},
        {"Right Shift", SDL_SCANCODE_RSHIFT}, {"Return", SDL_SCANCODE_RETURN},
        {"enter", SDL_SCANCODE_RETURN},  {"RETURN", SDL_SCANCODE_RETURN},
        {"Esc", SDL_SCANCODE_ESCAPE},    {"escape", SDL_SCANCODE_ESCAPE},
        {"lshift", SDL_SCANCODE_LSHIFT}, {"rctrl", SDL_SCANCODE_RCTRL},
        {"space", SDL_SCANCODE_SPACE},   {"backslash", SDL_SCANCODE_BACKSLASH},
        {"Backspace", SDL_SCANCODE_BACKSPACE}, {"tab", SDL_SCANCODE_TAB},
        {"F12", SDL_SCANCODE_F12},       {"None", 0},
        {"", 0},                         {"no such key", 0},
        {"abcdefghijklmnopqrstuvwxyzabcdefg", 0},
    };
    for (const name_case& c : cases) EXPECT_EQ(key_name_parse(c.text), c.scancode) << c.text;
    EXPECT_EQ(key_name_parse(nullptr), 0);
}

TEST(KeyNameParse, TrimRemovesOuterWhiteSpace) {
    char text[] = " \t a b \r\n";
    // Trims in place, including the carriage return and line feed. A string of only blanks ends up
    // empty.
    text_trim(text);
    EXPECT_STREQ(text, "a b");
    char empty[] = "  ";
    text_trim(empty);
    EXPECT_STREQ(empty, "");
}

class Keybinds : public testing::Test {
protected:
    fs::path dir;
    // fs::canonical needs the folder to exist and gives the absolute path the expected messages
    // are built from.
    void SetUp() override { dir = fs::canonical(test_temp_dir("keybinds")); }
    void TearDown() override { platform_replace_file_fail_at(platform_replace_step_none); }
    void init() {
        testing::internal::CaptureStdout();
        keybinds_init(dir.c_str());
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(Keybinds, MissingFileIsWrittenWithTheDefaults) {
    testing::internal::CaptureStdout();
    keybinds_init(dir.c_str());
    const fs::path file = dir / "keybinds.ini";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Wrote " + file.string() + "\n");
    // keybinds_file_path reports the file that init used.
    EXPECT_EQ(keybinds_file_path(), file.string());
    EXPECT_EQ(read_test_file(file), golden("keybinds_default.ini"));
    struct bit_case {
        int player;
        std::vector<int> held;
        uint16_t bits;
    };
    // Default layout for player 1: Z bit 0, A bit 1, Right Shift bit 2, Return bit 3, Up bit 4,
    // Right bit 7, X bit 8, S bit 9, C bit 10, V bit 11. Player 3 has nothing bound. Players 0 and
    // 9 give the same bits as player 1 for the keys tried here.
    const bit_case cases[] = {
        {1, {SDL_SCANCODE_Z}, 1 << 0},        {1, {SDL_SCANCODE_A}, 1 << 1},
        {1, {SDL_SCANCODE_RSHIFT}, 1 << 2},   {1, {SDL_SCANCODE_RETURN}, 1 << 3},
        {1, {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}, (1 << 4) | (1 << 7)},
        {1, {SDL_SCANCODE_X, SDL_SCANCODE_S}, (1 << 8) | (1 << 9)},
        {1, {SDL_SCANCODE_C, SDL_SCANCODE_V}, (1 << 10) | (1 << 11)},
        {2, {SDL_SCANCODE_X}, 1 << 8},        {3, {SDL_SCANCODE_X}, 0},
        {0, {SDL_SCANCODE_X}, 1 << 8},        {9, {SDL_SCANCODE_Z}, 1 << 0},
        {1, {SDL_SCANCODE_Q}, 0},
    };
    for (const bit_case& c : cases) EXPECT_EQ(bits_with(c.player, c.held), c.bits) << c.player;
}

TEST_F(Keybinds, FileOverridesAndKeepsPresentPlayers) {
    // The file mixes comments, indented keys, a CRLF line, upper-case keys, an alias value, an
    // unknown key "bogus", a section "player9", an unknown key name, an empty "[player4]" and a
    // "[Player2]" header in another case.
    write_test_file(dir / "keybinds.ini",
               "# comment\n; other comment\n[player1]\n  A = None\r\nUP=W\nstart = enter\n"
               "bogus = Q\n\n[player9]\nb = K\n[player3]\nb = K\nleft = no such key\n"
               "[player4]\n[Player2]\nselect = Tab\n");
    testing::internal::CaptureStdout();
    keybinds_init(dir.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[Keybinds] Loaded " + (dir / "keybinds.ini").string() + "\n");
    // "A = None" unbinds a, whose default is X.
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_X}), 0);           // a unbound
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_W}), 1 << 4);      // up moved
    // Binding up to W takes the Up arrow off that button.
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_UP}), 0);
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_RETURN}), 1 << 3);
    // The line "bogus = Q" names no button, so Q stays unbound.
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_Q}), 0);
    EXPECT_EQ(bits_with(3, {SDL_SCANCODE_K}), 1 << 0);      // player9's lines ignored
    // "[Player2]" is matched despite its capital letter, so select takes Tab.
    EXPECT_EQ(bits_with(2, {SDL_SCANCODE_TAB}), 1 << 2);

    // Written back: player 3 bound, player 4 present with nothing bound.
    const fs::path out = dir / "out.ini";
    testing::internal::CaptureStdout();
    ASSERT_EQ(keybinds_write(out.c_str()), 1);
    testing::internal::GetCapturedStdout();
    std::string text = read_test_file(out);
    // Key names are padded to eight characters before " = ", and unbound buttons are written as
    // None.
    EXPECT_NE(text.find("[player1]\na       = None\n"), std::string::npos);
    EXPECT_NE(text.find("up      = W\n"), std::string::npos);
    // A player read from the file is written out with all of its buttons, defaults included.
    EXPECT_NE(text.find("[player3]\na       = None\nb       = K\n"), std::string::npos);
    EXPECT_NE(text.find("[player4]\n"), std::string::npos);
    // Only players that were present are written: 1 to 4 here, neither 5 nor 9.
    EXPECT_EQ(text.find("[player5]"), std::string::npos);
    EXPECT_EQ(text.find("[player9]"), std::string::npos);
}

// An editor's UTF-8 byte-order mark before the first section is read past.
TEST_F(Keybinds, ByteOrderMarkBeforeTheFirstPlayerIsReadPast) {
    write_test_file(dir / "keybinds.ini", "\xEF\xBB\xBF[player1]\nup = W\n");
    // The byte-order mark must not hide the "[player1]" header; otherwise up would keep its
    // default key.
    init();
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_W}), 1 << 4);
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_UP}), 0);
}

// A keybinds.ini that exists but cannot be read is named on standard error
// with the reason; the default keys are used and the file stays as it is.
TEST_F(Keybinds, UnreadableFileIsReportedAndLeftAlone) {
    const fs::path file = dir / "keybinds.ini";
    struct unreadable_case {
        const char* what;
        void (*make)(const fs::path& file);
        const char* why;
    };
    // Two ways the file can exist yet not be read: a folder in its place, and a file one byte over
    // platform_text_file_limit.
    const unreadable_case cases[] = {
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, "Is a directory"},
        {"larger than the reader takes",
         [](const fs::path& f) {
             std::string text = "[player1]\na = Q\n";
             text.resize(platform_text_file_limit + 1, '#');
             write_test_file(f, text);
         },
         "File too large"},
    };
    for (const unreadable_case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        c.make(file);
        // Records 0 for the folder and the byte count for the file, to check afterwards that
        // neither was replaced.
        const auto before = fs::is_directory(file) ? 0 : fs::file_size(file);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        keybinds_init(dir.c_str());
        // Nothing appears on standard output: no "Wrote" line, so the defaults were not saved over
        // the unreadable file.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[Keybinds] " + file.string() + " cannot be read (" + c.why +
                      "); the default keys are used and the file is left as it is\n");
        // X giving bit 8 shows the default layout is in use.
        EXPECT_EQ(bits_with(1, {SDL_SCANCODE_X}), 1 << 8) << "the default keys";
        EXPECT_EQ(bits_with(1, {SDL_SCANCODE_Q}), 0);
        if (before == 0) EXPECT_TRUE(fs::exists(file / "inside"));
        else EXPECT_EQ(fs::file_size(file), before);
    }
    fs::remove_all(file);
}

// Each value that names no key is reported with the file, the line and the
// key; its button is unbound, "None" unbinds quietly, and the file stays.
TEST_F(Keybinds, ValuesThatNameNoKeyAreReported) {
    const fs::path file = dir / "keybinds.ini";
    const std::string text = "[player1]\na = Q\nb = Nope\n\n[player2]\nup = None\nx =\nleft = Left\n";
    write_test_file(file, text);
    testing::internal::CaptureStderr();
    init();
    const std::string where = "[Keybinds] " + file.string() + " line ";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              where + "3: 'Nope' for b is no key name; the button is left unbound\n" + where +
                  "7: '' for x is no key name; the button is left unbound\n");
    // Q giving bit 8 shows that a is bound to Q; b's default Z now gives nothing.
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_Q}), 1 << 8);
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_Z}), 0) << "b unbound";
    EXPECT_EQ(bits_with(2, {SDL_SCANCODE_UP, SDL_SCANCODE_S}), 0) << "up and x unbound";
    EXPECT_EQ(read_test_file(file), text);
    // Restores the shared table for the tests that follow.
    keybinds_defaults();
}

TEST_F(Keybinds, AKeyTheFileCannotNameIsNotBound) {
    keybinds_defaults();
    const int before = keybinds_get(1, 0);
    // Neither this scancode nor 513, which is past SDL's scancode range, is accepted. The earlier
    // binding stays.
    keybinds_set(1, 0, SDL_SCANCODE_NONUSBACKSLASH);  // SDL gives it no name: it would be written as None
    EXPECT_EQ(keybinds_get(1, 0), before);
    keybinds_set(1, 0, 513);
    EXPECT_EQ(keybinds_get(1, 0), before);
    keybinds_set(1, 0, SDL_SCANCODE_Q);
    EXPECT_EQ(keybinds_get(1, 0), SDL_SCANCODE_Q);
    // Scancode 0 is accepted and unbinds the button.
    keybinds_set(1, 0, 0);
    EXPECT_EQ(keybinds_get(1, 0), 0);
    keybinds_defaults();
}

TEST_F(Keybinds, PathComesFromTheGivenFolderOrFallsBack) {
    // A trailing slash is not doubled, and an empty folder gives the bare file name.
    EXPECT_EQ(keybinds_path_for("/opt/game"), "/opt/game/keybinds.ini");
    EXPECT_EQ(keybinds_path_for("/opt/game/"), "/opt/game/keybinds.ini");
    EXPECT_EQ(keybinds_path_for(""), "keybinds.ini");
    // Worked numbers: "/" plus 497 characters joined with "/keybinds.ini" makes 511 characters and
    // is kept. With 500 characters the path would be 514, so the bare name is used instead.
    EXPECT_EQ(keybinds_path_for("/" + std::string(500, 'd')), "keybinds.ini");
    EXPECT_EQ(keybinds_path_for("/" + std::string(497, 'd')), "/" + std::string(497, 'd') + "/keybinds.ini");
    // Without a folder the executable's real folder is used.
    EXPECT_EQ(keybinds_path_for(platform_exe_dir()),
              (fs::path(platform_exe_dir()) / "keybinds.ini").string());
}

// A folder no one can create a file in, not even root: its parent is a file.
std::string folder_under_a_file(const fs::path& dir) {
    // Nothing, not even a root process, can create entries below a regular file, so the returned
    // folder cannot be written.
    write_test_file(dir / "plain_file", "");
    return (dir / "plain_file" / "program").string();
}

// Moves into a folder for one test and back.
struct keybinds_working_folder {
    // The current folder is recorded before the move and restored in the destructor, which also
    // runs when an ASSERT ends the test early.
    fs::path kept = fs::current_path();
    explicit keybinds_working_folder(const fs::path& folder) {
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    ~keybinds_working_folder() { fs::current_path(kept); }
};

// A program folder that cannot be written keeps keybinds.ini in the working
// folder, beside config.ini, rom.cfg and the saves: written and read there.
TEST_F(Keybinds, ReadOnlyProgramFolderKeepsTheFileInTheWorkingFolder) {
    const keybinds_working_folder working(dir / "work");
    const std::string read_only = folder_under_a_file(dir);
    const fs::path in_work = dir / "work" / "keybinds.ini";
    // An unwritable program folder sends the file to the working folder, a writable one keeps it
    // beside the program, and an unknown one gives the bare name.
    EXPECT_EQ(keybinds_home_path(read_only), in_work.string());
    EXPECT_EQ(keybinds_home_path(dir.string()), (dir / "keybinds.ini").string()) << "a writable program folder";
    EXPECT_EQ(keybinds_home_path(""), "keybinds.ini") << "an unknown program folder";

    testing::internal::CaptureStdout();
    // With no file anywhere, the defaults are written into the working folder.
    keybinds_init(read_only.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Wrote " + in_work.string() + "\n");
    EXPECT_EQ(keybinds_file_path(), in_work.string());
    keybinds_set(1, 0, SDL_SCANCODE_Q);
    testing::internal::CaptureStdout();
    const int written = keybinds_write(keybinds_file_path().c_str());
    // The second init must load what the write just saved, so standard output shows "Wrote" then
    // "Loaded" for the same path.
    keybinds_init(read_only.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[Keybinds] Wrote " + in_work.string() + "\n[Keybinds] Loaded " + in_work.string() + "\n");
    EXPECT_EQ(written, 1);
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_Q}), 1 << 8) << "the binding lasts";
    keybinds_defaults();
}

// The bindings a read-only program folder holds serve until the working
// folder has its own file.
TEST_F(Keybinds, TheProgramFoldersFileIsReadUntilTheWorkingFolderHasOne) {
    const fs::path program = dir / "program", home = dir / "work" / "keybinds.ini";
    fs::create_directories(program);
    fs::create_directories(home.parent_path());
    // The working folder's file wins once it exists. Before that, the program folder's file is
    // read if present. An empty program folder always gives the working folder's path.
    EXPECT_EQ(keybinds_source_path(program.string(), home.string()), home.string()) << "neither exists";
    write_test_file(program / "keybinds.ini", "[player1]\na = Q\n");
    EXPECT_EQ(keybinds_source_path(program.string(), home.string()), (program / "keybinds.ini").string());
    EXPECT_EQ(keybinds_source_path("", home.string()), home.string());
    write_test_file(home, "[player1]\na = W\n");
    EXPECT_EQ(keybinds_source_path(program.string(), home.string()), home.string());
}

// Bindings the launcher could not save are the ones the game plays with:
// the start that follows keeps the table instead of reading the file.
TEST_F(Keybinds, UnsavedBindingsOutliveTheNextInit) {
    init();
    keybinds_set(1, 0, SDL_SCANCODE_J);
    // Marks the table so the next init keeps it, warns on standard error, and does not read the
    // file.
    keybinds_mark_unsaved();
    testing::internal::CaptureStderr();
    init();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Keybinds] " + (dir / "keybinds.ini").string() +
                  " lacks the bindings set in the launcher; they are used for this run\n");
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_J}), 1 << 8);
    // A successful write, or a fresh start from the defaults, ends that.
    testing::internal::CaptureStdout();
    // A successful write clears the mark, so the init that follows loads a = K from the file.
    const int written = keybinds_write((dir / "keybinds.ini").c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(written, 1);
    write_test_file(dir / "keybinds.ini", "[player1]\na = K\n");
    init();
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_K}), 1 << 8);
    // keybinds_defaults also clears the mark: the next init reads the file again and finds K.
    keybinds_mark_unsaved();
    keybinds_defaults();
    init();
    EXPECT_EQ(bits_with(1, {SDL_SCANCODE_K}), 1 << 8);
    keybinds_defaults();
}

TEST_F(Keybinds, FailedWriteIsReportedAndKeepsTheOldFile) {
    init();
    const fs::path file = dir / "keybinds.ini";
    write_test_file(file, "[player1]\na = Q\n");
    // The replacement fails at its write step after the temporary file is made.
    platform_replace_file_fail_at(platform_replace_step_write);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(keybinds_write(file.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // rfind with position 0 checks only that the message starts with this text; the reason may
    // follow.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[Keybinds] Could not write " + file.string(), 0), 0u);
    EXPECT_EQ(read_test_file(file), "[player1]\na = Q\n");
}

}  // namespace
