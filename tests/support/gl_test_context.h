// A hidden OpenGL window and context for tests that draw. Tests run with the
// dummy video driver; GL tests switch to the offscreen one (real GL through
// EGL, no X server), or to MOSSEL_GL_TEST_VIDEODRIVER when set (x11 under
// xvfb-run). Without GL the test is skipped with the reason.
#pragma once
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/video/gl_api.h"

struct gl_test_context {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string failure;

    // Opens a width x height window with a core context of at least major.minor.
    bool open(int width = 256, int height = 224, int major = 3, int minor = 3) {
        const char* wanted = std::getenv("MOSSEL_GL_TEST_VIDEODRIVER");
        if (!wanted || !*wanted) wanted = "offscreen";
        // Video stays up between tests: starting it again and again makes
        // the X driver fail now and then.
        const char* current = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
        if (!current || std::strcmp(current, wanted) != 0) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            setenv("SDL_VIDEODRIVER", wanted, 1);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no video driver");
        }
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
        window = SDL_CreateWindow("gl test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return fail("no GL window");
        context = SDL_GL_CreateContext(window);
        if (!context) return fail("no GL context");
        pin_driver_libraries();
        const char* missing = nullptr;
        if (!gl_api_load(reinterpret_cast<gl_lookup_fn>(SDL_GL_GetProcAddress), &missing))
            return fail(std::string("missing ") + (missing ? missing : "?"));
        return true;
    }

    void close() {
        gl_api_unload();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
    }

    ~gl_test_context() { close(); }

    // The GL driver allocates for the life of the process and is unloaded
    // when SDL lets go of it; kept mapped, the leak checker can name it and
    // tests/support/lsan.supp leaves it out of our reports. The offscreen
    // video driver loads it even for a window without GL.
    static void pin_driver_libraries() {
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void*) {
                const char* name = info->dlpi_name;
                if (name && (std::strstr(name, "_dri") || std::strstr(name, "mesa") ||
                             std::strstr(name, "LLVM") || std::strstr(name, "glapi") ||
                             std::strstr(name, "libEGL") || std::strstr(name, "libGLX")))
                    dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                return 0;
            },
            nullptr);
    }

private:
    bool fail(const std::string& what) {
        failure = what + ": " + SDL_GetError();
        return false;
    }
};

// Opens `ctx` or skips the test with the reason.
#define REQUIRE_GL_CONTEXT(ctx, ...)                                               \
    do {                                                                           \
        if (!(ctx).open(__VA_ARGS__))                                              \
            GTEST_SKIP() << "OpenGL is not available here (" << (ctx).failure << ")"; \
    } while (0)

// The RGBA8 texels of a texture as R | G << 8 | B << 16 | A << 24, row 0
// first (the order the texture stores them).
inline std::vector<uint32_t> gl_test_read_texture(uint32_t texture, uint32_t width, uint32_t height) {
    std::vector<uint32_t> texels(size_t(width) * height);
    GLint previous = 0;
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    gl.BindTexture(GL_TEXTURE_2D, GLuint(previous));
    return texels;
}

// A picture pixel 0x00RRGGBB as the opaque texel the read-back gives.
inline uint32_t gl_test_texel_of(uint32_t pixel) {
    return ((pixel >> 16) & 255) | (pixel & 0xFF00) | ((pixel & 255) << 16) | 0xFF000000u;
}
