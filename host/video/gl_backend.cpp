/*
 * Implements the OpenGL presenter behind the present_ops table. Init creates a 4.0 (else 3.3) core
 * context, loads the entry points and builds the frame texture, quad and programs. Begin_frame
 * hands the host a CPU pixel buffer. End_frame fits the viewport, then uploads that buffer or lets
 * the Mode 7 renderer draw its own target, and draws through the preset or the blit program, then
 * the veil, screenshot and flash, then swaps. All state is one file-local gl_backend, zeroed on
 * failed init and on destroy; swap interval, hooks and the HD hand-off arrive through the exported
 * setters.
 */
#include "host/video/gl_backend.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/video/gl_api.h"
#include "host/video/gl_programs.h"
#include "host/video/gl_source.h"
#include "host/mode7_hd/hd_gpu.h"
#include "host/config/host_config.h"
#include "host/video/screenshot.h"
#include "host/shaders/shader_preset.h"
#include "platform/clock.h"
#include "src/gen/game_descriptor.h"

namespace {

// Passed to hd_gpu_draw as the memory budget for its render target.
constexpr uint64_t hd_budget_bytes = 134217728;  // 128 MiB for the Mode 7 target
// Length of the screenshot flash; draw_flash fades its alpha from 0.5 to 0 over this span.
constexpr double flash_seconds = 0.15;

struct gl_backend {
    SDL_Window* window;
    SDL_GLContext context;
    gl_source frame;  // the frame texture, with the size last uploaded into it
    // Holds frame_width * frame_height BGRA pixels after begin_frame; cpu_capacity only grows, so
    // a frame that is not larger reuses the block.
    uint32_t* cpu_frame;
    size_t cpu_capacity;  // pixels
    // Size from the last begin_frame; may differ from frame.width/height until frame_source
    // uploads it.
    int frame_width, frame_height;
    gl_quad quad;
    gl_programs programs;
    shader_preset* preset;
    std::string preset_path;
    bool preset_attempted;
    hd_gpu* hd;
    // Set after the first hd_gpu_create call, so a null result is not retried for the life of the
    // backend.
    bool hd_attempted;
    // Set by gl_set_hd_capture and cleared by each begin_frame, so it only applies to the frame
    // presented after it was set.
    const ppu_capture_set* hd_set;
    const uint32_t* hd_overlay;
    int hd_overlay_pitch;
    double flash_start;  // seconds; negative while no flash shows
};
// Zero-initialised, so null pointers and GL name 0 mean nothing was created; destroy and end_frame
// test context for that.
gl_backend backend{};

// Set at start-up before init, so they outlive the backend's own state.
int swap_interval;
// Until gl_set_swap_interval sets this, apply_swap_interval takes 1, or 0 with
// disable_frame_delay.
bool swap_interval_given;
gl_viewport_hook_fn viewport_hook;
void (*before_swap)(int, int);

double now_seconds() {
    return (double)platform_perf_counter() / (double)platform_perf_frequency();
}

void apply_swap_interval() {
    int interval = swap_interval_given ? swap_interval : (g_config.disable_frame_delay ? 0 : 1);
    // Only a refused negative (adaptive) interval falls back to 1; a refused 0 or 1 gets no retry.
    if (SDL_GL_SetSwapInterval(interval) != 0 && interval < 0) SDL_GL_SetSwapInterval(1);
}

// Follows [Graphics] Shader: a path tried once (success or not) is not
// loaded again until the setting names another one.
void sync_preset() {
    // A null Shader setting counts as empty, which leaves preset null and presents through the
    // blit program.
    const char* wanted = g_config.shader ? g_config.shader : "";
    if (backend.preset_attempted && backend.preset_path == wanted) return;
    // The old preset is freed before the new path is tried, so a failed load leaves no preset
    // rather than the previous one.
    if (backend.preset) shader_preset_free(backend.preset);
    backend.preset = nullptr;
    backend.preset_attempted = true;
    // At most 1023 characters of the setting are kept and loaded.
    backend.preset_path.assign(wanted, strnlen(wanted, 1023));
    if (!backend.preset_path.empty()) backend.preset = shader_preset_load(backend.preset_path.c_str());
}

bool create_context() {
    // Asks for 4.0 first and retries with 3.3, the lowest version gl_init accepts.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    backend.context = SDL_GL_CreateContext(backend.window);
    if (!backend.context) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        backend.context = SDL_GL_CreateContext(backend.window);
    }
    return backend.context != nullptr;
}

