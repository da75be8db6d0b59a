/*
 * Turns each emulated frame into a presented picture. update_raster_geometry picks the raster size
 * and binds the picture unit's output to host_frame_buffer. present_frame then gets a surface from
 * the backend in host_present_ops, rasterises into a staging copy or the surface, blends, keeps
 * last_presented_frame, composes the HUD, feeds the dumps, the Mode 7 capture hand-off and the
 * screenshots, and ends the frame. present_last_picture replays the kept picture for a pause, and
 * composed_look tells callers when a replay would look different. Screenshot and present-log
 * switches are read from the environment on first use.
 */
#include "host/video/present.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagnostics/crash/crash_report.h"
#include "diagnostics/dumps/frame_dump.h"
#include "host/video/frame_blend.h"
#include "host/video/gl_backend.h"
#include "host/video/ppm_file.h"
#include "host/config/host_config.h"
#include "platform/crash/host_fatal.h"
#include "host/app/main_loop.h"
#include "host/video/sdl_renderer.h"
#include "host/video/window_size.h"
#include "persist/overlay/blit_memo.h"
#include "persist/overlay/hud.h"
#include "ppu/debug/mode7_capture.h"
#include "ppu/ppu.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/hash.h"
#include "runtime/system/snes_system.h"
#include "src/gen/game_descriptor.h"
#include "platform/clock.h"
#include "platform/files/stream_failure.h"
#include "platform/files/write_told.h"

present_ops host_present_ops;
uint32_t host_frame_buffer[host_frame_buffer_width * host_frame_buffer_height];
// Starts at 256 pixels per row; update_raster_geometry recomputes it on every present.
uint32_t host_frame_buffer_stride_bytes = 256 * 4;
int32_t raster_width = 256, raster_height = 224;
double present_alpha = 1.0;
uint8_t descriptor_rasterized;
int32_t ws_margin;
uint8_t ws_active;
uint32_t ppu_output_flags;
uint8_t new_renderer_active;
uint8_t window_scale = 2;
int32_t last_good_output_width, last_good_output_height;
uint32_t host_frames_done;
// Rows here are packed at raster_width pixels, unlike host_frame_buffer's stride.
uint32_t last_presented_frame[1024 * 240];
int32_t last_presented_width, last_presented_height;
ppu_capture* hd_capture;
uint8_t hd_capture_valid;
uint32_t* hd_capture_pixels;
uint64_t hd_capture_capacity;
uint8_t present_veiled;

namespace {

const game_descriptor* descriptor;
SDL_Window* window;
// A packed private copy: rasterising, blending, the HUD and the log work on it, and only the
// finished picture is copied to the backend's surface.
uint32_t present_staging[1024 * 240];
const ppu_capture_set* hd_capture_set;  // the set hd_capture_pixels came from
// The HUD's last composites: a frame whose pixels under the HUD did not
// change gets them back without mixing.
overlay_blit_memo toast_memo, volume_memo;

// What the HUD showed when it was last composed.
struct hud_look {
    bool toast, volume;
    uint64_t generation;
    bool operator==(const hud_look&) const = default;
};
hud_look composed_look;

// Environment switches read lazily in two groups (one-shot, then range and log), with the open
// present log and a count of logged presents; present_screenshot_reset zeroes all of it.
struct screenshot_switches {
    bool read;
    const char* one_shot_path;
    long one_shot_frame;
    bool one_shot_taken;
    bool range_read;
    const char* dir;
    const char* log_path;
    long from, to, every;
    FILE* log;
    char log_file[1100];  // the log's path
    bool log_failure_told;
    uint32_t present_index;
};
screenshot_switches shots;

// Base 0 lets strtol take decimal, 0x hex or leading-0 octal; a value that does not parse gives 0,
// not the fallback.
long env_number(const char* name, long fallback) {
    const char* value = host_getenv(name);
    return value ? std::strtol(value, nullptr, 0) : fallback;
}

// CRC-32 and mean luma of the frame, for the present log.
void frame_digest(const uint32_t* pixels, int pitch, int width, int height, uint32_t* crc,
                  double* luma) {
    // The CRC covers only width*4 bytes of each row, so padding between rows never changes it;
    // luma is the mean over every R, G and B value, so all white gives 255.0.
    uint32_t running = 0;
    uint64_t sum = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = (const uint32_t*)((const uint8_t*)pixels + (int64_t)y * pitch);
        running = crc32_update(running, row, (uint64_t)width * 4);
        for (int x = 0; x < width; ++x)
            sum += ((row[x] >> 16) & 0xFF) + ((row[x] >> 8) & 0xFF) + (row[x] & 0xFF);
    }
    *crc = running;
    *luma = (double)sum / ((double)width * 3.0 * height);
}

