// Every file the program writes, with its kill soak or the reason it needs
// none: a child writes one of two self-checking contents through the real
// save path over and over, is killed at random moments, and after every kill
// the file holds the old or the new bytes and its own reader takes it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/config/config_read.h"
#include "host/config/config_write.h"
#include "host/config/host_config.h"
#include "host/config/ini_set.h"
#include "host/config/keybinds.h"
#include "launcher/input/consoles/n64_input_cfg.h"
#include "launcher/input/store/pad_layouts.h"
#include "launcher/input/store/pad_store.h"
#include "mods/mod_manager.h"
#include "mods/mod_state_file.h"
#include "persist/state_format.h"
#include "persist/state_slot.h"
#include "persist/thumbnail.h"
#include "tests/persist/state_machine_fixture.h"
#include "tests/support/kill_soak.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// One written file: how it is soaked, or why it has no soak.
struct written_file {
    const char* file;
    std::function<std::string(int rounds)> soak;  // empty: see `reason`
    const char* reason;
};

// The live machine saved at two different moments: the two contents of a
// save-state file.
struct two_states {
    state_machine machine;
    std::vector<uint8_t> state[2];

    bool prepare() {
        if (!machine.load({"lorom", "frame_irq", false})) return false;
        for (int n : {0, 1}) {
            machine.runner.run_frames(3);
            state[n].resize(state_save_buffer(nullptr, 0));
            if (state[n].empty() || state_save_buffer(state[n].data(), state[n].size()) != state[n].size())
                return false;
        }
        return true;
    }
    void become(int n) { state_load_buffer(state[n].data(), state[n].size()); }
};

std::string soak_state_file(int rounds, const std::string& path) {
    two_states states;
    if (!states.prepare()) return "the test cartridge did not load";
    saves_dir_ensure();
    return kill_soak_path(
        rounds, path,
        [&](int n) {
            states.become(n);
            state_write_file(path.c_str());
        },
        [&] { return state_load_file(path.c_str()); });
}

std::string soak_state_slot(int rounds, int slot) {
    two_states states;
    if (!states.prepare()) return "the test cartridge did not load";
    char path[128];
    state_slot_path(slot, path, sizeof path);
    return kill_soak_path(
        rounds, path,
        [&](int n) {
            states.become(n);
            state_slot_io(1, slot);
        },
        [&] { return state_load_file(path); });
}

// Thumbnails are best effort by design (written in place, no replacement):
// a kill may tear one, and then its reader must refuse it rather than show
// a broken picture.
std::string soak_thumbnail(int rounds) {
    const std::vector<uint32_t> thumb[2] = {std::vector<uint32_t>(thumb_pixels, 0xFF102030u),
                                            std::vector<uint32_t>(thumb_pixels, 0xFF405060u)};
    fs::create_directories("saves");
    const char* path = "saves/save1.thumb";
    std::vector<uint32_t> back(thumb_pixels);
    int next = 0;
    return kill_soak(
        rounds,
        [&] {
            thumbnail_write(path, thumb[next].data());
            next ^= 1;
        },
        [&]() -> std::string {
            const bool accepted = thumbnail_read(path, back.data());
            const bool whole = back == thumb[0] || back == thumb[1];
            if (accepted && !whole) return "a torn thumbnail was accepted";
            if (accepted && fs::file_size(path) != static_cast<uintmax_t>(thumb_file_size))
                return "a thumbnail of the wrong size was accepted";
            return "";
        });
}

std::string soak_config_ini(int rounds) {
    config_set_defaults();
    return kill_soak_path(
        rounds, "config.ini",
        [](int n) {
            g_config.volume = n == 0 ? 25 : 75;
            WriteConfigFile(nullptr);
        },
        [] { return config_parse_file("config.ini", 0) == 1; });
}

std::string soak_keybinds(int rounds) {
    // The second content: player 1's A moved to K.
    std::FILE* other = std::fopen("other.ini", "wb");
    if (other == nullptr) return "cannot write the other bindings";
    std::fputs("[player1]\nA = K\n", other);
    std::fclose(other);
    return kill_soak_path(
        rounds, "keybinds.ini",
        [](int n) {
            keybinds_defaults();
            if (n == 1) keybinds_read("other.ini");
            keybinds_write("keybinds.ini");
        },
        [] { return keybinds_read("keybinds.ini") == 1; });
}

std::string soak_launcher_keybinds(int rounds) {
    return kill_soak_path(
        rounds, "keybinds.ini",
        [](int n) {
            keybinds_defaults();
            if (n == 1) keybinds_set(1, 12, 0);  // l2 unbound
            keybinds_write_form("keybinds.ini", keybinds_form_launcher);
        },
        [] { return keybinds_read("keybinds.ini") == 1; });
}