void set_filter(GLint filter) {
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void create_frame_texture() {
    gl.GenTextures(1, &backend.frame.texture);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, backend.frame.texture);
    set_filter(GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool gl_init(SDL_Window* window) {
    backend = gl_backend{};
    backend.flash_start = -1.0;
    backend.window = window;
    // On this failure context stays null, which turns destroy, end_frame and reconfigure into
    // no-ops.
    if (!window || !create_context()) return false;
    SDL_GL_MakeCurrent(window, backend.context);
    // SDL applies the swap interval to the current context, so this follows MakeCurrent.
    apply_swap_interval();
    // Below version 33 the context is dropped and the backend zeroed, so the caller sees the same
    // failure as a missing entry point.
    if (!gl_api_load(reinterpret_cast<gl_lookup_fn>(SDL_GL_GetProcAddress), nullptr) ||
        gl_api_version() < 33) {
        gl_api_unload();
        SDL_GL_DeleteContext(backend.context);
        backend = gl_backend{};
        return false;
    }
    // These objects call through gl, so they must follow a successful load.
    create_frame_texture();
    gl_quad_create(&backend.quad);
    gl_programs_create(&backend.programs);
    sync_preset();
    return true;
}

void gl_destroy() {
    if (!backend.context) return;
    // The GL objects belong to this context, so it is made current before they are deleted; entry
    // points are unloaded only after the last gl call.
    SDL_GL_MakeCurrent(backend.window, backend.context);
    if (backend.hd) hd_gpu_free(backend.hd);
    if (backend.preset) shader_preset_free(backend.preset);
    if (backend.frame.texture) gl.DeleteTextures(1, &backend.frame.texture);
    gl_programs_free(&backend.programs);
    gl_quad_free(&backend.quad);
    std::free(backend.cpu_frame);
    gl_api_unload();
    SDL_GL_DeleteContext(backend.context);
    backend = gl_backend{};
}

void gl_output_size(int* width, int* height) {
    *width = 0;
    *height = 0;
    if (backend.window) SDL_GetWindowSizeInPixels(backend.window, width, height);
}

void gl_begin_frame(int width, int height, uint32_t** pixels, int* pitch) {
    // Clearing the hand-off here means gl_set_hd_capture must come after begin_frame for the same
    // frame.
    backend.hd_set = nullptr;
    backend.hd_overlay = nullptr;
    backend.hd_overlay_pitch = 0;
    backend.frame_width = width;
    backend.frame_height = height;
    *pixels = nullptr;
    *pitch = 0;
    // Non-positive sizes give a null buffer, yet the size is kept, so end_frame still fits its
    // viewport to it.
    if (width < 1 || height < 1) return;
    const size_t need = (size_t)width * (size_t)height;
    // Example: 256x224 needs 57344 pixels (229376 bytes); a later 256x224 or smaller frame reuses
    // the block.
    if (need > backend.cpu_capacity) {
        std::free(backend.cpu_frame);
        backend.cpu_frame = (uint32_t*)std::malloc(need * 4);
        // On allocation failure capacity drops to 0 and the caller gets null pixels.
        backend.cpu_capacity = backend.cpu_frame ? need : 0;
    }
    if (!backend.cpu_frame) return;
    *pixels = backend.cpu_frame;
    *pitch = width * 4;
}

// The picture to present: the Mode 7 renderer's target when it drew this
// frame, else the frame texture with this frame's pixels uploaded.
gl_source frame_source(const gl_viewport& viewport) {
    // The HD path needs a capture set handed this frame and Mode 7 enabled; a failed create or
    // draw falls through to the frame texture.
    if (backend.hd_set && g_config.mode7_enabled) {
        if (!backend.hd_attempted) {
            backend.hd_attempted = true;
            backend.hd = hd_gpu_create();
        }
        hd_gpu_result result{};
        // True only with nearest filtering and no preset.
        const bool visible_samples = !g_config.linear_filtering && !backend.preset;
        if (backend.hd &&
            hd_gpu_draw(backend.hd, backend.hd_set, g_config.mode7_scale, viewport.w, viewport.h,
                        visible_samples, hd_budget_bytes, backend.cpu_frame,
                        backend.frame_width * 4, backend.hd_overlay, backend.hd_overlay_pitch,
                        &result)) {
            gl.ActiveTexture(GL_TEXTURE0);
            gl.BindTexture(GL_TEXTURE_2D, result.texture);
            return gl_source{result.texture, (uint16_t)result.width, (uint16_t)result.height};
        }
    }
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, backend.frame.texture);
    // Without a CPU buffer the texture keeps whatever was last uploaded.
    if (backend.cpu_frame && backend.frame_width > 0 && backend.frame_height > 0) {
        // Same size as the last upload updates in place; any change reallocates storage. Example:
        // 256x224, then 512x448 reallocates, then 512x448 again only updates.
        if (backend.frame_width == backend.frame.width &&
            backend.frame_height == backend.frame.height) {
            gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, backend.frame_width, backend.frame_height,
                             GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, backend.cpu_frame);
        } else {
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, backend.frame_width, backend.frame_height, 0,
                          GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, backend.cpu_frame);
            backend.frame.width = (uint16_t)backend.frame_width;
            backend.frame.height = (uint16_t)backend.frame_height;
        }
    }
    return backend.frame;
}

