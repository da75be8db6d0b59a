// The key lines of a config.ini text that, each alone under its section,
// would not be judged this program's: whatever the program writes into the
// file must keep the file its own.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "host/config/config_owner.h"
#include "host/config/config_text.h"

struct config_key_lines {
    int checked = 0;
    std::vector<std::pair<std::string, std::string>> keys;  // section, key
    std::vector<std::string> not_own;                       // "[section] key = value"
};

inline config_key_lines config_key_lines_judged(const std::string& text) {
    config_key_lines result;
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        std::string name;
        if (const ini_header header = ini_header_of(line, &name); header != ini_header::none) {
            section = header == ini_header::named ? name : "";
            continue;
        }
        if (section.empty() || line.find('=') == std::string::npos || line[0] == '#') continue;
        result.checked++;
        std::string key = line;
        text_split_key_value(key.data());
        result.keys.emplace_back(section, key.c_str());
        if (!config_text_is_programs_own("[" + section + "]\n" + line + "\n", nullptr))
            result.not_own.push_back("[" + section + "] " + line);
    }
    return result;
}
