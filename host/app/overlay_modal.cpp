/*
 * Runs the two modal overlays that stop the game: the save-state browser and the rewind filmstrip.
 * Each run freezes the guest and pauses its sound, then repeats one pump every 8 ms until the
 * overlay closes or a quit arrives. A pump drains events, calls the test hook, passes the pad word
 * and tick time to the overlay, and presents a frame. Leaving resets the sound ring, latches pad
 * buttons that are still held, and re-anchors the pacer through after_load_resync.
 */
#include "host/app/overlay_modal.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "diagnostics/crash/crash_report.h"
#include "host/app/main_loop.h"
#include "host/audio/audio_output.h"
#include "host/config/keybinds.h"
#include "host/input/gamepad.h"
#include "host/input/host_commands.h"
#include "host/input/key_pad_bindings.h"
#include "host/video/ppm_file.h"
#include "host/video/present.h"
#include "persist/overlay/overlay_draw.h"
#include "persist/rewind/rewind_filmstrip.h"
#include "persist/rewind/rewind_ring.h"
#include "persist/overlay/statemenu.h"
#include "platform/clock.h"
#include "platform/crash/host_fatal.h"
#include "platform/files/write_told.h"

void (*overlay_pump_hook)(uint32_t pump) = nullptr;

namespace {
const uint32_t pump_period_ms = 8;
// Index 0 is the browser and 1 the filmstrip, so each picture is written at most once per run. The
// second array makes a failed open reported only once.
bool dumped[2];  // browser, filmstrip
bool open_failure_told[2];

void write_ppm(int kind, const uint32_t* pixels, int pitch, int width, int height) {
    const char* path = host_getenv(kind == 0 ? "OVERLAY_DUMP" : "REWIND_DUMP");
    if (path == nullptr || dumped[kind]) return;
    int error = 0;
    const ppm_write_result result = ppm_file_write(path, pixels, pitch, width, height, &error);
    if (result == ppm_write_result::cannot_open) {  // tried again at the next pump
        platform_tell_not_written_once(&open_failure_told[kind], path, std::strerror(error));
        return;
    }
    // This is set as soon as the file opened, so a failed write is reported but not tried again.
    dumped[kind] = true;
    if (result == ppm_write_result::cannot_write) {
        std::fprintf(stderr, "[overlay_dump] cannot write %s: %s\n", path, std::strerror(error));
        return;
    }
    std::fprintf(stderr, "[overlay_dump] wrote %s (%dx%d, %s)\n", path, width, height,
                 kind == 0 ? "save-state browser" : "rewind filmstrip");
}

// Freezes the game's sound for a modal loop; resumes per the pause state.
void modal_enter() {
    guest_frozen = 1;
    audio_output_set_paused(1);
}

void modal_leave() {
    guest_frozen = 0;
    // The sound ring is reset before output resumes, and output stays paused if the player's pause
    // flag is set.
    audio_ring_reset();
    audio_output_set_paused(pause_flag);
}
}  // namespace

// The three sources are ORed, so a button held on any of them counts.
uint32_t overlay_pad_word() { return pad_player1_word() | host_command_pad_word | host_padbutton_word; }

void overlay_dump() {
    const uint32_t* image = nullptr;
    int iw = 0, ih = 0, kind = -1;
    // The browser wins when both overlays have an image. When neither has one, kind stays -1: the
    // frame is still presented but nothing is dumped.
    if (statemenu_image(&image, &iw, &ih) && image) kind = 0;
    else if (rewind_overlay_image(&image, &iw, &ih) && image) kind = 1;
    const bool have_frame = last_presented_width > 0 && last_presented_height > 0;
    // The size is twice the last presented frame, or twice the raster before any frame was
    // presented; 256x224 gives 512x448.
    const int W = 2 * (have_frame ? last_presented_width : raster_width);
    const int H = 2 * (have_frame ? last_presented_height : raster_height);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (host_present_ops.begin_frame != nullptr) host_present_ops.begin_frame(W, H, &pixels, &pitch);
    if (pixels != nullptr) {
        if (have_frame)
            overlay_scale_copy(pixels, pitch, W, H, last_presented_frame, last_presented_width * 4,
                               last_presented_width, last_presented_height);
        else
            for (int y = 0; y < H; ++y) std::memset((uint8_t*)pixels + (int64_t)y * pitch, 0, (size_t)pitch);
        if (kind == 0) {
            overlay_blit_fit(pixels, pitch, W, H, image, iw, ih);
        } else if (kind == 1) {
            // The filmstrip goes in a band at the bottom, its own height when that is 1..H/2 and a
            // third of H otherwise. H 448 with ih 300 gives a 149-row band starting at row 299.
            const int band = ih >= 1 && ih <= H / 2 ? ih : H / 3;
            overlay_blit_alpha(pixels, pitch, W, H, image, iw, ih, 0, H - band, W, band);
        }
        // Frames under 512 wide get scale 2, so a 160x144 raster (320x288 here) draws its overlays
        // doubled.
        compose_overlays(pixels, pitch, W, H, W < 512 ? 2 : 1);
        if (kind >= 0) write_ppm(kind, pixels, pitch, W, H);
    }
    // end_frame runs even when begin_frame produced no pixels.
    if (host_present_ops.end_frame != nullptr) host_present_ops.end_frame();
}

