#include "host/config/config_owner.h"

#include <utility>
#include <vector>

#include "host/config/config_default_text.h"
#include "host/config/config_keys.h"
#include "host/config/config_text.h"

namespace {

std::string not_kept_path;
bool kept = true;

// The section and key of each key line of an INI text, read with the host
// reader's own line and key steps, and whether it has a line the reader
// takes as an include (it takes them anywhere, even above every section).
struct ini_keys {
    std::vector<std::pair<std::string, std::string>> keys;
    bool include = false;
};

ini_keys keys_of(std::string text) {
    ini_keys found;
    std::string section;
    char* cursor = text.data() + utf8_bom_length(text);
    while (char* line = text_next_line(&cursor)) {
        if (line[0] == '[') {
            std::string name;
            section = ini_header_of(line, &name) == ini_header::named ? name : "";
            continue;
        }
        if (text_prefix(line, "!include ")) {
            found.include = true;
            continue;
        }
        // What is left of the line is its key.
        if (section.empty() || text_split_key_value(line) == nullptr || line[0] == '\0') continue;
        found.keys.emplace_back(section, line);
    }
    return found;
}

}  // namespace

bool config_text_is_programs_own(const std::string& text, const game_descriptor* descriptor) {
    const ini_keys file = keys_of(text);
    if (file.include) return true;
    // A game's own default text may hold keys of its own.
    const ini_keys defaults = keys_of(default_config_text(descriptor));
    for (const auto& [section, key] : file.keys) {
        if (config_key_listed(section.c_str(), key.c_str())) return true;
        for (const auto& [own_section, own_key] : defaults.keys)
            if (text_ieq(own_section.c_str(), section.c_str()) && text_ieq(own_key.c_str(), key.c_str())) return true;
    }
    return false;
}

void config_set_not_kept(const std::string& path) {
    kept = false;
    not_kept_path = path;
}

int config_settings_kept() { return kept ? 1 : 0; }

const char* config_not_kept_path() { return not_kept_path.c_str(); }

void config_keep_reset() {
    kept = true;
    not_kept_path.clear();
}