// Alpha is (1 - elapsed / 0.15) * 0.5; 0.075 s after a screenshot it is 0.25.
void draw_flash(int dw, int dh) {
    if (backend.flash_start < 0.0) return;
    const double elapsed = now_seconds() - backend.flash_start;
    // Once the span has passed, flash_start returns to -1 and later frames skip the flash.
    if (elapsed >= flash_seconds) {
        backend.flash_start = -1.0;
        return;
    }
    gl.Viewport(0, 0, dw, dh);
    gl.UseProgram(backend.programs.colour);
    gl.Uniform4f(backend.programs.colour_location, 1.0f, 1.0f, 1.0f,
                 (float)((1.0 - elapsed / flash_seconds) * 0.5));
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_quad_draw(&backend.quad);
    gl.Disable(GL_BLEND);
}

// Black at alpha 0x9F over the whole drawable (the dimmed pause), as the
// SDL backend draws it.
void draw_veil(int dw, int dh) {
    gl.Viewport(0, 0, dw, dh);
    gl.UseProgram(backend.programs.colour);
    // 159 / 255 is the 0x9F alpha.
    gl.Uniform4f(backend.programs.colour_location, 0.0f, 0.0f, 0.0f, 159.0f / 255.0f);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_quad_draw(&backend.quad);
    gl.Disable(GL_BLEND);
}

void gl_end_frame() {
    if (!backend.context) return;
    int dw = 0, dh = 0;
    SDL_GetWindowSizeInPixels(backend.window, &dw, &dh);
    // A display_aspect above 2 is passed as 0 (4:3), and integer scaling is never requested here.
    gl_viewport viewport =
        compute_viewport(backend.frame_width, backend.frame_height, dw, dh,
                         g_config.display_aspect > 2 ? 0 : g_config.display_aspect,
                         g_config.ignore_aspect_ratio, 0);
    // The hook may rewrite the rectangle; its values replace the computed viewport.
    if (viewport_hook) {
        game_viewport_rect rect{viewport.x, viewport.y, viewport.w, viewport.h};
        viewport_hook(backend.frame_width, backend.frame_height, dw, dh, &rect);
        viewport = gl_viewport{rect.x, rect.y, rect.w, rect.h};
    }
    // Called before the clear; it leaves the picture bound to texture unit 0, which the blit
    // program samples.
    const gl_source source = frame_source(viewport);
    // The rectangle counts y from the top like the SDL backend's; GL counts
    // from the bottom.
    const int gl_y = dh - viewport.y - viewport.h;

    // Rebinds the default framebuffer, so drawing lands in the window whatever frame_source left
    // bound.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, dw, dh);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    if (backend.preset) {
        shader_preset_render(backend.preset, &source, viewport.x, gl_y, viewport.w, viewport.h);
    } else {
        gl.Viewport(viewport.x, gl_y, viewport.w, viewport.h);
        gl.UseProgram(backend.programs.blit);
        // Sets the filter on whichever texture frame_source bound, the HD target included.
        set_filter(g_config.linear_filtering ? GL_LINEAR : GL_NEAREST);
        gl_quad_draw(&backend.quad);
    }
    if (present_veiled) draw_veil(dw, dh);
    // Read after the veil and before the flash, so the capture shows the veil but never the flash.
    if (screenshot_pending) {
        screenshot_pending = 0;
        screenshot_bmp(dw, dh);
    }
    draw_flash(dw, dh);
    gl.UseProgram(0);
    // The hook sees the finished back buffer before the swap.
    if (before_swap) before_swap(dw, dh);
    SDL_GL_SwapWindow(backend.window);
}

