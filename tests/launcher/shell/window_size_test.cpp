/*
 * Tests the small file that remembers the launcher's logical window size: parsing one size value,
 * placing the file beside the config file, and writing and reading it back. Sizes count only from
 * 200 to 16384, and a read changes the caller's width and height only when both lines are present
 * and valid, so a bad or missing file leaves the defaults. A refused write leaves an existing file
 * untouched.
 */
#include "launcher/shell/window/window_size_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_paths.h"

namespace {

TEST(ParseWindowSize, Table) {
    // parse_window_size returns 0 for anything refused; surrounding whitespace, CR included, is
    // allowed, but trailing text, a sign, an out-of-range value or one too large for any integer
    // type is not.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"1100", 1100},    {"1100\r\n", 1100}, {"880\n", 880},    {" 640\t", 640},  {"200", 200},
        {"16384", 16384},  {"199", 0},         {"16385", 0},      {"900px", 0},     {"900 x", 0},
        {"", 0},           {"abc", 0},         {"-900", 0},       {"99999999999999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_window_size(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(parse_window_size(nullptr), 0);
}

TEST(WindowSizeIniPath, Table) {
    // The config file's name, after the last slash or backslash, is replaced by
    // launcher-window.ini; a bare name gives a bare file name and a trailing separator just has
    // the name appended. out starts as "x" so the test can show that a refusal leaves it empty.
    const struct {
        const char* config;
        bool used;
        const char* path;
    } cases[] = {
        {"config.ini", true, "launcher-window.ini"},
        {"/home/p/game/config.ini", true, "/home/p/game/launcher-window.ini"},
        {"C:\\games\\config.ini", true, "C:\\games\\launcher-window.ini"},
        {"a\\b/c\\config.ini", true, "a\\b/c\\launcher-window.ini"},
        {"dir/", true, "dir/launcher-window.ini"},
        {"", false, ""},
        {nullptr, false, ""},
    };
    for (const auto& c : cases) {
        char out[1024] = "x";
        EXPECT_EQ(window_size_ini_path(c.config, out, sizeof out), c.used) << (c.config ? c.config : "(null)");
        EXPECT_STREQ(out, c.path);
    }
    // A directory whose name plus the file name would not fit 1,024 bytes.
    const std::string long_dir(1005, 'd');
    char out[1024] = "x";
    EXPECT_FALSE(window_size_ini_path((long_dir + "/config.ini").c_str(), out, sizeof out));
    EXPECT_STREQ(out, "");
    const std::string fits(1003, 'd');
    EXPECT_TRUE(window_size_ini_path((fits + "/config.ini").c_str(), out, sizeof out));
}

TEST(WindowSizeFile, RoundTripAndBadFiles) {
    const std::string dir = test_temp_dir("window_size_file");
    const std::string path = dir + "/launcher-window.ini";
    ASSERT_TRUE(window_size_write(path.c_str(), 1234, 777));
    EXPECT_EQ(read_test_file(path),
              "# Launcher dimensions in logical UI units.\nlogical_width=1234\nlogical_height=777\n");
    // The defaults go in first; a successful read overwrites both.
    int w = 1100, h = 880;
    ASSERT_TRUE(window_size_read(path.c_str(), &w, &h));
    EXPECT_EQ(w, 1234);
    EXPECT_EQ(h, 777);

    const struct {
        // Keys may come in either order, lines may end in CR LF, comment lines and a leading
        // byte-order mark are passed over; a file missing one valid line changes neither output,
        // as the width-only case shows.
        const char* text;
        bool used;
    } files[] = {
        {"logical_width=900\r\nlogical_height=700\r\n", true},
        {"# c\nlogical_height=700\nlogical_width=900\n", true},
        {"\xEF\xBB\xBFlogical_width=900\nlogical_height=700\n", true},  // an editor's byte-order mark
        {"logical_width=900\n", false},                       // one valid line keeps the default
        {"logical_width=900\nlogical_height=199\n", false},
        {"logical_width=900x\nlogical_height=700\n", false},
        {"garbage\n\x01\x02\n", false},
    };
    for (const auto& f : files) {
        write_test_file(path, f.text);
        int fw = 1100, fh = 880;
        EXPECT_EQ(window_size_read(path.c_str(), &fw, &fh), f.used) << f.text;
        EXPECT_EQ(fw, f.used ? 900 : 1100);
        EXPECT_EQ(fh, f.used ? 700 : 880);
    }
    int mw = 1, mh = 1;
    // A missing file is refused and the outputs keep the caller's values.
    EXPECT_FALSE(window_size_read((dir + "/missing.ini").c_str(), &mw, &mh));
    EXPECT_EQ(mw, 1);

    // Sizes out of range are not written; an unwritable place loses nothing.
    write_test_file(path, "logical_width=900\nlogical_height=700\n");
    EXPECT_FALSE(window_size_write(path.c_str(), 199, 700));
    EXPECT_FALSE(window_size_write(path.c_str(), 900, 16385));
    EXPECT_FALSE(window_size_write((dir + "/no/such/folder/launcher-window.ini").c_str(), 900, 700));
    // The file is unchanged after three refused writes, so out-of-range sizes are refused before
    // anything is written to it.
    EXPECT_EQ(read_test_file(path), "logical_width=900\nlogical_height=700\n");
}

}  // namespace
