// Which file each profile's reset, key, alternate key and button change
// touches, and the label it updates.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "host/config/keybinds.h"
#include "launcher/core/launcher_model.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/consoles/gb_keys.h"
#include "launcher/input/consoles/genesis_binds.h"
#include "launcher/input/consoles/n64_input_cfg.h"
#include "launcher/input/consoles/nes_bindings.h"
#include "launcher/input/consoles/psx_keyboard.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/snes/snes_keyboard.h"
#include "launcher/input/store/pad_store.h"
#include "tests/launcher/input/program_folder.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/profile_lookup.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Maps each file name directly in dir, not in subfolders, to its full contents.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = read_test_file(entry.path().string());
    return files;
}

// Lists files in after that are new or whose text differs, comma-joined in std::map (name) order.
// For example, before {a:1} and after {a:1, b:2} gives "b". Files removed since before are not
// reported.
std::string changed(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::string names;
    for (const auto& [name, text] : after) {
        auto it = before.find(name);
        if (it != before.end() && it->second == text) continue;
        if (!names.empty()) names += ",";
        names += name;
    }
    return names;
}

enum class op { reset, key, alt_key, button };

// Each row names a profile, the file used as the keybinds path and an operation on player 1's
// input 4, then the files that operation must change and the label it must leave.
struct dispatch_case {
    const char* profile;
    const char* file;  // the binding file's name given as the keybinds path
    op what;
    const char* changed;  // files changed, comma-separated in name order
    // Selects key_labels, alt_key_labels or pad_labels for the label check.
    int label_kind;       // 0 key, 1 alternate key, 2 pad
    int input;
    const char* label;
};

TEST(DispatchMatrix, profiles_by_operation) {
    const dispatch_case cases[] = {
        {"snes", "keybinds.ini", op::key, "keybinds.ini", 0, 4, "J"},
        {"snes", "keybinds.ini", op::button, "config.ini", 2, 4, "X"},
        {"snes", "keybinds.ini", op::reset, "config.ini,keybinds.ini", 0, 4, "X"},
        {"snes", "keybinds.ini", op::alt_key, "", 1, 4, ""},
        {"gba", "keybinds.ini", op::key, "keybinds.ini", 0, 4, "J"},
        {"gba", "keybinds.ini", op::button, "", 2, 4, ""},
        {"nds", "keybinds.ini", op::key, "keybinds.ini", 0, 4, "J"},
        {"psx", "keybinds.ini", op::key, "keybinds.ini", 0, 4, "J"},
        {"psx", "keybinds.ini", op::alt_key, "keybinds.ini", 1, 4, "Q"},
        {"psx", "keybinds.ini", op::button, "input.ini", 2, 4, "x"},
        {"psx", "keybinds.ini", op::reset, "input.ini", 2, 4, "y"},
        {"n64", "input.cfg", op::key, "input.cfg", 0, 4, "J"},
        {"n64", "input.cfg", op::button, "input.cfg,input.ini", 2, 4, "x"},
        {"n64", "input.cfg", op::reset, "input.cfg,input.ini", 2, 4, "dpup"},
        {"nes", "keybinds.ini", op::key, "keybinds.ini", 0, 4, "J"},
        {"nes", "keybinds.ini", op::button, "", 2, 4, ""},
        {"nes", "keybinds.ini", op::reset, "keybinds.ini", 0, 4, "Z"},
        {"genesis", "settings.ini", op::key, "settings.ini", 0, 4, "J"},
        {"genesis", "settings.ini", op::button, "settings.ini", 2, 4, "x"},
        {"genesis", "settings.ini", op::reset, "settings.ini", 0, 4, "Z"},
        {"gb", "runtime_prefs.ini", op::key, "runtime_prefs.ini", 0, 4, "J"},
        {"gbc", "runtime_prefs.ini", op::alt_key, "runtime_prefs.ini", 1, 4, "Q"},
        {"gb", "runtime_prefs.ini", op::button, "", 2, 4, ""},
        {"gb", "runtime_prefs.ini", op::reset, "runtime_prefs.ini", 0, 4, "Z"},
    };
    for (const dispatch_case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " op " + std::to_string(int(c.what)));
        // Each case starts from a fresh folder with the SNES folder, default keybinds, pad pool
        // and each console's binding cache reset. Player 1 is on a gamepad with guid1.
        const std::string dir = fs::canonical(test_temp_dir("dispatch")).string();
        snes_keybinds_use_folder(dir.c_str());
        keybinds_defaults();
        padstore_pool_reset();
        psx_keybinds_unload();
        n64_cfg_unload();
        nes_keybinds_unload();
        genesis_binds_unload();
        gb_keys_unload();
        auto model = make_test_model();
        model->profile = profile_by_id(c.profile);
        model->settings.input_source[0] = 2;
        std::strcpy(model->settings.pad_guid[0], "guid1");
        // A foreign section written before loading, whose survival is checked at the end.
        write_test_file(dir + "/config.ini", "[Other]\nKeep = 1\n");
        testing::internal::CaptureStdout();
        launcher_binds_load(model.get(), (dir + "/config.ini").c_str(), (dir + "/" + c.file).c_str());
        // A first change so that files written only on change exist.
        binds_set_key_simple(model.get(), 1, 0, SDL_SCANCODE_F1);
        // The first change on input 0 makes files that are written only on change already exist,
        // so the diff shows only the tested operation.
        binds_set_button(model.get(), 1, 0, 1, 11, 0);
        const auto before = snapshot(dir);
        switch (c.what) {
        case op::reset:
            binds_set_key_simple(model.get(), 1, 4, SDL_SCANCODE_J);
            binds_set_button(model.get(), 1, 4, 1, 2, 0);
            break;
        case op::key: binds_set_key_simple(model.get(), 1, 4, SDL_SCANCODE_J); break;
        case op::alt_key: binds_set_key(model.get(), 1, 4, 1, SDL_SCANCODE_Q); break;
        case op::button: binds_set_button(model.get(), 1, 4, 1, 2, 0); break;
        }
        const auto middle = snapshot(dir);
        // A reset case first changes input 4, then compares the reset against that middle
        // snapshot, so only the files the reset itself rewrites are listed.
        if (c.what == op::reset) binds_reset_player(model.get(), 1);
        testing::internal::GetCapturedStdout();
        const auto after = snapshot(dir);
        // An empty expected string means the operation wrote nothing, as for a button change on
        // gba, nes or gb.
        EXPECT_EQ(changed(c.what == op::reset ? middle : before, after), c.changed);
        const char* label = c.label_kind == 0   ? model->key_labels[0][c.input]
                            : c.label_kind == 1 ? model->alt_key_labels[0][c.input]
                                                : model->pad_labels[0][c.input];
        // An empty expected label skips the label check.
        if (c.label[0]) EXPECT_STREQ(label, c.label);
        // Foreign lines of config.ini survive whatever changed.
        EXPECT_EQ(read_test_file(dir + "/config.ini").rfind("[Other]\nKeep = 1\n", 0), 0u);
    }
    // Restores the global folder, keybinds, paths and pad pool changed by the cases.
    snes_keybinds_use_folder(launcher_test_program_folder().c_str());
    keybinds_defaults();
    binds_paths_set(nullptr, nullptr);
    padstore_pool_reset();
}

}  // namespace
