/*
 * Runs a debug script of ";"-separated commands, one per frame, from a single process-wide
 * dbg_script. dbgscript_load parses the environment value. Each frame then calls dbgscript_frame
 * with the model, or dbgscript_frame_preparing without one, and both go through dbgscript_step,
 * which counts down waits, holds back while a model action is pending, and dispatches to
 * run_command. Input commands become synthetic SDL events pushed onto the queue, so the launcher
 * meets them as ordinary keyboard, mouse, pad and text input when it next polls events.
 * Screenshots read the GL back buffer and write a PNG.
 */
#include "launcher/shell/frame/dbg_script.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/video/gl_api.h"
#include "launcher/core/options/binding_capture.h"
#include "launcher/core/launcher_model.h"
#include "launcher/shell/window/platform_window.h"
#include "launcher/shell/window/sdl_port.h"
#include "platform/env.h"

// Debian's stb library exports the in-memory PNG encoder without declaring it.
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int stride_bytes, int x, int y, int n,
                                                int* out_len);

namespace {

// The commands array points into this struct's own text buffer, so the pointers are valid only as
// long as this object and its text stay unchanged.
dbg_script script;

// Every scripted pad event carries this number as its controller instance id.
constexpr int scripted_pad_instance = 42;

// On a match, rest points just past the prefix inside text; otherwise rest is left untouched.
bool has_prefix(const char* text, const char* prefix, const char** rest) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(text, prefix, n) != 0) return false;
    *rest = text + n;
    return true;
}

// 0 when there is no SDL window, and the pushed events then carry 0 as their window id.
Uint32 window_id(platform_window* window) {
    return window && window->window ? SDL_GetWindowID(window->window) : 0;
}

// Unknown names leave the view as it was; the name "dashboard" selects the home view.
void run_view(launcher_model* model, const char* name) {
    const struct {
        const char* name;
        int view;
    } views[] = {{"dashboard", launcher_view_home},        {"settings", launcher_view_settings},
                 {"controller", launcher_view_controller}, {"assist_tools", launcher_view_assist_tools},
                 {"credits", launcher_view_credits},       {"netplay_mode", launcher_view_netplay_hub},
                 {"netplay", launcher_view_lobby_browser}, {"lobby", launcher_view_lobby_room}};
    for (const auto& v : views) {
        if (std::strcmp(name, v.name) != 0) continue;
        model->view = v.view;
        // The lobby browser connects or refreshes when next drawn.
        if (v.view == launcher_view_lobby_browser) model->netplay_page.browser_started = 0;
        return;
    }
}

