/*
 * Implements the SDL 2D-renderer presentation backend behind sdl_present_ops. Init creates a
 * renderer and a streaming ARGB texture of the raster size. Begin-frame locks that texture,
 * recreating it when the frame size changes, and computes the destination rectangle. End-frame
 * unlocks, draws and presents. present_backend_select chooses between this table and the OpenGL
 * one, and present_backend_open falls back from a failed OpenGL window to this backend. The
 * descriptor given to sdl_renderer_set_descriptor feeds both the viewport hook and the
 * present-rate check that turns vsync off.
 */
#include "host/video/sdl_renderer.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>

#include "diagnostics/crash/crash_report.h"
#include "host/video/gl_backend.h"
#include "host/config/host_config.h"
#include "platform/crash/host_fatal.h"
#include "host/video/renderer_choice.h"
#include "src/gen/game_descriptor.h"

double simulation_hz = 60.098811862;

namespace {

// Shared by the frame calls: sdl_begin_frame leaves texture locked, and sdl_end_frame unlocks it.
SDL_Renderer* renderer;
SDL_Texture* texture;
int texture_width, texture_height;
// True for OutputMethod 1, or when SDL picked its software renderer anyway; vsync is then left
// untouched.
bool software_renderer;
// The dummy video driver shows nothing: presenting there only needs the
// texture filled (screenshots read the composed frame before that).
bool unseen_window;
// Set by sdl_begin_frame, read by draw_picture.
SDL_Rect source_rect, dest_rect;
const game_descriptor* descriptor_for_rate;

// Any nonzero interval, including -1 (adaptive), asks for vsync on; 0 asks for it off.
void apply_vsync() {
    if (software_renderer) return;
    const int interval = host_swap_interval();
    if (SDL_RenderSetVSync(renderer, interval != 0) != 0 && interval < 0)
        SDL_RenderSetVSync(renderer, 1);
}

// Filtering follows LinearFiltering. Blend mode none copies the texture's pixels as they are, so
// the unused alpha byte of ARGB8888 cannot blend with the cleared target.
void apply_scale_mode() {
    if (!texture) return;
    SDL_SetTextureScaleMode(texture,
                            g_config.linear_filtering ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
}

// The size is recorded only on success, so sdl_begin_frame's size check compares against a texture
// that exists.
bool create_texture(int width, int height) {
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (!texture) return false;
    texture_width = width;
    texture_height = height;
    apply_scale_mode();
    return true;
}

// Flags 0 let SDL choose any renderer; only OutputMethod 1 forces the software one.
bool sdl_init(SDL_Window* window) {
    if (g_config.shader)
        std::fprintf(stderr, "Warning: Shaders are supported only with the OpenGL backend\n");
    software_renderer = g_config.output_method == 1;
    const char* driver = SDL_GetCurrentVideoDriver();
    unseen_window = driver != nullptr && SDL_strcmp(driver, "dummy") == 0;
    renderer = SDL_CreateRenderer(window, -1, software_renderer ? SDL_RENDERER_SOFTWARE : 0);
    if (!renderer) {
        std::printf("Failed to create renderer: %s\n", SDL_GetError());
        return false;
    }
    // Reading the created renderer's name catches a software fallback that SDL chose itself.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
        SDL_strcmp(info.name, "software") == 0)
        software_renderer = true;
    apply_vsync();
    // The diagnostic line prints only when either variable is set.
    if (host_getenv("HOST_PROFILE") || host_getenv("FRAME_TIMING")) {
        std::printf("Renderer: %s (vsync=%d display_hz=%.3f simulation_hz=%.6f)\n",
                    info.name ? info.name : "(unknown)",
                    (info.flags & SDL_RENDERER_PRESENTVSYNC) ? 1 : 0, display_refresh_hz(window),
                    simulation_hz);
    }
    // On texture failure the renderer is destroyed and nulled, so the frame calls become no-ops.
    if (!create_texture(raster_width, raster_height)) {
        std::printf("Failed to create texture: %s\n", SDL_GetError());
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        return false;
    }
    return true;
}

void sdl_destroy() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
}

// Reports 0 x 0 without a renderer or when SDL cannot tell. That 0 x 0 output then reaches
// sdl_destination_rect.
void sdl_output_size(int* width, int* height) {
    if (!renderer || SDL_GetRendererOutputSize(renderer, width, height) != 0) {
        *width = 0;
        *height = 0;
    }
}

