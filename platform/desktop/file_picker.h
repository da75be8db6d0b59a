// The system's open-file dialog, through zenity or kdialog when one is
// installed. Without either the dialog counts as cancelled.
#pragma once
#include <string>
#include <vector>

struct file_picker_filter {
    std::string label;                  // e.g. "SNES ROMs (*.sfc;*.smc)"
    std::vector<std::string> patterns;  // e.g. {"*.sfc", "*.smc"}
};

// Runs the dialog; 1 with the chosen file's path, 0 when cancelled or when no
// dialog program exists. Only an existing regular file counts as chosen.
int platform_pick_file(const std::string& title, const std::vector<file_picker_filter>& filters,
                       std::string* chosen);

// The argument vector for a dialog program ("zenity" or "kdialog"); empty for
// any other name. Exposed so the exact command can be checked.
std::vector<std::string> platform_file_picker_argv(const std::string& program,
                                                   const std::string& title,
                                                   const std::vector<file_picker_filter>& filters);
