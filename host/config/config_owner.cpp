#include "host/config/config_owner.h"

#include "host/config/config_default_text.h"
#include "host/config/config_text.h"
#include "host/config/config_write.h"

namespace {

std::string not_kept_path;
bool kept = true;

// Calls found(section, key) for each key line of an INI text, read as the
// host's reader reads it, until found returns true; true then.
template <class Found>
bool any_key(const std::string& text, Found found) {
    std::string section;
    size_t pos = utf8_bom_length(text);
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        std::string name;
        const ini_header header = ini_header_of(line, &name);
        if (header != ini_header::none) {
            section = header == ini_header::named ? name : "";
            continue;
        }
        // The reader drops everything from the first "#".
        line = line.substr(0, line.find('#'));
        const size_t equals = line.find('=');
        if (section.empty() || equals == std::string::npos) continue;
        const size_t first = line.find_first_not_of(" \t");
        const size_t last = line.find_last_not_of(" \t", equals == 0 ? 0 : equals - 1);
        if (first >= equals || last == std::string::npos) continue;
        if (found(section, line.substr(first, last - first + 1))) return true;
    }
    return false;
}

}  // namespace

bool config_text_is_programs_own(const std::string& text, const game_descriptor* descriptor) {
    const std::string default_text = default_config_text(descriptor);
    return any_key(text, [&default_text](const std::string& section, const std::string& key) {
        if (config_writer_row_exists(section, key)) return true;
        return any_key(default_text, [&section, &key](const std::string& own_section, const std::string& own_key) {
            return text_ieq(own_section.c_str(), section.c_str()) && text_ieq(own_key.c_str(), key.c_str());
        });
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