void take_screenshots(const uint32_t* target, int pitch) {
    // SCREENSHOT names one file, taken at the first present whose frame count reaches
    // SCREENSHOT_FRAME (default 1).
    if (!shots.read) {
        shots.read = true;
        shots.one_shot_path = host_getenv("SCREENSHOT");
        shots.one_shot_frame = env_number("SCREENSHOT_FRAME", 1);
    }
    if (!shots.one_shot_taken && shots.one_shot_path &&
        (long)host_frames_done >= shots.one_shot_frame) {
        write_ppm(shots.one_shot_path, target, pitch, raster_width, raster_height,
                  host_frames_done, 1);
        shots.one_shot_taken = true;
    }
    // The range defaults cover every frame: from 0 up to the largest 32-bit signed value, one file
    // per frame.
    if (!shots.range_read) {
        shots.range_read = true;
        shots.dir = host_getenv("SCREENSHOT_DIR");
        shots.log_path = host_getenv("PRESENT_LOG");
        shots.from = env_number("SCREENSHOT_FROM", 0);
        shots.to = env_number("SCREENSHOT_TO", 2147483647L);
        shots.every = env_number("SCREENSHOT_EVERY", 1);
        // every below 1 would make the modulo below divide by zero or go negative, so it is
        // clamped to 1.
        if (shots.every < 1) shots.every = 1;
    }
    // Past this point nothing happens, present_index included, unless a directory or a log path is
    // set.
    if (!shots.dir && !shots.log_path) return;
    long frame = (long)host_frames_done;
    if (frame < shots.from || frame > shots.to) return;
    // The log opens on the first in-range present, and PRESENT_LOG wins over the directory's
    // presents.csv. A failed open leaves shots.log null, so later presents try again, while the
    // failure is reported once.
    if (!shots.log) {
        if (shots.log_path) {
            std::snprintf(shots.log_file, sizeof shots.log_file, "%s", shots.log_path);
        } else {
            std::snprintf(shots.log_file, sizeof shots.log_file, "%s/presents.csv", shots.dir);
        }
        // Raw: a developer's capture log (an environment switch), written line by line; a replace writes whole files.
        shots.log = std::fopen(shots.log_file, "w");
        if (shots.log) std::fputs("present,frame,alpha,crc32,luma\n", shots.log);
        else platform_tell_not_written_once(&shots.log_failure_told, shots.log_file, std::strerror(errno));
    }
    if (shots.log) {
        uint32_t crc;
        double luma;
        frame_digest(target, pitch, raster_width, raster_height, &crc, &luma);
        std::fprintf(shots.log, "%u,%u,%.4f,%08x,%.3f\n", shots.present_index, host_frames_done,
                     present_alpha, crc, luma);
        // Each line is flushed as it is written; a flush failure is reported through the same
        // once-only flag as a failed open.
        const std::string failure = platform_stream_flush_failure(shots.log);
        if (!failure.empty()) platform_tell_not_written_once(&shots.log_failure_told, shots.log_file, failure);
    }
    // Files are taken every `every` frames counted from `from`: with from 100 and every 3, frames
    // 100, 103, 106 and so on. The file number is the present index, not the frame.
    if (shots.dir && (frame - shots.from) % shots.every == 0) {
        char path[1100];
        std::snprintf(path, sizeof path, "%s/present_%06u.ppm", shots.dir, shots.present_index);
        write_ppm(path, target, pitch, raster_width, raster_height, host_frames_done, 0);
    }
    ++shots.present_index;
}

