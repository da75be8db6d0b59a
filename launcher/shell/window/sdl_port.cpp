/*
 * Thin wrappers over the SDL2 calls the launcher uses: subsystem start, version, display scale,
 * usable bounds, close detection and pushing text as input. The text path cuts a string into
 * pieces that fit SDL2's text event without splitting a UTF-8 character and pushes one event per
 * piece, in order.
 */
#include "launcher/shell/window/sdl_port.h"

#include <cstring>

int sdl_port_init() { return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR); }

int sdl_port_version() {
    SDL_version v;
    SDL_GetVersion(&v);
    // 2.28.5 packs to 2028005.
    return v.major * 1000000 + v.minor * 1000 + v.patch;
}

float sdl_port_display_scale(SDL_Window* window) {
    if (!window) return 1.0f;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    if (w <= 0 || pw <= 0) return 1.0f;
    return float(pw) / float(w);
}

bool sdl_port_usable_bounds(SDL_Window* window, SDL_Rect* bounds) {
    // The window's display, or display 0 when there is no window or SDL reports an error
    // (negative).
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (display < 0) display = 0;
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
    *bounds = r;
    return true;
}

bool sdl_port_is_close_request(const SDL_Event& event) {
    return event.type == SDL_QUIT ||
           (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

int sdl_port_text_pieces(const char* text, char (*pieces)[32], int max_pieces) {
    if (!text) return 0;
    int count = 0;
    size_t at = 0;
    const size_t length = std::strlen(text);
    while (at < length && count < max_pieces) {
        size_t take = length - at;
        if (take > 31) {
            take = 31;
            // Back off continuation bytes so the next piece starts a character.
            while (take > 0 && (static_cast<unsigned char>(text[at + take]) & 0xC0) == 0x80) --take;
            if (take == 0) take = 31;  // not UTF-8: cut where the limit falls
        }
        std::memcpy(pieces[count], text + at, take);
        pieces[count][take] = '\0';
        ++count;
        at += take;
    }
    return count;
}

void sdl_port_push_text(Uint32 window_id, const char* text) {
    // At most 16 pieces of 31 bytes, so text past 496 bytes is not pushed.
    char pieces[16][32];
    const int count = sdl_port_text_pieces(text, pieces, 16);
    for (int i = 0; i < count; ++i) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = window_id;
        // Copies all 32 bytes; each piece is NUL-terminated at or before index 31.
        std::memcpy(event.text.text, pieces[i], sizeof event.text.text);
        SDL_PushEvent(&event);
    }
}
