/*
 * Checks the host's start-up helpers against tables of inputs and expected output. Argument
 * vectors go through cli_parse, which rewrites argc and argv so that whatever it did not consume
 * stays behind as leftovers; cli_reject_unknown then judges such leftovers. Other tests cover the
 * quoting used to rebuild a Windows command line, the paths taken from the running executable, and
 * how the launcher picks its working folder. Tests that move the working directory restore it
 * through cwd_guard. The config searches run in a child process, because a FIFO could block them
 * and the settled choice is process-wide.
 */
#include "host/app/command_line.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/app/exe_dir.h"
#include "host/app/relaunch.h"
#include "host/config/config_default_text.h"
#include "host/config/config_owner.h"
#include "platform/files/absolute_path.h"
#include "platform/files/paths.h"
#include "tests/host/golden.h"
#include "tests/support/child_deadline.h"
#include "tests/support/test_paths.h"

namespace {

// Builds the expected value for a path option by resolving relative text against the current
// working directory; for example "a.sfc" run from /w becomes "/w/a.sfc".
std::string absolute(const char* path) {
    char buffer[1024];
    EXPECT_TRUE(platform_absolute_path(path, buffer, sizeof buffer));
    return buffer;
}

// ok is cli_parse's return value and err is everything it wrote to standard error. leftovers are
// the arguments still in the rewritten argv after the program name.
struct parse_result {
    int ok;
    cli_options options;
    std::vector<std::string> leftovers;
    std::string err;
};

// The record's path values point into its own buffers, so it is filled in
// place rather than copied out.
void parse(std::vector<std::string> args, parse_result& r) {
    // argv points into the by-value copy args and ends in a null like a real argument vector, so
    // the strings stay alive for the whole call however cli_parse rearranges the pointers.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // cli_parse gets argc and argv by address and may shrink and reorder them, so p, not argv, is
    // read back afterwards.
    int argc = (int)args.size();
    char** p = argv.data();
    testing::internal::CaptureStderr();
    r.ok = cli_parse(&argc, &p, &r.options);
    r.err = testing::internal::GetCapturedStderr();
    // Index 0 is the program name, so leftovers start at 1.
    for (int i = 1; i < argc; i++) r.leftovers.push_back(p[i]);
    // The rewritten vector must still end with a null at its new argc.
    EXPECT_EQ(p[argc], nullptr);
}

// Lets a null option compare as the string "(null)" instead of being dereferenced.
std::string text(const char* s) { return s ? s : "(null)"; }

// capture is -1 when --coverage-capture is absent, 1 for on and 0 for off; the other int fields
// are 0/1 flags.
struct cli_case {
    std::vector<std::string> args;
    int ok;
    std::string rom;  // "(null)" or a relative path made absolute below
    int paused, launcher, no_launcher, expose, capture, help;
    std::vector<std::string> leftovers;
    std::string err;  // expected standard error (usage appended where marked)
};


TEST(CommandLine, ParsesTable) {
    // The table pins these rules. The first positional becomes the ROM and later ones are left
    // over. --rom takes the next word even when it looks like an option. "-", "" and unknown
    // dashed words like -x or the case-changed --Paused are left over, not refused. A later --rom
    // wins with a note, unless it names the same file. --help is accepted even beside the
    // exclusive launcher flags. Only some errors carry the usage text.
    const std::vector<cli_case> cases = {
        {{"game"}, 1, "(null)", 0, 0, 0, 0, -1, 0, {}, ""},
        {{"game", "a.sfc"}, 1, "a.sfc", 0, 0, 0, 0, -1, 0, {}, ""},
        {{"game", "a.sfc", "b.sfc"}, 1, "a.sfc", 0, 0, 0, 0, -1, 0, {"b.sfc"}, ""},
        {{"game", "--rom", "--paused"}, 1, "--paused", 0, 0, 0, 0, -1, 0, {}, ""},
        {{"game", "--rom"}, 0, "(null)", 0, 0, 0, 0, -1, 0, {},
         "--rom requires a path\n\n<usage>"},
        {{"game", "--paused", "--launcher", "--expose-coverage-mod"}, 1, "(null)", 1, 1, 0, 1, -1,
         0, {}, ""},
        {{"game", "--coverage-capture=on"}, 1, "(null)", 0, 0, 0, 0, 1, 0, {}, ""},
        {{"game", "--coverage-capture=off"}, 1, "(null)", 0, 0, 0, 0, 0, 0, {}, ""},
        {{"game", "--coverage-capture=ON"}, 0, "(null)", 0, 0, 0, 0, -1, 0, {},
         "--coverage-capture requires on or off\n"},
        {{"game", "--launcher", "--no-launcher"}, 0, "(null)", 0, 1, 1, 0, -1, 0, {},
         "--launcher and --no-launcher are mutually exclusive\n\n<usage>"},
        {{"game", "--help", "--launcher", "--no-launcher"}, 1, "(null)", 0, 1, 1, 0, -1, 1, {},
         ""},
        {{"game", "-h"}, 1, "(null)", 0, 0, 0, 0, -1, 1, {}, ""},
        {{"game", "-", "", "-x", "a.sfc"}, 1, "a.sfc", 0, 0, 0, 0, -1, 0, {"-", "", "-x"}, ""},
        {{"game", "a.sfc", "--rom", "b.sfc"}, 1, "b.sfc", 0, 0, 0, 0, -1, 0, {},
         "note: --rom b.sfc overrides the positional ROM a.sfc\n"},
        {{"game", "a.sfc", "--rom", "a.sfc"}, 1, "a.sfc", 0, 0, 0, 0, -1, 0, {}, ""},
        {{"game", "--Paused"}, 1, "(null)", 0, 0, 0, 0, -1, 0, {"--Paused"}, ""},
    };
    // The usage embeds the program name, so it is built once for "game" and swapped in wherever an
    // expected message holds the marker.
    const std::string usage_text = cli_usage_text("game");
    for (const cli_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        parse_result r;
        parse(c.args, r);
        EXPECT_EQ(r.ok, c.ok);
        std::string err = c.err;
        // 7 is the length of "<usage>".
        if (size_t at = err.find("<usage>"); at != std::string::npos)
            err.replace(at, 7, usage_text);
        EXPECT_EQ(r.err, err);
        // A failed parse is checked only for its return value and its message.
        if (!c.ok) continue;
        EXPECT_EQ(text(r.options.rom), c.rom == "(null)" ? c.rom : absolute(c.rom.c_str()));
        EXPECT_EQ(r.options.paused, c.paused);
        EXPECT_EQ(r.options.launcher, c.launcher);
        EXPECT_EQ(r.options.no_launcher, c.no_launcher);
        EXPECT_EQ(r.options.expose_coverage_mod, c.expose);
        EXPECT_EQ(r.options.coverage_capture, c.capture);
        EXPECT_EQ(r.options.help, c.help);
        EXPECT_EQ(r.leftovers, c.leftovers);
    }
}

TEST(CommandLine, PathOptionsBecomeAbsolute) {
    parse_result r;
    parse({"game", "--config", "cfg/x.ini", "--script", "s.txt", "--framedump", "/tmp/frames/",
           "--resume-state", "../resume.sav"},
          r);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(text(r.options.config), absolute("cfg/x.ini"));
    EXPECT_EQ(text(r.options.script), absolute("s.txt"));
    // An already absolute path is kept as written, trailing slash included.
    EXPECT_EQ(text(r.options.framedump), "/tmp/frames/");
    // Relative parts are resolved rather than kept: "../resume.sav" becomes the working
    // directory's parent followed by "/resume.sav".
    EXPECT_EQ(text(r.options.resume_state), std::filesystem::current_path().parent_path().string() + "/resume.sav");
    EXPECT_EQ(r.options.config, r.options.config_abs);
}

TEST(CommandLine, UsageMatchesGolden) {
    EXPECT_EQ(cli_usage_text("mossel3"), golden("usage.txt"));
    // A null name shows the <game> placeholder; 33 is the length of "usage: <game> [options]
    // [<rom>]" plus its two newlines (31 + 2).
    EXPECT_EQ(cli_usage_text(nullptr).substr(0, 33), "usage: <game> [options] [<rom>]\n\n");
    // An empty name is treated like a null one.
    EXPECT_EQ(cli_usage_text(""), cli_usage_text(nullptr));
}

TEST(CommandLine, RejectsUnknownOptionsOnly) {
    struct reject_case {
        std::vector<std::string> leftovers;
        int ok;
        std::string err;
    };
    // A bare "-", the empty string and words without a dash pass. On failure only the first
    // unknown option is named (-q, not the later --zz), followed by a blank line, the usage and
    // the caller's extra text.
    const std::vector<reject_case> cases = {
        {{}, 1, ""},
        {{"-", "", "second.sfc"}, 1, ""},
        {{"second.sfc", "-q", "--zz"}, 0, "unknown option: -q\n\n"},
    };
    for (const reject_case& c : cases) {
        std::vector<std::string> args{"game"};
        args.insert(args.end(), c.leftovers.begin(), c.leftovers.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStderr();
        int ok = cli_reject_unknown((int)args.size(), argv.data(), nullptr, "extra\n");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err, c.err + cli_usage_text("game") + "extra\n");
        }
    }
}

