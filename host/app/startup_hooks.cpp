// What the host commands reach outside the settings, wired at start-up once
// the window and the machine exist.
#include "host/app/startup_hooks.h"

#include <SDL.h>

#include "host/app/desktop_main.h"
#include "host/input/host_commands.h"
#include "host/app/main_loop.h"
#include "host/video/present.h"
#include "host/video/screenshot.h"
#include "host/video/sdl_renderer.h"
#include "persist/overlay/hud.h"
#include "persist/overlay/slot_hotkeys.h"
#include "persist/rewind/runahead.h"

namespace {

// after_load_resync runs only when the slot load reports success.
void hook_state_load(uint32_t slot) {
    if (slot_hotkey_load(int(slot))) after_load_resync();
}

void hook_state_save(uint32_t slot) { slot_hotkey_save(int(slot)); }

void hook_set_fullscreen(int on) {
    // Without a window the request is ignored and host_fullscreen_on keeps its old value.
    // Otherwise desktop fullscreen hides the cursor and windowed mode shows it.
    if (desktop_host.window == nullptr) return;
    SDL_SetWindowFullscreen(desktop_host.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    host_fullscreen_on = on ? 1 : 0;
}

void hook_set_new_renderer(int on) {
    // Bit 0 of ppu_output_flags carries the renderer choice and the other bits are kept. The
    // raster geometry is then recomputed for the chosen renderer.
    ppu_output_flags = (ppu_output_flags & ~1u) | (on ? 1u : 0u);
    update_raster_geometry();
}

void hook_apply_swap_interval() {
    if (host_present_ops.reconfigure != nullptr) host_present_ops.reconfigure(host_swap_interval());
}

void hook_screenshot_request() { screenshot_request(); }

void hook_dim_paused_picture() { present_last_picture(true); }

// Volumes above 100 are clamped before the HUD bar is shown, so 130 shows as 100.
void hook_volume_show(uint32_t volume) { hud_volume_show(int(volume > 100 ? 100 : volume)); }

}  // namespace

void startup_install_command_hooks() {
    // The table starts zeroed, so any hook not assigned below stays null. It is handed to the host
    // commands in one call.
    host_command_hooks hooks{};
    hooks.state_load = hook_state_load;
    hooks.state_save = hook_state_save;
    hooks.console_reset = console_reset;
    hooks.set_fullscreen = hook_set_fullscreen;
    hooks.dim_paused_picture = hook_dim_paused_picture;
    hooks.window_scale_step = window_scale_step;
    hooks.set_new_renderer = hook_set_new_renderer;
    hooks.apply_swap_interval = hook_apply_swap_interval;
    hooks.screenshot_request = hook_screenshot_request;
    hooks.runahead_set_frames = runahead_set_frames;
    hooks.hud_fps_toggle = hud_fps_toggle;
    hooks.hud_volume_show = hook_volume_show;
    host_command_set_hooks(hooks);
}
