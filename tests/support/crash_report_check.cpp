/*
 * Checks for crash-report tests: the expected top-level key list, reading and parsing the report
 * file, listing the report copies in a folder, resolving each stack frame to function names, and
 * matching those names against an ordered list. Frame resolution groups frames by module so
 * addr2line runs once per file, then its output is mapped back to frame indexes by position. The
 * result of crash_frame_functions feeds crash_frames_pass_through, which walks it front to back.
 */
#include "tests/support/crash_report_check.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/process.h"
#include "tests/support/test_paths.h"

// The seven leading keys come first, then "fatal" when asked for, then the fixed tail, so the
// list's order is the order a report is checked against.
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
    // A read failure and a parse failure both report through *error, so callers need only one
    // false check.
    return json_parse(text, report, error);
}

std::vector<std::string> crash_report_copies(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder yield an empty list instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 only matches at the start, so this is a prefix test on the file
        // name.
        if (name.rfind("crash_report_", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::vector<std::string>> crash_frame_functions(const json_value& frames, std::string* error) {
    std::string addr2line;
    if (!platform_find_program("addr2line", &addr2line)) {
        *error = "addr2line is not installed";
        return {};
    }
    // One slot per frame, filled in frame order; frames that are never resolved keep an empty
    // slot.
    std::vector<std::vector<std::string>> functions(frames.items.size());
    // Frames of one module are resolved by one addr2line run.
    std::map<std::string, std::vector<size_t>> by_file;
    for (size_t i = 0; i < frames.items.size(); i++) {
        const std::string& name = frames.items[i].find("name")->text;
        // A name holding "+0x" is a module offset to resolve later; a plain symbol is used as it
        // stands, and "?" adds nothing.
        if (name.rfind("+0x") != std::string::npos) by_file[frames.items[i].find("file")->text].push_back(i);
        else if (name != "?") functions[i].push_back(name);
    }
    for (const auto& [file, indexes] : by_file) {
        // -a prints each address before its block, which is how the output is split back into
        // frames below; -i adds the inlined callers.
        std::vector<std::string> argv = {addr2line, "-a", "-f", "-C", "-i", "-e", file};
        for (size_t i : indexes) {
            const std::string& name = frames.items[i].find("name")->text;
            // Passes the offset text from "0x" on, e.g. "libgame.so+0x1a2b" gives "0x1a2b".
            argv.push_back(name.substr(name.rfind("+0x") + 1));
        }
        std::string out;
        if (platform_run_capture(argv, &out) != 0) {
            *error = "addr2line failed on " + file;
            return {};
        }
        // Per address: the address, then function and place in turn,
        // innermost inlined function first.
        std::istringstream lines(out);
        std::string line;
        // group counts address lines seen, so the nth address block belongs to indexes[n]; lines
        // before the first address are ignored.
        int group = -1, position = 0;
        while (std::getline(lines, line)) {
            if (line.rfind("0x", 0) == 0) {
                group++;
                position = 0;
            } else if (group >= 0 && size_t(group) < indexes.size() && position++ % 2 == 0 && line != "??") {
                functions[indexes[size_t(group)]].push_back(line);
            }
        }
    }
    return functions;
}

bool crash_frames_pass_through(const std::vector<std::vector<std::string>>& functions,
                               const std::vector<std::string>& wanted, size_t first_frame_limit) {
    // next carries over between wanted names, so each name must be found in a frame after the one
    // that matched the previous name.
    size_t next = 0;
    for (size_t w = 0; w < wanted.size(); w++) {
        bool found = false;
        // When a frame matches, the loop's increment still runs, leaving next just past that
        // frame.
        for (; next < functions.size() && !found; next++) {
            // Only the first wanted name is held to the limit: it must match a frame whose index
            // is below first_frame_limit.
            if (w == 0 && next >= first_frame_limit) return false;
            for (const std::string& name : functions[next])
                if (name.find(wanted[w]) != std::string::npos) found = true;
        }
        if (!found) return false;
    }
    return true;
}