// Copies width pixels per row between two strides given in bytes; any padding past width is left
// untouched in the destination.
void copy_rows(uint32_t* dst, int dst_pitch, const uint32_t* src, int src_pitch, int width,
               int height) {
    for (int y = 0; y < height; ++y)
        std::memcpy((uint8_t*)dst + (int64_t)y * dst_pitch,
                    (const uint8_t*)src + (int64_t)y * src_pitch, (size_t)width * 4);
}

// Seconds since `start` when the profile is open, and the new start.
double profile_lap(uint64_t* start) {
    // Returns the elapsed seconds and moves *start to now, so consecutive calls time consecutive
    // phases of one present.
    const uint64_t now = platform_perf_counter();
    const double seconds = double(now - *start) / double(platform_perf_frequency());
    *start = now;
    return seconds;
}

// The frame's Mode 7 capture for the GPU renderer: the descriptor's own
// source, else the picture unit's (not when the descriptor drew the frame).
// Its overlay rows go to hd_capture_pixels; any mismatch means no hand-off.
void take_hd_capture() {
    // Cleared first so that every early return leaves no hand-off for this frame.
    hd_capture_valid = 0;
    hd_capture_set = nullptr;
    if (!g_config.mode7_enabled || g_config.frame_blend) return;
    const ppu_capture_set* set = nullptr;
    if (descriptor && descriptor->hd_capture_hook) {
        set = descriptor->hd_capture_hook();
    } else if (!descriptor_rasterized) {
        set = ppu_capture_completed(hd_capture);
    }
    ppu_capture_export info{};
    // The capture must match the raster exactly; a 256 x 224 capture for a 256 x 239 raster, for
    // example, is dropped.
    if (!set || !ppu_capture_describe(set, &info) || info.width != (uint32_t)raster_width ||
        info.line_count != (uint32_t)raster_height || info.width > ppu_capture_max_width)
        return;
    const uint64_t need = (uint64_t)info.width * info.line_count;
    // The buffer only grows. A failed realloc keeps the old buffer and capacity and just skips
    // this frame's hand-off.
    if (need > hd_capture_capacity) {
        void* grown = std::realloc(hd_capture_pixels, need * 4);
        if (!grown) return;
        hd_capture_pixels = (uint32_t*)grown;
        hd_capture_capacity = need;
    }
    // Each line's overlay row is read starting ppu_capture_max_width pixels past the line's start,
    // and the rows are packed at a stride of info.width.
    for (uint32_t i = 0; i < info.line_count; ++i)
        std::memcpy(hd_capture_pixels + (uint64_t)i * info.width,
                    info.lines[i].pixels + ppu_capture_max_width, (size_t)info.width * 4);
    hd_capture_valid = 1;
    hd_capture_set = set;
}

// Attaches the capture object while the OpenGL output re-renders Mode 7
// from the picture unit's own capture, and detaches it otherwise.
void attach_hd_capture(ppu* unit) {
    // Wanted only for output_method 2 with Mode 7 on and no descriptor hook, which supplies its
    // own captures. The object is created once and kept; detaching passes a null unit.
    const bool wanted = g_config.mode7_enabled && g_config.output_method == 2 &&
                        !(descriptor && descriptor->hd_capture_hook);
    if (wanted) {
        if (!hd_capture) hd_capture = ppu_capture_create();
        if (hd_capture) ppu_capture_attach(hd_capture, unit, (uint32_t)raster_height);
    } else if (hd_capture) {
        ppu_capture_attach(hd_capture, nullptr, 0);
    }
}

