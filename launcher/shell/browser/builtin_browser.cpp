/*
 * Implements the launcher's file browser on the single global builtin_picker state.
 * builtin_picker_open resets that state, chooses a title and start folder, and bumps the listing
 * counter; draw_builtin_browser then runs every frame, showing the folder through a cached listing
 * and taking clicks and typed paths until confirm or Cancel calls builtin_picker_finish, which
 * clears the state before running the completion. Folder mode needs an existing folder, save mode
 * needs a typed name in an existing folder and a second press before overwriting, and open mode
 * needs an existing file that passes the patterns. draw_builtin_picker_modal wraps it in a centred
 * fixed-width popup when the request is not inline.
 */
#include "launcher/shell/browser/builtin_browser.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/window/launcher_window.h"
#include "platform/env.h"
#include "platform/files/paths.h"

namespace fs = std::filesystem;

// The one browser state every function here reads and writes; only one request can be open at a
// time.
builtin_picker_state builtin_picker;

namespace {

ImVec4 v4(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// Follows links, so a link to a folder counts as a folder.
bool is_folder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

// A plain file: a symbolic link does not count.
bool is_plain_file(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::symlink_status(fs::path(path), ec));
}

// Unlike is_plain_file, this follows links.
bool is_file(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(fs::path(path), ec);
}

// Empty for a bare name with no folder part.
std::string parent_of(const std::string& path) { return fs::path(path).parent_path().string(); }

// Falls back to "." when the working directory cannot be read.
std::string current_folder() {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    return ec ? std::string(".") : here.string();
}

void set_error(const char* text) { text_copy(builtin_picker.error, sizeof builtin_picker.error, text); }

// Clears the typed file and the message, so a name chosen in the old folder does not carry over.
void change_folder(const std::string& folder) {
    text_copy(builtin_picker.folder, sizeof builtin_picker.folder, folder.c_str());
    builtin_picker.file[0] = '\0';
    builtin_picker.error[0] = '\0';
}

// The popup is closed first because builtin_picker_finish resets the state.
void finish(bool modal, const char* path) {
    if (modal) ImGui::CloseCurrentPopup();
    builtin_picker_finish(path);
}

// The confirm button's checks per mode; true when the browser finished.
bool confirm(bool modal) {
    builtin_picker_state& b = builtin_picker;
    if (b.mode == picker_mode_folder) {
        if (!is_folder(b.folder)) {
            set_error("Open an existing folder first.");
            return false;
        }
        const std::string folder = b.folder;
        finish(modal, folder.c_str());
        return true;
    }
    if (b.mode == picker_mode_save) {
        const std::string typed = b.file;
        if (typed.empty() || typed.back() == '/' || typed.back() == '\\') {
            set_error("Type a file name to save as.");
            return false;
        }
        fs::path target(typed);
        if (target.is_relative()) target = fs::path(b.folder) / target;
        const std::string full = target.string();
        // A bare name joined to an empty folder has no parent part, so the shown folder is checked
        // instead.
        const std::string parent = target.has_parent_path() ? target.parent_path().string() : std::string(b.folder);
        if (!is_folder(parent)) {
            set_error("That folder does not exist.");
            return false;
        }
        if (!exists(full) || b.overwrite_confirmed) {
            finish(modal, full.c_str());
            return true;
        }
        b.overwrite_confirmed = true;
        set_error("That file already exists. Press Overwrite to replace it.");
        return false;
    }
    const std::string chosen = b.file;
    // is_file follows links, so a link to a matching file is accepted here.
    if (is_file(chosen) && builtin_picker_matches(chosen)) {
        finish(modal, chosen.c_str());
        return true;
    }
    if (!b.description.empty()) {
        char text[256];
        // snprintf cuts a long description to fit the 256-byte buffer.
        std::snprintf(text, sizeof text, "Select an existing file matching: %s", b.description.c_str());
        set_error(text);
    } else {
        set_error("Select an existing file of the right type.");
    }
    return false;
}

// The shown folder's entries, read again when the folder or the request
// changes and otherwise at most every 500 ms: reading a big folder every
// frame would cost more than the frame.
struct listing_cache {
    unsigned request = 0;  // bumped by every builtin_picker_open
    // ~0u never equals a fresh request count, so the first call always reads.
    unsigned listed_request = ~0u;
    std::string folder;
    // -1 is not a picker mode, which forces a read on the first call.
    int mode = -1;
    std::chrono::steady_clock::time_point read_at;
    bool readable = false;
    std::vector<builtin_picker_entry> entries;
};

listing_cache listing;

// Rereads on any change of request, folder text or mode, and otherwise at most every 500 ms. The
// folder text changes with each keystroke in the folder field, so typing rereads at once.
const std::vector<builtin_picker_entry>& current_listing() {
    builtin_picker_state& b = builtin_picker;
    const auto now = std::chrono::steady_clock::now();
    if (listing.listed_request != listing.request || listing.folder != b.folder || listing.mode != b.mode ||
        now - listing.read_at >= std::chrono::milliseconds(500)) {
        listing.listed_request = listing.request;
        listing.folder = b.folder;
        listing.mode = b.mode;
        listing.read_at = now;
        listing.readable = builtin_picker_list(b.folder, b.mode, &listing.entries);
    }
    // Set only when no message is showing, so a more specific one is not replaced; it comes back
    // the next frame if cleared while the folder stays unreadable.
    if (!listing.readable && !b.error[0]) set_error("Unable to open this folder.");
    return listing.entries;
}

// One listing row; a clicked folder is handed back so that the listing is
// not changed while it is drawn.
void draw_entry_row(const builtin_picker_entry& entry, std::string* clicked_folder) {
    builtin_picker_state& b = builtin_picker;
    const std::string name = platform_file_name(entry.path);
    const std::string label = (entry.is_folder ? "[Folder] " + name : name) + "##" + entry.path;
    const bool selected = !entry.is_folder && entry.path == b.file;
    if (!ImGui::Selectable(label.c_str(), selected)) return;
    if (entry.is_folder) {
        *clicked_folder = entry.path;
    } else {
        text_copy(b.file, sizeof b.file, entry.path.c_str());
        b.error[0] = '\0';
    }
}

}  // namespace

