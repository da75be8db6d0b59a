/*
 * Connects SDL2 input and window state to Dear ImGui through the older io.KeysDown, io.KeyMap and
 * io.NavInputs fields. imgui_sdl_init allocates a platform_data and stores it in
 * io.BackendPlatformUserData. imgui_sdl_process_event records each SDL event into that record, and
 * imgui_sdl_new_frame folds the record into io once per frame and then clears the per-frame
 * presses. Presses are latched, so a mouse button, key or pad button that goes down and up between
 * two frames is still seen as down for one frame. imgui_sdl_shutdown frees the cached clipboard
 * text and the cursors, then the record.
 */
#include "launcher/shell/window/imgui_sdl_platform.h"

#include <imgui/imgui.h>

#include <cfloat>
#include <cstring>

namespace {

constexpr int mouse_buttons = 3;
constexpr int pad_buttons = SDL_CONTROLLER_BUTTON_MAX;
constexpr int pad_axes = SDL_CONTROLLER_AXIS_MAX;
// Scancodes at or above this count are ignored, and the key arrays below are indexed by scancode.
constexpr int key_count = 512;

struct platform_data {
    SDL_Window* window = nullptr;
    Uint64 time = 0;
    char* clipboard = nullptr;
    SDL_Cursor* cursors[ImGuiMouseCursor_COUNT] = {};
    // Held state from events, and presses seen since the last frame: a press
    // and its release inside one frame still reach ImGui as one held frame.
    bool mouse_held[mouse_buttons] = {};
    bool mouse_pressed[mouse_buttons] = {};
    // -FLT_MAX on both axes is how ImGui is told the mouse is unavailable; it is restored when the
    // pointer leaves the window.
    ImVec2 mouse_pos{-FLT_MAX, -FLT_MAX};
    bool mouse_inside = false;
    bool key_pressed[key_count] = {};
    // Set when a key comes up in the same frame it went down, so its KeysDown entry is cleared one
    // frame later.
    bool key_release_pending[key_count] = {};
    bool pad_held[pad_buttons] = {};
    bool pad_pressed[pad_buttons] = {};
    bool pad_pressed_frame[pad_buttons] = {};  // pad_pressed as the current frame saw it
    // Raw axis values as SDL reports them, from -32768 to 32767, kept until the next motion event.
    Sint16 pad_axis[pad_axes] = {};
};

// Returns null when there is no ImGui context, and also before init or after shutdown, when the
// user data pointer is null.
platform_data* data() {
    return ImGui::GetCurrentContext() ? static_cast<platform_data*>(ImGui::GetIO().BackendPlatformUserData)
                                      : nullptr;
}

const char* get_clipboard(void*) {
    platform_data* bd = data();
    // The previous copy is freed before fetching a new one, so the string ImGui gets stays valid
    // until the next call or shutdown.
    if (bd->clipboard) SDL_free(bd->clipboard);
    bd->clipboard = SDL_GetClipboardText();
    return bd->clipboard;
}

void set_clipboard(void*, const char* text) { SDL_SetClipboardText(text); }

// Only left, right and middle are tracked; -1 makes the event handler drop any other button.
int mouse_index(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

void update_modifiers(ImGuiIO& io) {
    const SDL_Keymod mods = SDL_GetModState();
    io.KeyShift = (mods & KMOD_SHIFT) != 0;
    io.KeyCtrl = (mods & KMOD_CTRL) != 0;
    io.KeyAlt = (mods & KMOD_ALT) != 0;
    io.KeySuper = (mods & KMOD_GUI) != 0;
}

void update_mouse(platform_data* bd, ImGuiIO& io) {
    // A warp is done only while the pointer is in the window, and it uses the position ImGui asked
    // for before that field is overwritten.
    if (io.WantSetMousePos && bd->mouse_inside)
        SDL_WarpMouseInWindow(bd->window, int(io.MousePos.x), int(io.MousePos.y));
    io.MousePos = bd->mouse_pos;
    for (int i = 0; i < mouse_buttons; ++i) {
        // A press seen since the last frame counts as down even if the button is already up, and
        // the latch is then cleared. A click that starts and ends between frames is down for
        // exactly one frame.
        io.MouseDown[i] = bd->mouse_pressed[i] || bd->mouse_held[i];
        bd->mouse_pressed[i] = false;
    }
}

void update_keys(platform_data* bd, ImGuiIO& io) {
    // A key released in the frame it was pressed is let go one frame later.
    for (int k = 0; k < key_count; ++k) {
        // A key pressed since the last frame only loses its press flag, so KeysDown stays true for
        // this frame. If its release was also seen, the next new_frame clears KeysDown.
        if (bd->key_pressed[k]) {
            bd->key_pressed[k] = false;
        } else if (bd->key_release_pending[k]) {
            io.KeysDown[k] = false;
            bd->key_release_pending[k] = false;
        }
    }
}

void update_cursor(platform_data* bd, ImGuiIO& io) {
    if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) return;
    const ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
    // When ImGui draws its own cursor, or wants none, the OS cursor is hidden.
    if (io.MouseDrawCursor || cursor == ImGuiMouseCursor_None) {
        SDL_ShowCursor(SDL_FALSE);
        return;
    }
    // A shape with no SDL cursor falls back to the arrow, and if that is missing too the current
    // OS cursor is kept but shown.
    SDL_Cursor* shape = bd->cursors[cursor] ? bd->cursors[cursor] : bd->cursors[ImGuiMouseCursor_Arrow];
    if (shape) SDL_SetCursor(shape);
    SDL_ShowCursor(SDL_TRUE);
}

void map_button(platform_data* bd, ImGuiIO& io, int nav, int button) {
    if (bd->pad_held[button] || bd->pad_pressed[button]) io.NavInputs[nav] = 1.0f;
}

void map_axis(platform_data* bd, ImGuiIO& io, int nav, int axis, int v0, int v1) {
    // Maps the raw value linearly so v0 gives 0 and v1 gives 1. For example, left with v0 -8000
    // and v1 -32768: raw -20384 gives 12384/24768, which is 0.5. Values inside the dead zone come
    // out negative and are dropped. Values past v1 are capped at 1, and the largest value wins if
    // an input is set twice.
    float v = float(bd->pad_axis[axis] - v0) / float(v1 - v0);
    if (v > 1.0f) v = 1.0f;
    if (v > 0.0f && io.NavInputs[nav] < v) io.NavInputs[nav] = v;
}

// Navigation from the controller events of every pad, whoever opened it.
void update_gamepad(platform_data* bd, ImGuiIO& io) {
    // Nav inputs are rebuilt from scratch each frame, so a released button or a centred stick
    // reads 0.
    std::memset(io.NavInputs, 0, sizeof io.NavInputs);
    if (io.ConfigFlags & ImGuiConfigFlags_NavEnableGamepad) {
        io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
        map_button(bd, io, ImGuiNavInput_Activate, SDL_CONTROLLER_BUTTON_A);
        map_button(bd, io, ImGuiNavInput_Cancel, SDL_CONTROLLER_BUTTON_B);
        map_button(bd, io, ImGuiNavInput_Menu, SDL_CONTROLLER_BUTTON_X);
        map_button(bd, io, ImGuiNavInput_Input, SDL_CONTROLLER_BUTTON_Y);
        map_button(bd, io, ImGuiNavInput_DpadLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        map_button(bd, io, ImGuiNavInput_DpadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        map_button(bd, io, ImGuiNavInput_DpadUp, SDL_CONTROLLER_BUTTON_DPAD_UP);
        map_button(bd, io, ImGuiNavInput_DpadDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        // Each shoulder button drives two inputs, focus switching and tweak speed, so one press
        // does both.
        map_button(bd, io, ImGuiNavInput_FocusPrev, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        map_button(bd, io, ImGuiNavInput_FocusNext, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        map_button(bd, io, ImGuiNavInput_TweakSlow, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        map_button(bd, io, ImGuiNavInput_TweakFast, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        const int dead_zone = 8000;
        map_axis(bd, io, ImGuiNavInput_LStickLeft, SDL_CONTROLLER_AXIS_LEFTX, -dead_zone, -32768);
        map_axis(bd, io, ImGuiNavInput_LStickRight, SDL_CONTROLLER_AXIS_LEFTX, dead_zone, 32767);
        map_axis(bd, io, ImGuiNavInput_LStickUp, SDL_CONTROLLER_AXIS_LEFTY, -dead_zone, -32767);
        map_axis(bd, io, ImGuiNavInput_LStickDown, SDL_CONTROLLER_AXIS_LEFTY, dead_zone, 32767);
    }
    // The presses are copied for imgui_sdl_pad_pressed before being cleared. This happens even
    // when gamepad navigation is off, so the query still works without nav.
    for (int b = 0; b < pad_buttons; ++b) {
        bd->pad_pressed_frame[b] = bd->pad_pressed[b];
        bd->pad_pressed[b] = false;
    }
}

}  // namespace

// Returns true for the event types this backend reads and false for all others. Events whose
// button or scancode is out of range still return true.
bool imgui_sdl_process_event(const SDL_Event* event) {
    platform_data* bd = data();
    if (!bd) return false;
    ImGuiIO& io = ImGui::GetIO();
    switch (event->type) {
    case SDL_MOUSEMOTION:
        bd->mouse_pos = ImVec2(float(event->motion.x), float(event->motion.y));
        bd->mouse_inside = true;
        return true;
    case SDL_MOUSEWHEEL:
        // Each wheel event moves the wheel by one step in the direction of its sign, whatever its
        // size.
        if (event->wheel.x > 0) io.MouseWheelH += 1;
        if (event->wheel.x < 0) io.MouseWheelH -= 1;
        if (event->wheel.y > 0) io.MouseWheel += 1;
        if (event->wheel.y < 0) io.MouseWheel -= 1;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bd->mouse_pos = ImVec2(float(event->button.x), float(event->button.y));
        bd->mouse_inside = true;
        const int i = mouse_index(event->button.button);
        if (i < 0) return true;
        const bool down = event->type == SDL_MOUSEBUTTONDOWN;
        bd->mouse_held[i] = down;
        if (down) bd->mouse_pressed[i] = true;
        return true;
    }
    case SDL_TEXTINPUT:
        io.AddInputCharactersUTF8(event->text.text);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int key = event->key.keysym.scancode;
        // update_modifiers reads SDL's current modifier state, so Shift, Ctrl, Alt and Super are
        // refreshed on every key event rather than from this key alone.
        if (key < 0 || key >= key_count) return true;
        update_modifiers(io);
        if (event->type == SDL_KEYDOWN) {
            io.KeysDown[key] = true;
            bd->key_pressed[key] = true;
            bd->key_release_pending[key] = false;
        } else if (bd->key_pressed[key]) {
            bd->key_release_pending[key] = true;
        } else {
            io.KeysDown[key] = false;
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int b = event->cbutton.button;
        if (b < 0 || b >= pad_buttons) return true;
        const bool down = event->type == SDL_CONTROLLERBUTTONDOWN;
        bd->pad_held[b] = down;
        if (down) bd->pad_pressed[b] = true;
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
        // Axis values are stored without a dead zone; map_axis applies one when the frame is
        // built.
        if (event->caxis.axis < pad_axes) bd->pad_axis[event->caxis.axis] = event->caxis.value;
        return true;
    case SDL_WINDOWEVENT:
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) io.AddFocusEvent(true);
        else if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) io.AddFocusEvent(false);
        else if (event->window.event == SDL_WINDOWEVENT_LEAVE) {
            // Leaving the window marks the mouse as unavailable, so hover states end and no warp
            // is done.
            bd->mouse_inside = false;
            bd->mouse_pos = ImVec2(-FLT_MAX, -FLT_MAX);
        }
        return true;
    default:
        return false;
    }
}

// Returns false without changes if a record is already attached to this context. ImGui context
// creation must come first, because GetIO needs a current context.
bool imgui_sdl_init(SDL_Window* window) {
    ImGuiIO& io = ImGui::GetIO();
    if (io.BackendPlatformUserData) return false;
    platform_data* bd = IM_NEW(platform_data)();
    io.BackendPlatformUserData = bd;
    io.BackendPlatformName = "launcher_sdl2";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_HasSetMousePos;
    bd->window = window;

    const struct {
        int imgui_key;
        SDL_Scancode code;
    } keys[] = {{ImGuiKey_Tab, SDL_SCANCODE_TAB},       {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
                {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
                {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN}, {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
                {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
                {ImGuiKey_End, SDL_SCANCODE_END},       {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
                {ImGuiKey_Delete, SDL_SCANCODE_DELETE}, {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
                {ImGuiKey_Space, SDL_SCANCODE_SPACE},   {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
                {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE}, {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
                {ImGuiKey_A, SDL_SCANCODE_A},           {ImGuiKey_C, SDL_SCANCODE_C},
                {ImGuiKey_V, SDL_SCANCODE_V},           {ImGuiKey_X, SDL_SCANCODE_X},
                {ImGuiKey_Y, SDL_SCANCODE_Y},           {ImGuiKey_Z, SDL_SCANCODE_Z}};
    // KeyMap maps each ImGui key to the SDL scancode that indexes io.KeysDown, which matches how
    // the event handler writes KeysDown.
    for (const auto& k : keys) io.KeyMap[k.imgui_key] = k.code;

    io.SetClipboardTextFn = set_clipboard;
    io.GetClipboardTextFn = get_clipboard;
    io.ClipboardUserData = nullptr;

    bd->cursors[ImGuiMouseCursor_Arrow] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    bd->cursors[ImGuiMouseCursor_TextInput] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
    bd->cursors[ImGuiMouseCursor_ResizeAll] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
    bd->cursors[ImGuiMouseCursor_ResizeNS] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENS);
    bd->cursors[ImGuiMouseCursor_ResizeEW] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEWE);
    bd->cursors[ImGuiMouseCursor_ResizeNESW] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENESW);
    bd->cursors[ImGuiMouseCursor_ResizeNWSE] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENWSE);
    bd->cursors[ImGuiMouseCursor_Hand] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    bd->cursors[ImGuiMouseCursor_NotAllowed] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_NO);
    // Lets a click that brings the window into focus also reach the window as a click, so the
    // first click on an unfocused launcher is not lost.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    return true;
}

// Does nothing if no record is attached. After it runs, io no longer refers to the record, so
// imgui_sdl_init can attach a new one.
void imgui_sdl_shutdown() {
    platform_data* bd = data();
    if (!bd) return;
    ImGuiIO& io = ImGui::GetIO();
    if (bd->clipboard) SDL_free(bd->clipboard);
    for (SDL_Cursor* cursor : bd->cursors)
        if (cursor) SDL_FreeCursor(cursor);
    io.BackendPlatformName = nullptr;
    io.BackendPlatformUserData = nullptr;
    IM_DELETE(bd);
}

// True only in the frame after a press was latched. It reads the copy update_gamepad made, so it
// gives the same answer all frame, and out-of-range buttons give false.
bool imgui_sdl_pad_pressed(int button) {
    platform_data* bd = data();
    return bd && button >= 0 && button < pad_buttons && bd->pad_pressed_frame[button];
}

void imgui_sdl_new_frame() {
    platform_data* bd = data();
    if (!bd) return;
    ImGuiIO& io = ImGui::GetIO();
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(bd->window, &w, &h);
    // A minimised window reports a zero display size. The framebuffer scale is then left as it
    // was, which also avoids dividing by zero.
    if (SDL_GetWindowFlags(bd->window) & SDL_WINDOW_MINIMIZED) w = h = 0;
    SDL_GL_GetDrawableSize(bd->window, &dw, &dh);
    io.DisplaySize = ImVec2(float(w), float(h));
    if (w > 0 && h > 0) io.DisplayFramebufferScale = ImVec2(float(dw) / float(w), float(dh) / float(h));

    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 now = SDL_GetPerformanceCounter();
    // The first frame, or a counter that has not moved forward, uses 1/60 second so DeltaTime is
    // never zero or negative.
    io.DeltaTime = bd->time > 0 && now > bd->time ? float(double(now - bd->time) / double(frequency))
                                                  : 1.0f / 60.0f;
    bd->time = now;

    // update_cursor reads the cursor ImGui chose during the previous frame, since this runs before
    // the new frame's widgets are built.
    update_mouse(bd, io);
    update_keys(bd, io);
    update_cursor(bd, io);
    update_gamepad(bd, io);
}