// Every caller passes host_swap_interval() after the settings changed (the
// VSync command, the in-game launcher): take it, or a VSync change made in
// the launcher would wait for a restart.
void gl_reconfigure(int interval) {
    // A backend without context ignores the call, and the interval is then not stored either.
    if (!backend.context) return;
    SDL_GL_MakeCurrent(backend.window, backend.context);
    // Storing the interval first makes apply_swap_interval use it instead of the config default.
    gl_set_swap_interval(interval);
    apply_swap_interval();
    sync_preset();
}

}  // namespace

void gl_install_ops(present_ops* table) {
    // Sets 3.3 core attributes before any context exists; create_context raises the request to 4.0
    // at init.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    *table = present_ops{gl_init,        gl_destroy,   gl_output_size,
                         gl_begin_frame, gl_end_frame, gl_reconfigure};
}

void gl_set_swap_interval(int interval) {
    swap_interval = interval;
    swap_interval_given = true;
}

void gl_set_viewport_hook(gl_viewport_hook_fn hook) { viewport_hook = hook; }

void gl_set_hd_capture(const ppu_capture_set* set, const uint32_t* overlay, int overlay_pitch) {
    backend.hd_set = set;
    backend.hd_overlay = overlay;
    backend.hd_overlay_pitch = overlay_pitch;
}

const ppu_capture_set* gl_hd_capture_handed(const uint32_t** overlay, int* overlay_pitch) {
    if (overlay) *overlay = backend.hd_overlay;
    if (overlay_pitch) *overlay_pitch = backend.hd_overlay_pitch;
    return backend.hd_set;
}

void gl_request_screenshot() { screenshot_pending = 1; }

void gl_set_before_swap_hook(void (*hook)(int, int)) { before_swap = hook; }

gl_viewport compute_viewport(int sw, int sh, int dw, int dh, int aspect, uint8_t ignore_aspect,
                             uint8_t integer_scale) {
    // Default is the whole drawable, at least 1x1, returned as is when aspect is ignored or any
    // size is not positive.
    gl_viewport rect{0, 0, dw > 1 ? dw : 1, dh > 1 ? dh : 1};
    if (ignore_aspect || sw < 1 || sh < 1 || dw < 1 || dh < 1) return rect;
    static const int numerator[3] = {7, 1, 7};
    static const int denominator[3] = {6, 1, 8};
    const int a = aspect < 0 || aspect > 2 ? 0 : aspect;
    // Frame width in output pixels at scale 1. Example: 256x224 at index 0 gives g = 256 * 7 / 6 =
    // 298.67; in 1920x1080, s = min(6.43, 4.82) = 4.82, so 1440x1080 at x 240.
    const double g = (double)sw * numerator[a] / denominator[a];
    const double unrounded = std::fmin((double)dw / g, (double)dh / sh);
    double s = unrounded;
    // Integer scaling only rounds down scales of 1 or more; smaller fits stay fractional.
    if (integer_scale && s >= 1.0) s = std::trunc(s);
    if (s <= 0.0) s = unrounded;
    int height = (int)(sh * s + 0.5);
    int width = (int)(s * g + 0.5);
    if (!integer_scale) {
        // Gaps of at most one source pixel's worth are filled. Example: dw 1920, sw 256 gives
        // snap_w 8, so a width of 1915 becomes 1920.
        const int snap_w = (dw + sw - 1) / sw;
        const int snap_h = (dh + sh - 1) / sh;
        if (dw - width > 0 && dw - width <= snap_w) width = dw;
        if (dh - height > 0 && dh - height <= snap_h) height = dh;
    }
    // Centred; an odd leftover pixel goes to the right or bottom edge.
    return gl_viewport{(dw - width) / 2, (dh - height) / 2, width, height};
}

void screenshot_bmp(int width, int height) {
    if (width < 1 || height < 1) return;
    uint8_t* bgra = (uint8_t*)std::malloc((size_t)width * (size_t)height * 4);
    if (!bgra) return;
    // Rows of 4-byte pixels always meet 4-byte alignment, so the rows are packed with no padding.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    char path[256];
    // The flash starts only when the file was written.
    if (screenshot_write_bmp(bgra, width, height, path, sizeof path))
        backend.flash_start = now_seconds();
    std::free(bgra);
}