// The backend is asked first. When it reports a size below 1, the window's size is used, and 0, 0
// is left when there is neither.
void output_size(int* width, int* height) {
    *width = 0;
    *height = 0;
    if (host_present_ops.output_size) host_present_ops.output_size(width, height);
    if ((*width < 1 || *height < 1) && window) SDL_GetWindowSize(window, width, height);
}

}  // namespace

void present_set_descriptor(const game_descriptor* d) {
    descriptor = d;
    sdl_renderer_set_descriptor(d);
}
void present_set_window(SDL_Window* w) { window = w; }

void present_screenshot_reset() {
    if (shots.log) std::fclose(shots.log);
    shots = screenshot_switches{};
}

void update_raster_geometry() {
    int ow, oh;
    output_size(&ow, &oh);
    // An unusable size reuses the last valid one (0, 0 before any), so the raster hook never sees
    // a fresh zero.
    if (ow < 1 || oh < 1) {
        ow = last_good_output_width;
        oh = last_good_output_height;
    } else {
        last_good_output_width = ow;
        last_good_output_height = oh;
    }
    const bool widescreen = descriptor && descriptor->widescreen;
    int width = descriptor && descriptor->native_width >= 1 ? descriptor->native_width : 256;
    int height = descriptor && descriptor->native_height >= 1 ? descriptor->native_height : 224;
    // The hook may resize the raster from the output size; its result is still range-checked
    // below.
    if (descriptor && descriptor->raster_size_hook)
        descriptor->raster_size_hook(ow, oh, &width, &height);
    // Each axis falls back on its own: width outside 1..800 (widescreen) or 1..1,024 becomes 256,
    // and height outside 1..240 becomes 224.
    if (width < 1 || width > (widescreen ? 800 : 1024)) width = 256;
    if (height < 1 || height > 240) height = 224;
    raster_width = width;
    raster_height = height;
    // The margin is the extra width on each side: a 400-wide widescreen raster gives (400 - 256) /
    // 2 = 72.
    ws_margin = widescreen ? (width - 256) / 2 : 0;
    ws_active = ws_margin != 0;
    // new_renderer_active mirrors the configured span-renderer bit, before the widescreen forcing
    // below.
    new_renderer_active = (uint8_t)(ppu_output_flags & ppu_output_span_renderer);
    if (g_config.no_sprite_limits) {
        ppu_output_flags |= ppu_output_no_sprite_limits;
    } else {
        ppu_output_flags &= ~ppu_output_no_sprite_limits;
    }
    // Rows at least 256 pixels apart, wider rasters at their own width: every
    // admitted size fits the 1,024 x 240 buffer.
    host_frame_buffer_stride_bytes = (uint32_t)(widescreen || width > 256 ? width : 256) * 4;
    ppu* unit = snes_sys ? snes_sys->ppu : nullptr;
    if (unit) {
        // A widescreen margin forces the span renderer only in the flags handed to the unit;
        // ppu_output_flags itself is left as configured.
        uint32_t flags = ppu_output_flags | (ws_margin ? ppu_output_span_renderer : 0);
        ppu_set_output(unit, host_frame_buffer, host_frame_buffer_stride_bytes, flags);
        // A widescreen raster narrower than 256 gives a negative margin, e.g. width 200 gives -28,
        // which is passed as 0.
        ppu_set_widescreen(unit, (uint16_t)(ws_margin > 0 ? ws_margin : 0));
        attach_hd_capture(unit);
    }
}

