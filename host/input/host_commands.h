// Host commands: what a key, a pad chord, a test script or an overlay can
// trigger, one number each (0 = unbound).
#pragma once
#include <atomic>
#include <cstdint>

#include "host/config/host_config.h"

enum host_command_id : uint32_t {
    host_command_none = 0,
    host_command_controls_p1 = 1,     // 1-12: Up, Down, Left, Right, Select, Start, A, B, X, Y, L, R
    host_command_controls_p2 = 13,    // 13-24
    host_command_load = 25,           // 25-44: load slot 0-19
    host_command_save = 45,           // 45-64: save slot 0-19
    host_command_fullscreen = 65,
    host_command_reset = 66,
    host_command_pause = 67,
    host_command_pause_dimmed = 68,
    host_command_turbo = 69,
    host_command_window_bigger = 70,
    host_command_window_smaller = 71,
    host_command_display_perf = 72,
    host_command_toggle_renderer = 73,
    host_command_toggle_widescreen = 74,
    host_command_volume_up = 75,
    host_command_volume_down = 76,
    host_command_save_state_menu = 77,
    host_command_rewind = 78,
    host_command_screenshot = 79,
    host_command_open_launcher = 80,
    host_command_controls_p3 = 81,    // 81-152: players 3-8, twelve each
    host_command_toggle_vsync = 153,
    host_command_toggle_frame_blend = 154,
    host_command_toggle_run_ahead = 155,
};

// What the commands reach outside the settings: the window, the machine,
// the presentation backend, save states and the on-screen display. The
// start-up fills these in; an unset entry is skipped.
struct host_command_hooks {
    void (*state_load)(uint32_t slot);          // load the slot, then resync after the load
    void (*state_save)(uint32_t slot);
    void (*console_reset)();
    void (*set_fullscreen)(int on);             // window mode and cursor visibility
    void (*dim_paused_picture)();               // black at alpha 0x9F over the picture, presented
    void (*window_scale_step)(int step);
    void (*hud_fps_toggle)();
    void (*set_new_renderer)(int on);           // bit 0 of the PPU output flags
    void (*screenshot_request)();
    void (*apply_swap_interval)();              // after a VSync change
    void (*runahead_set_frames)(int frames);
    void (*hud_volume_show)(uint32_t volume);
};
void host_command_set_hooks(const host_command_hooks& hooks);
// The in-game launcher is offered by the descriptor.
void host_command_offer_launcher(int on);

// Pad words the commands write: players 1 and 2 in bits 0-11 and 12-23,
// and one word per player (entries 2-7 for players 3-8).
extern uint32_t host_command_pad_word;
extern uint16_t host_command_pad_words[host_max_players];
// Requests the main loop picks up.
extern uint8_t statemenu_request;
extern uint8_t rewind_request;
extern uint8_t launcher_request;
extern uint8_t pause_flag;
// The pause came from PauseDimmed: what it presents goes under the veil.
extern uint8_t pause_dimmed;
extern uint8_t turbo_held;
// The window's fullscreen bit, as the start-up created the window.
extern uint8_t host_fullscreen_on;
// Audio mix gain 0..128 from [Sound] Volume; the audio thread reads it.
extern std::atomic<int32_t> mix_gain;

// Dispatches a command on key/button down (down = 1) or up (down = 0).
void host_command(uint32_t id, uint8_t down);
// 0 for commands 1-12, 1 for 13-24, 2.. for 81-152, -1 otherwise.
int player_of_command(uint32_t id);
// Volume +-5 within 0..100, shown on screen.
void volume_step(int direction);
// Clamps [Sound] Volume to 0..100 and sets the mix gain from it.
void apply_volume();