TEST(Relaunch, QuotesLikeWindowsCommandLines) {
    struct quote_case {
        const char* argument;
        const char* quoted;
    };
    const quote_case cases[] = {
        {"plain", "\"plain\""},
        {"two words", "\"two words\""},
        {"", "\"\""},
        {"ends\\", "\"ends\\\\\""},
        {"a\\b", "\"a\\b\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"x\\\"y", "\"x\\\\\\\"y\""},
        {"C:\\dir\\\\", "\"C:\\dir\\\\\\\\\""},
    };
    for (const quote_case& c : cases) {
        char buffer[64] = "";
        size_t position = 0;
        // On success the call returns 1 and moves position to the end of what it wrote; since the
        // buffer starts empty, that equals the quoted text's length.
        ASSERT_EQ(append_quoted_arg(buffer, sizeof buffer, &position, c.argument), 1);
        EXPECT_STREQ(buffer, c.quoted) << c.argument;
        EXPECT_EQ(position, std::string(c.quoted).size());
    }
}

TEST(Relaunch, SecondArgumentGetsABlankAndOverflowKeepsPosition) {
    char buffer[12] = "";
    size_t position = 0;
    ASSERT_EQ(append_quoted_arg(buffer, sizeof buffer, &position, "ab"), 1);
    ASSERT_EQ(append_quoted_arg(buffer, sizeof buffer, &position, "cd"), 1);
    // An argument after the first is preceded by one blank.
    EXPECT_STREQ(buffer, "\"ab\" \"cd\"");
    // "ab" "cd" "" needs 12 bytes plus the terminator.
    EXPECT_EQ(append_quoted_arg(buffer, sizeof buffer, &position, ""), 0);
    // A failed append leaves position at 9 ("ab" quoted is 4, the blank 1, "cd" quoted 4) and
    // leaves the buffer's text as it was.
    EXPECT_EQ(position, 9u);
    EXPECT_STREQ(buffer, "\"ab\" \"cd\"");
    // A null argument is refused as well.
    EXPECT_EQ(append_quoted_arg(buffer, sizeof buffer, &position, nullptr), 0);
}

