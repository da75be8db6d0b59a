// The launcher's own file browser: one shared state, loaded from a picker
// request, drawn every frame as a modal or inside a page until the player
// confirms or cancels, then the request's completion runs.
#pragma once
#include <string>
#include <vector>

#include "launcher/shell/pickers/picker_request.h"

struct launcher_model;
struct launcher_theme;

struct builtin_picker_state {
    bool open = false;
    bool is_inline = false;
    bool focus_file = false;
    int mode = picker_mode_open;
    char title[96] = "Select file";
    char folder[1024] = "";
    char file[1024] = "";
    char error[256] = "";
    bool overwrite_confirmed = false;
    std::vector<std::string> patterns;
    std::string description;
    picker_completion completion;
};

extern builtin_picker_state builtin_picker;

struct builtin_picker_entry {
    std::string path;  // full path
    bool is_folder = false;
};

// Loads the request; a request still open is replaced without its completion.
void builtin_picker_open(launcher_model* model, picker_request request);
// Where browsing starts for a request's start folder.
std::string picker_start_folder(const launcher_model* model, const std::string& start_folder);
// Draws the browser and handles its buttons; `modal` closes the current popup
// when it finishes.
void draw_builtin_browser(const launcher_theme* theme, bool modal);
// The "##builtin_picker_modal" popup, while the browser is open and not inline.
void draw_builtin_picker_modal(const launcher_theme* theme);
// Resets the state, then calls the completion with the path or null.
void builtin_picker_finish(const char* path);
// Whether a file name passes the open request's patterns.
bool builtin_picker_matches(const std::string& path);
// Every byte lower-cased.
std::string lowercase_name(const std::string& text);
// The folder's entries the browser shows for a mode (folders only in folder
// mode), folders first then by lower-cased name. False when the folder
// cannot be read.
bool builtin_picker_list(const std::string& folder, int mode, std::vector<builtin_picker_entry>* entries);