// ASCII only: bytes outside A-Z, including UTF-8 bytes, are left unchanged.
std::string lowercase_name(const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lower;
}

// No patterns lets every name through. A pattern matches if it is empty, "*" or "*.*", equals the
// whole name, or starts with '*' and the rest ends the name. Example: "*.glslp" matches
// "CRT.GLSLP" after lower-casing; any other '*' is literal, so "a*.txt" matches only a name that
// is literally "a*.txt".
bool builtin_picker_matches(const std::string& path) {
    if (builtin_picker.patterns.empty()) return true;
    const std::string name = lowercase_name(platform_file_name(path));
    for (const std::string& raw : builtin_picker.patterns) {
        const std::string pattern = lowercase_name(raw);
        if (pattern.empty() || pattern == "*" || pattern == "*.*" || pattern == name) return true;
        if (pattern[0] == '*') {
            const std::string tail = pattern.substr(1);
            if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        }
    }
    return false;
}

// Tried in order: an existing start folder, the model's current file if it is a plain file, the
// parent of RECOMP_APPIMAGE_PATH, HOME, then the working directory. The result may be a file;
// builtin_picker_open splits it.
std::string picker_start_folder(const launcher_model* model, const std::string& start_folder) {
    if (exists(start_folder)) return start_folder;
    if (model && model->file_path[0] && is_plain_file(model->file_path)) return model->file_path;
    const char* appimage = platform_getenv("RECOMP_APPIMAGE_PATH");
    if (appimage && appimage[0]) {
        const std::string parent = parent_of(appimage);
        if (is_folder(parent)) return parent;
    }
    const char* home = platform_getenv("HOME");
    if (home && home[0]) return home;
    return current_folder();
}

