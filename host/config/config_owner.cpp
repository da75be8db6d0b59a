#include "host/config/config_owner.h"

#include <utility>
#include <vector>

#include "host/config/config_default_text.h"
#include "host/config/config_text.h"
#include "host/config/config_write.h"

namespace {

std::string not_kept_path;
bool kept = true;

// Calls found(section, key) for each key line of an INI text, read with the
// host reader's own line and key steps, until found returns true; true then.
template <class Found>
bool any_key(std::string text, Found found) {
    std::string section;
    char* cursor = text.data() + utf8_bom_length(text);
    while (char* line = text_next_line(&cursor)) {
        if (line[0] == '[') {
            std::string name;
            section = ini_header_of(line, &name) == ini_header::named ? name : "";
            continue;
        }
        // What is left of the line is its key.
        if (section.empty() || text_split_key_value(line) == nullptr || line[0] == '\0') continue;
        if (found(section, std::string(line))) return true;
    }
    return false;
}

}  // namespace

bool config_text_is_programs_own(const std::string& text, const game_descriptor* descriptor) {
    std::vector<std::pair<std::string, std::string>> defaults;
    any_key(default_config_text(descriptor), [&defaults](const std::string& section, const std::string& key) {
        defaults.emplace_back(section, key);
        return false;
    });
    return any_key(text, [&defaults](const std::string& section, const std::string& key) {
        if (config_writer_row_exists(section, key)) return true;
        for (const auto& [own_section, own_key] : defaults)
            if (text_ieq(own_section.c_str(), section.c_str()) && text_ieq(own_key.c_str(), key.c_str())) return true;
        return false;
    });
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
