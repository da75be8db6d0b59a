// The program's list of its config.ini keys holds every key its reader gives
// a meaning and every key its own texts hold: a file holding only one of
// them is judged the program's.
#include "host/config/config_keys.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/config/config_default_text.h"
#include "host/config/config_read.h"
#include "host/config/config_write.h"
#include "host/input/key_pad_bindings.h"
#include "src/gen/game_descriptor.h"
#include "tests/host/config/config_folder_fixture.h"
#include "tests/support/config_key_lines.h"
#include "tests/support/test_paths.h"

namespace {

class ConfigKeys : public config_folder_test {
protected:
    void SetUp() override { enter_folder("config_keys"); }

    // Everything a load of the text leaves behind, as bytes: the settings
    // (the shader by its text), both binding tables and what the load found.
    std::string load_result(const std::string& text) {
        // A new file each time: truncating the old one would flush it to disk.
        std::filesystem::remove(dir / "probe.ini");
        write_test_file((dir / "probe.ini").string(), text);
        std::memset(&g_config, 0, sizeof g_config);  // padding compares equal
        testing::internal::CaptureStderr();
        config_load("probe.ini");
        messages = testing::internal::GetCapturedStderr();
        std::string out(sizeof g_config, '\0');
        std::memcpy(out.data(), &g_config, sizeof g_config);
        std::memset(out.data() + offsetof(host_config, shader), 0, sizeof g_config.shader);
        out += std::string(g_config.shader ? g_config.shader : "") + '\0';
        auto add = [&out](const void* data, size_t size) { out.append(static_cast<const char*>(data), size); };
        add(g_key_bindings.entries.data(), g_key_bindings.entries.size() * sizeof(key_binding_entry));
        add(g_key_bindings.heads, sizeof g_key_bindings.heads);
        add(g_pad_bindings.entries.data(), g_pad_bindings.entries.size() * sizeof(pad_binding_entry));
        add(g_pad_bindings.heads, sizeof g_pad_bindings.heads);
        for (int player = 0; player < host_max_players; player++) out += char(config_source_explicit(player));
        out += char(config_volume_keys_migrated());
        out += char(config_deadzone_migrated());
        return out;
    }
    // Adds the keys the reader takes with this value in this section. Every
    // key of a group gets the same value, so none undoes another's: a group
    // whose load changes nothing holds no such key, and one that changes
    // something is halved until the keys are found.
    void find_taken(const std::string& section, const std::vector<std::string>& keys, const char* value,
                    std::set<std::string>* found) {
        if (keys.empty()) return;
        std::string text = "[" + section + "]\n";
        for (const std::string& key : keys) text += key + " = " + value + "\n";
        if (load_result(text) == unchanged) return;
        if (keys.size() == 1) {
            found->insert(keys[0]);
            return;
        }
        const auto middle = keys.begin() + std::ptrdiff_t(keys.size() / 2);
        find_taken(section, {keys.begin(), middle}, value, found);
        find_taken(section, {middle, keys.end()}, value, found);
    }

    std::string messages, unchanged;
};

// The names the reader compares sections and keys with are the texts in its
// source; a name followed by a player's digit is tried with 1 and 8.
std::set<std::string> reader_names() {
    std::ifstream in(test_source_path("../host/config/config_read.cpp"));
    std::stringstream source;
    source << in.rdbuf();
    const std::string text = source.str();
    static const std::regex quoted(R"re("([A-Za-z][A-Za-z0-9.]*)")re");
    std::set<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) names.insert((*it)[1]);
    return names;
}

// One value of each kind the reader parses: numbers, booleans either way, a
// sample rate, an output method, a window size, a key and a pad button.
const char* const probe_values[] = {"0", "1", "2", "22050", "OpenGL", "640x480", "j", "A"};

TEST_F(ConfigKeys, EveryKeyTheReaderGivesAMeaningIsListed) {
    const std::set<std::string> names = reader_names();
    ASSERT_GT(names.size(), 50u) << "the reader's source was not found";
    std::vector<std::string> keys;
    for (const std::string& name : names) {
        if (name.find('.') != std::string::npos) continue;
        keys.insert(keys.end(), {name, name + "1", name + "8"});
    }
    unchanged = load_result("");
    int sections = 0, taken = 0;
    for (const std::string& section : names) {
        load_result("[" + section + "]\n");
        if (messages.find("Invalid .ini section") != std::string::npos) continue;
        sections++;
        std::set<std::string> found;
        for (const char* value : probe_values) {
            std::vector<std::string> rest;
            for (const std::string& key : keys)
                if (!found.count(key)) rest.push_back(key);
            find_taken(section, rest, value, &found);
        }
        for (const std::string& key : found)
            EXPECT_TRUE(config_key_listed(section.c_str(), key.c_str()))
                << "[" << section << "] " << key << " is read but not listed";
        taken += int(found.size());
    }
    EXPECT_EQ(sections, 13) << "12 sections and any [Controller.<name>]";
    EXPECT_GT(taken, 100);
}

// The reader matches names in any letter case; so does the list.
TEST(ConfigKeyList, NamesMatchInAnyLetterCase) {
    EXPECT_TRUE(config_key_listed("KeyMap", "OpenLauncher"));
    EXPECT_TRUE(config_key_listed("keymap", "OPENLAUNCHER"));
    EXPECT_TRUE(config_key_listed("GAMEPADMAP", "controlsp8"));
    EXPECT_FALSE(config_key_listed("KeyMap", "OpenLauncherX"));
    EXPECT_FALSE(config_key_listed("KeyMap", "OpenLaunche"));
    EXPECT_FALSE(config_key_listed("Sound", "OpenLauncher"));
    EXPECT_FALSE(config_key_listed("", ""));
}

// Every key of the program's default texts and of a full rewrite is listed.
TEST_F(ConfigKeys, EveryKeyTheProgramsOwnTextsHoldIsListed) {
    game_descriptor alternative{};
    alternative.alternative_keys = 1;
    config_set_player_count(8);
    config_rewind_offered_set(1);
    load_result("[KeyMap]\nVolumeUp = Shift+=\n");  // asks for the keypad rows
    const std::string texts[] = {default_config_text(nullptr), default_config_text(&alternative),
                                 config_write_text("")};
    for (const std::string& text : texts) {
        const config_key_lines lines = config_key_lines_judged(text);
        EXPECT_GT(lines.checked, 10);
        for (const auto& [section, key] : lines.keys)
            EXPECT_TRUE(config_key_listed(section.c_str(), key.c_str())) << "[" << section << "] " << key;
    }
}

}  // namespace
