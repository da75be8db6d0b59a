// Setting one INI key keeps every other line, and no text can break the
// file's lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/config/config_text.h"
#include "host/config/ini_set.h"
#include "platform/files/file_replace.h"
#include "tests/support/test_paths.h"

namespace {

// One row of a table-driven check: the file's text before the call, the section, key and value
// given to ini_set, and the exact text expected afterwards. A null before means the file is
// removed and not recreated. The name is streamed into each failure message so the failing row can
// be found.
struct ini_set_case {
    const char* name;
    const char* before;  // null: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// The new line always takes the caller's spelling and the form "key = value", while headers,
// comments and other lines keep their own bytes. When the section is missing, it is appended after
// one blank line, unless the file already ends in an empty line. In the last row, section "A]\n[B"
// loses its brackets and line feed and becomes "AB". Key "k=ey\t" loses '=' and turns its tab into
// a space, giving "key " and so "key  = v w".
const ini_set_case ini_set_cases[] = {
    {"missing file", nullptr, "Graphics", "VSync", "1", "[Graphics]\nVSync = 1\n"},
    {"replaces the active line", "[Graphics]\nVSync = 0\nShader = a\n", "Graphics", "VSync", "adaptive",
     "[Graphics]\nVSync = adaptive\nShader = a\n"},
    {"section and key ignore case", "[graphics]\nvsync=0\n", "Graphics", "VSync", "1", "[graphics]\nVSync = 1\n"},
    {"blanks and tabs before the equals sign", "[A]\nKey \t = 5\n", "A", "Key", "6", "[A]\nKey = 6\n"},
    {"commented-out setting becomes the active one",
     "[GamepadMap]\n# Dead zone of the sticks\n# Deadzone = 8000\n# end\n", "GamepadMap", "Deadzone", "10",
     "[GamepadMap]\n# Dead zone of the sticks\nDeadzone = 10\n# end\n"},
    {"an active line wins over a comment", "[G]\n# Deadzone = 1\nDeadzone = 2\n", "G", "Deadzone", "3",
     "[G]\n# Deadzone = 1\nDeadzone = 3\n"},
    {"a longer key is another key", "[GamepadMap]\nControlsP2 = b\n", "GamepadMap", "Controls", "a",
     "[GamepadMap]\nControlsP2 = b\nControls = a\n"},
    {"inserted after the last non-blank line", "[A]\nx = 1\n\n\n[B]\ny = 2\n", "A", "z", "3",
     "[A]\nx = 1\nz = 3\n\n\n[B]\ny = 2\n"},
    {"key only in another section", "[A]\nKey = 1\n", "B", "Key", "2", "[A]\nKey = 1\n\n[B]\nKey = 2\n"},
    {"no extra blank line after an empty last line", "[A]\nx = 1\n\n", "B", "y", "2",
     "[A]\nx = 1\n\n[B]\ny = 2\n"},
    {"the section ends at the next header", "[A]\n[B]\nKey = 1\n", "A", "Key", "2", "[A]\nKey = 2\n[B]\nKey = 1\n"},
    {"indented header", "  [A]\nKey = 1\n", "A", "Key", "2", "  [A]\nKey = 2\n"},
    {"a header needs the same length", "[AB]\nKey = 1\n", "A", "Key", "2", "[AB]\nKey = 1\n\n[A]\nKey = 2\n"},
    {"CRLF comes back with line feeds", "[A]\r\nx = 1\r\n; note\r\n", "A", "x", "2", "[A]\nx = 2\n; note\n"},
    {"every carriage return before a line feed ends the line", "[B]\r\r\n[A]\r\r\n", "A", "x", "1",
     "[B]\n[A]\nx = 1\n"},
    // Headers as config.ini's reader reads them: a line that starts with "["
    // and is no "[name]" (a comment aside) opens no section, so nothing is
    // written where the game would not read it.
    {"a header may carry a comment", "[A] # note\nx = 1\n", "A", "x", "2", "[A] # note\nx = 2\n"},
    {"a header without its bracket opens no section", "[A\nx = 1\n", "A", "x", "2",
     "[A\nx = 1\n\n[A]\nx = 2\n"},
    {"a header with text after its bracket opens no section", "[A]x\nx = 1\n", "A", "x", "2",
     "[A]x\nx = 1\n\n[A]\nx = 2\n"},
    {"a broken header ends the section before it", "[A]\nx = 1\n[B\ny = 1\n", "A", "y", "2",
     "[A]\nx = 1\ny = 2\n[B\ny = 1\n"},
    {"no final line feed", "[A]\nx = 1", "A", "y", "2", "[A]\nx = 1\ny = 2\n"},
    {"a UTF-8 byte-order mark before the first header", "\xEF\xBB\xBF[A]\nx = 1\n", "A", "x", "2",
     "[A]\nx = 2\n"},
    {"a byte-order mark saved twice over", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nx = 1\n", "A", "x", "2", "[A]\nx = 2\n"},
    {"null value", "[A]\nx = 1\n", "A", "x", nullptr, "[A]\nx = \n"},
    {"line breaks in the value cannot add a key", "[A]\n", "A", "x", "1\nInjected = 1\r", "[A]\nx = 1Injected = 1\n"},
    {"key and section are cleaned", "", "A]\n[B", "k=ey\t", "v\tw", "[AB]\nkey  = v w\n"},
};

// Each test works on config.ini in its own temporary folder.
class IniSet : public testing::Test {
protected:
    std::string path = test_temp_dir("ini_set") + "/config.ini";
    // Clears any injected replace failure, even when an assertion ended the test early, so later
    // tests see real file replacement.
    void TearDown() override { platform_replace_file_fail_at(platform_replace_step_none); }
};

TEST_F(IniSet, CaseTable) {
    for (const ini_set_case& c : ini_set_cases) {
        // Every row starts from an absent file, so one row's output never becomes the next row's
        // input. Removing a file that is already absent is not an error.
        std::filesystem::remove(path);
        if (c.before) write_test_file(path, c.before);
        // A return of 1 means the file was written. The row's name labels any failure.
        EXPECT_EQ(ini_set(path.c_str(), c.section, c.key, c.value), 1) << c.name;
        EXPECT_EQ(read_test_file(path), c.after) << c.name;
    }
}

TEST_F(IniSet, LongValuesAndSectionsAreCut) {
    ASSERT_EQ(ini_set(path.c_str(), std::string(200, 'S').c_str(), "Key", std::string(1000, 'v').c_str()), 1);
    std::string text = read_test_file(path);
    // Worked numbers: the 200-character section is cut to 95, and the setting line "Key = " plus
    // value is cut to 767 characters before its line feed. That leaves 761 of the 1000 value
    // bytes.
    std::string expected = "[" + std::string(95, 'S') + "]\nKey = " + std::string(767 - 6, 'v') + "\n";
    EXPECT_EQ(text, expected);
}

TEST_F(IniSet, FailedReplaceOrUnreadableFileChangesNothing) {
    write_test_file(path, "[A]\nx = 1\n");
    // Each replace step is made to fail in turn. Every attempt must return 0 and leave the old
    // text byte for byte.
    for (int step : {platform_replace_step_create_temp, platform_replace_step_write, platform_replace_step_rename}) {
        platform_replace_file_fail_at(step);
        EXPECT_EQ(ini_set(path.c_str(), "A", "x", "2"), 0) << step;
        EXPECT_EQ(read_test_file(path), "[A]\nx = 1\n") << step;
    }
    // Failures are switched off before the permission check, so that check fails only because of
    // the file's mode.
    platform_replace_file_fail_at(platform_replace_step_none);
    // A file that exists but cannot be read is not rewritten from nothing.
    if (geteuid() != 0) {
        // Mode 0200 leaves the owner write access only: the file exists but cannot be opened for
        // reading. ini_set must then return 0 rather than treat the file as empty.
        chmod(path.c_str(), 0200);
        EXPECT_EQ(ini_set(path.c_str(), "A", "x", "2"), 0);
        // Read access is restored so the file can be checked and cleaned up.
        chmod(path.c_str(), 0600);
        EXPECT_EQ(read_test_file(path), "[A]\nx = 1\n");
    }
    // An empty key, a key that cleaning reduces to nothing ('=' and the line feed are both dropped
    // from keys), and an empty path are all refused with 0.
    EXPECT_EQ(ini_set(path.c_str(), "A", "", "2"), 0) << "no key";
    EXPECT_EQ(ini_set(path.c_str(), "A", "=\n", "2"), 0) << "a key of nothing but cleaned characters";
    EXPECT_EQ(ini_set("", "A", "x", "2"), 0);
}

// A reader like the binding files': white space around a line cut ("\r"
// too), '#' and ';' comments, exact header names, trimmed keys, every section
// read in turn and a key's last line winning.
std::string trimmed(const std::string& text) {
    // Returns an empty string for text that holds only blanks, tabs and carriage returns.
    const size_t first = text.find_first_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A stricter reader for ini_set_as_read. Blank lines, '#' and ';' comments and lines without '='
// yield a default view. A header's name is the text up to the first ']', compared by its caller
// without folding case. A setting's key is the trimmed text before the first '='.
ini_line_view exact_reader(const std::string& raw) {
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') return {};
    if (line[0] == '[') return {ini_line_view::header, line.substr(1, line.find(']') - 1)};
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return {};
    return {ini_line_view::setting, trimmed(line.substr(0, equals))};
}

// Recognises no line at all, so no line can count as the key.
ini_line_view reads_nothing(const std::string&) { return {}; }

// With exact_reader, the key's last line in the last matching section counts. In the first row,
// "[A]" occurs twice, so the x under the second "[A]" is rewritten and the first is left. In the
// last row, the reader trims "\r[A]" to a header and "x\r" to key x. The leading carriage return
// stays on the header line, while the setting line is rewritten plainly.
const ini_set_case as_read_cases[] = {
    {"a repeated section: the key's last line counts", "[A]\nx = 1\n[B]\nx = 0\n[A]\nx = 2\n", "A", "x", "3",
     "[A]\nx = 1\n[B]\nx = 0\n[A]\nx = 3\n"},
    {"a key twice in one section", "[A]\nx = 1\nx = 2\n\n", "A", "x", "3", "[A]\nx = 1\nx = 3\n\n"},
    {"a new key joins the section's last occurrence", "[A]\nx = 1\n[B]\n[A]\ny = 2\n\n[C]\n", "A", "z", "3",
     "[A]\nx = 1\n[B]\n[A]\ny = 2\nz = 3\n\n[C]\n"},
    {"a header in another case is another section", "[a]\nx = 1\n", "A", "x", "3", "[a]\nx = 1\n\n[A]\nx = 3\n"},
    {"a commented-out setting in the last occurrence", "[A]\n# x = 0\n[A]\n# x = 1\nw = 1\n", "A", "x", "3",
     "[A]\n# x = 0\n[A]\nx = 3\nw = 1\n"},
    {"a header the reader sees past a carriage return", "\r[A]\nx\r= 1\n", "A", "x", "3", "\r[A]\nx = 3\n"},
};

TEST_F(IniSet, AsReadEditsWhereTheFilesReaderLooks) {
    for (const ini_set_case& c : as_read_cases) {
        write_test_file(path, c.before);
        // Each row overwrites the file, so the rows do not depend on one another.
        EXPECT_EQ(ini_set_as_read(path.c_str(), c.section, c.key, c.value, exact_reader), 1) << c.name;
        EXPECT_EQ(read_test_file(path), c.after) << c.name;
    }
    // Plain ini_set edits the first section whatever its case.
    write_test_file(path, "[a]\nx = 1\n[A]\nx = 2\n");
    // Header matching here ignores case, so "[a]" is taken as section A and its x is changed. The
    // later "[A]" is left untouched.
    ASSERT_EQ(ini_set(path.c_str(), "A", "x", "3"), 1);
    EXPECT_EQ(read_test_file(path), "[a]\nx = 3\n[A]\nx = 2\n");
    // A line the reader would not take as the key is never written.
    EXPECT_EQ(ini_set_as_read(path.c_str(), "A", "x", "4", reads_nothing), 0);
    EXPECT_EQ(read_test_file(path), "[a]\nx = 3\n[A]\nx = 2\n");
}

TEST(IniClean, EachPartLosesWhatWouldBreakItsLine) {
    // The input mixes a tab, a carriage return, a line feed, control bytes 0x01, 0x7f and 0x1f,
    // '=', brackets and two bytes above 0x7f.
    const std::string nasty = std::string("a\tb\rc\nd\x01") + "e\x7f" + "f=g[h]i\x1f" + "\xc3\xa9";
    // In every part the tab becomes a space, and the line breaks and control bytes are dropped.
    // Bytes above 0x7f pass through unchanged. Values keep '=' and brackets, keys also drop '=',
    // and sections also drop '[' and ']'.
    EXPECT_EQ(ini_clean(nasty.c_str(), ini_part::value), "a bcdef=g[h]i\xc3\xa9");
    EXPECT_EQ(ini_clean(nasty.c_str(), ini_part::key), "a bcdefg[h]i\xc3\xa9");
    EXPECT_EQ(ini_clean(nasty.c_str(), ini_part::section), "a bcdefghi\xc3\xa9");
    EXPECT_EQ(ini_clean(nullptr, ini_part::value), "");
}

}  // namespace
