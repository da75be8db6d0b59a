// Every file the program writes, with its kill soak or the reason it needs
// none: a child writes one of two self-checking contents through the real
// save path over and over, is killed at random moments, and after every kill
// the file holds the old or the new bytes and its own reader takes it.
#include <gtest/gtest.h>

#include <unistd.h>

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
#include "diagnostics/coverage/coverage_capture.h"
#include "diagnostics/coverage/coverage_session.h"
#include "diagnostics/crash/post_mortem.h"
#include "host/rom/rom_select.h"
#include "launcher/core/files/last_selection.h"
#include "launcher/core/files/status_file.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/media/memcard_image.h"
#include "launcher/core/saves/game_password.h"
#include "launcher/input/consoles/n64_input_cfg.h"
#include "launcher/input/store/pad_layouts.h"
#include "launcher/input/store/pad_store.h"
#include "launcher/netplay/files/moderation.h"
#include "launcher/netplay/files/netplay_settings_file.h"
#include "launcher/shell/window/window_size_file.h"
#include "mods/install/mod_install.h"
#include "mods/catalog/mod_manager.h"
#include "mods/install/mod_state_file.h"
#include "persist/states/state_format.h"
#include "persist/states/state_slot.h"
#include "persist/states/thumbnail.h"
#include "platform/env.h"
#include "tests/launcher/model_fixture.h"
#include "tests/persist/state_machine_fixture.h"
#include "tests/support/crash_report_check.h"
#include "tests/support/json_check.h"
#include "tests/support/kill_soak.h"
#include "tests/support/test_paths.h"
#include "tests/support/zip_builder.h"

namespace {

namespace fs = std::filesystem;

// One written file: how it is soaked, or why it has no soak.
struct written_file {
    // Describes the written file. row_name turns it into the test name, and the test prints it on
    // a failure or a skip.
    const char* file;
    // When set, runs the soak for the given number of rounds and returns an empty string on
    // success, or else a message saying what went wrong.
    std::function<std::string(int rounds)> soak;  // empty: see `reason`
    // Used only when soak is empty. The test asserts it is not null and prints it with the skip.
    const char* reason;
};

// The live machine saved at two different moments: the two contents of a
// save-state file.
struct two_states {
    // The fixture machine that runs the test cartridge; its live state is what gets saved.
    state_machine machine;
    // The two serialized states, taken at different moments.
    std::vector<uint8_t> state[2];