TEST(ExeDir, PathsComeFromTheRunningExecutable) {
    const std::string exe = platform_exe_path();
    ASSERT_FALSE(exe.empty());
    // The folder keeps its trailing slash, so the expected join is a plain concatenation.
    const std::string folder = exe.substr(0, exe.rfind('/') + 1);
    char buffer[1024];
    ASSERT_EQ(module_path(buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), exe);
    // A buffer exactly as long as the path has no room for the terminator and is refused.
    EXPECT_EQ(module_path(buffer, exe.size()), 0) << "length must be below the size";
    exe_dir_path(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), folder);
    ASSERT_EQ(exe_dir_join("mods/preloaded", buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), folder + "mods/preloaded");
    // A buffer sized for the folder and its terminator cannot take one more character, so the join
    // returns 0; a null relative path also returns 0.
    EXPECT_EQ(exe_dir_join("x", buffer, folder.size() + 1), 0);
    EXPECT_EQ(exe_dir_join(nullptr, buffer, sizeof buffer), 0);
    ASSERT_EQ(exe_name_stem(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "test_host");
    // The stem test_host has 9 characters, so a 9-byte buffer leaves no room for the terminator.
    EXPECT_EQ(exe_name_stem(buffer, 9), 0);
}

TEST(ExeDir, TextAppendfTruncatesAndStopsWhenFull) {
    char buffer[8] = "ab";
    // "ab" plus eight digits would need 10 characters. The buffer keeps 7 and the terminator, and
    // the call returns 8.
    EXPECT_EQ(text_appendf(buffer, sizeof buffer, "%d", 12345678), 8);
    EXPECT_STREQ(buffer, "ab12345");
    // Once the buffer is full, a further append changes nothing and returns 7, the current length.
    EXPECT_EQ(text_appendf(buffer, sizeof buffer, "x"), 7);
    EXPECT_STREQ(buffer, "ab12345");
}

}  // namespace