void present_frame() {
    const bool profiling = host_profile_active;
    uint64_t lap = profiling ? platform_perf_counter() : 0;
    update_raster_geometry();
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (host_present_ops.begin_frame)
        host_present_ops.begin_frame(raster_width, raster_height, &pixels, &pitch);
    if (profiling) host_profile_sample(profile_surface_acquire, profile_lap(&lap));
    // With no surface, end_frame still runs so the backend can close the frame begin_frame opened.
    if (!pixels) {
        if (host_present_ops.end_frame) host_present_ops.end_frame();
        return;
    }
    const uint64_t bytes = (uint64_t)raster_width * raster_height * 4;
    // Blending is limited to rasters of at most 800 x 240 pixels and always goes through the
    // staging buffer.
    const bool blend = g_config.frame_blend && frameblend && bytes <= 800ull * 240 * 4;
    // Rasters within present_staging_bytes are drawn into the packed staging buffer and copied to
    // the surface at the end; larger ones are drawn in place at the surface's pitch.
    const bool staged = blend || bytes <= present_staging_bytes;
    uint32_t* target = staged ? present_staging : pixels;
    const int target_pitch = staged ? raster_width * 4 : pitch;

    // A successful descriptor rasterizer replaces frame_bmp_hook's copy from host_frame_buffer.
    // The flag also stops take_hd_capture from using the picture unit's capture.
    descriptor_rasterized = 0;
    if (descriptor && descriptor->rasterizer_hook &&
        descriptor->rasterizer_hook(target, target_pitch, host_frame_buffer, raster_width,
                                    raster_height, present_alpha))
        descriptor_rasterized = 1;
    if (!descriptor_rasterized)
        frame_bmp_hook(target, target_pitch, host_frame_buffer, (int)host_frame_buffer_stride_bytes,
                       raster_width, raster_height);

    if (blend) {
        // A present that repeats the same emulated frame (host_frames_done unchanged) re-blends
        // the history instead of pushing the frame a second time.
        if (host_frames_done == frameblend_last_frame) {
            frameblend_reblend(frameblend, target, raster_width, raster_height, target_pitch);
        } else {
            frameblend_push(frameblend, target, raster_width, raster_height, target_pitch);
            frameblend_last_frame = host_frames_done;
        }
    }
    // Kept after blending but before the HUD, so a replay can compose the HUD as it looks at
    // replay time.
    if (raster_height >= 1 && raster_width >= 1 && bytes <= sizeof last_presented_frame) {
        copy_rows(last_presented_frame, raster_width * 4, target, target_pitch, raster_width,
                  raster_height);
        last_presented_width = raster_width;
        last_presented_height = raster_height;
    }
    // The capture is taken before the HUD is composed, so compose_overlays can also draw the HUD
    // into hd_capture_pixels.
    take_hd_capture();
    compose_overlays(target, target_pitch, raster_width, raster_height, 2);
    // Every file of one emulated frame carries the same number.
    const uint32_t dumped_frame = frame_counter > 0 ? frame_counter - 1 : 0;
    framedump_frame_bmp(dumped_frame, target, target_pitch, raster_width, raster_height);
    framedump_video_frame(dumped_frame, snes_sys ? snes_sys->ppu : nullptr);
    if (g_config.output_method == 2 && hd_capture_valid)
        gl_set_hd_capture(hd_capture_set, hd_capture_pixels, raster_width * 4);
    // Cleared whether or not the capture was handed over, so the next present starts without a
    // stale one.
    hd_capture_valid = 0;
    // Screenshots and the log run after compose_overlays, so they include the HUD.
    take_screenshots(target, target_pitch);
    if (staged) copy_rows(pixels, pitch, target, target_pitch, raster_width, raster_height);
    if (profiling) host_profile_sample(profile_compose, profile_lap(&lap));
    if (host_present_ops.end_frame) host_present_ops.end_frame();
    if (profiling) host_profile_sample(profile_upload_present, profile_lap(&lap));
}

