/*
 * Builds argument lists for zenity or kdialog and runs them to show a file dialog or a warning
 * box. platform_dialog_program picks the first of the two that platform_find_program finds.
 * platform_desktop_dialog_argv turns a desktop_dialog into that program's arguments.
 * platform_desktop_dialog runs those arguments through platform_run_capture and maps the exit code
 * and output to chosen, cancelled or failed.
 */
#include "platform/desktop/desktop_dialogs.h"

#include "platform/process.h"

namespace {

// The separator goes only between parts: {"*.sfc", "*.smc"} with " " gives "*.sfc *.smc", and no
// parts give "".
std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) text += separator;
        text += parts[i];
    }
    return text;
}

// A positional path for kdialog must not read as an option.
std::string positional_path(const std::string& path) {
    // "-x" becomes "./-x", and an empty path becomes "." so the dialog starts in the current
    // folder.
    if (path.empty()) return ".";
    return path[0] == '-' ? "./" + path : path;
}

std::vector<std::string> zenity_argv(const desktop_dialog& dialog) {
    std::vector<std::string> argv = {"zenity", "--file-selection", "--title=" + dialog.title};
    if (dialog.kind == desktop_dialog_save) {
        argv.push_back("--save");
        argv.push_back("--confirm-overwrite");
    } else if (dialog.kind == desktop_dialog_folder) {
        argv.push_back("--directory");
        if (!dialog.start_folder.empty()) {
            std::string folder = dialog.start_folder;
            // A start folder of "/home/a" becomes "--filename=/home/a/"; one already ending in '/'
            // is passed unchanged.
            if (folder.back() != '/') folder += '/';
            argv.push_back("--filename=" + folder);
        }
    }
    // Folder dialogs get no filter. Without a description the filter is named by its own patterns,
    // giving "--file-filter=*.sfc *.smc | *.sfc *.smc".
    if (dialog.kind != desktop_dialog_folder && !dialog.patterns.empty()) {
        const std::string name = dialog.description.empty() ? joined(dialog.patterns, " ") : dialog.description;
        argv.push_back("--file-filter=" + name + " | " + joined(dialog.patterns, " "));
    }
    return argv;
}

std::vector<std::string> kdialog_argv(const desktop_dialog& dialog) {
    std::vector<std::string> argv = {"kdialog", "--title=" + dialog.title};
    if (dialog.kind == desktop_dialog_folder) {
        argv.push_back("--getexistingdirectory");
        argv.push_back(positional_path(dialog.start_folder));
        return argv;
    }
    argv.push_back(dialog.kind == desktop_dialog_save ? "--getsavefilename" : "--getopenfilename");
    // Open and save dialogs always start at "."; start_folder is used only by folder dialogs.
    argv.push_back(".");
    if (!dialog.patterns.empty()) {
        const std::string name = dialog.description.empty() ? joined(dialog.patterns, " ") : dialog.description;
        // kdialog's filter puts the patterns before the bar and the name after it, the reverse of
        // zenity's order.
        argv.push_back(joined(dialog.patterns, " ") + "|" + name);
    }
    return argv;
}

}  // namespace

std::string platform_dialog_program() {
    for (const char* program : {"zenity", "kdialog"})
        if (platform_find_program(program)) return program;
    // Empty when neither program is found, which platform_desktop_dialog and
    // platform_desktop_warning treat as having no dialog to show.
    return "";
}

std::vector<std::string> platform_desktop_dialog_argv(const std::string& program, const desktop_dialog& dialog) {
    if (program == "zenity") return zenity_argv(dialog);
    if (program == "kdialog") return kdialog_argv(dialog);
    return {};
}

desktop_dialog_result platform_desktop_dialog(const desktop_dialog& dialog, std::string* chosen) {
    chosen->clear();
    const std::string program = platform_dialog_program();
    if (program.empty()) return desktop_dialog_failed;
    std::string output;
    int term_signal = 0;
    const int code = platform_run_capture(platform_desktop_dialog_argv(program, dialog), &output, nullptr,
                                          &term_signal);
    // Exit code 1 with no killing signal is the cancel answer. A run ended by a signal reports
    // that signal, so it falls through and counts as failed.
    if (code == 1 && term_signal == 0) return desktop_dialog_cancelled;
    if (code != 0) return desktop_dialog_failed;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    if (output.empty()) return desktop_dialog_cancelled;
    *chosen = output;
    return desktop_dialog_chosen;
}

bool platform_desktop_warning(const std::string& title, const std::string& message) {
    const std::string program = platform_dialog_program();
    std::vector<std::string> argv;
    if (program == "zenity")
        argv = {"zenity", "--warning", "--no-markup", "--title=" + title, "--text=" + message};
    else if (program == "kdialog")
        argv = {"kdialog", "--title=" + title, "--sorry", message};
    else
        return false;
    std::string ignored;
    // Any non-negative result counts as shown, whatever closed the box.
    return platform_run_capture(argv, &ignored) >= 0;
}
