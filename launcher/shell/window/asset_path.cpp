/*
 * Resolves an asset path for the launcher. Backslashes become forward slashes, absolute paths are
 * returned as they are, and relative ones are joined to SDL's base path with exactly one
 * separator.
 */
#include <SDL.h>

#include <cctype>

#include "launcher/shell/window/launcher_window.h"

namespace {

void forward_slashes(std::string* text) {
    for (char& c : *text)
        if (c == '\\') c = '/';
}

// A path counts as absolute if it starts with '/' or with a drive letter, a colon and a slash
// after normalising. A drive path without the slash, such as "C:x", is treated as relative.
bool is_absolute(const std::string& p) {
    if (p.empty()) return false;
    if (p[0] == '/') return true;
    return p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && p[2] == '/';
}

}  // namespace

std::string asset_path(const char* path) {
    std::string p = path ? path : "";
    forward_slashes(&p);
    if (is_absolute(p)) return p;
    std::string base;
    // SDL_GetBasePath returns a string the caller must free with SDL_free, or null when the path
    // is unavailable. In that case the relative path is returned unchanged.
    if (char* sdl_base = SDL_GetBasePath()) {
        base = sdl_base;
        SDL_free(sdl_base);
    }
    forward_slashes(&base);
    if (!base.empty() && !p.empty() && base.back() != '/') base += '/';
    return base + p;
}

// Never returns null, so callers can pass the result straight to text drawing.
const char* dvl_tr(const char* text) { return text ? text : ""; }