void overlay_pump_events(int* running, overlay_key_callback callback) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Gamepad events are consumed here and never reach the key handling below.
        if (pad_handle_event(event)) continue;
        if (event.type == SDL_QUIT) {
            *running = 0;
        } else if (event.type == SDL_KEYDOWN) {
            if (callback == statemenu_key) {
                // Keys bound to the pad work inside the browser.
                const uint16_t id = key_binding_lookup(event.key.keysym.sym, event.key.keysym.mod);
                if (id >= 1 && id <= 12) host_command(id, 1);
            }
            if (callback != nullptr) callback(event.key.keysym.sym, event.key.repeat);
        } else if (event.type == SDL_KEYUP) {
            // Releases go to host_command whatever the callback is, so any bound key is let go
            // even in the filmstrip.
            const uint16_t id = key_binding_lookup(event.key.keysym.sym, event.key.keysym.mod);
            if (id != 0) host_command(id, 0);
        }
    }
}

uint32_t statemenu_modal_run(int* running) {
    breadcrumb_log("save-state browser OPEN - guest frozen until it closes (pad B, or Escape/Backspace on the "
                   "keyboard)");
    modal_enter();
    uint32_t pumps = 0;
    while (*running) {
        overlay_pump_events(running, statemenu_key);
        // On quit the browser is closed before leaving; the rest of this pump still runs.
        if (!*running) statemenu_close();
        if (overlay_pump_hook != nullptr) overlay_pump_hook(pumps);
        statemenu_pad(overlay_pad_word(), platform_tick_ms());
        overlay_dump();
        platform_sleep_ms(pump_period_ms);
        ++pumps;
        // This is checked at the end, so the browser always gets at least one pump. The filmstrip
        // loop tests rewind_active first and may run none.
        if (!statemenu_open()) break;
    }
    modal_leave();
    // Buttons still down, such as the B that closed the view, are kept from the game until
    // released.
    held_button_latch |= overlay_pad_word();
    breadcrumb_log("save-state browser CLOSED after %u pumps - guest resuming", pumps);
    // This runs whether or not a state was loaded, so the pacer always restarts from now after the
    // freeze.
    after_load_resync();
    return pumps;
}

uint32_t rewind_filmstrip_run(int* running) {
    breadcrumb_log("rewind filmstrip OPEN - guest frozen until it closes (pad B, or Escape; Left/Right scrub, A or "
                   "Enter commits)");
    modal_enter();
    // The scrub position lives here across pumps and is handed to each rewind_filmstrip_pad call.
    filmstrip_scrub scrub = filmstrip_scrub_start();
    uint32_t pumps = 0;
    while (rewind_active() && *running) {
        overlay_pump_events(running, rewind_filmstrip_key);
        // On quit the rewind is cancelled before the loop ends.
        if (!*running) rewind_cancel();
        if (overlay_pump_hook != nullptr) overlay_pump_hook(pumps);
        rewind_filmstrip_pad(&scrub, overlay_pad_word(), platform_tick_ms());
        overlay_dump();
        platform_sleep_ms(pump_period_ms);
        ++pumps;
    }
    modal_leave();
    held_button_latch |= overlay_pad_word();
    breadcrumb_log("rewind filmstrip CLOSED after %u pumps - guest resuming", pumps);
    after_load_resync();
    return pumps;
}