namespace {

// Restores the working directory when a test moved it.
struct cwd_guard {
    // Saved at construction and restored in the destructor, which also runs when an ASSERT leaves
    // the test early.
    std::filesystem::path saved = std::filesystem::current_path();
    ~cwd_guard() { std::filesystem::current_path(saved); }
};

TEST(ExeDir, AnchorProbesWithoutTouchingExistingFiles) {
    cwd_guard guard;
    std::filesystem::path dir = test_temp_dir("anchor");
    // A user's file and a link under the old fixed probe name stay as they are.
    write_test_file(dir / ".ostrel_write_probe", "keep me");
    write_test_file(dir / "target.txt", "link target");
    std::filesystem::create_symlink(dir / "target.txt", dir / ".ostrel_write_probe_link");
    std::string dir_text = dir.string() + "/";
    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher_anchor_dir(dir_text.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Launcher] Config/saves anchored to '" + dir_text + "'.\n");
    // Compared through canonical because the temporary folder's path may pass through symlinks.
    EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()),
              std::filesystem::canonical(dir));
    std::string kept, target;
    read_file_bytes((dir / ".ostrel_write_probe").string(), &kept);
    read_file_bytes((dir / "target.txt").string(), &target);
    EXPECT_EQ(kept, "keep me");
    EXPECT_EQ(target, "link target");
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) entries++;
    // The three entries are the user's file, the link target and the link, so any probe the
    // writability check created must be gone again.
    EXPECT_EQ(entries, 3) << "the probe file was left behind";
}