std::string soak_binding_files(int rounds) {
    std::FILE* foreign = std::fopen("input.ini", "wb");
    if (foreign == nullptr) return "cannot write input.ini";
    std::fputs("[controller]\nenabled = true\n", foreign);
    std::fclose(foreign);
    padstore_pool_reset();
    std::string failure = kill_soak_path(
        rounds, "input.ini", [](int n) { psx_map_set_binding("input.ini", "guid1", 6, 1, n, 0); },
        [] {
            padstore_pool_reset();
            return psx_map_count("input.ini") == 1;
        });
    if (!failure.empty()) return "input.ini: " + failure;
    n64_cfg_unload();
    failure = kill_soak_path(
        rounds, "input.cfg", [](int n) { n64_cfg_set("input.cfg", 0, 0, 0, 1, n == 0 ? 27 : 14); },
        [] {
            n64_cfg_unload();
            int kind = 0, value = 0;
            n64_cfg_get("input.cfg", 0, 0, 0, &kind, &value);
            return kind == 1 && (value == 27 || value == 14);
        });
    return failure.empty() ? "" : "input.cfg: " + failure;
}

std::string soak_ini_set(int rounds) {
    config_set_defaults();
    WriteConfigFile(nullptr);
    return kill_soak_path(
        rounds, "config.ini",
        [](int n) { ini_set("config.ini", "GamepadMap", "Controls", n == 0 ? "A, B" : "B, A"); },
        [] { return config_parse_file("config.ini", 0) == 1; });
}

std::string soak_mod_state(int rounds) {
    mod_manager manager;
    manager.mods_dir = fs::current_path() / "mods";
    fs::create_directories(manager.mods_dir);
    const std::string file = (manager.mods_dir / "state.toml").string();
    return kill_soak_path(
        rounds, file,
        [&](int n) {
            manager.selections.clear();
            mod_feature_state& feature = manager.selections["alpha"].features["hud"];
            feature.enabled = n == 1;
            feature.explicit_choice = true;
            feature.options["label"] = n == 1 ? "second" : "first";
            std::string error;
            write_mod_state(manager, &error);
        },
        [&] {
            mod_manager back;
            back.mods_dir = manager.mods_dir;
            std::string error;
            return read_mod_state(back, &error) && back.selections.size() == 1;
        });
}

const char* const not_yet = "its writer is not built yet; the soak comes with it";

std::vector<written_file> written_files() {
    return {
        {"saves/save.srm (battery RAM)", nullptr, "soaked in the battery-file tests (persist)"},
        {"saves/save1.sav (slot 1)", [](int r) { return soak_state_slot(r, 1); }, nullptr},
        {"saves/save2.sav ... save10.sav", [](int r) {
             for (int slot = 2; slot <= 10; slot++) {
                 const std::string failure = soak_state_slot(std::max(r / 10, 10), slot);
                 if (!failure.empty()) return "slot " + std::to_string(slot) + ": " + failure;
             }
             return std::string();
         }, nullptr},
        {"saves/quick.sav (quick slot)", [](int r) { return soak_state_slot(r, state_quick_slot); }, nullptr},
        {"saves/resume.sav", [](int r) { return soak_state_file(r, "saves/resume.sav"); }, nullptr},
        {"saves/save1.thumb (best effort: torn ones refused)", soak_thumbnail, nullptr},
        {"config.ini", soak_config_ini, nullptr},
        {"keybinds.ini (host writer)", soak_keybinds, nullptr},
        {"mods/state.toml", soak_mod_state, nullptr},
        {"keybinds.ini (launcher writer)", soak_launcher_keybinds, nullptr},
        {"input.ini and the other binding files", soak_binding_files, nullptr},
        {"config.ini through ini_set", soak_ini_set, nullptr},
        {"launcher-window.ini", nullptr, not_yet},
        {"last-selection files", nullptr, not_yet},
        {"launcher status files", nullptr, not_yet},
        {"network settings file", nullptr, not_yet},
        {"moderation.ini", nullptr, not_yet},
        {"blank memory card", nullptr, not_yet},
        {"password record in a save file", nullptr, not_yet},
        {"installed mod package", nullptr, not_yet},
        {"coverage checkpoint manifest", nullptr, not_yet},
        {"crash reports", nullptr, "new files written once under a fresh name"},
        {"state and frame dumps, screenshots", nullptr, "new files written once under a fresh name"},
        {"coverage journal", nullptr, "appended line by line; a torn last line is skipped by its reader"},
        {"logs (rebuild log, write log)", nullptr, "appended, never replaced"},
    };
}

class SavePathSoak : public testing::TestWithParam<size_t> {
protected:
    fs::path previous = fs::current_path();
    std::string folder = test_temp_dir("soak");
    void SetUp() override { fs::current_path(folder); }
    void TearDown() override {
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

TEST_P(SavePathSoak, KilledAtAnyMomentTheFileIsOldOrNewAndReadable) {
    const written_file row = written_files()[GetParam()];
    if (!row.soak) {
        ASSERT_NE(row.reason, nullptr);
        GTEST_SKIP() << row.file << ": " << row.reason;
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string failure = row.soak(kill_soak_rounds(200));
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(failure, "") << row.file;
}

std::string row_name(const testing::TestParamInfo<size_t>& info) {
    std::string name;
    for (char c : std::string(written_files()[info.param].file))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryWrittenFile, SavePathSoak, testing::Range<size_t>(0, written_files().size()),
                         row_name);

}  // namespace