// A press and a release are queued back to back, so each call is one full tap.
void push_pad_button(int button) {
    for (const Uint32 type : {Uint32(SDL_CONTROLLERBUTTONDOWN), Uint32(SDL_CONTROLLERBUTTONUP)}) {
        SDL_Event event{};
        event.type = type;
        event.cbutton.which = scripted_pad_instance;
        event.cbutton.button = Uint8(button);
        event.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
}

// A script's coordinate as a pixel; any number, however large, stays an int.
int pixel(float v) {
    // The negated comparisons also send NaN down the first branch: pixel(NaN) is -1000000,
    // pixel(3e9) is 1000000 and pixel(12.7) is 12.
    if (!(v > -1e6f)) return -1000000;
    if (!(v < 1e6f)) return 1000000;
    return int(v);
}

void push_click(platform_window* window, float fx, float fy) {
    const int x = pixel(fx), y = pixel(fy);
    const Uint32 id = window_id(window);
    // The real cursor is warped as well, and a motion event goes before the press, so the hover
    // position is set before the click arrives.
    if (window && window->window) SDL_WarpMouseInWindow(window->window, x, y);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
    for (const Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = id;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
}

// Commands that need no model (they may run while a preparation runs).
bool window_level(const char* command) {
    const char* rest = nullptr;
    return has_prefix(command, "size:", &rest) || has_prefix(command, "click:", &rest) ||
           has_prefix(command, "key:", &rest) || has_prefix(command, "text:", &rest) ||
           has_prefix(command, "wait:", &rest) || has_prefix(command, "shot:", &rest) ||
           std::strcmp(command, "quit") == 0;
}

// Prefixes are tried in this order, and anything unmatched is reported on stderr and skipped. The
// model-level commands use model directly; dbgscript_step lets them through only when a model is
// given.
void run_command(platform_window* window, launcher_model* model, const char* command) {
    const char* arg = nullptr;
    if (has_prefix(command, "view:", &arg)) {
        run_view(model, arg);
    } else if (has_prefix(command, "player:", &arg)) {
        int n = std::atoi(arg);
        // Clamped to 0..7, so "player:9" selects 7 and "player:-1" selects 0; atoi turns text that
        // is not a number into 0.
        model->player = n < 0 ? 0 : n > 7 ? 7 : n;
    } else if (has_prefix(command, "capbtn:", &arg)) {
        launcher_capture_key(model, std::atoi(arg));
    } else if (has_prefix(command, "cappad:", &arg)) {
        launcher_capture_pad(model, std::atoi(arg));
    } else if (has_prefix(command, "caphk:", &arg)) {
        launcher_capture_hotkey(model, std::atoi(arg));
    } else if (has_prefix(command, "padbutton:", &arg)) {
        const int b = std::atoi(arg);
        // Button numbers outside 0..31 are dropped without a message.
        if (b >= 0 && b <= 31) push_pad_button(b);
    } else if (has_prefix(command, "padaxis:", &arg)) {
        int a = 0, v = 0;
        // Both numbers must parse, the axis must be 0..5 and the value must fit an Sint16, for
        // example "padaxis:1,-32768".
        if (std::sscanf(arg, "%d,%d", &a, &v) == 2 && a >= 0 && a <= 5 && v >= -32768 && v <= 32767) {
            SDL_Event event{};
            event.type = SDL_CONTROLLERAXISMOTION;
            event.caxis.which = scripted_pad_instance;
            event.caxis.axis = Uint8(a);
            event.caxis.value = Sint16(v);
            SDL_PushEvent(&event);
        }
    } else if (has_prefix(command, "size:", &arg)) {
        int w = 0, h = 0;
        // For example, "size:1280x720" resizes the window, and platform_refresh_size is called so
        // the window's recorded size follows the change.
        if (std::sscanf(arg, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && window && window->window) {
            SDL_SetWindowSize(window->window, w, h);
            platform_refresh_size(window);
        }
    } else if (has_prefix(command, "click:", &arg)) {
        float x = 0, y = 0;
        if (std::sscanf(arg, "%f,%f", &x, &y) == 2) push_click(window, x, y);
    } else if (has_prefix(command, "key:", &arg)) {
        SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
        // "escape" is matched by hand. Other names go through SDL's key-name lookup, and an
        // unknown name is logged and sends no key.
        if (std::strcmp(arg, "escape") == 0) {
            code = SDL_SCANCODE_ESCAPE;
        } else {
            const SDL_Keycode key = SDL_GetKeyFromName(arg);
            if (key == SDLK_UNKNOWN) std::fprintf(stderr, "[dbg] unknown key: %s\n", arg);
            else code = SDL_GetScancodeFromKey(key);
        }
        if (code != SDL_SCANCODE_UNKNOWN) dbgscript_key(window, code);
    } else if (has_prefix(command, "text:", &arg)) {
        // The text is copied into a buffer that lives as long as the script, truncated to 255
        // bytes, before it is pushed.
        std::snprintf(script.text_input, sizeof script.text_input, "%s", arg);
        sdl_port_push_text(window_id(window), script.text_input);
    } else if (has_prefix(command, "wait:", &arg)) {
        const int n = std::atoi(arg);
        // Waits add up: "wait:3;wait:2" idles five frames, and zero or negative counts are
        // ignored.
        if (n > 0) script.wait_frames += n;
    } else if (has_prefix(command, "shot:", &arg)) {
        // The shot uses the window's pixel size, not its logical size.
        if (window) dbgscript_shot(arg, window->pixel_width, window->pixel_height);
    } else {
        std::fprintf(stderr, "[dbg] unknown command: %s\n", command);
    }
}

}  // namespace

// The whole struct is cleared first, so a null or empty value leaves present false and count 0.
// Separators in the copied text are overwritten with NUL. For example, " view:settings ; ;wait:2"
// gives two commands, "view:settings " with its trailing blank kept, and "wait:2".
void dbgscript_parse(dbg_script* s, const char* value) {
    std::memset(s, 0, sizeof *s);
    if (!value || !value[0]) return;
    std::snprintf(s->text, sizeof s->text, "%s", value);
    char* p = s->text;
    // Parsing stops after 64 commands, and any text left over is ignored.
    while (*p && s->count < dbgscript_max_commands) {
        char* end = std::strchr(p, ';');
        if (end) *end = '\0';
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        if (*p) s->commands[s->count++] = p;
        if (!end) break;
        p = end + 1;
    }
    s->present = s->count > 0;
}

void dbgscript_load() {
    dbgscript_parse(&script, platform_getenv("QMT_SCRIPT"));
    if (script.present) std::fprintf(stderr, "[dbg] script: %d commands\n", script.count);
}

dbg_script* dbgscript_state() { return &script; }

// Returns true only once the script has finished, because every command has run or quit was
// reached. It returns false while waiting, while a model action is pending, or after running one
// command. Without a model, a model-level command stays at the head of the queue until a step with
// a model arrives.
bool dbgscript_step(platform_window* window, launcher_model* model) {
    if (!script.present) return false;
    // A pending model action is handled before the next command runs, so a command never starts on
    // top of one.
    if (model && model->action != model_action_none) return false;
    if (script.wait_frames > 0) {
        --script.wait_frames;
        return false;
    }
    // Once the script has finished, every later call returns true again.
    if (script.next >= script.count) return true;
    const char* command = script.commands[script.next];
    if (!model && !window_level(command)) return false;
    ++script.next;
    if (std::strcmp(command, "quit") == 0) {
        // quit skips the remaining commands, so later steps also report the end.
        script.next = script.count;
        return true;
    }
    run_command(window, model, command);
    return false;
}

// When the step reports the end, quitting is requested through the model's action.
bool dbgscript_frame(platform_window* window, launcher_model* model) {
    if (!dbgscript_step(window, model)) return false;
    model->action = model_action_quit;
    return true;
}

bool dbgscript_frame_preparing(platform_window* window) { return dbgscript_step(window, nullptr); }

// Pushes a key down and a key up with both the scancode and the keycode filled in; the keycode
// comes from the scancode through the current keyboard layout.
void dbgscript_key(platform_window* window, int scancode) {
    const Uint32 id = window_id(window);
    for (const Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = id;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_Scancode(scancode);
        event.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
        SDL_PushEvent(&event);
    }
}

// Returns false and logs a failure when the size is not positive, the path is null, GL is not
// loaded, PNG encoding fails, or the write or close fails.
bool dbgscript_shot(const char* path, int width, int height) {
    if (width <= 0 || height <= 0 || !path) return false;
    bool ok = false;
    if (gl_api_loaded()) {
        std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
        // A pack alignment of 1 makes each row exactly width*4 bytes, which the row arithmetic
        // below assumes.
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        // This reads the back buffer, so the call has to come after drawing and before the swap to
        // capture the frame about to be shown.
        gl.ReadBuffer(GL_BACK);
        gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y) {
            // GL rows start at the bottom: image row y comes from GL row height-1-y, so at a
            // height of 720 the top image row is GL row 719. Alpha is dropped on the way.
            const unsigned char* src = rgba.data() + size_t(height - 1 - y) * size_t(width) * 4;
            unsigned char* dst = rgb.data() + size_t(y) * size_t(width) * 3;
            for (int x = 0; x < width; ++x) {
                dst[x * 3 + 0] = src[x * 4 + 0];
                dst[x * 3 + 1] = src[x * 4 + 1];
                dst[x * 3 + 2] = src[x * 4 + 2];
            }
        }
        int length = 0;
        unsigned char* png = stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &length);
        if (png) {
            // Raw: a developer's capture, named by the debug script.
            std::FILE* file = std::fopen(path, "wb");
            if (file) {
                ok = std::fwrite(png, 1, size_t(length), file) == size_t(length);
                // The result of fclose counts too, because buffered bytes are flushed there and
                // that can fail.
                ok = (std::fclose(file) == 0) && ok;
            }
            // The encoder's buffer is released with free.
            std::free(png);
        }
    }
    if (ok) std::fprintf(stderr, "[dbg] shot -> %s (%dx%d)\n", path, width, height);
    else std::fprintf(stderr, "[dbg] shot FAILED -> %s\n", path);
    return ok;
}