// The completion is moved out and the state reset before the call, so a completion that opens a
// new request is not wiped out.
void builtin_picker_finish(const char* path) {
    picker_completion completion = std::move(builtin_picker.completion);
    builtin_picker = builtin_picker_state{};
    if (completion) completion(path);
}

// Resetting the state drops any earlier completion unrun; bumping the request count forces a fresh
// listing even for the same folder.
void builtin_picker_open(launcher_model* model, picker_request request) {
    builtin_picker_state& b = builtin_picker;
    b = builtin_picker_state{};
    ++listing.request;
    b.open = true;
    b.mode = request.mode;
    b.is_inline = request.is_inline;
    b.patterns = std::move(request.patterns);
    b.description = std::move(request.description);
    b.completion = std::move(request.completion);
    const char* title = !request.title.empty()            ? request.title.c_str()
                        : request.mode == picker_mode_folder ? "Select folder"
                        : request.mode == picker_mode_save   ? "Save file"
                                                             : "Select file";
    text_copy(b.title, sizeof b.title, title);
    std::string start = picker_start_folder(model, request.start_folder);
    // A file as the start preselects it in open and save modes; folder mode only takes its folder.
    if (is_plain_file(start)) {
        if (b.mode != picker_mode_folder) text_copy(b.file, sizeof b.file, start.c_str());
        start = parent_of(start);
    }
    if (!is_folder(start)) start = current_folder();
    text_copy(b.folder, sizeof b.folder, start.c_str());
    b.focus_file = true;
}

// skip_permission_denied keeps unreadable entries from failing the listing. An error while
// advancing ends the loop early, and what was read is still returned as readable.
bool builtin_picker_list(const std::string& folder, int mode, std::vector<builtin_picker_entry>* entries) {
    entries->clear();
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied, ec);
    if (ec) return false;
    std::vector<std::pair<std::string, builtin_picker_entry>> keyed;  // lower-cased name first
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code status_error;
        // The entry's cached type spares a status call, except for links,
        // which are followed.
        bool folder_entry = it->is_directory(status_error);
        // A broken link names nothing that could be chosen; it is left out
        // rather than ending the listing.
        if (status_error || (it->is_symlink(status_error) && !it->exists(status_error))) continue;
        // Folder mode lists only folders.
        if (mode == picker_mode_folder && !folder_entry) continue;
        builtin_picker_entry entry{it->path().string(), folder_entry};
        // Only files are filtered by the patterns; folders stay so the player can still navigate.
        if (!folder_entry && !builtin_picker_matches(entry.path)) continue;
        keyed.emplace_back(lowercase_name(it->path().filename().string()), std::move(entry));
    }
    // Folders come first, then names in byte order of their lower-cased form.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second.is_folder != b.second.is_folder) return a.second.is_folder;
        return a.first < b.first;
    });
    entries->reserve(keyed.size());
    for (auto& k : keyed) entries->push_back(std::move(k.second));
    return true;
}

