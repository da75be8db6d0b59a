/*
 * Runs file and folder picks through an external desktop dialog program, handing a request to the
 * built-in browser when the dialog cannot run. The request_* helpers build a picker_request for
 * picker_dispatch. It checks the dialog's answer against the patterns for open picks and against
 * the path size, then calls the completion once with the path or null. picker_open, picker_save
 * and picker_folder run the same dialogs straight into a caller's buffer and never fall back.
 * Results share one code: 1 chosen, 0 cancelled or refused, -1 failed.
 */
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "host/rom/path_too_long.h"
#include "launcher/shell/browser/builtin_browser.h"
#include "launcher/shell/pickers/picker_request.h"
#include "platform/desktop/desktop_dialogs.h"

char picker_path_buffer[picker_path_size];
// Only picker_dispatch sets this, just before the built-in browser takes a request; nothing here
// clears it.
bool picker_dialog_failed = false;

namespace {

const char* const refused_type_message =
    "That file type is not allowed for this picker.\nPlease choose a file matching the filter (for PlayStation "
    "discs, select the .cue sheet).";

// Null and empty text both take the fallback.
const char* or_default(const char* text, const char* fallback) { return text && text[0] ? text : fallback; }

// Null entries are skipped, and a null list yields no patterns, which the dialog takes as no
// filter.
std::vector<std::string> pattern_list(const char* const* patterns, int count) {
    std::vector<std::string> list;
    for (int i = 0; patterns && i < count; ++i)
        if (patterns[i]) list.emplace_back(patterns[i]);
    return list;
}

// Runs one dialog: 1 with the path in *chosen, 0 cancelled, -1 failed.
int run_dialog(const desktop_dialog& dialog, std::string* chosen) {
    switch (platform_desktop_dialog(dialog, chosen)) {
    case desktop_dialog_failed: return -1;
    case desktop_dialog_cancelled: return 0;
    case desktop_dialog_chosen: break;
    }
    return 1;
}

// A chosen path that does not fit size is refused whole rather than cut
// into the name of another file: 0 then, else the result as it was.
int refuse_if_too_long(int result, const std::string& chosen, size_t size, bool folder) {
    // Cancels and failures pass through untouched. A path needs size bytes including its
    // terminator, so with size 512 a 511-character path fits and a 512-character one is reported
    // and refused.
    if (result != 1 || chosen.size() < size) return result;
    tell_path_too_long(folder ? "chosen folder" : "chosen file", chosen.c_str(), size - 1);
    return 0;
}

// Copies a chosen path into out when it fits.
int into_buffer(int result, const std::string& chosen, char* out, size_t size, bool folder) {
    result = refuse_if_too_long(result, chosen, size, folder);
    // The length check above guarantees chosen.size() + 1 <= size, so the terminator fits too.
    if (result == 1) std::memcpy(out, chosen.c_str(), chosen.size() + 1);
    return result;
}

desktop_dialog open_dialog(const char* title, const char* const* patterns, int count, const char* description) {
    desktop_dialog dialog;
    dialog.kind = desktop_dialog_open;
    dialog.title = or_default(title, "Select file");
    dialog.patterns = pattern_list(patterns, count);
    dialog.description = or_default(description, "");
    return dialog;
}

// Built from the open dialog for its filter fields, then retitled so that a missing title gives
// "Save file" rather than the open default.
desktop_dialog save_dialog(const char* title, const char* const* patterns, int count, const char* description) {
    desktop_dialog dialog = open_dialog(title, patterns, count, description);
    dialog.kind = desktop_dialog_save;
    dialog.title = or_default(title, "Save file");
    return dialog;
}

desktop_dialog folder_dialog(const char* title, const char* start_folder) {
    desktop_dialog dialog;
    dialog.kind = desktop_dialog_folder;
    dialog.title = or_default(title, "Select folder");
    dialog.start_folder = or_default(start_folder, "");
    return dialog;
}

// The open dialog with its type check: a refused type clears the path.
int run_open(const char* title, const char* const* patterns, int count, const char* description,
             std::string* chosen) {
    const int result = run_dialog(open_dialog(title, patterns, count, description), chosen);
    if (result != 1) return result;
    // A refused type writes a terminator at the start of the chosen path and turns the pick into
    // 0, which callers treat like a cancel.
    return picker_check_extension(title, patterns, count, chosen->data()) == 0 ? 1 : 0;
}

// Only "*", "*.*" and "*.ext" patterns can accept. "*.ext" is compared, ignoring case, with the
// extension including its dot: "*.SFC" accepts "game.sfc". A pattern without "*.", such as
// "game.cue", or a bare "*." accepts nothing. A name without a dot passes only the wildcards.
bool pattern_accepts(const char* pattern, const char* extension) {
    if (std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0) return true;
    if (std::strncmp(pattern, "*.", 2) != 0 || pattern[2] == '\0') return false;
    return extension && strcasecmp(pattern + 1, extension) == 0;
}

}  // namespace

