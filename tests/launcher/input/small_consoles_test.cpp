/*
 * Tests the keybinding files of the NES, Genesis and Game Boy consoles. The fixture picks a
 * console profile, points the launcher at a file in a temporary folder and loads it; edits then go
 * through the binds_* calls or each console's own get and set calls. Each test checks the exact
 * text left on disk, pinning which lines a rewrite keeps, adds or normalises, and that an edit
 * lands on the line the loader reads. Console caches are unloaded before and after each test, and
 * the replace failure injection is cleared at teardown.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/consoles/gb_keys.h"
#include "launcher/input/consoles/genesis_binds.h"
#include "launcher/input/consoles/nes_bindings.h"
#include "launcher/input/launcher_binds.h"
#include "platform/files/file_replace.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/profile_lookup.h"
#include "tests/support/test_paths.h"

namespace {

// Exact file written when keybinds.ini is missing. Key indices in the tests differ from this
// file's order: index 0 is up and index 4 is a.
const char nes_fresh[] =
    "# NES Controller Keybinds\n"
    "# Edit key names to customize. Use SDL key names.\n"
    "# Common keys: Z, X, Tab, Return, Up, Down, Left, Right\n"
    "# A, B, C, ..., W, S, D, K, L, Space, Left Shift, Right Shift\n"
    "\n"
    "[player1]\na = Z\nb = X\nselect = \\\nstart = Return\nup = Up\ndown = Down\nleft = Left\nright = Right\n\n"
    "[player2]\na = K\nb = L\nselect = Right Shift\nstart = \\\nup = W\ndown = S\nleft = A\nright = D\n\n"
    "[player3]\na = None\nb = None\nselect = None\nstart = None\nup = None\ndown = None\nleft = None\nright = None\n\n"
    "[player4]\na = None\nb = None\nselect = None\nstart = None\nup = None\ndown = None\nleft = None\nright = None\n\n"
    "[zapper]\n"
    "# Mouse as the Zapper light gun (default on for Zapper games):\n"
    "# left click = trigger, mouse position = aim.  Set false to disable.\n"
    "mouse = true\n"
    "# Show a crosshair at the aim point (and hide the OS cursor).\n"
    "crosshair = true\n"
    "\n"
    "[camera]\n"
    "# Optional Voxel/3D camera keys. Gamepad look defaults to the right stick.\n"
    "look_up = Keypad 8\nlook_down = Keypad 2\nlook_left = Keypad 4\nlook_right = Keypad 6\n"
    "roll_left = Keypad 7\nroll_right = Keypad 9\nzoom_in = Keypad +\nzoom_out = Keypad -\n"
    "sprite_smaller = Keypad 1\nsprite_larger = Keypad 3\nreset = Keypad 5\ntoggle = Keypad 0\n"
    "\n"
    "# Gamepad bindings (SDL game-controller button names).\n"
    "# Values may list multiple buttons separated by commas, e.g. \"a, b\".\n"
    "# Valid names: a b x y back start guide leftshoulder rightshoulder\n"
    "#   leftstick rightstick dpup dpdown dpleft dpright (use \"none\" to unbind).\n"
    "# deadzone: left-stick threshold 0-32767.  analog: stick also moves the d-pad.\n"
    "# Names are positional (a=bottom, b=right, x=left, y=top on an Xbox pad).\n"
    "\n"
    "[gamepad1]\na = a,b\nb = x,y\nselect = back\nstart = start\nup = dpup\ndown = dpdown\nleft = dpleft\n"
    "right = dpright\ndeadzone = 16000\nanalog = true\n\n"
    "[gamepad2]\na = a,b\nb = x,y\nselect = back\nstart = start\nup = dpup\ndown = dpdown\nleft = dpleft\n"
    "right = dpright\ndeadzone = 16000\nanalog = true\n\n";

class SmallConsoles : public testing::Test {
protected:
    void SetUp() override {
        dir = test_temp_dir("small_consoles");
        // Each console's cache is dropped, so a file loaded by an earlier test is not reused.
        nes_keybinds_unload();
        genesis_binds_unload();
        gb_keys_unload();
        model = make_test_model();
    }
    void TearDown() override {
        platform_replace_file_fail_at(platform_replace_step_none);
        nes_keybinds_unload();
        genesis_binds_unload();
        gb_keys_unload();
        binds_paths_set(nullptr, nullptr);
    }
    // Switches the model to the console profile id and loads the named file from the temporary
    // folder, with config.ini given beside it.
    void use(const char* id, const std::string& file) {
        model->profile = profile_by_id(id);
        path = dir + "/" + file;
        launcher_binds_load(model.get(), (dir + "/config.ini").c_str(), path.c_str());
    }
    std::string dir, path;
    std::unique_ptr<launcher_model> model;
};

TEST_F(SmallConsoles, nes_fresh_file_and_key_edits_keep_everything_else) {
    use("nes", "keybinds.ini");
    EXPECT_EQ(read_test_file(path), nes_fresh);
    EXPECT_STREQ(model->key_labels[0][4], "Z");
    EXPECT_STREQ(model->camera_labels[0], "Keypad 8");
    EXPECT_EQ(model->zapper_mouse, 1);
    // Player 2's a key becomes Q; the expected text is the fresh file with only that one line
    // changed.
    binds_set_key_simple(model.get(), 2, 4, SDL_SCANCODE_Q);
    std::string expect = nes_fresh;
    expect.replace(expect.find("[player2]\na = K"), 15, "[player2]\na = Q");
    EXPECT_EQ(read_test_file(path), expect);
    EXPECT_STREQ(model->key_labels[1][4], "Q");
}

TEST_F(SmallConsoles, nes_reading_camera_and_zapper_cases) {
    path = dir + "/keybinds.ini";
    // YES counts as true for mouse, but on does not count as true for crosshair.
    write_test_file(path, "[player1]\na = Q\n[zapper]\nmouse = YES\ncrosshair = on\n");
    nes_keybinds_load(path.c_str());
    int mouse, crosshair;
    nes_zapper_get(path.c_str(), &mouse, &crosshair);
    EXPECT_EQ(mouse, 1);
    EXPECT_EQ(crosshair, 0);
    EXPECT_EQ(nes_keybinds_get(path.c_str(), 0, 4), SDL_SCANCODE_Q);
    std::string text = read_test_file(path);
    // Loading adds the missing [camera] section after a blank line and leaves the existing lines
    // untouched.
    EXPECT_EQ(text.rfind("[player1]\na = Q\n[zapper]\nmouse = YES\ncrosshair = on\n\n[camera]\nlook_up = Keypad 8\n", 0), 0u)
        << text;
    // A file listing only look_up gains the other eleven under its header.
    nes_keybinds_unload();
    write_test_file(path, "[camera]\nlook_up = K\n\n[gamepad1]\na = a\n");
    nes_keybinds_load(path.c_str());
    text = read_test_file(path);
    EXPECT_EQ(text.rfind("[camera]\nlook_up = K\nlook_down = Keypad 2\n", 0), 0u) << text;
    EXPECT_NE(text.find("toggle = Keypad 0\n\n[gamepad1]\na = a\n"), std::string::npos) << text;
    EXPECT_EQ(nes_camera_get(path.c_str(), 0), SDL_SCANCODE_K);
}

// The loader takes headers by their exact names and reads every section in
// turn, so a key's last line wins; an edit must land on that line.
TEST_F(SmallConsoles, nes_edits_land_where_the_loader_reads) {
    path = dir + "/keybinds.ini";
    // Only lines under the exact [player1] header count for up, and the last one, up = bogus,
    // names no key, so up reads 0. The mouse line under [zapper (no closing bracket) is the one
    // the zapper edit rewrites.
    const std::string kept = "[Player1]\r\n  up=Left\r\n[player1]\nup = Down\nup = bogus\n[zapper\nmouse = no\n";
    write_test_file(path, kept + "[zapper]\ncrosshair=maybe\n[camera]\n");
    nes_keybinds_load(path.c_str());
    EXPECT_EQ(nes_keybinds_get(path.c_str(), 0, 0), 0);
    nes_keybinds_set(path.c_str(), 0, 0, SDL_SCANCODE_Q);
    nes_zapper_set(path.c_str(), 1, 1);
    const std::string text = read_test_file(path);
    // The rewrite turns CRLF into LF, puts up = Q on the bogus line, and fills the empty [camera]
    // section.
    EXPECT_EQ(text.rfind("[Player1]\n  up=Left\n[player1]\nup = Down\nup = Q\n[zapper\nmouse = true\n"
                         "[zapper]\ncrosshair = true\n[camera]\nlook_up = Keypad 8\n",
                         0),
              0u)
        << text;
    nes_keybinds_unload();
    int mouse = 0, crosshair = 0;
    nes_zapper_get(path.c_str(), &mouse, &crosshair);
    EXPECT_EQ(nes_keybinds_get(path.c_str(), 0, 0), SDL_SCANCODE_Q);
    EXPECT_EQ(mouse + crosshair, 2);
    // Only "[Player1]": the loader ignores it, so the edit gets its own "[player1]".
    nes_keybinds_unload();
    write_test_file(path, "[Player1]\nup = Left\n");
    nes_keybinds_set(path.c_str(), 0, 0, SDL_SCANCODE_Q);
    nes_keybinds_unload();
    EXPECT_EQ(nes_keybinds_get(path.c_str(), 0, 0), SDL_SCANCODE_Q);
    // The ignored [Player1] section stays as it was, and a blank line separates it from the new
    // section.
    EXPECT_EQ(read_test_file(path).rfind("[Player1]\nup = Left\n\n", 0), 0u);
}

// The file holds key names; a key SDL leaves unnamed would come back as None.
TEST_F(SmallConsoles, nes_refuses_a_key_the_file_cannot_name) {
    use("nes", "keybinds.ini");
    const std::string before = read_test_file(path);
    // SDL_SCANCODE_LANG1 has no name the file can hold, so both the key edit and the camera edit
    // are dropped; the file and the labels keep their defaults.
    binds_set_key_simple(model.get(), 1, 0, SDL_SCANCODE_LANG1);
    nes_camera_set_model(model.get(), 0, SDL_SCANCODE_LANG1);
    EXPECT_EQ(read_test_file(path), before);
    EXPECT_EQ(nes_keybinds_get(path.c_str(), 0, 0), SDL_SCANCODE_UP);
    EXPECT_EQ(nes_camera_get(path.c_str(), 0), SDL_SCANCODE_KP_8);
    EXPECT_STREQ(model->key_labels[0][0], "Up");
    EXPECT_STREQ(model->camera_labels[0], "Keypad 8");
}

TEST_F(SmallConsoles, genesis_sections_and_pad_values) {
    path = dir + "/settings.ini";
    write_test_file(path, std::string("# keep\n[video]\nscale=2\n[input.p1]\npad.Up = axis:2:-\npad.Down = axis:2\n"
                                      "pad.Left = none\nkey.A = 99999999999999\nlong = ") +
                              std::string(700, 'y') + "\n");
    use("genesis", "settings.ini");
    // axis:2:- reads as kind 2, index 2, sign -1, so 2*100+2*10-1 = 219. axis:2 with no sign reads
    // sign +1, giving 221, and none reads kind 0. The 14-digit key value is clamped to 2147483647.
    int kind, index, sign;
    genesis_pad_get(path.c_str(), 0, 0, &kind, &index, &sign);
    EXPECT_EQ(kind * 100 + index * 10 + sign, 219);
    genesis_pad_get(path.c_str(), 0, 1, &kind, &index, &sign);
    EXPECT_EQ(kind * 100 + index * 10 + sign, 221);
    genesis_pad_get(path.c_str(), 0, 2, &kind, &index, &sign);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(genesis_keys_get(path.c_str(), 0, 4), 2147483647);
    // Pad axis 2 with sign -1 is labelled rightx-.
    EXPECT_STREQ(model->pad_labels[0][0], "rightx-");
    // Player 2 has no section: it is appended after one empty line.
    binds_set_key_simple(model.get(), 2, 0, SDL_SCANCODE_Q);
    binds_set_button(model.get(), 2, 1, 2, 4, 1);
    // Key values are SDL scancodes, so Q is written as key.Up = 20 and the new section's other
    // keys carry their defaults. The axis capture is written as axis:4:+ and labelled
    // lefttrigger+.
    const std::string text = read_test_file(path);
    EXPECT_NE(text.find("long = " + std::string(700, 'y') + "\n\n[input.p2]\nkey.Up = 20\nkey.Down = 14\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("pad.Up = button:11\npad.Down = axis:4:+\n"), std::string::npos);
    EXPECT_EQ(text.rfind("# keep\n[video]\nscale=2\n[input.p1]\n", 0), 0u);
    EXPECT_STREQ(model->pad_labels[1][1], "lefttrigger+");
    EXPECT_STREQ(model->key_labels[1][0], "Q");
}

TEST_F(SmallConsoles, genesis_edits_land_where_the_loader_reads) {
    path = dir + "/settings.ini";
    // A '[' line without ']' changes nothing; the second [input.p1] is read last.
    write_test_file(path, "[input.p1]\nkey.Up = 5\n[ note\npad.Up = none\n[input.p1]\nkey.Up = 6\n\n[video]\n");
    EXPECT_EQ(genesis_keys_get(path.c_str(), 0, 0), 6);
    genesis_keys_set(path.c_str(), 0, 0, SDL_SCANCODE_Q);
    const std::string text = read_test_file(path);
    // The edit lands in the second [input.p1], the one read last. key.Up becomes 20
    // (SDL_SCANCODE_Q), and the missing entries are added after it, ending with pad.Mode before
    // the blank line and [video].
    EXPECT_EQ(text.rfind("[input.p1]\nkey.Up = 5\n[ note\npad.Up = none\n[input.p1]\nkey.Up = 20\nkey.Down = 81\n", 0),
              0u)
        << text;
    EXPECT_NE(text.find("pad.Mode = button:4\n\n[video]\n"), std::string::npos) << text;
    genesis_binds_unload();
    int kind = -1, index = 0, sign = 0;
    genesis_pad_get(path.c_str(), 0, 0, &kind, &index, &sign);
    EXPECT_EQ(genesis_keys_get(path.c_str(), 0, 0), SDL_SCANCODE_Q);
    // The rewrite keeps pad Up unbound: after a reload it still reads kind 0, as pad.Up = none
    // gave before the edit.
    EXPECT_EQ(kind, 0);
}

TEST_F(SmallConsoles, game_boy_lines_duplicates_and_moves) {
    path = dir + "/runtime_prefs.ini";
    // a and b both name key 27, so the duplicate b reads 0 while a keeps X. up slot 1 overflows 32
    // bits and reads its default, W.
    write_test_file(path, "audio=1\r\n  keyboard.a.0 = key:27\nkeyboard.b.0=key:27\nkeyboard.up.1=key:99999999999\n");
    use("gb", "runtime_prefs.ini");
    EXPECT_EQ(gb_keys_get(path.c_str(), 4, 0), SDL_SCANCODE_X);
    EXPECT_EQ(gb_keys_get(path.c_str(), 5, 0), 0);
    EXPECT_EQ(gb_keys_get(path.c_str(), 0, 1), SDL_SCANCODE_W);
    // Up on start's slot 1 leaves up's slot 0.
    binds_set_key(model.get(), 1, 6, 1, SDL_SCANCODE_UP);
    EXPECT_STREQ(model->key_labels[0][0], "(unbound)");
    EXPECT_STREQ(model->alt_key_labels[0][6], "Up");
    const std::string text = read_test_file(path);
    // The rewrite trims the spaces and the CR, writes the duplicate b as none, writes up slot 1 as
    // key:26 (SDL_SCANCODE_W), and adds up.0=none for the moved key.
    EXPECT_EQ(text.rfind("audio=1\nkeyboard.a.0=key:27\nkeyboard.b.0=none\nkeyboard.up.1=key:26\nkeyboard.up.0=none\n", 0),
              0u)
        << text;
    // Mouse buttons are refused.
    binds_set_key(model.get(), 1, 4, 0, 513);
    EXPECT_EQ(gb_keys_get(path.c_str(), 4, 0), SDL_SCANCODE_X);
}

TEST_F(SmallConsoles, game_boy_edit_replaces_every_line_the_loader_reads_for_the_key) {
    path = dir + "/runtime_prefs.ini";
    write_test_file(path, "keyboard.up.0=key:5\nkeyboard.up.0\v=key:9\nvideo=2\nkeyboard.up.0 =key:7\n");
    // Three lines read as keyboard.up.0: a plain one, one with \v before the =, and one with a
    // space. The set rewrites all of them to key:24 (SDL_SCANCODE_U), so whichever line the loader
    // reads last agrees.
    gb_keys_set(path.c_str(), 0, 0, SDL_SCANCODE_U);
    const std::string text = read_test_file(path);
    EXPECT_EQ(text.rfind("keyboard.up.0=key:24\nkeyboard.up.0=key:24\nvideo=2\nkeyboard.up.0=key:24\n", 0), 0u)
        << text;
    gb_keys_unload();
    EXPECT_EQ(gb_keys_get(path.c_str(), 0, 0), SDL_SCANCODE_U) << "a later line of the key no longer wins";
}

TEST_F(SmallConsoles, rewriters_never_replace_a_file_they_cannot_read) {
    for (const char* file : {"settings.ini", "runtime_prefs.ini"}) {
        std::filesystem::create_directory(dir + "/" + file);
    }
    use("genesis", "settings.ini");
    // With a folder where the file should be, nothing is written and the folder remains, yet the
    // model label still shows Q.
    binds_set_key_simple(model.get(), 1, 0, SDL_SCANCODE_Q);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/settings.ini"));
    EXPECT_STREQ(model->key_labels[0][0], "Q");
    use("gb", "runtime_prefs.ini");
    binds_set_key(model.get(), 1, 0, 0, SDL_SCANCODE_Q);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/runtime_prefs.ini"));
}

TEST_F(SmallConsoles, failed_replacement_keeps_old_text) {
    use("genesis", "settings.ini");
    binds_set_key_simple(model.get(), 1, 0, SDL_SCANCODE_Q);
    const std::string before = read_test_file(path);
    // Every step but the folder sync, which comes after the rename, is failed in turn. Each
    // attempt sets a different key, SDL_SCANCODE_1 + step, and the text must stay as before.
    for (int step : {platform_replace_step_create_temp, platform_replace_step_write, platform_replace_step_sync_file,
                     platform_replace_step_close, platform_replace_step_rename}) {
        platform_replace_file_fail_at(step);
        binds_set_key_simple(model.get(), 1, 0, SDL_SCANCODE_1 + step);
        platform_replace_file_fail_at(platform_replace_step_none);
        EXPECT_EQ(read_test_file(path), before) << step;
    }
}

}  // namespace