void present_last_picture(bool veiled) {
    const int width = last_presented_width, height = last_presented_height;
    // Nothing is shown before a first picture has been kept.
    if (width < 1 || height < 1) return;
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (host_present_ops.begin_frame) host_present_ops.begin_frame(width, height, &pixels, &pitch);
    if (pixels) {
        copy_rows(pixels, pitch, last_presented_frame, width * 4, width, height);
        // The Mode 7 picture is drawn again from the same capture.
        if (width == raster_width && height == raster_height) take_hd_capture();
        compose_overlays(pixels, pitch, width, height, 2);
        if (g_config.output_method == 2 && hd_capture_valid)
            gl_set_hd_capture(hd_capture_set, hd_capture_pixels, raster_width * 4);
        hd_capture_valid = 0;
    }
    // present_veiled is set only around end_frame, so the next regular present draws without the
    // veil.
    present_veiled = veiled ? 1 : 0;
    if (host_present_ops.end_frame) host_present_ops.end_frame();
    present_veiled = 0;
}

// Rebuilds the same hud_look that compose_overlays records and compares the two; the generation
// catches a changed image whose visibility stayed the same.
bool hud_differs_from_composed() {
    const uint32_t* image;
    int w, h;
    hud_look now{};
    now.toast = hud_toast_image(&image, &w, &h) && w > 0 && h > 0;
    now.volume = hud_volume_image(&image, &w, &h) && w > 0 && h > 0;
    now.generation = hud_image_generation();
    return !(now == composed_look);
}

void compose_overlays(uint32_t* pixels, int pitch, int width, int height, int divisor) {
    // A divisor below 1 becomes 1, which keeps the sizes below from dividing by zero.
    if (divisor < 1) divisor = 1;
    const uint32_t* image;
    int w, h;
    // Reset first so that an image no longer shown counts as gone.
    composed_look = hud_look{};
    if (hud_toast_image(&image, &w, &h) && w > 0 && h > 0) {
        composed_look.toast = true;
        // With divisor 2 the toast sits at (2, 2) at half size; with divisor 1 it sits at (4, 4)
        // at full size.
        const int x = 4 / divisor, y = 4 / divisor;
        overlay_blit_alpha_remembered(&toast_memo, hud_image_generation(), pixels, pitch, width, height, image,
                                      w, h, x, y, w / divisor, h / divisor);
        if (hd_capture_valid)
            hd_capture_draw_image(image, w, h, x, y, w / divisor, h / divisor, width, height);
    }
    if (hud_volume_image(&image, &w, &h) && w > 0 && h > 0) {
        composed_look.volume = true;
        // Right-aligned 4/divisor from the edge and centred vertically: a 40 x 100 image at
        // divisor 2 in a 256 x 224 frame lands at x = 256 - 2 - 20 = 234, y = (224 - 50) / 2 = 87.
        const int x = width - 4 / divisor - w / divisor, y = (height - h / divisor) / 2;
        overlay_blit_alpha_remembered(&volume_memo, hud_image_generation(), pixels, pitch, width, height, image,
                                      w, h, x, y, w / divisor, h / divisor);
        if (hd_capture_valid)
            hd_capture_draw_image(image, w, h, x, y, w / divisor, h / divisor, width, height);
    }
    composed_look.generation = hud_image_generation();
    hud_mark_clean();
}

void hd_capture_draw_image(const uint32_t* image, int w, int h, int x, int y, int dw, int dh,
                           int width, int height) {
    if (!hd_capture_pixels || !image || w < 1 || h < 1 || dw < 1 || dh < 1) return;
    // Refuses when the buffer cannot hold height rows at a stride of raster_width, or when the
    // clip is wider than that stride.
    if ((uint64_t)raster_width * height > hd_capture_capacity || width > raster_width) return;
    for (int r = 0; r < dh; ++r) {
        const int row = y + r;
        if (row < 0 || row >= height) continue;
        // Nearest sampling: destination row r reads source row r*h/dh, so a 20-row image drawn 10
        // rows high uses rows 0, 2, 4 and so on; columns are chosen the same way.
        const uint32_t* source = image + (int64_t)(r * h / dh) * w;
        uint32_t* dest = hd_capture_pixels + (int64_t)row * raster_width;
        for (int c = 0; c < dw; ++c) {
            const int column = x + c;
            if (column < 0 || column >= width) continue;
            const uint32_t s = source[c * w / dw];
            const uint32_t d = dest[column];
            const uint32_t a = s >> 24;
            // Alpha accumulates as a + da*(255 - a)/255, and each channel is mixed by weight a: at
            // a = 128, a source of 255 over 0 gives 128.
            uint32_t out = (a + (d >> 24) * (255 - a) / 255) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                out |= ((sc * a + dc * (255 - a)) / 255) << shift;
            }
            dest[column] = out;
        }
    }
}

