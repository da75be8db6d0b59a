/*
 * Holds the process-wide gl table and a loaded flag. gl_api_load resolves every name into a local
 * table and copies it into gl only when all required names were found; otherwise gl is cleared
 * too. gl_api_version needs a successful load first.
 */
#include "host/video/gl_api.h"

gl_api gl;

namespace {
bool loaded;
}

bool gl_api_load(gl_lookup_fn lookup, const char** missing) {
    gl_api found{};
    const char* first_missing = nullptr;
// Only the first unresolved required name is recorded, but every later name is still looked up;
// optional names may stay null without failing the load.
#define GL_API_RESOLVE_REQUIRED(type, name)                               \
    found.name = reinterpret_cast<type>(lookup("gl" #name));              \
    if (!found.name && !first_missing) first_missing = "gl" #name;
#define GL_API_RESOLVE_OPTIONAL(type, name) found.name = reinterpret_cast<type>(lookup("gl" #name));
    GL_API_REQUIRED(GL_API_RESOLVE_REQUIRED)
    GL_API_OPTIONAL(GL_API_RESOLVE_OPTIONAL)
#undef GL_API_RESOLVE_REQUIRED
#undef GL_API_RESOLVE_OPTIONAL
    if (missing) *missing = first_missing;
    if (first_missing) {
        gl_api_unload();
        return false;
    }
    gl = found;
    loaded = true;
    return true;
}

void gl_api_unload() {
    gl = gl_api{};
    loaded = false;
}

bool gl_api_loaded() { return loaded; }

int gl_api_version() {
    if (!loaded) return 0;
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    return major * 10 + minor;
}