// Draws the title, the folder field and the Up and Home buttons, the listing, the file field in
// open and save modes, any message, then the confirm and Cancel buttons.
void draw_builtin_browser(const launcher_theme* theme, bool modal) {
    builtin_picker_state& b = builtin_picker;
    if (!b.open) return;
    ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->accent));
    ImGui::TextUnformatted(b.title);
    ImGui::PopStyleColor();
    ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->text_muted));
    ImGui::TextUnformatted(dvl_tr("Built-in browser (no desktop file-picker service required)"));
    if (!b.description.empty()) ImGui::Text(dvl_tr("Showing: %s"), b.description.c_str());
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0.0f, 6.0f));

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(dvl_tr("Folder"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(500.0f);
    // The field edits b.folder in place, so the listing follows the typed text each frame; Enter
    // only checks the folder and sets or clears the message.
    if (ImGui::InputText("##builtin_picker_directory", b.folder, sizeof b.folder,
                         ImGuiInputTextFlags_EnterReturnsTrue)) {
        if (is_folder(b.folder))
            b.error[0] = '\0';
        else
            set_error("That folder does not exist or cannot be opened.");
    }
    if (ImGui::Button(dvl_tr("Up"), ImVec2(82.0f, 30.0f))) {
        const std::string parent = parent_of(b.folder);
        // Does nothing when the path has no parent part.
        if (!parent.empty()) change_folder(parent);
    }
    ImGui::SameLine();
    if (ImGui::Button(dvl_tr("Home"), ImVec2(82.0f, 30.0f))) {
        const char* home = platform_getenv("HOME");
        // Ignored when HOME is unset.
        if (home) change_folder(home);
    }

    const std::vector<builtin_picker_entry>& entries = current_listing();
    ImGui::BeginChild("##builtin_picker_entries", ImVec2(0.0f, 300.0f), true);
    std::string clicked_folder;
    // Only the rows in view are drawn: a folder may hold thousands.
    ImGuiListClipper clipper;
    clipper.Begin(int(entries.size()));
    while (clipper.Step())
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row)
            draw_entry_row(entries[size_t(row)], &clicked_folder);
    ImGui::EndChild();
    if (!clicked_folder.empty()) change_folder(clicked_folder);

    if (b.mode != picker_mode_folder) {
        ImGui::TextUnformatted(dvl_tr(b.mode == picker_mode_save ? "Save as" : "File"));
        ImGui::SetNextItemWidth(-1.0f);
        // focus_file is set only by builtin_picker_open, so the file field takes keyboard focus on
        // the first frame and never again.
        if (b.focus_file) {
            ImGui::SetKeyboardFocusHere();
            b.focus_file = false;
        }
        // Any edit clears the overwrite confirmation, so a new name needs its own second press.
        if (ImGui::InputText("##builtin_picker_selected", b.file, sizeof b.file)) b.overwrite_confirmed = false;
    }
    if (b.error[0]) {
        ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->warn));
        text_wrapped_at_spaces(b.error);
        ImGui::PopStyleColor();
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));

    const char* confirm_label = b.mode == picker_mode_folder ? "Use this folder"
                                : b.mode == picker_mode_save ? (b.overwrite_confirmed ? "Overwrite" : "Save here")
                                                             : "Use selected file";
    // One identity for the confirm button whatever its label says.
    const std::string confirm_id = std::string(dvl_tr(confirm_label)) + "###builtin_picker_confirm";
    // Nothing more is drawn once the browser has finished, because its state has already been
    // reset.
    if (ImGui::Button(confirm_id.c_str(), ImVec2(180.0f, 34.0f)) && confirm(modal)) return;
    ImGui::SameLine();
    // A cancel hands null to the completion.
    if (ImGui::Button(dvl_tr("Cancel"), ImVec2(110.0f, 34.0f))) finish(modal, nullptr);
}

void draw_builtin_picker_modal(const launcher_theme* theme) {
    if (!builtin_picker.open || builtin_picker.is_inline) return;
    const char* name = "##builtin_picker_modal";
    // Opened only when not already open, since the popup stays open across frames until closed.
    if (!ImGui::IsPopupOpen(name)) ImGui::OpenPopup(name);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Centred on the main viewport with a 0.5 pivot, every frame.
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The width is fixed at 720; the height fits the content up to the viewport height.
    ImGui::SetNextWindowSizeConstraints(ImVec2(720.0f, 0.0f), ImVec2(720.0f, viewport->Size.y));
    if (ImGui::BeginPopupModal(name, nullptr,
                               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoTitleBar)) {
        draw_builtin_browser(theme, true);
        ImGui::EndPopup();
    }
}
