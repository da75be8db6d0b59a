/*
 * Shows an open-file dialog through zenity or kdialog, building the program's arguments from
 * labelled pattern filters. Its output is accepted only when it names an existing regular file.
 * Only the first installed program is tried, and its answer is final.
 */
#include "platform/desktop/file_picker.h"

#include <sys/stat.h>

#include "platform/process.h"

namespace {

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) text += separator;
        text += parts[i];
    }
    return text;
}

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::string> platform_file_picker_argv(const std::string& program,
                                                   const std::string& title,
                                                   const std::vector<file_picker_filter>& filters) {
    std::vector<std::string> argv;
    if (program == "zenity") {
        argv = {program, "--file-selection", "--title=" + title};
        for (const auto& filter : filters)
            argv.push_back("--file-filter=" + filter.label + " | " + joined(filter.patterns, " "));
    } else if (program == "kdialog") {
        std::vector<std::string> lines;
        for (const auto& filter : filters)
            lines.push_back(joined(filter.patterns, " ") + "|" + filter.label);
        // kdialog takes every filter in one argument, one "patterns|label" line per filter, after
        // a start path of ".".
        argv = {program, "--title", title, "--getopenfilename", ".", joined(lines, "\n")};
    }
    return argv;
}

int platform_pick_file(const std::string& title, const std::vector<file_picker_filter>& filters,
                       std::string* chosen) {
    chosen->clear();
    // A cancel or an unusable answer from zenity returns 0 without trying kdialog.
    for (const char* program : {"zenity", "kdialog"}) {
        if (!platform_find_program(program)) continue;
        std::string output;
        int code = platform_run_capture(platform_file_picker_argv(program, title, filters), &output);
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
        // A nonzero exit, empty output, or a path that stat does not show as a regular file each
        // count as cancelled.
        if (code != 0 || output.empty() || !is_regular_file(output)) return 0;
        *chosen = output;
        return 1;
    }
    return 0;
}
