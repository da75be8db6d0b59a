#include "tests/support/crash_report_check.h"

#include <algorithm>
#include <filesystem>

#include "tests/support/test_paths.h"

std::vector<std::string> crash_report_expected_keys(bool with_fatal) {
    std::vector<std::string> keys = {"reason", "timestamp", "build", "os", "sdl", "modules", "breadcrumbs"};
    if (with_fatal) keys.push_back("fatal");
    for (const char* key : {"seh", "status", "cpu", "wram", "recomp_stack", "stack_balance",
                            "stack_balance_disabled", "unresolved_abandons", "dispatch_log", "ppu_frames",
                            "wram_probes", "dma_events", "execution_share", "trace_recent", "dbpb_recent",
                            "scoped_tripwire", "px_tripwire", "threads"})
        keys.push_back(key);
    return keys;
}

bool crash_report_read(const std::string& path, json_value* report, std::string* error) {
    std::string text;
    if (!read_file_bytes(path, &text)) {
        *error = "cannot read " + path;
        return false;
    }
    return json_parse(text, report, error);
}

std::vector<std::string> crash_report_copies(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("crash_report_", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
