/*
 * Turns gamepad indices and packed binding codes into the text the launcher shows, built on SDL's
 * controller button and axis names. pad_binding_text decodes a code by its range, and
 * pad_source_text names a freshly captured button or axis.
 */
#include "launcher/input/store/pad_code.h"

#include <SDL.h>

#include <cstring>

#include "launcher/input/store/text_file.h"

namespace {

const char* sdl_button_string(int button) {
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return nullptr;
    return SDL_GameControllerGetStringForButton(SDL_GameControllerButton(button));
}

}  // namespace

std::string pad_button_name(int button) {
    const char* name = sdl_button_string(button);
    // An index outside SDL's button range, or one SDL cannot name, shows as the plain word.
    if (!name || !*name) return "button";
    struct rename {
        const char* from;
        const char* to;
    };
    static const rename renames[] = {{"back", "select"},
                                     {"leftstick", "l3"},
                                     {"rightstick", "r3"},
                                     {"leftshoulder", "l1"},
                                     {"rightshoulder", "r1"}};
    for (const rename& r : renames)
        if (std::strcmp(name, r.from) == 0) return r.to;
    return name;
}

std::string pad_axis_name(int axis) {
    if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return "";
    const char* name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(axis));
    return name ? name : "";
}

std::string pad_binding_text(int32_t code) {
    if (code <= 0) return "(unbound)";
    // Example: code 5 shows button 4.
    if (code < 100) return pad_button_name(code - 1);
    if (code < 1000) {
        // Example: code 101 gives axis 0 with '+', and code 100 gives axis 0 with '-'; the lowest
        // bit alone picks the sign.
        std::string name = pad_axis_name((code - 100) / 2);
        if (name.empty()) name = "axis";
        return name + ((code & 1) ? '+' : '-');
    }
    const uint32_t mask = uint32_t(code - 1000);
    std::string text;
    // Each set bit is a button index, listed lowest first: code 1003 has mask 3 and shows buttons
    // 0 and 1 joined by " + ", while code 1000 has no bits and shows "(unbound)".
    for (int bit = 0; bit < 32; bit++) {
        if (!(mask & (1u << bit))) continue;
        if (!text.empty()) text += " + ";
        text += pad_button_name(bit);
    }
    return text.empty() ? "(unbound)" : text;
}

void pad_source_text(int kind, int index, int sign, char* out, size_t size) {
    std::string text = "(unbound)";
    if (kind == 1) {
        // Uses SDL's name as it is, without pad_button_name's renames, so the text matches the SDL
        // names used as default sources.
        const char* name = sdl_button_string(index);
        if (name && *name) text = name;
    } else if (kind == 2) {
        text = pad_axis_name(index);
        if (text.empty()) text = "axis";
        text += sign >= 0 ? '+' : '-';
    }
    text_copy(out, size, text.c_str());
}
