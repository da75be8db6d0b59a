/*
 * Tests the N64 keyboard and pad bindings. launcher_binds_load loads them into the launcher model,
 * and edits go through the binds_* calls. Results are checked both in the model's labels and in
 * the text of input.cfg and input.ini in a temporary folder. n64_cfg_load and n64_cfg_get read
 * single slots back, and n64_cfg_bind_name turns a kind and value into display text. Each test
 * starts and ends with the N64 cache unloaded and the pad store pool reset, so nothing held by one
 * test carries into the next.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/consoles/n64_input_cfg.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/store/pad_layouts.h"
#include "launcher/input/store/pad_store.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/profile_lookup.h"
#include "tests/support/test_paths.h"

namespace {

// Header expected at the top of input.cfg when it is written from scratch; the first-change test
// matches it as the start of the file.
const char cfg_header[] =
    "# Glimmerstone input bindings - managed by the launcher's\n"
    "# per-controller rebinding menu. Format: <dev>.<input>.<idx>=<field>\n"
    "#   dev:   kb (keyboard) | pad (controller, shared by all gamepads)\n"
    "#   field: key:<scancode> | button:<n> | axis+:<n> | axis-:<n> | none\n";

class N64Bindings : public testing::Test {
protected:
    void SetUp() override {
        dir = test_temp_dir("n64_binds");
        path = dir + "/input.cfg";
        // Both caches are cleared before the model is made, so the first load reads this folder's
        // files rather than anything held from an earlier test.
        n64_cfg_unload();
        padstore_pool_reset();
        model = make_test_model();
        model->profile = profile_by_id("n64");
    }
    void TearDown() override {
        n64_cfg_unload();
        padstore_pool_reset();
        // Clears the binds paths that launcher_binds_load set, so a later test does not inherit
        // this temporary folder.
        binds_paths_set(nullptr, nullptr);
    }
    // config.ini is given as lying beside input.cfg in the same temporary folder, and input.ini is
    // expected to appear there too.
    void load() { launcher_binds_load(model.get(), (dir + "/config.ini").c_str(), path.c_str()); }
    // Returns a slot's kind and value as one pair, so a whole read can be compared in a single
    // EXPECT_EQ.
    std::pair<int, int> get(int device, int input, int slot) {
        int kind, value;
        n64_cfg_get(path.c_str(), device, input, slot, &kind, &value);
        return {kind, value};
    }
    std::string dir, path;
    std::unique_ptr<launcher_model> model;
};

TEST_F(N64Bindings, missing_file_is_written_whole_on_the_first_change) {
    load();
    // Loading alone writes input.ini but not input.cfg; the cfg is created only when a binding
    // first changes.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(dir + "/input.ini"));
    EXPECT_STREQ(model->key_labels[0][0], "X");
    EXPECT_STREQ(model->pad_labels[0][2], "lefttrigger+");
    // Key values are SDL scancodes: SDL_SCANCODE_U is 24, so A slot 0 is written as key:24, while
    // the other kb lines keep their defaults (29 is SDL_SCANCODE_Z, 40 is SDL_SCANCODE_RETURN).
    binds_set_key_simple(model.get(), 1, 0, SDL_SCANCODE_U);
    const std::string text = read_test_file(path);
    EXPECT_EQ(text.rfind(std::string(cfg_header) +
                             "kb.A.0=key:24\nkb.B.0=key:29\nkb.Z.0=key:225\nkb.Z.1=key:44\nkb.START.0=key:40\n"
                             "kb.START.1=key:88\nkb.DPAD_UP.0=key:82\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("pad.Z.0=axis+:4\npad.Z.1=axis+:5\n"), std::string::npos);
    EXPECT_NE(text.find("pad.STICK_RIGHT.0=axis+:0\n"), std::string::npos);
    EXPECT_EQ(text.find("pad.A.1"), std::string::npos);
    EXPECT_STREQ(model->key_labels[0][0], "U");
    // Unbinding a key stores key:0.
    binds_set_key_simple(model.get(), 1, 1, 0);
    EXPECT_NE(read_test_file(path).find("kb.B.0=key:0\n"), std::string::npos);
    EXPECT_STREQ(model->key_labels[0][1], "Key 0");
}

TEST_F(N64Bindings, reading_edge_cases) {
    struct read_case {
        const char* line;
        int device, input, slot, kind, value;
    };
    // Each case writes one line after a comment and reads one slot back. A rejected line leaves
    // kb.A slot 0 at its default, key 27 (SDL_SCANCODE_X), which is why so many rows expect 27.
    const read_case cases[] = {
        {"kb.A.0=key:4", 0, 0, 0, 1, 4},
        {"kb.A=key:4", 0, 0, 0, 1, 27},               // one dot
        {"joy.A.0=key:4", 0, 0, 0, 1, 27},            // device
        {"kb.a.0=key:4", 0, 0, 0, 1, 27},             // input is case-sensitive
        {"kb.A.2=key:4", 0, 0, 0, 1, 27},             // slot
        {"kb.A.0=keys:4", 0, 0, 0, 1, 27},            // kind text
        {"kb.A.0=key:99999999999", 0, 0, 0, 1, 27},   // beyond 32 bits
        {"kb.A.0=key:", 0, 0, 0, 1, 27},
        {"kb.A.0=none", 0, 0, 0, 0, -1},
        {"pad.C_UP.0=joyaxis-:7\r", 1, 10, 0, 7, 7},
        {"kb.Z.0=key:4", 0, 2, 1, 0, -1},             // slot 0 clears slot 1
        {"kb.Z.0=key:4\nkb.Z.1=key:5", 0, 2, 1, 1, 5},
        {"kb.Z.1=key:5\nkb.Z.0=key:4", 0, 2, 1, 0, -1},
    };
    // The trailing \r on the C_UP line is stripped, so joyaxis-:7 still yields kind 7, value 7. In
    // the last rows order matters: a slot-0 line clears slot 1, so slot 1 keeps its value only
    // when its line comes after slot 0's.
    for (const read_case& c : cases) {
        write_test_file(path, std::string("# comment\n") + c.line + "\n");
        n64_cfg_load(path.c_str());
        EXPECT_EQ(get(c.device, c.input, c.slot), std::make_pair(c.kind, c.value)) << c.line;
    }
}

// A cleared slot 1 is stored and read back as cleared. A cleared slot 0 of input 3 instead comes
// back after the reload as its default, SDL_SCANCODE_RETURN.
TEST_F(N64Bindings, clearing_slots_survives_a_reload_only_for_slot_1) {
    load();
    n64_cfg_set(path.c_str(), 0, 2, 1, 0, -1);
    n64_cfg_set(path.c_str(), 0, 3, 0, 0, -1);
    n64_cfg_load(path.c_str());
    EXPECT_EQ(get(0, 2, 1), std::make_pair(0, -1));
    EXPECT_EQ(get(0, 3, 0), std::make_pair(1, int(SDL_SCANCODE_RETURN)));
}

// With player 1's source set to the pad whose guid is n64pad, one capture writes input.cfg as
// axis+:5 and input.ini under that guid's mapping section.
TEST_F(N64Bindings, pad_capture_writes_both_files) {
    load();
    model->settings.input_source[0] = 2;
    std::strcpy(model->settings.pad_guid[0], "n64pad");
    binds_set_button(model.get(), 1, 0, 2, 5, 1);
    EXPECT_STREQ(model->pad_labels[0][0], "righttrigger+");
    EXPECT_NE(read_test_file(path).find("pad.A.0=axis+:5\n"), std::string::npos);
    EXPECT_NE(read_test_file(dir + "/input.ini").find("[mapping.n64pad]"), std::string::npos);
    // Resetting the player returns pad A to kind 2, value 0, which is labelled a.
    binds_reset_player(model.get(), 1);
    EXPECT_STREQ(model->pad_labels[0][0], "a");
    EXPECT_EQ(get(1, 0, 0), std::make_pair(2, 0));
    // Profiles: deleting moves the pad's players to the keyboard.
    n64_profile_save(model.get(), 1);
    EXPECT_STREQ(model->pad_device_name[0], "Controller n64pad");
    n64_profile_delete(model.get(), 1);
    EXPECT_EQ(model->settings.input_source[0], 1);
}

// Covers kinds 1 to 7 plus out-of-range kinds. Kinds 0 and 9 both yield the dash, and a value
// outside a kind's table falls back to generic text such as Button or Axis-.
TEST(N64BindName, names) {
    struct name_case {
        int kind, value;
        const char* text;
    };
    const name_case cases[] = {{1, SDL_SCANCODE_Z, "Z"}, {1, 0, "Key 0"},     {2, 9, "LB"},   {2, 20, "Button"},
                               {3, 1, "L-Stick Down"},   {4, 1, "L-Stick Up"}, {4, 9, "Axis-"}, {5, 3, "Btn 3"},
                               {6, 2, "Axis 2+"},        {7, 2, "Axis 2-"},   {0, 0, "—"},    {9, 0, "—"}};
    char text[32];
    for (const name_case& c : cases) {
        n64_cfg_bind_name(c.kind, c.value, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.kind << " " << c.value;
    }
}

}  // namespace