// Draws the current frame afresh at alpha 1.0 when the descriptor has a rasterizer, the buffer
// fits and the rasterizer succeeds. Otherwise it copies the packed last_presented_frame, which has
// no HUD.
int thumbnail_frame_source(uint32_t* pixels, uint64_t capacity, int* width, int* height) {
    if (descriptor && descriptor->rasterizer_hook && capacity >= (uint64_t)raster_width * raster_height &&
        descriptor->rasterizer_hook(pixels, raster_width * 4, host_frame_buffer, raster_width,
                                    raster_height, 1.0)) {
        *width = raster_width;
        *height = raster_height;
        return 1;
    }
    if (last_presented_width < 1 || last_presented_height < 1 ||
        capacity < (uint64_t)last_presented_width * last_presented_height)
        return 0;
    std::memcpy(pixels, last_presented_frame, (size_t)last_presented_width * last_presented_height * 4);
    *width = last_presented_width;
    *height = last_presented_height;
    return 1;
}

int write_ppm(const char* path, const uint32_t* pixels, int pitch, int width, int height,
              uint32_t frame, uint8_t log) {
    // Sizes outside 1..1,024 wide, or with height below 1, are refused before anything is opened,
    // so no empty file is created.
    if (width < 1 || width > 1024 || height < 1) {
        breadcrumb_log("screenshot: bad size %dx%d for %s", width, height, path);
        return 0;
    }
    int error = 0;
    switch (ppm_file_write(path, pixels, pitch, width, height, &error)) {
        case ppm_write_result::cannot_open: breadcrumb_log("screenshot: cannot open %s", path); return 0;
        case ppm_write_result::cannot_write:
            breadcrumb_log("screenshot: cannot write %s: %s", path, std::strerror(error));
            return 0;
        case ppm_write_result::written: break;
    }
    // Success is logged only when log is set: the one-shot screenshot passes 1, the range files
    // pass 0.
    if (log) breadcrumb_log("screenshot: wrote %s (%dx%d) at frame %u", path, width, height, frame);
    return 1;
}

void window_scale_step(int step) {
    if (!window) return;
    const uint32_t flags = SDL_GetWindowFlags(window);
    // The scale does not change while the window is fullscreen, minimised or maximised.
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    int bw = 0, bh = 0;
    window_base_size(descriptor, raster_width, &bw, &bh);
    if (bw < 1 || bh < 1) return;
    window_display_area area;
    const bool known = window_display_area_of(window, &area);
    // Without a known display area, the scale is capped at 10.
    const int largest = known ? window_largest_scale(area, bw, bh) : 10;
    int scale = SDL_min((int)window_scale + step, largest);
    // The scale stays within 1..largest: from 2, two steps of -1 give 1 and then stay at 1.
    if (scale < 1) scale = 1;
    window_scale = (uint8_t)scale;
    const int w = bw * scale, h = bh * scale;
    SDL_SetWindowSize(window, w, h);
    if (known) {
        int mx, my;
        SDL_GetGlobalMouseState(&mx, &my);
        // Centres the window on the mouse, then clamps it so it stays inside the display area,
        // less the area's left and right (or top and bottom) margins.
        const int x = SDL_max(area.left + area.x,
                              SDL_min(mx - w / 2, area.x + area.w - w - area.left - area.right));
        const int y = SDL_max(area.top + area.y,
                              SDL_min(my - h / 2, area.y + area.h - h - area.bottom - area.top));
        SDL_SetWindowPosition(window, x, y);
    } else {
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}
