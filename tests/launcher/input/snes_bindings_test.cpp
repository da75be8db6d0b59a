/*
 * Tests the SNES binding paths of the launcher end to end: what launcher_binds_load reads from
 * keybinds.ini and config.ini, what each setter writes back, and what the host's readers
 * (keybinds_init, keybinds_pad_bits, pad_bindings_load, key_bindings_load) then make of those
 * files. The fixture points the SNES keybinds folder at a fresh temp directory and gives a test
 * model the "snes" profile. TearDown undoes every global it or a test touches, so the next test
 * starts from the defaults. Tests call load() before any setter, because loading is what reads the
 * files and writes a fresh keybinds.ini.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/config/config_read.h"
#include "host/config/ini_set.h"
#include "host/config/keybinds.h"
#include "host/input/key_pad_bindings.h"
#include "launcher/core/launcher_model.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/hotkeys.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/snes/snes_gamepad.h"
#include "launcher/input/snes/snes_keyboard.h"
#include "platform/files/file_replace.h"
#include "tests/support/config_key_lines.h"
#include "tests/launcher/input/program_folder.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/profile_lookup.h"
#include "tests/support/test_paths.h"

namespace {

// Builds the exact text one player's section should have in a freshly written keybinds.ini: a
// header, the 16 rows in file order, then a blank line.
std::string player_section(int player) {
    std::string text = "[player" + std::to_string(player) + "]\n";
    // The row order and keys are the expected defaults; both players share them, so a change to
    // the written defaults must be made here too.
    const char* rows[16][2] = {{"a", "X"},     {"b", "Z"},    {"x", "S"},          {"y", "A"},
                               {"l", "C"},     {"r", "V"},    {"start", "Return"}, {"select", "Right Shift"},
                               {"up", "Up"},   {"down", "Down"}, {"left", "Left"}, {"right", "Right"},
                               {"l2", "Q"},    {"r2", "E"},   {"l3", "None"},      {"r3", "None"}};
    char line[64];
    for (auto& r : rows) {
        // %-7s pads the name to seven columns, so "a" gives "a       = X" and "select" still gets
        // one space before "=". The longest row, "select  = Right Shift", fits easily in the
        // 64-byte buffer.
        std::snprintf(line, sizeof line, "%-7s = %s\n", r[0], r[1]);
        text += line;
    }
    return text + "\n";
}

// Expected byte for byte: tests compare the whole fresh file against it and check that a rewritten
// host file starts with it, so any wording change in the writer must be copied here.
const char launcher_header[] =
    "# Controller Keybinds\n"
    "# Edit values to customize. Restart the game to apply.\n"
    "# Use SDL key names. Common: A B C ... Z, 0-9, F1-F12, Up Down Left Right,\n"
    "# Return, Tab, Space, Left Shift, Right Shift, Left Ctrl, Right Ctrl,\n"
    "# Backspace, Escape, Backslash. Use \"None\" to leave a button unbound.\n"
    "#\n"
    "# l2/r2/l3/r3 are only used by systems with a deeper button set than\n"
    "# SNES (e.g. PSX L2/R2 shoulders, L3/R3 stick clicks); harmless if unused.\n"
    "#\n"
    "# Both players default to the same keys. A player whose Input source is\n"
    "# Keyboard reads them; so does player 1 on Gamepad until a pad is\n"
    "# assigned to it, and another Gamepad player without a pad once its keys\n"
    "# differ from player 1's. To play two on one keyboard, rebind one.\n"
    "\n";

class SnesBindings : public testing::Test {
protected:
    void SetUp() override {
        // Made canonical so that paths built from dir match the paths the code puts into messages
        // and returns from snes_keybinds_path.
        dir = std::filesystem::canonical(test_temp_dir("snes_binds")).string();
        config = dir + "/config.ini";
        keybinds = dir + "/keybinds.ini";
        // Sends keybinds.ini to the temp directory; TearDown points it back at the test program's
        // folder.
        snes_keybinds_use_folder(dir.c_str());
        model = make_test_model();
        model->profile = profile_by_id("snes");
    }
    void TearDown() override {
        // Clears any injected replace failure, so a test that stops early cannot make later saves
        // fail.
        platform_replace_file_fail_at(platform_replace_step_none);
        snes_keybinds_use_folder(launcher_test_program_folder().c_str());
        binds_paths_set(nullptr, nullptr);
        // Resets the host's binding table, which keybinds_init fills as a global and which would
        // otherwise carry into the next test.
        keybinds_defaults();
    }
    void load() {
        // The load logs to stdout; capturing and dropping that text keeps the test output quiet.
        testing::internal::CaptureStdout();
        launcher_binds_load(model.get(), config.c_str(), nullptr);
        testing::internal::GetCapturedStdout();
    }
    std::string dir, config, keybinds;
    std::unique_ptr<launcher_model> model;
};

TEST_F(SnesBindings, fresh_keybinds_has_the_launcher_header_and_16_rows) {
    // With no keybinds.ini yet, loading writes it in full and fills the labels from the defaults.
    load();
    EXPECT_EQ(read_test_file(keybinds), launcher_header + player_section(1) + player_section(2));
    // Label indices start with the d-pad, unlike the file rows: index 0 is up, 4 is a (X), and 11
    // is select (Right Shift), with 10 start.
    EXPECT_STREQ(model->key_labels[0][0], "Up");
    EXPECT_STREQ(model->key_labels[0][4], "X");
    EXPECT_STREQ(model->key_labels[1][11], "Right Shift");
    EXPECT_STREQ(model->pad_labels[0][0], "D-Pad Up");
    EXPECT_STREQ(model->pad_labels[0][4], "B");
    EXPECT_STREQ(model->pad_labels[0][10], "Start");
    EXPECT_STREQ(model->pad_labels[0][11], "Back");
    EXPECT_STREQ(model->hotkey_labels[0], "Alt+Return");
}

TEST_F(SnesBindings, host_file_keeps_its_rows_and_far_players_survive_a_save) {
    // The host's own file: 12 rows, its header, a fifth player.
    keybinds_defaults();
    write_test_file(keybinds, "# host file\n[player1]\nup = W\n[player5]\nb = K\n");
    load();
    EXPECT_STREQ(model->key_labels[0][0], "W");
    // The host file has no l2 row, so player 1's index 12 keeps its default Q.
    EXPECT_EQ(snes_keybinds_get(1, 12), SDL_SCANCODE_Q);  // l2 default kept
    binds_set_key_simple(model.get(), 1, 4, SDL_SCANCODE_J);  // A
    EXPECT_STREQ(model->key_labels[0][4], "J");
    const std::string text = read_test_file(keybinds);
    // A rewrite replaces the host header with the launcher's: rfind(..., 0) == 0 means the text
    // begins with it.
    EXPECT_EQ(text.rfind(launcher_header, 0), 0u);
    // Player 5 is kept and written in full: rows the host file lacked come out as None, and its
    // own b = K stays.
    EXPECT_NE(text.find("[player5]\na       = None\nb       = K\n"), std::string::npos) << text;
    // The host reads the launcher's file back: its word and player 5.
    testing::internal::CaptureStdout();
    keybinds_init(dir.c_str());
    testing::internal::GetCapturedStdout();
    // Static, so the key-state array starts all zero; each key is cleared after its check so that
    // the next check sees only one key held.
    static uint8_t state[SDL_NUM_SCANCODES];
    state[SDL_SCANCODE_J] = 1;
    // With a on J, pressing J gives bit 8 for player 1 (256); pressing K, player 5's b, gives bit
    // 0 (1).
    EXPECT_EQ(keybinds_pad_bits(state, 1), 1 << 8);
    state[SDL_SCANCODE_J] = 0;
    state[SDL_SCANCODE_K] = 1;
    EXPECT_EQ(keybinds_pad_bits(state, 5), 1 << 0);
    state[SDL_SCANCODE_K] = 0;
}

// Files an editor saved with a UTF-8 byte-order mark lose no section.
TEST_F(SnesBindings, byte_order_marks_are_read_past) {
    write_test_file(config, "\xEF\xBB\xBF[KeyMap]\nFullscreen = F9\n");
    write_test_file(keybinds, "\xEF\xBB\xBF[player1]\nup = W\n");
    load();
    EXPECT_STREQ(model->key_labels[0][0], "W");
    EXPECT_STREQ(model->hotkey_labels[0], "F9");
}

TEST_F(SnesBindings, unreadable_keybinds_is_never_rewritten) {
    // A directory in place of the file makes it unreadable; the check below shows the setter then
    // leaves it as it is.
    std::filesystem::create_directory(keybinds);
    load();
    binds_set_key_simple(model.get(), 1, 0, SDL_SCANCODE_W);
    EXPECT_TRUE(std::filesystem::is_directory(keybinds));
    EXPECT_STREQ(model->key_labels[0][0], "W");  // memory keeps the change
    // The launcher reports why nothing was saved instead of overwriting a file it could not read.
    EXPECT_EQ(binds_save_problem(model.get()),
              keybinds + " could not be read when the launcher opened, so it is left as it is");
}

// A binding the file cannot take is named with the file and the reason, and
// the game started from this launcher plays with it all the same.
TEST_F(SnesBindings, unsaved_binding_is_reported_and_played) {
    load();
    EXPECT_EQ(binds_save_problem(model.get()), "");
    const std::string before = read_test_file(keybinds);
    // Makes the next replace fail at its first step, so the set below changes memory but not the
    // file.
    platform_replace_file_fail_at(platform_replace_step_create_temp);
    testing::internal::CaptureStderr();
    binds_set_key_simple(model.get(), 1, 4, SDL_SCANCODE_J);  // A
    testing::internal::GetCapturedStderr();
    platform_replace_file_fail_at(platform_replace_step_none);
    EXPECT_STREQ(model->key_labels[0][4], "J");
    // The problem text names the file, the failed step and the system's error text.
    EXPECT_EQ(binds_save_problem(model.get()),
              "cannot create a temporary file for " + keybinds + ": Input/output error");
    EXPECT_EQ(read_test_file(keybinds), before);
    // PLAY: the host's start reads the bindings.
    testing::internal::CaptureStderr();
    // The expectation below needs the failed save's A = J to reach the host's start even though
    // keybinds.ini on disk is unchanged.
    keybinds_init(dir.c_str());
    testing::internal::GetCapturedStderr();
    static uint8_t state[SDL_NUM_SCANCODES];
    state[SDL_SCANCODE_J] = 1;
    EXPECT_EQ(keybinds_pad_bits(state, 1), 1 << 8) << "A is on J, as the launcher showed";
    state[SDL_SCANCODE_J] = 0;
    // The next save that works clears the report.
    testing::internal::CaptureStdout();
    // A later successful save writes the whole set of bindings, so the earlier A = J lands in the
    // file too.
    binds_set_key_simple(model.get(), 1, 5, SDL_SCANCODE_K);  // B
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(binds_save_problem(model.get()), "");
    EXPECT_NE(read_test_file(keybinds).find("a       = J\n"), std::string::npos);
}

// Moves into a folder for one test and back.
struct snes_working_folder {
    std::filesystem::path kept = std::filesystem::current_path();
    explicit snes_working_folder(const std::string& folder) {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    ~snes_working_folder() { std::filesystem::current_path(kept); }
};

// With the program's folder read-only (here a folder under a plain file,
// which not even root can write) the launcher keeps keybinds.ini in the
// working folder, and the game's start reads it from there.
TEST_F(SnesBindings, read_only_program_folder_keeps_bindings_in_the_working_folder) {
    // A plain file where a folder should be: dir/plain_file/program can never be created or
    // written.
    write_test_file(dir + "/plain_file", "");
    const std::string read_only = dir + "/plain_file/program";
    snes_keybinds_use_folder(read_only.c_str());
    const snes_working_folder working(dir + "/work");
    const std::string in_work = dir + "/work/keybinds.ini";
    load();
    // The keybinds path moved to the working folder during load.
    EXPECT_EQ(std::string(snes_keybinds_path()), in_work);
    testing::internal::CaptureStdout();
    binds_set_key_simple(model.get(), 1, 4, SDL_SCANCODE_J);  // A
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(binds_save_problem(model.get()), "");
    EXPECT_NE(read_test_file(in_work).find("a       = J\n"), std::string::npos);
    // Resets the host table, so the J read below can only come from the file in the working
    // folder.
    keybinds_defaults();
    testing::internal::CaptureStdout();
    // Given the unwritable program folder, the host's start still finds the working folder's file
    // and logs exactly that path.
    keybinds_init(read_only.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Loaded " + in_work + "\n");
    EXPECT_EQ(keybinds_get(1, 0), SDL_SCANCODE_J);
}

// Lines under a broken header are read by nobody: the launcher shows what
// the game plays with, and a change lands in a section the game reads.
TEST_F(SnesBindings, broken_headers_are_read_as_the_game_reads_them) {
    // Both headers are broken: one has no closing bracket and one has text after it, so none of
    // the lines after them counts.
    write_test_file(config, "[GamepadMap\nControls = Y, Y\n[KeyMap]x\nFullscreen = F9\n");
    load();
    EXPECT_STREQ(model->pad_labels[0][0], "D-Pad Up");
    EXPECT_STREQ(model->hotkey_labels[0], "Alt+Return");
    // One 48-character entry per layout position; snes_pad_map_get fills player 0's current
    // layout.
    char layout[snes_pad_entries][48];
    snes_pad_map_get(0, layout);
    // Only the second position changes; the first must still read its default DpadUp afterwards.
    std::strcpy(layout[1], "Y");
    ASSERT_EQ(snes_pad_map_write(0, layout), 1);
    snes_pad_map_get(0, layout);
    EXPECT_STREQ(layout[0], "DpadUp");
    EXPECT_STREQ(layout[1], "Y");
    // The broken lines stay first, as written; the new layout is written somewhere the game reads.
    EXPECT_EQ(read_test_file(config).rfind("[GamepadMap\nControls = Y, Y\n", 0), 0u) << "kept as written";
}

TEST_F(SnesBindings, failed_replace_keeps_the_old_file_at_every_step) {
    load();
    const std::string before = read_test_file(keybinds);
    // Walks every replace step from creating the temp file up to, but not including, syncing the
    // folder.
    for (int step = platform_replace_step_create_temp; step < platform_replace_step_sync_folder; step++) {
        if (step == platform_replace_step_backup) continue;  // no backup is kept
        platform_replace_file_fail_at(step);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The key differs on each pass, so each pass makes a real change that tries to save.
        binds_set_key_simple(model.get(), 1, 0, SDL_SCANCODE_1 + step);
        testing::internal::GetCapturedStdout();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("[Keybinds]"), std::string::npos);
        // Whichever step fails, the old file stays byte for byte, and a [Keybinds] message goes to
        // stderr.
        EXPECT_EQ(read_test_file(keybinds), before) << step;
        platform_replace_file_fail_at(platform_replace_step_none);
    }
}

TEST_F(SnesBindings, gamepad_layout_lines_and_captures) {
    // CRLF line endings and a commented-out Controls line: the file must still be read, and the
    // comment is not a binding.
    write_test_file(config, "[Graphics]\r\nScale = 3\r\n[GamepadMap]\r\nControlsP2 = A, B\r\n# Controls = Y\r\n");
    load();
    char entries[12][48];
    // Player 2's layout takes A and B from ControlsP2 and keeps the defaults after them, so
    // position 2 is still DpadLeft.
    snes_pad_map_get(1, entries);
    EXPECT_STREQ(entries[0], "A");
    EXPECT_STREQ(entries[1], "B");
    EXPECT_STREQ(entries[2], "DpadLeft");
    EXPECT_STREQ(model->pad_labels[1][0], "A");
    // Right trigger on input B (label 5, host position 7).
    binds_set_button(model.get(), 1, 5, 2, 5, 1);
    EXPECT_STREQ(model->pad_labels[0][5], "R2");
    // A stick axis and an unknown button are refused.
    EXPECT_EQ(snes_pad_map_set(model.get(), 0, 5, 2, 0, 1), 0);
    EXPECT_EQ(snes_pad_map_set(model.get(), 0, 5, 1, 15, 0), 0);
    EXPECT_EQ(snes_pad_map_set(model.get(), 0, 5, 2, 4, -1), 0);
    const std::string text = read_test_file(config);
    // After the set, the file is rewritten with LF endings, the comment line dropped, and a full
    // player 1 Controls line added, with R2 at position 7 counting from 0.
    EXPECT_EQ(text,
              "[Graphics]\nScale = 3\n[GamepadMap]\nControlsP2 = A, B\n"
              "Controls = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, R2, Y, X, Lb, Rb\n");
    // The host reads the line: R2 (pad button 16) now fires player 1's B.
    pad_bindings_load(config.c_str());
    // The host indexes a pad button as pad times 17 plus button, here pad 0, button 16.
    EXPECT_EQ(pad_binding_lookup(0 * 17 + 16, 1u << 16), 8);
}

TEST_F(SnesBindings, hotkeys_from_keymap_and_set) {
    // The section name matches in any case and may appear twice; [KeyMapExtra] is a different
    // section, so its Turbo line is ignored.
    write_test_file(config,
                    "[keymap]\nReset = None\nPause=  Shift+F2   # comment\n[KeyMapExtra]\nTurbo = Q\n"
                    "[KeyMap]\nrewind = (UNBOUND)\n");
    load();
    // Both None and (UNBOUND), in any case, show as (unbound).
    EXPECT_STREQ(model->hotkey_labels[1], "(unbound)");
    // Spaces around the value and the trailing # comment are trimmed off.
    EXPECT_STREQ(model->hotkey_labels[2], "Shift+F2");
    EXPECT_STREQ(model->hotkey_labels[4], "Tab");
    EXPECT_STREQ(model->hotkey_labels[14], "(unbound)");
    hotkey_set(model.get(), 1, SDLK_r, KMOD_RSHIFT | KMOD_LALT | KMOD_RCTRL);
    // Modifiers are shown in a fixed order, Ctrl, Alt, Shift, whether the left or the right key
    // was held.
    EXPECT_STREQ(model->hotkey_labels[1], "Ctrl+Alt+Shift+R");
    hotkey_set(model.get(), 16, SDLK_o, KMOD_LCTRL);
    key_bindings_load(config.c_str());
    EXPECT_EQ(key_binding_lookup(SDLK_o, KMOD_LCTRL), 80);
    // Key 0 with no modifiers unbinds the hotkey, and the file then records it as None.
    hotkey_set(model.get(), 16, 0, 0);
    EXPECT_STREQ(model->hotkey_labels[16], "(unbound)");
    EXPECT_NE(read_test_file(config).find("OpenLauncher = None\n"), std::string::npos);
}

// Each shortcut and pad line the launcher sets, alone in config.ini, keeps
// the file the program's own.
TEST_F(SnesBindings, every_key_the_launcher_sets_marks_config_ini_as_the_programs) {
    load();
    // Sets every hotkey and both pad layouts, so each line the launcher can write is in
    // config.ini.
    for (int hotkey = 0; hotkey < launcher_hotkeys; hotkey++) hotkey_set(model.get(), hotkey, SDLK_j, 0);
    snes_pad_map_reset(0);
    snes_pad_map_reset(1);
    const config_key_lines lines = config_key_lines_judged(read_test_file(config));
    // One judged line per hotkey plus one Controls line per player.
    EXPECT_EQ(lines.checked, launcher_hotkeys + 2);
    for (const std::string& line : lines.not_own) ADD_FAILURE() << "not the program's: " << line;
}

// Another program's config.ini: its [GamepadMap] and [KeyMap] lines are not
// shown, and a captured button or hotkey does not go into it.
TEST_F(SnesBindings, another_programs_config_ini_is_neither_read_nor_written) {
    const std::string foreign = "[GamepadMap]\nControls = A, B\n[KeyMap]\nPause = Shift+F2\n";
    write_test_file(config, foreign);
    testing::internal::CaptureStdout();
    // The false argument loads config.ini as another program's, so its sections are not shown.
    launcher_binds_load(model.get(), config.c_str(), nullptr, false);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(model->pad_labels[0][0], "D-Pad Up");
    // Pause shows its default and not the file's Shift+F2.
    EXPECT_STREQ(model->hotkey_labels[2], "Shift+P");
    testing::internal::CaptureStderr();
    binds_set_button(model.get(), 1, 5, 2, 5, 1);
    hotkey_set(model.get(), 1, SDLK_r, KMOD_LCTRL);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[pad_binds] Not kept: " + config + " is another program's and is left as it is\n"),
              std::string::npos)
        << err;
    // Both the button and the hotkey are refused, and the file keeps every byte.
    EXPECT_EQ(read_test_file(config), foreign);
}

TEST_F(SnesBindings, controller_profiles) {
    std::strcpy(model->settings.pad_guid[0], "0300aaaa");
    model->settings.input_source[0] = 2;
    // The section uses upper-case hex while the selected pad's GUID is lower case, and the profile
    // must still apply; the deadzone is far above any allowed value.
    write_test_file(config, "[controller.0300AAAA]\nControls = Y, X\nDeadzone = 999999999999\nName = Arcade\n");
    load();
    snes_profile_apply(model.get(), 1);
    // The oversized deadzone is clamped to 100.
    EXPECT_EQ(model->settings.deadzone[0], 100);
    EXPECT_STREQ(model->pad_device_name[0], "Arcade");
    EXPECT_STREQ(model->pad_labels[0][0], "Y");
    // A name with a bracket and newlines must not open a new section in config.ini.
    snes_profile_rename(model.get(), 1, "Evil]\n[GamepadMap]\nControls = A");
    char value[128];
    ASSERT_EQ(snes_profile_get("0300aaaa", "Name", value, sizeof value), 1);
    // The newlines are dropped and the name is stored as one value under the same profile.
    EXPECT_STREQ(value, "Evil][GamepadMap]Controls = A");
    char entries[12][48];
    // Renaming does not touch the layout the profile applied.
    snes_pad_map_get(0, entries);
    EXPECT_STREQ(entries[0], "Y");
    snes_profile_delete(model.get(), 1);
    EXPECT_EQ(snes_profile_get("0300aaaa", "Name", value, sizeof value), 0);
    model->settings.deadzone[0] = 55;
    snes_profile_apply(model.get(), 1);
    // With the profile deleted, apply sets the deadzone back to 10 and leaves the layout alone.
    EXPECT_EQ(model->settings.deadzone[0], 10);
    snes_pad_map_get(0, entries);
    EXPECT_STREQ(entries[0], "Y");  // layout left alone
}

TEST_F(SnesBindings, reset_restores_both_files) {
    load();
    // Changes both a key and a pad button for player 2, so the reset has to restore both files.
    binds_set_key_simple(model.get(), 2, 0, SDL_SCANCODE_W);
    binds_set_button(model.get(), 2, 0, 1, 0, 0);
    binds_reset_player(model.get(), 2);
    EXPECT_STREQ(model->key_labels[1][0], "Up");
    EXPECT_STREQ(model->pad_labels[1][0], "D-Pad Up");
}

TEST(IniSet, injection_gives_one_line_and_reads_back_only_the_intended_key) {
    const std::string path = test_temp_dir("ini_inject") + "/config.ini";
    write_test_file(path, "[Other]\nKeep = 1\n");
    // std::string(..., 12) keeps the embedded NUL, but c_str() stops there, so the value passed is
    // "v\nKeep = 2".
    ASSERT_EQ(ini_set(path.c_str(), "Sec]\n[Other", "Ke=y\r\n", std::string("v\nKeep = 2\0x", 12).c_str()), 1);
    const std::string text = read_test_file(path);
    // Newlines, CR, brackets in the section name and "=" in the key are removed, so the injection
    // gives one [SecOther] section with one Key line, after a blank line; the old Keep = 1 is
    // unchanged.
    EXPECT_EQ(text, "[Other]\nKeep = 1\n\n[SecOther]\nKey = vKeep = 2\n");
}

TEST(BindLabels, key_names_and_device_fallbacks) {
    EXPECT_EQ(key_code_name(0), "(unbound)");
    EXPECT_EQ(key_code_name(SDL_SCANCODE_Z), "Z");
    // Codes past the keyboard range name mouse buttons; 518 is beyond those and shows as unbound.
    EXPECT_EQ(key_code_name(514), "Mouse2");
    EXPECT_EQ(key_code_name(518), "(unbound)");
    EXPECT_EQ(device_display_fallback("abc"), "Controller abc");
    // A long id keeps only its last eight characters after an ellipsis; an empty one gives just
    // "Controller".
    EXPECT_EQ(device_display_fallback("03000000aaaabbbbccccdddd11112222"), "Controller …11112222");
    EXPECT_EQ(device_display_fallback(""), "Controller");
}

}  // namespace
