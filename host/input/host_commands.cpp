/*
 * Dispatches numbered host commands to pad-word bits, main-loop flags, config changes and hooks
 * set at start-up. Controls commands write host_command_pad_word and host_command_pad_words on
 * both press and release, and turbo follows its key both ways. Every other command acts only on
 * press. Config changes set config_dirty, and effects outside this code go through
 * host_command_hooks, where unset entries are skipped.
 */
#include "host/input/host_commands.h"

#include <algorithm>
#include <cstdio>

#include "host/video/frame_blend.h"

uint32_t host_command_pad_word;
uint16_t host_command_pad_words[host_max_players];
uint8_t statemenu_request;
uint8_t rewind_request;
uint8_t launcher_request;
uint8_t pause_flag;
uint8_t pause_dimmed;
uint8_t turbo_held;
uint8_t host_fullscreen_on;
std::atomic<int32_t> mix_gain{128};

namespace {

host_command_hooks hooks;
int launcher_offered;

// SNES bit of each button in the Controls order Up, Down, Left, Right,
// Select, Start, A, B, X, Y, L, R.
const int controls_bits[12] = {4, 5, 6, 7, 2, 3, 8, 0, 9, 1, 10, 11};

// Maps volume 0-100 to gain 0-128 with rounding: 50 gives (6400+50)/100 = 64, 100 gives 128, and 5
// gives 6.
int32_t gain_of(uint32_t volume) { return (int32_t)((volume * 128 + 50) / 100); }

template <typename Word>
void set_bit(Word& word, int bit, uint8_t down) {
    if (down) {
        word = (Word)(word | (1u << bit));
    } else {
        word = (Word)(word & ~(1u << bit));
    }
}

}  // namespace

void host_command_set_hooks(const host_command_hooks& h) { hooks = h; }
void host_command_offer_launcher(int on) { launcher_offered = on != 0; }

// For example, 95 gives 2 + 14/12 = 3, which is player 4; ids 25-80 and those above 152 are not
// controls.
int player_of_command(uint32_t id) {
    if (id >= 1 && id <= 12) return 0;
    if (id >= 13 && id <= 24) return 1;
    if (id >= 81 && id <= 152) return 2 + (int)(id - 81) / 12;
    return -1;
}

void apply_volume() {
    g_config.volume = std::min<uint32_t>(g_config.volume, 100);
    mix_gain = gain_of(g_config.volume);
}

void volume_step(int direction) {
    // Clamped before storing, so stepping up from 98 gives 100 and stepping down from 3 gives 0.
    int volume = std::clamp((int)g_config.volume + 5 * direction, 0, 100);
    g_config.volume = (uint32_t)volume;
    config_dirty = 1;
    mix_gain = gain_of(g_config.volume);
    if (hooks.hud_volume_show) hooks.hud_volume_show(g_config.volume);
}

void host_command(uint32_t id, uint8_t down) {
    if (id == host_command_none) return;
    if (id >= 1 && id <= 24) {
        // Same layout as the gamepad pad word: controls_bits picks the bit from (id-1)%12, shifted
        // up 12 for player 2.
        int button = (int)(id - 1) % 12;
        set_bit(host_command_pad_word, controls_bits[button] + (id > 12 ? 12 : 0), down);
        return;
    }
    if (id >= 81 && id <= 152) {
        int player = player_of_command(id);
        set_bit(host_command_pad_words[player], controls_bits[(id - 81) % 12], down);
        return;
    }
    if (id == host_command_turbo) {
        turbo_held = down;
        return;
    }
    // Every command below fires only on press; a release stops here.
    if (!down) return;

    host_config& c = g_config;
    // The slot is the offset into the range: 30 loads slot 5, and 50 saves slot 5.
    if (id >= host_command_load && id < host_command_save) {
        if (hooks.state_load) hooks.state_load(id - host_command_load);
        return;
    }
    if (id >= host_command_save && id < host_command_fullscreen) {
        if (hooks.state_save) hooks.state_save(id - host_command_save);
        return;
    }
    switch (id) {
    case host_command_fullscreen:
        host_fullscreen_on ^= 1;
        if (hooks.set_fullscreen) hooks.set_fullscreen(host_fullscreen_on);
        c.fullscreen = host_fullscreen_on;
        config_dirty = 1;
        break;
    case host_command_reset:
        if (hooks.console_reset) hooks.console_reset();
        break;
    case host_command_pause:
        // Plain pause always clears the dim flag. The dimmed variant copies the new pause state
        // into it, so unpausing clears it and the picture is dimmed only on pausing.
        pause_flag ^= 1;
        pause_dimmed = 0;
        break;
    case host_command_pause_dimmed:
        pause_flag ^= 1;
        pause_dimmed = pause_flag;
        if (pause_flag && hooks.dim_paused_picture) hooks.dim_paused_picture();
        break;
    case host_command_window_bigger:
    case host_command_window_smaller:
        if (hooks.window_scale_step)
            hooks.window_scale_step(id == host_command_window_bigger ? 1 : -1);
        break;
    case host_command_display_perf:
        if (hooks.hud_fps_toggle) hooks.hud_fps_toggle();
        break;
    case host_command_toggle_renderer:
        c.new_renderer ^= 1;
        if (hooks.set_new_renderer) hooks.set_new_renderer(c.new_renderer);
        std::printf("New renderer = %x\n", c.new_renderer);
        break;
    case host_command_toggle_widescreen:
        std::printf("Widescreen is a per-title presentation setting; see the launcher's Mods "
                    "page.\n");
        break;
    case host_command_volume_up: volume_step(1); break;
    case host_command_volume_down: volume_step(-1); break;
    case host_command_save_state_menu: statemenu_request = 1; break;
    case host_command_rewind: rewind_request = 1; break;
    case host_command_screenshot:
        if (hooks.screenshot_request) hooks.screenshot_request();
        break;
    case host_command_open_launcher:
        // Ignored unless host_command_offer_launcher switched it on.
        if (launcher_offered) launcher_request = 1;
        break;
    case host_command_toggle_vsync:
        c.vsync = c.vsync == 0 ? 1 : 0;
        config_dirty = 1;
        if (hooks.apply_swap_interval) hooks.apply_swap_interval();
        break;
    case host_command_toggle_frame_blend:
        c.frame_blend ^= 1;
        config_dirty = 1;
        frame_blend_apply();
        break;
    case host_command_toggle_run_ahead:
        // Each press adds one frame to the run-ahead count and hands the new count to the hook.
        c.run_ahead = std::max(0, c.run_ahead + 1);
        config_dirty = 1;
        if (hooks.runahead_set_frames) hooks.runahead_set_frames(c.run_ahead);
        break;
    default: break;
    }
}