// The byte count is chosen by range: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// else four. For example, 0xE9 gives 0xC3 0xA9. out needs room for four bytes.
int utf8_encode(unsigned code_point, char* out) {
    if (code_point < 0x80) {
        out[0] = char(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        out[0] = char(0xC0 | (code_point >> 6));
        out[1] = char(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000) {
        out[0] = char(0xE0 | (code_point >> 12));
        out[1] = char(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = char(0x80 | (code_point & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (code_point >> 18));
    out[1] = char(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = char(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = char(0x80 | (code_point & 0x3F));
    return 4;
}

bool picker_native_available() { return !platform_dialog_program().empty(); }

int picker_check_extension(const char* title, const char* const* patterns, int count, char* path) {
    if (!patterns || count <= 0 || !path) return 0;
    const char* name = path;
    // The name starts after the last / or \, so a dot in a folder name is ignored: "roms.v2/game"
    // has no extension, and "pack.tar.gz" yields ".gz".
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    const char* extension = std::strrchr(name, '.');
    for (int i = 0; i < count; ++i)
        if (patterns[i] && pattern_accepts(patterns[i], extension)) return 0;
    platform_desktop_warning(or_default(title, "Select file"), refused_type_message);
    path[0] = '\0';
    return 1;
}

int picker_open(const char* title, const char* const* patterns, int count, const char* description, char* out,
                size_t size) {
    // No buffer means -1 without showing a dialog. Otherwise out is emptied first, so it holds no
    // stale path after a cancel or refusal.
    if (!out || size == 0) return -1;
    out[0] = '\0';
    std::string chosen;
    return into_buffer(run_open(title, patterns, count, description, &chosen), chosen, out, size, false);
}

int picker_save(const char* title, const char* const* patterns, int count, const char* description, char* out,
                size_t size) {
    if (!out || size == 0) return -1;
    out[0] = '\0';
    std::string chosen;
    // Save picks skip the type check, so any name the player types passes.
    return into_buffer(run_dialog(save_dialog(title, patterns, count, description), &chosen), chosen, out, size, false);
}

int picker_folder(const char* title, const char* start_folder, char* out, size_t size) {
    if (!out || size == 0) return -1;
    out[0] = '\0';
    std::string chosen;
    return into_buffer(run_dialog(folder_dialog(title, start_folder), &chosen), chosen, out, size, true);
}

void picker_dispatch(launcher_model* model, picker_request request) {
    // Starting at -1 makes a missing dialog program or an unknown mode fall through to the
    // built-in browser.
    int result = -1;
    std::string chosen;
    if (picker_native_available()) {
        std::vector<const char*> patterns;
        // These pointers borrow request.patterns' storage and stay valid because request is only
        // moved after the last dialog call.
        for (const std::string& p : request.patterns) patterns.push_back(p.c_str());
        const char* title = request.title.empty() ? nullptr : request.title.c_str();
        const char* description = request.description.empty() ? nullptr : request.description.c_str();
        const int count = int(patterns.size());
        const char* const* list = count ? patterns.data() : nullptr;
        switch (request.mode) {
        case picker_mode_open: result = run_open(title, list, count, description, &chosen); break;
        case picker_mode_save: result = run_dialog(save_dialog(title, list, count, description), &chosen); break;
        case picker_mode_folder:
            result = run_dialog(
                folder_dialog(title, request.start_folder.empty() ? nullptr : request.start_folder.c_str()), &chosen);
            break;
        default: break;
        }
    }
    // A chosen path of picker_path_size characters or more is refused as 0 unless the completion
    // declared it takes any length.
    if (!request.any_length)
        result = refuse_if_too_long(result, chosen, picker_path_size, request.mode == picker_mode_folder);
    // Chosen, cancelled and refused picks end here with a single completion call; only a failure
    // reaches the fallback below.
    if (result == 1 || result == 0) {
        if (request.completion) request.completion(result == 1 ? chosen.c_str() : nullptr);
        return;
    }
    // The request, with its completion, moves to the built-in browser.
    picker_dialog_failed = true;
    builtin_picker_open(model, std::move(request));
}

namespace {

// Fills only the fields the request helpers use; start_folder, is_inline and any_length keep their
// defaults.
void dispatch_new(launcher_model* model, int mode, const std::string& title, const std::vector<std::string>& patterns,
                  const std::string& description, picker_completion completion) {
    picker_request request;
    request.mode = mode;
    request.title = title;
    request.patterns = patterns;
    request.description = description;
    request.completion = std::move(completion);
    picker_dispatch(model, std::move(request));
}

}  // namespace

void request_open_file(launcher_model* model, const std::string& title, const std::vector<std::string>& patterns,
                       const std::string& description, picker_completion completion) {
    dispatch_new(model, picker_mode_open, title, patterns, description, std::move(completion));
}

void request_save_file(launcher_model* model, const std::string& title, const std::vector<std::string>& patterns,
                       const std::string& description, picker_completion completion) {
    dispatch_new(model, picker_mode_save, title, patterns, description, std::move(completion));
}

void request_select_folder(launcher_model* model, const std::string& title, picker_completion completion) {
    dispatch_new(model, picker_mode_folder, title, {}, "", std::move(completion));
}