    // Returns false if the cartridge does not load or a save comes out empty or short; callers
    // report that as a failure.
    bool prepare() {
        if (!machine.load({"lorom", "frame_irq", false})) return false;
        for (int n : {0, 1}) {
            // Three frames run before each save, so state 0 is taken three frames in and state 1
            // six frames in.
            machine.runner.run_frames(3);
            // A call with a null buffer and zero size yields the size a save needs; the buffer is
            // sized to it before the real save.
            state[n].resize(state_save_buffer(nullptr, 0));
            if (state[n].empty() || state_save_buffer(state[n].data(), state[n].size()) != state[n].size())
                return false;
        }
        return true;
    }
    // Loads buffer n (0 or 1) into the live machine, so the next save writes that content. The
    // loader's result is not checked.
    void become(int n) { state_load_buffer(state[n].data(), state[n].size()); }
};

// Prepares the two states, then soaks the given path: each child loads state 0 or 1 into the
// machine and saves it with state_write_file. After each kill, state_load_file must take the file.
// An empty return means every round passed.
std::string soak_state_file(int rounds, const std::string& path) {
    two_states states;
    if (!states.prepare()) return "the test cartridge did not load";
    // Makes sure the saves folder exists before any child writes into it.
    saves_dir_ensure();
    return kill_soak_path(
        rounds, path,
        [&](int n) {
            states.become(n);
            state_write_file(path.c_str());
        },
        [&] { return state_load_file(path.c_str()); });
}

// Works like soak_state_file, but the write goes through the numbered-slot writer, state_slot_io
// with 1 as its first argument. The reader checks the path state_slot_path gives for the same
// slot, so writer and reader meet at one file.
std::string soak_state_slot(int rounds, int slot) {
    two_states states;
    if (!states.prepare()) return "the test cartridge did not load";
    // The slot's path is built into this 128-byte buffer.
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
    // Both thumbnails are a single solid colour, and the colours differ. A thumbnail mixing bytes
    // of both therefore equals neither.
    const std::vector<uint32_t> thumb[2] = {std::vector<uint32_t>(thumb_pixels, 0xFF102030u),
                                            std::vector<uint32_t>(thumb_pixels, 0xFF405060u)};
    // Thumbnail files live under saves, which must exist first.
    fs::create_directories("saves");
    const char* path = "saves/save1.thumb";
    std::vector<uint32_t> back(thumb_pixels);
    // Each write alternates between the two thumbnails, so consecutive writes always change the
    // bytes.
    int next = 0;
    return kill_soak(
        rounds,
        [&] {
            thumbnail_write(path, thumb[next].data());
            next ^= 1;
        },
        [&]() -> std::string {
            // The reader may refuse a file; a refusal passes, because thumbnails are allowed to be
            // lost.
            const bool accepted = thumbnail_read(path, back.data());
            const bool whole = back == thumb[0] || back == thumb[1];
            if (accepted && !whole) return "a torn thumbnail was accepted";
            // An accepted thumbnail must also have exactly the file size a thumbnail takes, so
            // trailing bytes left in place by a shorter write are caught.
            if (accepted && fs::file_size(path) != static_cast<uintmax_t>(thumb_file_size))
                return "a thumbnail of the wrong size was accepted";
            return "";
        });
}

// The two contents differ only in volume, 25 or 75. The reader must parse the file fully, which is
// a return of 1.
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

// Content 0 is the default bindings. Content 1 is the defaults plus other.ini read on top. Both
// are written by the host writer and must be read back by the host reader.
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

// The launcher writes keybinds.ini in its own form, and the host reader must still take every
// surviving file.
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

// Soaks two binding files one after the other. The first failure is returned, prefixed with the
// file's name.
std::string soak_binding_files(int rounds) {
    std::FILE* foreign = std::fopen("input.ini", "wb");
    if (foreign == nullptr) return "cannot write input.ini";
    // input.ini starts with a section that the binding writer did not create, so every rewrite has
    // to carry foreign lines along.
    std::fputs("[controller]\nenabled = true\n", foreign);
    std::fclose(foreign);
    // The pool is reset here and before each check, so every check starts from an empty pool.
    padstore_pool_reset();
    std::string failure = kill_soak_path(
        rounds, "input.ini", [](int n) { psx_map_set_binding("input.ini", "guid1", 6, 1, n, 0); },
        [] {
            padstore_pool_reset();
            return psx_map_count("input.ini") == 1;
        });
    if (!failure.empty()) return "input.ini: " + failure;
    // The cached input.cfg is dropped before the soak and before each check, so each check reads
    // the file itself.
    n64_cfg_unload();
    failure = kill_soak_path(
        rounds, "input.cfg", [](int n) { n64_cfg_set("input.cfg", 0, 0, 0, 1, n == 0 ? 27 : 14); },
        [] {
            n64_cfg_unload();
            int kind = 0, value = 0;
            n64_cfg_get("input.cfg", 0, 0, 0, &kind, &value);
            // The stored entry must be kind 1 with one of the two written values; for example, a
            // torn file that lost the value fails here.
            return kind == 1 && (value == 27 || value == 14);
        });
    return failure.empty() ? "" : "input.cfg: " + failure;
}

// One mod selection is written whose enabled flag and label differ by content. The check reads it
// into a separate manager and expects exactly one selection.
std::string soak_mod_state(int rounds) {
    mod_manager manager;
    // The mods folder sits inside the soak's working folder, which the fixture deletes afterwards.
    manager.mods_dir = fs::current_path() / "mods";
    fs::create_directories(manager.mods_dir);
    const std::string file = (manager.mods_dir / "state.toml").string();
    return kill_soak_path(
        rounds, file,
        [&](int n) {
            // The selections are cleared first, so each write holds only the one selection.
            manager.selections.clear();
            mod_feature_state& feature = manager.selections["alpha"].features["hud"];
            feature.enabled = n == 1;
            feature.explicit_choice = true;
            feature.options["label"] = n == 1 ? "second" : "first";
            std::string error;
            write_mod_state(manager, &error);
        },
        [&] {
            // A fresh manager is used, so nothing the writer's manager holds can make the check
            // pass.
            mod_manager back;
            back.mods_dir = manager.mods_dir;
            std::string error;
            return read_mod_state(back, &error) && back.selections.size() == 1;
        });
}

std::string soak_ini_set(int rounds) {
    // Lines of other programs and the player's comments around the key.
    std::FILE* file = std::fopen("config.ini", "wb");
    if (file == nullptr) return "cannot write config.ini";
    std::fputs("; the player's notes\n[General]\nAutosave = 1\n[Sound]\nVolume = 50 ; loud\n[Other]\nkey = x\n", file);
    std::fclose(file);
    return kill_soak_path(
        rounds, "config.ini", [](int n) { ini_set("config.ini", "Sound", "Volume", n == 0 ? "25" : "75"); },
        [] {
            // Defaults are restored before each parse, so values from an earlier check do not
            // carry over.
            config_set_defaults();
            return config_parse_file("config.ini", 0) == 1 && (g_config.volume == 25 || g_config.volume == 75) &&
                   read_test_file("config.ini").find("[Other]\nkey = x\n") != std::string::npos;
        });
}

// The width and height must come from the same write. For example, 1280 with 540 is a torn mix and
// fails.
std::string soak_window_size(int rounds) {
    return kill_soak_path(
        rounds, "launcher-window.ini",
        [](int n) { window_size_write("launcher-window.ini", n == 0 ? 1280 : 960, n == 0 ? 720 : 540); },
        [] {
            int width = 0, height = 0;
            return window_size_read("launcher-window.ini", &width, &height) &&
                   (width == 1280 ? height == 720 : width == 960 && height == 540);
        });
}

// rom.cfg, disc.cfg and bios.cfg share one writer; rom.cfg is read by both
// the host and the launcher.
std::string soak_last_selection(int rounds) {
    // Creates the two game files that the selections name.
    for (const char* game : {"first.sfc", "second.sfc"}) write_test_file(game, "game");
    // Points the host's rom.cfg reader and the executable folder at the soak folder. Both are
    // reset once the soak returns, whether or not it passed.
    romcfg_set_path_override("rom.cfg");
    exe_dir_override(fs::current_path().c_str());
    const std::string failure = kill_soak_path(
        rounds, "rom.cfg", [](int n) { cfg_write_path(nullptr, "rom.cfg", n == 0 ? "first.sfc" : "second.sfc"); },
        [] {
            char host[64], launcher[64];
            // The host reader and the launcher reader must both take the file and agree on the
            // path.
            return romcfg_read(host, sizeof host) == 1 && cfg_read_path("rom.cfg", launcher, sizeof launcher) == 1 &&
                   std::string(host) == launcher;
        });
    exe_dir_override(nullptr);
    romcfg_set_path_override(nullptr);
    return failure;
}

std::string soak_status_file(int rounds) {
    // Content 0 is an ok status with no message. Content 1 is a failure whose message holds
    // quotes, so the writer's quoting is exercised too. The check needs valid JSON with an ok key.
    return kill_soak_path(
        rounds, "job.status", [](int n) { write_status_file("job", n == 0, n == 0 ? nullptr : "disk \"full\""); },
        [] {
            json_value value;
            std::string error;
            return json_parse(read_test_file("job.status"), &value, &error) && value.find("ok") != nullptr;
        });
}

std::string soak_password(int rounds) {
    // A save file with the game's own bytes around the record.
    std::string save(2048, '\0');
    for (size_t i = 0; i < save.size(); i++) save[i] = char(i * 7);
    write_test_file("game.srm", save);
    auto model = make_test_model();
    // The password record sits at offset 64 of this save.
    model->password_save_path = "game.srm";
    model->password_save_size = 2048;
    model->password_offset = 64;
    launcher_model* m = model.get();
    return kill_soak_path(
        rounds, "game.srm", [m](int n) { launcher_password_set(m, n == 0 ? "1111-2222-3333" : "8765-4321-8765"); },
        [m, save] {
            launcher_password_load(m);
            const std::string now = read_test_file("game.srm");
            // Bytes 0 to 63 and from 86 to the end must equal the original, so a write may change
            // only bytes 64 to 85. The size must stay 2048.
            const bool game_bytes_kept = now.size() == save.size() && now.compare(0, 64, save, 0, 64) == 0 &&
                                         now.compare(86, std::string::npos, save, 86, std::string::npos) == 0;
            // The loaded password must be one of the two written ones.
            return game_bytes_kept && (std::string(m->password_text) == "1111-2222-3333" ||
                                       std::string(m->password_text) == "8765-4321-8765");
        });
}

std::string soak_network_settings(int rounds) {
    auto model = make_test_model();
    launcher_model* m = model.get();
    return kill_soak_path(
        rounds, netplay_settings_path,
        [m](int n) {
            netplay_page_state& page = m->netplay_page;
            std::snprintf(page.lobby_url_edit, sizeof page.lobby_url_edit, "%s",
                          n == 0 ? "https://lobby.example/a" : "https://lobby.example/b");
            std::snprintf(page.advertised_ip, sizeof page.advertised_ip, "%s", n == 0 ? "10.0.0.2" : "192.168.1.9");
            std::snprintf(page.preferred_port, sizeof page.preferred_port, "%s", n == 0 ? "7777" : "7800");
            netplay_settings_write(m);
        },
        [] {
            // The settings are read into a fresh model so the writer's model cannot satisfy the
            // check.
            auto back = make_test_model();
            netplay_settings_read(back.get());
            const netplay_page_state& page = back->netplay_page;
            const std::string url = page.lobby_url_edit, ip = page.preferred_ip, port = page.preferred_port;
            // The IP and the port must belong to the same content as the URL, and any other URL
            // fails.
            return url == "https://lobby.example/a" ? ip == "10.0.0.2" && port == "7777"
                                                    : url == "https://lobby.example/b" && ip == "192.168.1.9" &&
                                                          port == "7800";
        });
}

std::string soak_moderation(int rounds) {
    // peer-1 is set once before the soak and is never touched again. The soak rewrites only
    // peer-2, as kind 1 or kind 2.
    moderation_load(".");
    moderation_set("peer-1", "Friend", 1);
    const std::string failure = kill_soak_path(
        rounds, "moderation.ini", [](int n) { moderation_set("peer-2", "Pest", n == 0 ? 1 : 2); },
        [] {
            moderation_load(".");
            const moderation_entry* entry = moderation_find("peer-1");
            // Every rewrite must keep the untouched entry with its name and kind, and must hold
            // exactly two entries.
            return moderation_count() == 2 && entry != nullptr && std::string(entry->display_name) == "Friend" &&
                   moderation_kind("peer-1") == 1 &&
                   (moderation_kind("peer-2") == 1 || moderation_kind("peer-2") == 2);
        });
    // Reloads the list after the soak so the in-memory list matches what is on disk.
    moderation_load(".");
    return failure;
}

// Returns the sorted file names in a folder. A missing or unreadable folder gives an empty list
// because errors are ignored. Sorting lets callers compare lists as vectors.
std::vector<fs::path> folder_names(const fs::path& folder) {
    std::vector<fs::path> names;
    std::error_code ignored;
    for (auto it = fs::directory_iterator(folder, ignored); it != fs::directory_iterator(); it.increment(ignored))
        names.push_back(it->path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A new card is published whole or not at all, and an existing one is never
// replaced: the child removes the card and creates it again.
std::string soak_memcard(int rounds) {
    // The expected bytes of a blank card, formatted in memory.
    std::vector<uint8_t> image(memcard_image_size);
    memcard_format(image.data());
    const std::string blank(image.begin(), image.end());
    fs::create_directories("cards");
    const std::string failure = kill_soak(
        rounds,
        [] {
            std::remove("cards/card1.mcd");
            memcard_create_blank("cards/card1.mcd");
        },
        [&blank]() -> std::string {
            std::string now;
            // An absent card passes. A card that is present must equal the blank image byte for
            // byte.
            if (!fs::exists("cards/card1.mcd")) return "";
            if (!read_file_bytes("cards/card1.mcd", &now) || now != blank) return "a card that is not whole";
            return "";
        });
    if (!failure.empty()) return failure;
    // Age what the killed creations left, as if the player came back later.
    std::error_code ignored;
    // Backdates everything in the cards folder by five minutes.
    for (const fs::path& name : folder_names("cards"))
        fs::last_write_time("cards" / name, fs::file_time_type::clock::now() - std::chrono::minutes(5), ignored);
    std::remove("cards/card1.mcd");
    if (memcard_create_blank("cards/card1.mcd") != 0) return "no card after the soak";
    // After one more creation, the folder may hold only the card itself, so creation must remove
    // the leftovers it has just aged.
    if (folder_names("cards").size() > 1) return "temporaries of killed creations stay beside the card";
    return "";
}

// A package version's two files (manifest.toml, data/level.bin) and its archive.
std::vector<std::string> package_files(const std::string& version) {
    // The manifest embeds the version. level.bin is 4000 copies of one letter picked by the
    // version's length modulo 26; for example, "2.0" has length 3 and gives 'd'.
    return {"format_version = 1\nid = \"pkg\"\nversion = \"" + version +
                "\"\nname = \"N\"\n[[target]]\ngame_id = \"g\"\nrom_sha256 = \"" + std::string(64, 'b') +
                "\"\n[[feature]]\nid = \"f\"\nname = \"F\"\n",
            std::string(4000, char('a' + version.size() % 26))};
}

// Zips the two files, both deflated, under their package paths, and returns the archive as a
// string of bytes.
std::string package_archive(const std::string& version) {
    const std::vector<std::string> files = package_files(version);
    zip_build_archive zip;
    zip.entries = {zip_deflated("manifest.toml", files[0]), zip_deflated("data/level.bin", files[1])};
    const std::vector<uint8_t> bytes = build_zip(zip);
    return std::string(bytes.begin(), bytes.end());
}

// An installed package is whole or absent: the child installs new versions
// one after another; after every kill each version folder holds exactly its
// archive's files.
std::string soak_mod_package(int rounds) {
    const fs::path mods = fs::current_path() / "mods";
    fs::create_directories(mods);
    // The folder's name is the version. It must hold exactly manifest.toml and data, with contents
    // matching that version, and data must hold only level.bin.
    const auto whole = [](const fs::path& folder) {
        const std::vector<std::string> files = package_files(folder.filename().string());
        std::string manifest, level;
        return folder_names(folder).size() == 2 && read_file_bytes((folder / "manifest.toml").string(), &manifest) &&
               manifest == files[0] && read_file_bytes((folder / "data/level.bin").string(), &level) &&
               level == files[1] && folder_names(folder / "data").size() == 1;
    };
    const auto install_next = [&mods] {
        // The process id plus a per-process counter make each version name, and each archive name,
        // unique to the process writing it.
        static int next = 0;
        const std::string version = "1." + std::to_string(getpid()) + "." + std::to_string(next++);
        const fs::path archive = mods.parent_path() / ("pack-" + std::to_string(getpid()) + ".rededed");
        write_test_file(archive.string(), package_archive(version));
        std::string id, installed, error;
        return install_mod_archive(mods.string(), archive.string(), &id, &installed, &error, false);
    };
    // Children live up to four times the slowest of three installs (sanitizer
    // builds install slowly, and a busy machine's flushes vary), so kills land
    // in every step, the rename too.
    int64_t slowest = 0;
    // The three timed installs also leave three installed versions before the soak starts.
    for (int i = 0; i < 3; i++) {
        const auto started = std::chrono::steady_clock::now();
        if (!install_next()) return "the package does not install";
        const auto took = std::chrono::steady_clock::now() - started;
        slowest = std::max<int64_t>(slowest, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    }
    // Four times the slowest install, kept between 4 ms and 1 s. For example, a slowest install of
    // 2500 µs gives 10000 µs, and one of 500 µs gives 2000, raised to 4000.
    const unsigned longest_us = unsigned(std::clamp<int64_t>(4 * slowest, 4000, 1000000));
    const std::string failure = kill_soak(
        rounds, [&install_next] { install_next(); },
        [&]() -> std::string {
            // Every version folder present after a kill must be whole.
            for (const fs::path& version : folder_names(mods / "packages" / "pkg"))
                if (!whole(mods / "packages" / "pkg" / version)) return version.string() + " is not whole";
            return "";
        },
        longest_us);
    if (!failure.empty()) return failure;
    // Three versions come from the timing installs, so fewer than four means no child finished an
    // install.
    if (folder_names(mods / "packages" / "pkg").size() < 4) return "no killed child completed an install";
    // Age what the killed installs left, as if the player came back later;
    // the next install clears it.
    std::error_code ignored;
    for (const fs::path& name : folder_names(mods))
        fs::last_write_time(mods / name, fs::file_time_type::clock::now() - std::chrono::minutes(5), ignored);
    write_test_file("last.rededed", package_archive("2.0"));
    std::string id, installed, error;
    if (!install_mod_archive(mods.string(), "last.rededed", &id, &installed, &error, false)) return error;
    // After the aged leftovers and one more install, mods may hold only the packages folder.
    if (folder_names(mods) != std::vector<fs::path>{"packages"}) return "staging folders of killed installs stay";
    return "";
}

// Each checkpoint carries a new sequence number, so no two are the same
// bytes: after every kill the manifest must be a whole checkpoint.
std::string soak_coverage_checkpoint(int rounds) {
    // Points coverage output at the soak folder, resets capture state, and records 200 outcomes.
    // The first checkpoint is then written by the parent itself, so a manifest exists before any
    // kill.
    platform_setenv("OSTREL_COVERAGE_DIR", fs::current_path().c_str());
    tier2_switch_reset();
    tier2_capture_reset();
    tier2_set_launch(0, -1, 1);
    tier2_begin_session("00ff", "bridge", "pd01", "lorom");
    for (uint32_t site = 0; site < 200; site++)
        tier2_record_outcome(0x008000 + site, 0x009000 + site, 3, tier2_call_gap, tier2_observed);
    tier2_checkpoint("soak");
    const std::string manifest = tier2_manifest_path();
    // Passes only if the manifest parses as JSON and its checkpoint_complete flag is set.
    const auto complete = [&manifest]() -> std::string {
        json_value value;
        std::string error;
        if (!json_parse(read_test_file(manifest), &value, &error)) return "the manifest is torn: " + error;
        const json_value* done = value.find("checkpoint_complete");
        return done != nullptr && done->flag ? "" : "the manifest is not a complete checkpoint";
    };
    // An empty manifest path means nothing was written, and the soak does not run.
    std::string failure = manifest.empty() ? "no manifest was written" : complete();
    if (failure.empty()) failure = kill_soak(rounds, [] { tier2_checkpoint("soak"); }, complete);
    // One temporary name at most: a killed checkpoint's is overwritten by the next.
    if (failure.empty() && folder_names(fs::path(manifest).parent_path()).size() > 3)
        failure = "temporaries of killed checkpoints pile up";
    // Resets capture state and unsets the coverage folder so later tests start clean.
    tier2_capture_reset();
    tier2_switch_reset();
    platform_setenv("OSTREL_COVERAGE_DIR", nullptr);
    return failure;
}

// The run report of each orderly exit: after every kill the report is a
// whole one, the last written or the one before. The new files of killed
// writes, once old, go at the next run's start.
std::string soak_run_report(int rounds) {
    // The report must parse, and its keys must equal the expected set for
    // crash_report_expected_keys(false).
    const auto whole = []() -> std::string {
        json_value report;
        std::string error;
        if (!crash_report_read(post_mortem_report, &report, &error)) return "the report is torn: " + error;
        return report.keys() == crash_report_expected_keys(false) ? "" : "the report lacks sections";
    };
    // The parent writes one report first, so there is a whole report before any kill.
    post_mortem("atexit", nullptr);
    std::string failure = whole();
    const fs::path folder = fs::current_path();
    // The folder's names with no leftovers, taken before the soak, so leftovers can be told apart
    // afterwards.
    const std::vector<fs::path> settled = kill_soak_names(folder);
    // The last argument, 20000, is passed in the same position as longest_us in the package soak.
    if (failure.empty()) failure = kill_soak(rounds, [] { post_mortem("atexit", nullptr); }, whole, 20000);
    if (!failure.empty()) return failure;
    // Ages the leftovers of killed writes. The stale-file cleanup and one more orderly write must
    // then leave exactly the names recorded before the soak.
    kill_soak_age_leftovers(folder, settled);
    post_mortem_clear_stale();
    post_mortem("atexit", nullptr);
    if (kill_soak_names(folder) != settled) return "temporaries of killed writes stay beside the report";
    return whole();
}

// One row per written file; a row's index is its test parameter. Each row has a soak, or no soak
// and a reason.
std::vector<written_file> written_files() {
    return {
        {"saves/save.srm, its owner record and saves/save-<image>.srm (battery RAM)", nullptr,
         "soaked in the battery-file tests (persist)"},
        {"saves/save1.sav (slot 1)", [](int r) { return soak_state_slot(r, 1); }, nullptr},
        {"saves/save2.sav ... save10.sav", [](int r) {
             for (int slot = 2; slot <= 10; slot++) {
                 // Each of slots 2 to 10 gets a tenth of the rounds, but at least 10. For example,
                 // 200 rounds gives 20 per slot, and 50 rounds gives 10.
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
        {"launcher-window.ini", soak_window_size, nullptr},
        {"last-selection files (rom.cfg, disc.cfg, bios.cfg)", soak_last_selection, nullptr},
        {"launcher status files", soak_status_file, nullptr},
        {"saves/netplay/network settings", soak_network_settings, nullptr},
        {"moderation.ini", soak_moderation, nullptr},
        {"blank memory card (whole or absent)", soak_memcard, nullptr},
        {"password record in a save file", soak_password, nullptr},
        {"installed mod package (whole or absent)", soak_mod_package, nullptr},
        {"coverage checkpoint manifest", soak_coverage_checkpoint, nullptr},
        {"last_run_report.json", soak_run_report, nullptr},
        {"crash reports", nullptr, "new files written once under a fresh name"},
        {"state and frame dumps, screenshots", nullptr, "new files written once under a fresh name"},
        {"coverage journal", nullptr, "appended line by line; a torn last line is skipped by its reader"},
        {"logs (rebuild log, write log)", nullptr, "appended, never replaced"},
        {"rebuild failure mark", nullptr, "an empty file: being there is all it says"},
    };
}

// Each test runs in a fresh temporary folder. The starting folder is captured at construction,
// before SetUp changes into the temporary one. Afterwards it is restored and the folder removed,
// with errors ignored.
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
    // Rows without a soak are skipped with their reason, and the assert makes sure every such row
    // carries one.
    const written_file row = written_files()[GetParam()];
    if (!row.soak) {
        ASSERT_NE(row.reason, nullptr);
        GTEST_SKIP() << row.file << ": " << row.reason;
    }
    // The soak's output is captured and then discarded, so only the failure message reaches the
    // result.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string failure = row.soak(kill_soak_rounds(200));
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(failure, "") << row.file;
}

// Builds the test name by replacing each character that is not a letter or digit with an
// underscore. For example, "config.ini" becomes config_ini.
std::string row_name(const testing::TestParamInfo<size_t>& info) {
    std::string name;
    for (char c : std::string(written_files()[info.param].file))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Creates one test per row, from index 0 to the table's size.
INSTANTIATE_TEST_SUITE_P(EveryWrittenFile, SavePathSoak, testing::Range<size_t>(0, written_files().size()),
                         row_name);

}  // namespace
