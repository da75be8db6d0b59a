// Debug scripts: QMT_SCRIPT drives the launcher one command a frame (views,
// captures, mouse, keys, text, pads, window size, waits, screenshots, quit)
// so tests and screenshots need no person.
#pragma once

struct platform_window;
struct launcher_model;

constexpr int dbgscript_max_commands = 64;
constexpr int dbgscript_max_text = 2047;

struct dbg_script {
    char text[dbgscript_max_text + 1];
    const char* commands[dbgscript_max_commands];
    int count;
    int next;
    int wait_frames;
    bool present;
    char text_input[256];
};

// Splits a script value into commands (";"-separated, leading blanks dropped,
// empty pieces gone, at most 64 from the first 2,047 characters).
void dbgscript_parse(dbg_script* script, const char* value);
// Reads QMT_SCRIPT into the process's script (start of a frame loop).
void dbgscript_load();
dbg_script* dbgscript_state();

// One step with the model; at the end sets the action to quit and returns true.
bool dbgscript_frame(platform_window* window, launcher_model* model);
// One step while a preparation runs (only window-level commands run).
bool dbgscript_frame_preparing(platform_window* window);
bool dbgscript_step(platform_window* window, launcher_model* model);
void dbgscript_key(platform_window* window, int scancode);
// The frame about to be shown as a PNG of w x h pixels.
bool dbgscript_shot(const char* path, int width, int height);