TEST(ExeDir, AnchorDeclinesDotAndMissingFolders) {
    cwd_guard guard;
    testing::internal::CaptureStderr();
    // "." and "./" are declined without a message and without a move.
    EXPECT_EQ(launcher_anchor_dir("./"), 0);
    EXPECT_EQ(launcher_anchor_dir("."), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::string missing = test_temp_dir("anchor_missing") + "/no/such/";
    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher_anchor_dir(missing.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Launcher] Executable directory '" + missing + "' is not writable.\n");
    // A declined anchor leaves the working directory where it was.
    EXPECT_EQ(std::filesystem::current_path(), guard.saved);
}

// The nearest config.ini within two levels up is taken when it is this
// program's (it holds one of the program's keys); another program's file, or
// one that is no regular file, keeps the working directory. Each search
// runs in a child with a deadline: a search that opens a FIFO would wait for
// a writer for good.
TEST(ExeDir, ConfigSearchTakesOnlyThisProgramsConfigAndOpensNoFifo) {
    cwd_guard guard;
    // Made canonical so that paths reported from the child's real working directory match the
    // expected text.
    const std::filesystem::path top = std::filesystem::canonical(test_temp_dir("search"));
    for (const char* folder : {"a/b/c/d", "own_bom/x", "foreign/x/y", "headers/x", "language/x/y", "empty/x",
                               "fifo_above/x", "fifo_here"})
        std::filesystem::create_directories(top / folder);
    // A recognised key such as SkipLauncher under [General] makes the file this program's.
    write_test_file(top / "a/config.ini", "[General]\nSkipLauncher = 0\n");
    // The leading bytes before [Graphics] do not stop WindowScale from counting.
    write_test_file(top / "own_bom/config.ini", "\xEF\xBB\xBF[Graphics]\nWindowScale = 2\n");
    write_test_file(top / "foreign/config.ini", "[database]\nhost = db.example\n");
    // Section headers alone do not count as this program's settings; neither does a language key
    // under [General].
    write_test_file(top / "headers/config.ini", "[General]\n[Sound]\n");
    write_test_file(top / "language/config.ini", "[General]\nlanguage = fr\n");
    write_test_file(top / "empty/config.ini", "");
    // FIFOs stand where config.ini would be; opening one for reading would wait for a writer.
    ASSERT_EQ(mkfifo((top / "fifo_above/config.ini").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((top / "fifo_here/config.ini").c_str(), 0600), 0);
    const auto not_taken = [&top](const char* folder, const char* why) {
        return "[Launcher] Not taking " + (top / folder / "config.ini").string() + ": " + why + ".\n";
    };
    const char* const foreign = "it holds none of this program's settings";
    struct search_case {
        const char* start;
        const char* end;  // where the search leaves the working directory
        std::string err;
    };
    // A config.ini in the start folder ends the search silently, even when it is a FIFO. A refused
    // file above is reported, and the search then stays in the start folder instead of looking
    // further up.
    const search_case cases[] = {
        {"a", "a", ""},                // already here: no message, no move
        {"a/b/c", "a", ""},            // two levels up
        {"a/b/c/d", "a/b/c/d", ""},    // three levels up is too far
        {"own_bom/x", "own_bom", ""},
        {"foreign/x/y", "foreign/x/y", not_taken("foreign", foreign)},
        {"headers/x", "headers/x", not_taken("headers", foreign)},
        {"language/x/y", "language/x/y", not_taken("language", foreign)},
        {"empty/x", "empty/x", not_taken("empty", foreign)},
        {"fifo_above/x", "fifo_above/x", not_taken("fifo_above", "it is no file that can be read")},
        {"fifo_here", "fifo_here", ""},
    };
    for (const search_case& c : cases) {
        SCOPED_TRACE(c.start);
        // The lambda runs in a child process under a deadline and returns one string: the moved
        // flag, the working directory, stdout and stderr joined by '|'. A hang thus fails the case
        // instead of stalling the run, and the parent's directory is not touched.
        const std::string answer = answer_of_child_within_deadline([&] {
            std::filesystem::current_path(top / c.start);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int moved = config_search_parents();
            const std::string out = testing::internal::GetCapturedStdout();
            const std::string err = testing::internal::GetCapturedStderr();
            return std::to_string(moved) + "|" + std::filesystem::current_path().string() + "|" + out + "|" + err;
        });
        // The search moves exactly when the expected end differs from the start, and only then
        // prints "Found config.ini in" with the new folder on standard output.
        const bool moves = std::string(c.start) != c.end;
        const std::string out = moves ? "Found config.ini in " + (top / c.end).string() + "\n" : "";
        EXPECT_EQ(answer, std::to_string(moves) + "|" + (top / c.end).string() + "|" + out + "|" + c.err);
    }
}

// Where the program stays (its own folder cannot be written), a config.ini
// that is another program's is left alone and the run keeps no settings;
// the program's own, none, or one that is no file it can read are used as
// before. Each check runs in a child: the decision is process-wide.
TEST(ExeDir, TheStartFolderKeepsNoSettingsInAnotherProgramsConfig) {
    cwd_guard guard;
    const std::filesystem::path top = std::filesystem::canonical(test_temp_dir("start_folder"));
    // fifo is a marker compared by address and is never written; its case makes a FIFO instead of
    // a file.
    const std::string fifo = "FIFO";
    // The built-in default text counts as this program's own config.
    const std::string builtin = default_config_text(nullptr);
    struct folder_case {
        const char* folder;
        const std::string* config;  // null: none
        bool kept;
    };
    const std::string own = "[Sound]\nEnableAudio = 0\n", foreign = "[database]\nhost = db.example\n",
                      language = "[General]\nlanguage = fr\n", empty, comments = "# nothing set\n";
    // Files without a recognised key are refused: a foreign one, a language-only one, an empty one
    // or one holding only a comment. The default text, the program's own file, a FIFO and no file
    // at all are kept.
    const folder_case cases[] = {
        {"none", nullptr, true},       {"own", &own, true},          {"default", &builtin, true},
        {"fifo", &fifo, true},         {"foreign", &foreign, false}, {"language", &language, false},
        {"empty", &empty, false},      {"comments", &comments, false},
    };
    for (const folder_case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::filesystem::path folder = top / c.folder;
        std::filesystem::create_directories(folder);
        const std::string config = (folder / "config.ini").string();
        if (c.config == &fifo) ASSERT_EQ(mkfifo(config.c_str(), 0600), 0);
        else if (c.config != nullptr) write_test_file(config, *c.config);
        const std::string answer = answer_of_child_within_deadline([&] {
            std::filesystem::current_path(folder);
            testing::internal::CaptureStderr();
            // config_settings_kept then reports 1 or 0, and config_not_kept_path names the refused
            // file or is empty when the file is kept.
            config_folder_settle(nullptr);
            const std::string err = testing::internal::GetCapturedStderr();
            return std::to_string(config_settings_kept()) + "|" + config_not_kept_path() + "|" + err;
        });
        // Every case announces the folder; a refused file adds the reason and says that the run
        // keeps no changes.
        std::string err = "[Launcher] Config and saves are in '" + folder.string() + "'.\n";
        if (!c.kept)
            err += "[Launcher] Not taking " + config +
                   ": it holds none of this program's settings. It is left as it is; this run uses the default "
                   "settings and keeps no changes to them.\n";
        EXPECT_EQ(answer, (c.kept ? std::string("1||") : "0|" + config + "|") + err);
        // A written config must be left byte for byte as it was, whether kept or refused; FIFOs
        // and missing files are skipped.
        if (c.config != nullptr && c.config != &fifo) EXPECT_EQ(read_test_file(config), *c.config);
    }
}

}  // namespace