// pixels and pitch are cleared first, so a caller sees null on every early return.
void sdl_begin_frame(int width, int height, uint32_t** pixels, int* pitch) {
    *pixels = nullptr;
    *pitch = 0;
    if (!renderer) return;
    // A frame of a new size replaces the texture. Failure to allocate it is fatal rather than a
    // skipped frame.
    if (!texture || texture_width != width || texture_height != height) {
        if (texture) SDL_DestroyTexture(texture);
        texture = nullptr;
        if (!create_texture(width, height)) host_fatal("SDL texture allocation failed");
    }
    int ow = 0, oh = 0;
    sdl_output_size(&ow, &oh);
    present_rect dest = sdl_destination_rect(width, height, ow, oh, g_config.ignore_aspect_ratio,
                                             g_config.display_aspect);
    game_viewport_rect viewport{dest.x, dest.y, dest.w, dest.h};
    // The descriptor's hook may replace the aspect-based rectangle, given the frame and output
    // sizes.
    if (descriptor_for_rate && descriptor_for_rate->viewport_hook)
        descriptor_for_rate->viewport_hook(width, height, ow, oh, &viewport);
    source_rect = SDL_Rect{0, 0, width, height};
    dest_rect = SDL_Rect{viewport.x, viewport.y, viewport.w, viewport.h};
    void* locked = nullptr;
    // The whole texture is locked. pitch comes back in bytes, not pixels.
    if (SDL_LockTexture(texture, &source_rect, &locked, pitch) != 0) {
        std::printf("Failed to lock texture: %s\n", SDL_GetError());
        *pitch = 0;
        return;
    }
    *pixels = (uint32_t*)locked;
}

// The last frame's texture into a cleared render target.
void draw_picture() {
    // The clear fills the letterbox bars with the current draw color.
    SDL_RenderClear(renderer);
    const SDL_FRect dst{(float)dest_rect.x, (float)dest_rect.y, (float)dest_rect.w,
                        (float)dest_rect.h};
    SDL_RenderCopyF(renderer, texture, &source_rect, &dst);
}

// Black at alpha 0x9F over the whole render target (the dimmed pause).
void draw_veil() {
    // The draw blend mode and color are saved and restored, so the next frame's RenderClear is not
    // dimmed. 0x9F of 255 darkens by about 62%.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawBlendMode(renderer, &mode);
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0x9F);
    SDL_RenderFillRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer, mode);
}

void sdl_end_frame() {
    if (!renderer || !texture) return;
    // The unlock happens even for the dummy driver, so the frame's pixels are committed to the
    // texture.
    SDL_UnlockTexture(texture);
    if (unseen_window) return;
    draw_picture();
    if (present_veiled) draw_veil();
    SDL_RenderPresent(renderer);
}

// The argument is ignored; vsync and filtering are re-read from the current config.
void sdl_reconfigure(int) {
    if (!renderer) return;
    apply_vsync();
    apply_scale_mode();
}

// Window size, fullscreen state and Ctrl are read at each hit, so resizes and key changes apply at
// once.
SDL_HitTestResult hit_test(SDL_Window* window, const SDL_Point* point, void*) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    const bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
    return (SDL_HitTestResult)window_hit_test_at(w, h, point->x, point->y, fullscreen, ctrl);
}

}  // namespace

// Aggregate order must match the field order of present_ops.
const present_ops sdl_present_ops = {sdl_init,        sdl_destroy,   sdl_output_size,
                                     sdl_begin_frame, sdl_end_frame, sdl_reconfigure};

void sdl_renderer_set_descriptor(const game_descriptor* descriptor) {
    descriptor_for_rate = descriptor;
}

// The hook's NaN or negative answers become 0, the same as having no hook.
double descriptor_present_rate(double display_hz) {
    if (!descriptor_for_rate || !descriptor_for_rate->present_rate_hook) return 0.0;
    const double rate = descriptor_for_rate->present_rate_hook(display_hz);
    return (std::isnan(rate) || rate < 0.0) ? 0.0 : rate;
}

// The descriptor is probed with a display rate of 0. Any positive rate forces 0. Otherwise
// DisableFrameDelay or VSync 0 give 0, VSync 2 gives -1, and any other value gives 1.
int host_swap_interval() {
    if (descriptor_present_rate(0.0) > 0.0) return 0;
    if (g_config.disable_frame_delay || g_config.vsync == 0) return 0;
    return g_config.vsync == 2 ? -1 : 1;
}

