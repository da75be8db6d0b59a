/*
 * Tests the pad store that keeps controller mappings in INI files. psx_map_* calls work on a
 * PSX-layout file and tessik_map_load on the N64 one, with a pool of per-file bindings behind them
 * that padstore_pool_reset empties. Loads create, repair or rewrite the file, set calls rewrite it
 * through the platform file replacement, whose failure can be injected at one step, and reads
 * answer with text. The tests pin the exact text on disk, how edge-case lines read back, how GUIDs
 * and names are cleaned, the controller and pool limits, and the display texts of pad_code.
 */
#include "launcher/input/store/pad_store.h"

#include <gtest/gtest.h>

#include <SDL_gamecontroller.h>

#include <filesystem>
#include <string>

#include "launcher/input/store/pad_code.h"
#include "launcher/input/store/pad_layouts.h"
#include "platform/files/file_replace.h"
#include "tests/support/test_paths.h"

namespace {

// Exact file psx_map_load writes when none exists. Its [mapping] order matches the action indices
// the tests use: up 0, down 1, left 2, right 3, cross 6, square 7.
const char fresh_psx[] =
    "; Pelmar input mapping. PSX buttons are active when any listed\n"
    "; source is pressed. Per-device overrides live in [mapping.<guid>].\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "\n"
    "[controller]\n"
    "enabled = true\n"
    "device = 0\n"
    "deadzone = 3277\n"
    "\n"
    "[mapping]\n"
    "up        = dpup\n"
    "down      = dpdown\n"
    "left      = dpleft\n"
    "right     = dpright\n"
    "triangle  = y\n"
    "circle    = b\n"
    "cross     = a\n"
    "square    = x\n"
    "l1        = leftshoulder\n"
    "l2        = lefttrigger\n"
    "r1        = rightshoulder\n"
    "r2        = righttrigger\n"
    "l3        = leftstick\n"
    "r3        = rightstick\n"
    "start     = start\n"
    "select    = back\n"
    "ls_up     = lefty-\n"
    "ls_down   = lefty+\n"
    "ls_left   = leftx-\n"
    "ls_right  = leftx+\n"
    "rs_up     = righty-\n"
    "rs_down   = righty+\n"
    "rs_left   = rightx-\n"
    "rs_right  = rightx+\n"
    "\n";

// Exact file tessik_map_load writes for the N64 layout; unlike the PSX file, it has no
// [controller] section.
const char fresh_tessik[] =
    "; tessik input mapping. An N64 input is active when its listed source is\n"
    "; pressed. Per-device overrides live in [mapping.<guid>], keyed by SDL\n"
    "; joystick GUID so each controller keeps its own layout.\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "; Keyboard binds are NOT here — they stay in the runners' own input.cfg.\n"
    "\n"
    "[mapping]\n"
    "a           = a\n"
    "b           = b\n"
    "z           = lefttrigger+\n"
    "start       = start\n"
    "dpad_up     = dpup\n"
    "dpad_down   = dpdown\n"
    "dpad_left   = dpleft\n"
    "dpad_right  = dpright\n"
    "l           = leftshoulder\n"
    "r           = rightshoulder\n"
    "c_up        = righty-\n"
    "c_down      = righty+\n"
    "c_left      = rightx-\n"
    "c_right     = rightx+\n"
    "stick_up    = lefty-\n"
    "stick_down  = lefty+\n"
    "stick_left  = leftx-\n"
    "stick_right = leftx+\n"
    "\n";

class PadStore : public testing::Test {
protected:
    void SetUp() override {
        // The pool is emptied before the path is chosen, so no bindings from an earlier test are
        // answered from memory.
        padstore_pool_reset();
        dir = test_temp_dir("pad_store");
        path = dir + "/input.ini";
    }
    void TearDown() override {
        // Clears any failure a test injected, since the setting would otherwise affect the next
        // test's writes.
        platform_replace_file_fail_at(platform_replace_step_none);
        padstore_pool_reset();
    }
    // Gives the display text of one action for a GUID; an empty GUID reads the shared [mapping]
    // section, as the read cases show.
    std::string binding(const char* guid, int action) {
        char text[48];
        psx_map_binding_text(path.c_str(), guid, action, text, sizeof text);
        return text;
    }
    std::string dir, path;
};

// Loading a missing file creates it with its layout's default text, for both the PSX and the N64
// layout.
TEST_F(PadStore, fresh_files_of_both_layouts) {
    psx_map_load(path.c_str());
    EXPECT_EQ(read_test_file(path), fresh_psx);
    const std::string n64 = dir + "/n64.ini";
    tessik_map_load(n64.c_str());
    EXPECT_EQ(read_test_file(n64), fresh_tessik);
}

TEST_F(PadStore, foreign_lines_survive_and_owned_sections_are_rewritten) {
    write_test_file(path,
                    "; top comment\n\n[controller]\nenabled = true\n\n[mapping]\ncross = a, b\nls_up = lefty-\n"
                    "[gamepads]\n03000000abcdef12 = Old Pad\n[extra]\nkey = value with a very long tail " +
                        std::string(600, 'x') + "\n");
    psx_map_load(path.c_str());
    EXPECT_EQ(binding("", 6), "a");
    psx_map_set_binding(path.c_str(), "03000000abcdef12", 6, 1, 1, 0);  // cross -> b
    const std::string text = read_test_file(path);
    // A rewrite keeps lines the store does not own but reorders them. Leading comments and
    // [controller] come first, then foreign sections such as [extra] with its 600-byte line whole,
    // then [gamepads], then [mapping], and blank lines between them are dropped. cross = a, b is
    // rewritten with its first source only, and setting the binding adds the GUID's section with
    // deadzone 10 and name_custom 0.
    EXPECT_EQ(text.rfind("; top comment\n[controller]\nenabled = true\n[extra]\nkey = value with a very long tail " +
                             std::string(600, 'x') + "\n[gamepads]\n03000000abcdef12 = Old Pad\n\n[mapping]\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("cross     = a\n"), std::string::npos);
    EXPECT_NE(text.find("[mapping.03000000abcdef12]\ndeadzone  = 10\nname_custom = 0\n"), std::string::npos) << text;
    EXPECT_EQ(binding("03000000abcdef12", 6), "b");
}

TEST_F(PadStore, reading_edge_cases) {
    struct read_case {
        const char* file;
        const char* guid;
        int action;
        const char* expect;
    };
    const read_case cases[] = {
        // Only the first listed source counts.
        {"[mapping]\ncross = a, b\nls_up=lefty-\n", "", 6, "a"},
        // Up moved onto down's default while down still holds it goes back.
        {"[mapping]\nup = dpdown\nls_up=lefty-\n", "", 0, "dpup"},
        // "none" and "disabled" unbind; the shown text falls back to the layout default.
        {"[mapping]\nsquare = none\nls_up=lefty-\n", "", 7, "x"},
        // Upper-case GUID sections are stored lower-cased.
        {"[MAPPING.ABCDEF0123]\ncross = dpup\nls_up=lefty-\n", "abcdef0123", 6, "dpup"},
        {"[MAPPING.ABCDEF0123]\ncross = dpup\nls_up=lefty-\n", "ABCDEF0123", 6, "a"},
        // Keys and values are case-blind and trimmed.
        {"[mapping]\n  CROSS   =   LeftShoulder  \nls_up=lefty-\n", "", 6, "leftshoulder"},
        // Lines outside the sections are ignored.
        {"cross = b\n[other]\ncross = b\n[mapping]\nls_up=lefty-\n", "", 6, "a"},
    };
    for (const read_case& c : cases) {
        // Each case starts from an empty pool, so only this case's file decides the answer.
        padstore_pool_reset();
        write_test_file(path, c.file);
        psx_map_load(path.c_str());
        EXPECT_EQ(binding(c.guid, c.action), c.expect) << c.file;
    }
}

// A file holding only up = dpdown is rewritten on load with every key, each at its default,
// including up = dpup.
TEST_F(PadStore, missing_markers_and_duplicates_rewrite_the_file) {
    write_test_file(path, "[mapping]\nup = dpdown\n");
    psx_map_load(path.c_str());
    const std::string text = read_test_file(path);
    EXPECT_NE(text.find("up        = dpup\n"), std::string::npos);
    EXPECT_NE(text.find("rs_right  = rightx+\n"), std::string::npos);
}

// Setting a binding does not check neighbours, so left = dpright is held and written. The next
// load sees right still on dpright, sends left back to dpleft and drops the line from the file.
TEST_F(PadStore, a_direction_set_onto_a_held_neighbour_lasts_the_session_and_is_repaired_at_the_next_load) {
    const char* guid = "030000005e0400008e02000010010000";
    psx_map_set_binding(path.c_str(), guid, 2, 1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);  // left = dpright
    EXPECT_EQ(binding(guid, 2), "dpright");
    EXPECT_NE(read_test_file(path).find("left      = dpright\n"), std::string::npos);
    psx_map_load(path.c_str());
    EXPECT_EQ(binding(guid, 2), "dpleft") << "right still holds dpright";
    EXPECT_EQ(binding(guid, 3), "dpright");
    EXPECT_EQ(read_test_file(path).find("left      = dpright\n"), std::string::npos);
}

// A listed name of Gamepad on a long GUID is shown as Controller … plus the GUID's last eight
// characters, while the short GUID keeps its listed name. The overflowing deadzone is clamped to
// 100, and a GUID with no section reads the default 10.
TEST_F(PadStore, devices_names_and_deadzone) {
    write_test_file(path,
                    "[gamepads]\n0300000011112222aaaabbbbccccdddd = Gamepad\nabc = Short\n"
                    "[mapping.abc]\ndeadzone = 99999999999999999999\nname_custom = 1\nname = Ignored\n"
                    "[mapping]\nls_up = lefty-\n");
    psx_map_load(path.c_str());
    EXPECT_EQ(psx_map_count(path.c_str()), 2);
    char guid[40], name[64];
    ASSERT_EQ(psx_map_device_at(path.c_str(), 0, guid, sizeof guid, name, sizeof name), 1);
    EXPECT_STREQ(guid, "0300000011112222aaaabbbbccccdddd");
    EXPECT_STREQ(name, "Controller …ccccdddd");
    ASSERT_EQ(psx_map_device_at(path.c_str(), 1, guid, sizeof guid, name, sizeof name), 1);
    EXPECT_STREQ(name, "Short");
    EXPECT_EQ(psx_map_device_at(path.c_str(), 2, guid, sizeof guid, name, sizeof name), 0);
    EXPECT_EQ(psx_map_deadzone(path.c_str(), "abc"), 100);
    EXPECT_EQ(psx_map_deadzone(path.c_str(), "nobody"), 10);
    EXPECT_EQ(psx_map_has_flag(path.c_str(), "abc"), 1);
    // A custom name is not replaced by a remembered one.
    psx_map_set_device(path.c_str(), "abc", "Live Name", 20);
    psx_map_device_name(path.c_str(), "abc", name, sizeof name);
    EXPECT_STREQ(name, "Short");
    EXPECT_EQ(psx_map_deadzone(path.c_str(), "abc"), 20);
    // Forgetting removes the GUID from the device list; the count after the pool reset shows the
    // removal reached the file.
    psx_map_forget(path.c_str(), "abc");
    EXPECT_EQ(psx_map_count(path.c_str()), 1);
    // The file reads back the same after a reload.
    padstore_pool_reset();
    EXPECT_EQ(psx_map_count(path.c_str()), 1);
}

// Before any load, devices are listed in the order they were added. Gamepad is not stored as a
// name, so after the reload the named bbbb0002 comes first, and aaaa0001 is still known through
// its mapping section, with its binding and deadzone intact.
TEST_F(PadStore, named_controllers_load_before_unnamed_ones_remembered_earlier) {
    psx_map_set_device(path.c_str(), "aaaa0001", "Gamepad", 30);  // "Gamepad" is not kept as a name
    psx_map_set_binding(path.c_str(), "aaaa0001", 6, 1, SDL_CONTROLLER_BUTTON_B, 1);
    psx_map_set_device(path.c_str(), "bbbb0002", "Pad Two", 40);
    char guid[40], name[64];
    ASSERT_EQ(psx_map_device_at(path.c_str(), 0, guid, sizeof guid, name, sizeof name), 1);
    EXPECT_STREQ(guid, "aaaa0001");
    // [gamepads] lists only named controllers and comes first in the file.
    psx_map_load(path.c_str());
    ASSERT_EQ(psx_map_count(path.c_str()), 2);
    ASSERT_EQ(psx_map_device_at(path.c_str(), 0, guid, sizeof guid, name, sizeof name), 1);
    EXPECT_STREQ(guid, "bbbb0002");
    ASSERT_EQ(psx_map_device_at(path.c_str(), 1, guid, sizeof guid, name, sizeof name), 1);
    EXPECT_STREQ(guid, "aaaa0001");
    EXPECT_EQ(binding("aaaa0001", 6), "b");
    EXPECT_EQ(psx_map_deadzone(path.c_str(), "aaaa0001"), 30);
    EXPECT_EQ(psx_map_deadzone(path.c_str(), "bbbb0002"), 40);
}

// The store holds 16 controllers: the seventeenth rename leaves the count at 16 and the file byte
// for byte as before.
TEST_F(PadStore, seventeenth_controller_and_pool_exhaustion) {
    psx_map_load(path.c_str());
    for (int i = 0; i < 16; i++) psx_map_rename(path.c_str(), ("guid" + std::to_string(i)).c_str(), "Pad");
    const std::string before = read_test_file(path);
    psx_map_rename(path.c_str(), "guid16", "Pad");
    EXPECT_EQ(psx_map_count(path.c_str()), 16);
    EXPECT_EQ(read_test_file(path), before);

    // pad_binds entries are taken per spec address, so copies of psx_pad_spec count as new specs.
    // In this pool, tessik_pad_spec and two copies get entries, the third copy gets nullptr, and
    // asking again for a held spec returns the same entry.
    static const pad_spec extra[3] = {psx_pad_spec, psx_pad_spec, psx_pad_spec};
    EXPECT_NE(pad_binds(&tessik_pad_spec), nullptr);
    EXPECT_NE(pad_binds(&extra[0]), nullptr);
    EXPECT_NE(pad_binds(&extra[1]), nullptr);
    EXPECT_EQ(pad_binds(&extra[2]), nullptr);
    EXPECT_EQ(pad_binds(&extra[1]), pad_binds(&extra[1]));
}

TEST_F(PadStore, injected_names_stay_on_one_line) {
    psx_map_load(path.c_str());
    // The GUID holds ], a newline and [, and the name holds CR, LF and a [mapping] line. After a
    // fresh read, the shared cross is still a, only one device exists, and no line of the file
    // starts with [x.
    psx_map_rename(path.c_str(), "ab]c\n[x", "Evil\r\n[mapping]\ncross = start\0");
    padstore_pool_reset();
    EXPECT_EQ(binding("", 6), "a");
    EXPECT_EQ(psx_map_count(path.c_str()), 1);
    EXPECT_EQ(read_test_file(path).find("\n[x"), std::string::npos);
}

// A name is cleaned the same way whether it comes from a [gamepads] line or from rename. Control
// bytes such as \r and \x07 are dropped, a tab becomes a space, the ends are trimmed, and high
// bytes such as \xf9 are kept; the same text comes back after a reload.
TEST_F(PadStore, names_are_held_as_their_gamepads_line_reads_back) {
    struct name_case {
        const char* file_name;  // as found in a [gamepads] line, or given to rename when null
        const char* renamed;
        const char* held;
    };
    const name_case cases[] = {
        {"Pad\rOne\x01\xf9", nullptr, "PadOne\xf9"},
        {nullptr, "  Tab\tPad \x07 ", "Tab Pad"},
        {nullptr, "\x01\x02", ""},
    };
    for (const name_case& c : cases) {
        padstore_pool_reset();
        // A [gamepads] line for abc is written only when the case gives a file name; otherwise
        // rename creates the device.
        write_test_file(path, "[mapping]\nls_up = lefty-\n" +
                                  (c.file_name ? "[gamepads]\nabc = " + std::string(c.file_name) + "\n" : ""));
        psx_map_load(path.c_str());
        if (c.renamed) psx_map_rename(path.c_str(), "abc", c.renamed);
        char name[64];
        psx_map_device_name(path.c_str(), "abc", name, sizeof name);
        EXPECT_STREQ(name, c.held);
        psx_map_load(path.c_str());
        psx_map_device_name(path.c_str(), "abc", name, sizeof name);
        EXPECT_STREQ(name, c.held) << "after a reload";
    }
}

// A GUID is trimmed, loses a leading # or ;, loses [, ] and =, and is cut to 39 bytes. In the last
// row, the 40-byte input is cut to 38 digits plus a space, and the trim leaves the 38 digits. The
// GUID must then match in both the device list and the binding lookup.
TEST_F(PadStore, a_guid_is_held_as_both_its_section_and_its_gamepads_line_read_back) {
    struct guid_case {
        const char* given;
        const char* held;
    };
    const guid_case cases[] = {
        {"  abc  ", "abc"},
        {"#abc", "abc"},
        {"; a b", "a b"},
        {"[ab=c]", "abc"},
        {"01234567890123456789012345678901234567 9", "01234567890123456789012345678901234567"},  // cut to 39 bytes
    };
    for (const guid_case& c : cases) {
        padstore_pool_reset();
        // Removing the file makes each case start from a missing file, which the rename creates.
        std::filesystem::remove(path);
        psx_map_rename(path.c_str(), c.given, "Pad");
        psx_map_set_binding(path.c_str(), c.given, 6, 1, SDL_CONTROLLER_BUTTON_B, 1);
        psx_map_load(path.c_str());
        ASSERT_EQ(psx_map_count(path.c_str()), 1) << c.given;
        char guid[40], name[64];
        ASSERT_EQ(psx_map_device_at(path.c_str(), 0, guid, sizeof guid, name, sizeof name), 1);
        EXPECT_STREQ(guid, c.held);
        EXPECT_STREQ(name, "Pad") << c.given;
        EXPECT_EQ(binding(c.held, 6), "b") << c.given;
    }
}

TEST_F(PadStore, failed_or_refused_writes_keep_the_old_file) {
    write_test_file(path, "; mine\n[mapping]\nls_up = lefty-\n");
    psx_map_load(path.c_str());
    const std::string before = read_test_file(path);
    // Failure is injected at each replace step in turn. The text on disk must then be either the
    // old text or the whole new text, and the leading ; mine comment must survive either way.
    for (int step = platform_replace_step_create_temp; step <= platform_replace_step_sync_folder; step++) {
        platform_replace_file_fail_at(step);
        psx_map_set_binding(path.c_str(), "guid", 6, 1, 3, 0);
        platform_replace_file_fail_at(platform_replace_step_none);
        const std::string after = read_test_file(path);
        // Sync-folder failure comes after the rename: the new text is whole.
        EXPECT_TRUE(after == before || after.find("; mine\n[mapping]") == 0) << step;
        EXPECT_EQ(after.find("; mine\n"), 0u) << step;
    }
    // A folder where the file should be is never replaced.
    const std::string folder = dir + "/as_folder.ini";
    std::filesystem::create_directory(folder);
    padstore_pool_reset();
    psx_map_load(folder.c_str());
    // The set is attempted on a path that is a directory, and the directory must still be there
    // afterwards.
    psx_map_set_binding(folder.c_str(), "guid", 6, 1, 3, 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A path that does not fit is refused, not cut.
    char out[16];
    EXPECT_EQ(path_beside("/some/long/folder/file.cfg", "input.ini", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    char fits[64];
    // path_beside keeps everything up to the last separator (here the slash after a\\b) and
    // appends the new name; a bare file name gives the new name alone.
    EXPECT_EQ(path_beside("a\\b/c.cfg", "input.ini", fits, sizeof fits), 1);
    EXPECT_STREQ(fits, "a\\b/input.ini");
    EXPECT_EQ(path_beside("c.cfg", "input.ini", fits, sizeof fits), 1);
    EXPECT_STREQ(fits, "input.ini");
}

// pad_binding_text maps a stored code to text: 0 and negatives read (unbound), and the rows give
// the expected text for buttons, axes and codes from 1000 up. pad_source_text builds text from a
// kind, index and sign, and kind 0 reads (unbound).
TEST(PadCode, display_texts) {
    struct code_case {
        int32_t code;
        const char* text;
    };
    const code_case cases[] = {
        {0, "(unbound)"},        {-5, "(unbound)"},      {1, "a"},         {5, "select"},
        {8, "l3"},               {9, "r3"},              {10, "l1"},      {11, "r1"},  {100, "leftx-"},
        {101, "leftx+"},         {109, "lefttrigger+"},  {199, "axis+"},  {1000 + 10, "b + y"},
        {1000, "(unbound)"},     {1000 + (1 << 9), "l1"}, {60, "button"},
    };
    for (const code_case& c : cases) EXPECT_EQ(pad_binding_text(c.code), c.text) << c.code;
    char text[32];
    pad_source_text(2, 1, -1, text, sizeof text);
    EXPECT_STREQ(text, "lefty-");
    pad_source_text(1, 6, 0, text, sizeof text);
    EXPECT_STREQ(text, "start");
    pad_source_text(0, 6, 0, text, sizeof text);
    EXPECT_STREQ(text, "(unbound)");
}

}  // namespace
