// How a page asks the player for a file or folder: a request carrying its own
// completion, run by the desktop dialogs or else by the built-in browser.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct launcher_model;

enum picker_mode { picker_mode_open = 0, picker_mode_save = 1, picker_mode_folder = 2 };

// Receives the chosen path, or null when the pick was cancelled. The path may
// point into a shared buffer: copy what is kept.
using picker_completion = std::function<void(const char* path)>;

struct picker_request {
    int mode = picker_mode_open;
    std::string title;                  // empty: a default per mode
    std::vector<std::string> patterns;  // "*.sfc"; empty: no filter
    std::string description;            // filter description; empty: none
    std::string start_folder;           // empty: the default start
    bool is_inline = false;             // the built-in browser is drawn inside the page
    // The completion takes a path of any length and refuses one it cannot
    // hold itself, saying why where the player looks; otherwise a path of
    // picker_path_size or more is refused here.
    bool any_length = false;
    picker_completion completion;       // called exactly once
};

// A buffer for one dialog's path (the self-test's); its size bounds the
// paths handed to a completion that does not take any length.
constexpr size_t picker_path_size = 512;
extern char picker_path_buffer[picker_path_size];
// Set once a request had to fall back to the built-in browser; stays set.
extern bool picker_dialog_failed;

// Runs the request and consumes it.
void picker_dispatch(launcher_model* model, picker_request request);
void request_open_file(launcher_model* model, const std::string& title, const std::vector<std::string>& patterns,
                       const std::string& description, picker_completion completion);
void request_save_file(launcher_model* model, const std::string& title, const std::vector<std::string>& patterns,
                       const std::string& description, picker_completion completion);
void request_select_folder(launcher_model* model, const std::string& title, picker_completion completion);

// Whether a desktop dialog program (zenity or kdialog) is installed.
bool picker_native_available();

// One desktop dialog each: 1 chosen (and, for picker_open, of an allowed
// type), 0 cancelled or refused, -1 no output buffer or the dialog failed.
int picker_open(const char* title, const char* const* patterns, int count, const char* description, char* out,
                size_t size);
int picker_save(const char* title, const char* const* patterns, int count, const char* description, char* out,
                size_t size);
int picker_folder(const char* title, const char* start_folder, char* out, size_t size);

// 0 when the path passes the patterns; else shows the refusal, clears the
// path and returns 1. Only the last extension of the name is compared.
int picker_check_extension(const char* title, const char* const* patterns, int count, char* path);

// The picker self-test run by the launcher entry; true when it ran.
bool picker_selftest();

// Writes the code point as UTF-8 (1 to 4 bytes) and returns the byte count.
int utf8_encode(unsigned code_point, char* out);