uint32_t present_backend_select() {
    // Applying the renderer choice first sets OutputMethod, which the branch below reads.
    renderer_request_apply(renderer_config_index());
    if (g_config.output_method != 2) {
        host_present_ops = sdl_present_ops;
        return 0;
    }
    // The swap interval and viewport hook are handed over now, before the GL context exists.
    gl_install_ops(&host_present_ops);
    gl_set_swap_interval(host_swap_interval());
    gl_set_viewport_hook(descriptor_for_rate ? descriptor_for_rate->viewport_hook : nullptr);
    return SDL_WINDOW_OPENGL;
}

namespace {

// Resetting OutputMethod to 0 keeps later log lines and checks in step with the backend actually
// installed.
void use_sdl_backend() {
    host_present_ops = sdl_present_ops;
    g_config.output_method = 0;
}

// A table without init counts as a failed init.
bool init_backend(SDL_Window* window) {
    return host_present_ops.init && host_present_ops.init(window);
}

}  // namespace

int present_backend_init(SDL_Window* window) {
    if (!init_backend(window)) {
        breadcrumb_log("renderer init FAILED (output_method=%d)", g_config.output_method);
        return 0;
    }
    breadcrumb_log("renderer initialized: %s",
                   g_config.output_method == 2   ? "opengl"
                   : g_config.output_method == 1 ? "sdl-software"
                                                 : "sdl");
    return 1;
}

// There is one retry only. With OpenGL flags, a window SDL refuses, or a GL backend that fails to
// init, leads to a second window without SDL_WINDOW_OPENGL on the SDL renderer. That second
// window's failure is final.
SDL_Window* present_backend_open(uint32_t* flags, present_window_fn create) {
    SDL_Window* window = create(*flags);
    if (*flags & SDL_WINDOW_OPENGL) {
        if (window && init_backend(window)) {
            breadcrumb_log("renderer initialized: opengl");
            return window;
        }
        if (window) {
            breadcrumb_log("desktop GL unavailable; native SDL presentation");
            SDL_DestroyWindow(window);
        } else {
            breadcrumb_log("OpenGL window refused (%s); native SDL presentation", SDL_GetError());
        }
        *flags &= ~(uint32_t)SDL_WINDOW_OPENGL;
        use_sdl_backend();
        window = create(*flags);
    }
    // The failure is logged, printed and shown to the player.
    if (!window) {
        char message[512];
        std::snprintf(message, sizeof message, "Failed to create window: %s", SDL_GetError());
        breadcrumb_log("SDL_CreateWindow FAILED: %s", SDL_GetError());
        std::printf("%s\n", message);
        host_error_show(message);
        return nullptr;
    }
    // A backend that fails here gets its window destroyed, so nothing is left open.
    if (present_backend_init(window)) return window;
    SDL_DestroyWindow(window);
    return nullptr;
}

// compute_viewport takes display_aspect before ignore_aspect, the reverse of this function's
// order. Its final 0 is passed unchanged.
present_rect sdl_destination_rect(int width, int height, int ow, int oh, uint8_t ignore_aspect,
                                  uint8_t display_aspect) {
    const gl_viewport v = compute_viewport(width, height, ow, oh, display_aspect, ignore_aspect, 0);
    return present_rect{v.x, v.y, v.w, v.h};
}

// The band is 20 pixels wide, and the top and bottom rows are checked before the sides so corners
// win. For an 800-wide window: (5,5) is top-left, (400,5) is top and (790,5) is top-right.
// Fullscreen is always normal, and Ctrl makes any point drag the window.
int window_hit_test_at(int w, int h, int x, int y, bool fullscreen, bool ctrl_held) {
    if (fullscreen) return SDL_HITTEST_NORMAL;
    if (ctrl_held) return SDL_HITTEST_DRAGGABLE;
    if (y < 20)
        return x < 20 ? SDL_HITTEST_RESIZE_TOPLEFT
               : x < w - 20 ? SDL_HITTEST_RESIZE_TOP
                            : SDL_HITTEST_RESIZE_TOPRIGHT;
    if (y >= h - 20)
        return x < 20 ? SDL_HITTEST_RESIZE_BOTTOMLEFT
               : x < w - 20 ? SDL_HITTEST_RESIZE_BOTTOM
                            : SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    if (x < 20) return SDL_HITTEST_RESIZE_LEFT;
    if (x >= w - 20) return SDL_HITTEST_RESIZE_RIGHT;
    return SDL_HITTEST_NORMAL;
}

void window_hit_test_install(SDL_Window* window) { SDL_SetWindowHitTest(window, hit_test, nullptr); }

// SDL reports whole hertz, so 59.94 Hz displays read as 59 or 60; unknown or non-positive rates
// give 60.
double display_refresh_hz(SDL_Window* window) {
    if (!window) return 60.0;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
        return 60.0;
    return mode.refresh_rate;
}
