// The desktop's own file dialogs and warning box, through zenity or else
// kdialog. Every text reaches the program as one argument of its own.
#pragma once
#include <string>
#include <vector>

enum desktop_dialog_kind { desktop_dialog_open = 0, desktop_dialog_save = 1, desktop_dialog_folder = 2 };

struct desktop_dialog {
    int kind = desktop_dialog_open;
    std::string title;
    std::vector<std::string> patterns;  // "*.sfc"; empty: no filter
    std::string description;            // the filter's name; empty: the patterns
    std::string start_folder;           // folder dialogs; empty: the current folder
};

enum desktop_dialog_result { desktop_dialog_failed = -1, desktop_dialog_cancelled = 0, desktop_dialog_chosen = 1 };

// The dialog program in use ("zenity", else "kdialog"), or "" with neither.
std::string platform_dialog_program();
// Runs the dialog. Chosen: *chosen holds the path (line ends removed).
// Cancelled: the program answered its cancel code (1) or no path. Failed: no
// dialog program, it could not start, it crashed or answered another code.
desktop_dialog_result platform_desktop_dialog(const desktop_dialog& dialog, std::string* chosen);
// The argument vector for `program`; empty for an unknown program.
std::vector<std::string> platform_desktop_dialog_argv(const std::string& program, const desktop_dialog& dialog);
// A warning box with one OK button; false when no program could show it.
bool platform_desktop_warning(const std::string& title, const std::string& message);
