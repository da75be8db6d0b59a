// Presentation of one emulated frame: the backend table, the raster the
// picture unit draws into, the host frame buffer, and the PPM writer that
// screenshots and the present log use.
#pragma once
#include <cstdint>

struct SDL_Window;
struct game_descriptor;
struct ppu_capture;

// The six backend operations, in this order.
struct present_ops {
    bool (*init)(SDL_Window* window);
    void (*destroy)();
    void (*output_size)(int* width, int* height);             // 0, 0 when unknown
    void (*begin_frame)(int width, int height, uint32_t** pixels, int* pitch);
    void (*end_frame)();
    void (*reconfigure)(int swap_interval);
};

// The live copy of the active backend's table.
extern present_ops host_present_ops;

// Every raster size the geometry admits fits: up to 1,024 x 240 pixels.
// The picture unit writes with the stride update_raster_geometry hands it
// (host_frame_buffer_stride_bytes), and the copy reads with the same stride.
constexpr int host_frame_buffer_width = 1024;
constexpr int host_frame_buffer_height = 240;
extern uint32_t host_frame_buffer[host_frame_buffer_width * host_frame_buffer_height];
extern uint32_t host_frame_buffer_stride_bytes;

constexpr uint32_t present_staging_bytes = 1024 * 240 * 4;

extern int32_t raster_width, raster_height;
extern double present_alpha;            // set by the frame pacer
extern uint8_t descriptor_rasterized;
extern int32_t ws_margin;
extern uint8_t ws_active;
extern uint32_t ppu_output_flags;       // bit 0 span renderer, bit 3 no sprite limit
extern uint8_t new_renderer_active;
extern uint8_t window_scale;
extern int32_t last_good_output_width, last_good_output_height;
// The frames the host has run; counted by the main loop, read here.
extern uint32_t host_frames_done;

// The most recent rasterised frame (after blending, before any HUD).
extern uint32_t last_presented_frame[1024 * 240];
extern int32_t last_presented_width, last_presented_height;

// The high-resolution Mode 7 hand-off (OpenGL output with Mode7Enabled): the
// capture object attached to the picture unit, and the overlay picture of the
// frame being presented (premultiplied ARGB, stride raster_width pixels,
// grown and never shrunk) with its capacity in pixels. hd_capture_valid is
// set from the capture until the frame is handed to the backend.
extern ppu_capture* hd_capture;
extern uint8_t hd_capture_valid;
extern uint32_t* hd_capture_pixels;
extern uint64_t hd_capture_capacity;

// What presentation needs from the start-up: the descriptor (may be null)
// and the window (may be null in tests).
void present_set_descriptor(const game_descriptor* descriptor);
void present_set_window(SDL_Window* window);

// Recomputes the raster size, the widescreen margin and the picture unit's
// output binding (when the system exists).
void update_raster_geometry();
// Presents one frame through host_present_ops.
void present_frame();
// Draws the HUD images into a frame; divisor 2 halves them (present_frame),
// 1 keeps full size (overlays on frames 512 pixels and wider).
void compose_overlays(uint32_t* pixels, int pitch, int width, int height, int divisor);
// Draws a w x h ARGB image scaled to (x, y, dw, dh) into hd_capture_pixels,
// clipped to width x height: nearest sampling, source over destination.
void hd_capture_draw_image(const uint32_t* image, int w, int h, int x, int y, int dw, int dh,
                           int width, int height);
// Black at alpha 0x9F over the whole picture (the dimmed pause): the
// backends' end_frame draws it while this is set.
extern uint8_t present_veiled;
// Presents the last picture once more with the HUD as it is now, under the
// veil when asked, for a pause, which runs no frames; nothing before a
// first picture.
void present_last_picture(bool veiled);
// True when the HUD would now look different from its last composite: a
// toast raised or run out, the volume bar shown or gone, the label changed.
bool hud_differs_from_composed();
// Changes the window scale by step (+1 bigger, -1 smaller).
void window_scale_step(int step);
// The picture for a save's thumbnail: the descriptor's rasterizer draws the
// current frame, else (without one, or when it fails) the last presented
// frame; 0 before anything was presented or when it does not fit.
int thumbnail_frame_source(uint32_t* pixels, uint64_t capacity, int* width, int* height);

// P6 file of width x height pixels 0x00RRGGBB, rows pitch bytes apart.
// Returns 1 when the file was written.
int write_ppm(const char* path, const uint32_t* pixels, int pitch, int width, int height,
              uint32_t frame, uint8_t log);

// Drops the cached screenshot / present-log switches and closes the log, so
// a test can run the first-present reading again.
void present_screenshot_reset();
