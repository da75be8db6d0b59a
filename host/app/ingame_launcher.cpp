// The in-game launcher hand-off.
#include "host/app/ingame_launcher.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "diagnostics/crash/crash_report.h"
#include "host/audio/audio_output.h"
#include "host/app/desktop_main.h"
#include "host/video/frame_blend.h"
#include "host/input/gamepad.h"
#include "host/input/host_commands.h"
#include "host/config/host_config.h"
#include "platform/crash/host_fatal.h"
#include "host/config/keybinds.h"
#include "host/rom/launcher_bridge.h"
#include "host/rom/launcher_records.h"
#include "host/app/main_loop.h"
#include "host/video/present.h"
#include "host/app/relaunch.h"
#include "host/app/resume_state.h"
#include "host/video/sdl_renderer.h"
#include "launcher/shell/window/launcher_window.h"
#include "persist/rewind/rewind_ring.h"
#include "persist/rewind/runahead.h"
#include "persist/states/state_slot.h"
#include "platform/env.h"
#include "platform/files/regular_file.h"

namespace {

// Set only when the launcher closes with a change that needs a new process. The shutdown reads it
// through ingame_restart_requested.
uint8_t restart_requested = 0;
// 1 when a resume state was written for the relaunch, which then passes --resume-state.
uint8_t restart_resume_saved = 0;
// The ROM the relaunch opens: the launcher's choice, or the running ROM when none was returned.
char restart_rom_path[1024] = "";
// Absolute path of the resume state, kept here because the relaunch arguments point into this
// buffer.
char resume_state_path[1024] = "";

// Appends the file's bytes to *out in 64 KiB chunks. It fails only if the file cannot be opened or
// a read error is flagged. A partial read before an error still leaves its bytes in *out.
bool read_whole(const char* path, std::string* out) {
    std::FILE* file = platform_open_regular_file(path, UINT64_MAX);
    if (file == nullptr) return false;
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) out->append(chunk, got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// Two names of the same bytes are the same ROM.
bool files_identical(const char* a, const char* b) {
    std::string first;
    std::string second;
    return read_whole(a, &first) && read_whole(b, &second) && first == second;
}

// The mods' state file text, or none.
bool mod_state_read(std::string* text) {
    // An empty mods_state_path means the host has no mod state, and this returns false without
    // reading.
    const char* path = desktop_host.mods_state_path;
    return path[0] != '\0' && read_whole(path, text);
}

// The first change a running game cannot take, or null.
// The renderer a config runs: an empty Renderer key means its output method's
// (the launcher hands back the resolved name, which must not count as a change).
std::string renderer_in_effect(const host_config& c) {
    // Example: an empty Renderer key with output_method 2 gives "opengl", so a launcher that
    // returns "opengl" explicitly compares equal.
    if (c.renderer[0] != '\0') return c.renderer;
    return c.output_method == 2 ? "opengl" : c.output_method == 1 ? "software" : "auto";
}

// Checks the changes in a fixed order and reports only the first. ROM, audio on/off, renderer,
// audio rate, mods, then the restart self-test switch. Null means every change can apply to the
// running game.
const char* restart_reason(const host_config& before, const char* returned_path, bool mods_before,
                           const std::string& mods_text) {
    const char* current = desktop_host.current_rom_path;
    // A different path to a byte-identical file is not a new ROM. Empty paths on either side never
    // count as a change.
    if (returned_path[0] != '\0' && current[0] != '\0' && std::strcmp(returned_path, current) != 0 &&
        !files_identical(returned_path, current))
        return "a different ROM";
    if (g_config.enable_audio != before.enable_audio) return "audio output";
    if (g_config.output_method != before.output_method ||
        strcasecmp(renderer_in_effect(g_config).c_str(), renderer_in_effect(before).c_str()) != 0)
        return "the renderer";
    if (g_config.audio_freq != before.audio_freq) return "the audio rate";
    if (desktop_host.mods_state_path[0] != '\0') {
        std::string now;
        const bool present = mod_state_read(&now);
        // Mods count as changed if the state file appeared, vanished, or its text differs from
        // what was read before the launcher opened.
        if (present != mods_before || now != mods_text) return "the mods";
    }
    // The self-test switch always forces a restart. Both switch names are set to empty, under the
    // fixed prefix and under the descriptor's prefix when it has one.
    if (host_getenv("INGAME_LAUNCHER_SELFTEST_RESTART") != nullptr) {
        const char* switches[] = {"INGAME_LAUNCHER_SELFTEST", "INGAME_LAUNCHER_SELFTEST_RESTART"};
        const char* prefix = desktop_host.descriptor->env_prefix;
        for (const char* name : switches) {
            platform_setenv((std::string("OSTREL_") + name).c_str(), "");
            if (prefix != nullptr && prefix[0] != '\0')
                platform_setenv((std::string(prefix) + "_" + name).c_str(), "");
        }
        return "the self-test";
    }
    return nullptr;
}

// The running game as saves/resume.sav, named absolutely for the new process.
bool resume_state_write() {
    // Returns false without writing when there is no path or it would not fit the 1024-byte buffer
    // the relaunch arguments point into.
    const std::string path = resume_state_own_path();
    if (path.empty() || path.size() >= sizeof resume_state_path) return false;
    std::snprintf(resume_state_path, sizeof resume_state_path, "%s", path.c_str());
    saves_dir_ensure();
    return state_write_file(resume_state_path);
}

// Applies the live-changeable settings by comparing g_config with the snapshot taken before the
// launcher opened. Work is done only for the groups that changed, apart from the swap interval and
// the key bindings, which are always reapplied.
void settings_snapshot_apply(const host_config& before) {
    SDL_Window* window = desktop_host.window;
    if (window != nullptr && g_config.fullscreen != before.fullscreen) {
        SDL_SetWindowFullscreen(window, g_config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_ShowCursor(g_config.fullscreen ? SDL_DISABLE : SDL_ENABLE);
    }
    const bool automatic = g_config.window_width == 0 || g_config.window_height == 0;
    // Only an automatic window size (width or height 0) in windowed mode is resized. The window
    // scale is clamped to at most 10, and 0 keeps the current scale.
    if (automatic && !g_config.fullscreen &&
        (g_config.window_scale != before.window_scale || g_config.display_aspect != before.display_aspect ||
         g_config.fullscreen != before.fullscreen)) {
        if (g_config.window_scale != 0) window_scale = g_config.window_scale > 10 ? 10 : g_config.window_scale;
        window_scale_step(0);
    }
    if (host_present_ops.reconfigure != nullptr) host_present_ops.reconfigure(host_swap_interval());
    if (g_config.frame_blend != before.frame_blend) frame_blend_apply();
    if (g_config.run_ahead != before.run_ahead) runahead_set_frames(g_config.run_ahead);
    if (g_config.rewind_enabled != before.rewind_enabled || g_config.rewind_depth != before.rewind_depth ||
        g_config.rewind_interval != before.rewind_interval) {
        // The ring is freed and rebuilt so the new depth and interval take effect. Its history is
        // lost.
        rewind_configure(g_config.rewind_enabled, g_config.rewind_depth, g_config.rewind_interval);
        rewind_free();
        rewind_init();
    }
    keybinds_init(nullptr);
    // A change to any input source or pad enable entry resets the pads.
    if (std::memcmp(g_config.source, before.source, sizeof before.source) != 0 ||
        std::memcmp(g_config.enable_gamepad, before.enable_gamepad, sizeof before.enable_gamepad) != 0)
        pads_reset();
}

}  // namespace

// Freezes the guest, pauses audio and hides the game window. It then runs the launcher window
// modally and either applies settings, requests a restart, or ends the run. The guest is always
// unfrozen at the end, even when quitting.
void ingame_launcher_run(int* running, const char** reason) {
    breadcrumb_log("in-game launcher OPEN - guest frozen until RESUME (or closing the launcher window)");
    // A copy of the whole config, which the launcher may overwrite in g_config, for comparing
    // afterwards.
    const host_config before = g_config;
    // Clears turbo so a turbo key held when the launcher opened does not stay on after it closes.
    turbo_held = 0;
    std::string mods_text;
    const bool mods_before = mod_state_read(&mods_text);

    guest_frozen = 1;
    audio_output_set_paused(1);
    SDL_Window* window = desktop_host.window;
    if (window != nullptr) SDL_HideWindow(window);
    dvl_set_ingame(1);
    auto settings = std::make_unique<launcher_settings>();
    auto config = std::make_unique<launcher_config>();
    launcher_describe(settings.get(), config.get(), desktop_host.config_path, 1);
    // Receives the ROM the player chose; it stays empty when unchanged.
    char returned[1024] = "";
    const char* current = desktop_host.current_rom_path;
    const int action = dvl_run_window(desktop_host.launcher_title, settings.get(), config.get(), ".",
                                      current[0] != '\0' ? current : nullptr, returned, sizeof returned);
    dvl_set_ingame(0);
    breadcrumb_log("in-game launcher: action=%d rom=%s", action, returned[0] != '\0' ? returned : "(unchanged)");
    // Settings are written unless the launcher reports no window was shown.
    if (action != launcher_action_no_window) launcher_settings_apply(settings.get(), desktop_host.config_path);

    if (window != nullptr) {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
    }
    // Discards any SDL_QUIT queued while the launcher ran, so the next event pump does not end the
    // game.
    SDL_FlushEvent(SDL_QUIT);
    if (host_present_ops.reconfigure != nullptr) host_present_ops.reconfigure(host_swap_interval());

    if (action == launcher_action_quit) {
        *running = 0;
        *reason = "player quit from the in-game launcher";
    } else if (action == launcher_action_play) {
        const char* change = restart_reason(before, returned, mods_before, mods_text);
        if (change == nullptr) {
            settings_snapshot_apply(before);
            breadcrumb_log("in-game launcher CLOSED - settings applied, guest resuming");
            if (host_getenv("INGAME_LAUNCHER_SELFTEST") != nullptr) host_command(host_command_screenshot, 1);
        } else {
            // Takes the returned ROM, or the current one when the change was something other than
            // the ROM.
            std::snprintf(restart_rom_path, sizeof restart_rom_path, "%s", returned[0] != '\0' ? returned : current);
            restart_resume_saved = 0;
            // Matches the literal restart_reason returns for a new ROM.
            const bool other_rom = std::strcmp(change, "a different ROM") == 0;
            // A new ROM boots from power-on; anything else resumes where the
            // player was, through a state the new process loads.
            if (!other_rom) restart_resume_saved = resume_state_write() ? 1 : 0;
            // A restart happens for a new ROM, or for any other change only when the resume state
            // was saved. Otherwise the live-changeable settings still apply now.
            if (other_rom || restart_resume_saved) {
                restart_requested = 1;
                *running = 0;
                *reason = "in-game launcher: restarting to apply a setting";
                breadcrumb_log("in-game launcher: %s changed, which a running game cannot take; restarting%s",
                               change, restart_resume_saved ? " from a resume state" : "");
            } else {
                breadcrumb_log("in-game launcher: %s changed but the game could not be saved to restart; it "
                               "applies next time the game starts", change);
                settings_snapshot_apply(before);
            }
        }
    }

    guest_frozen = 0;
    // Drops audio queued before the freeze, then restores the pause state the player had.
    audio_ring_reset();
    audio_output_set_paused(pause_flag);
    // Buttons held now stay masked from the game until released, so the press that closed the
    // launcher is not seen as a game input.
    held_button_latch |= pad_player1_word() | host_padbutton_word | host_command_pad_word;
    // Makes the main loop reset the pacer, so the time spent in the launcher is not caught up as a
    // burst of frames.
    pacer_resync_requested = 1;
}

int ingame_restart_requested() { return restart_requested; }

// Example: with a config path and a saved resume state the arguments are --no-launcher --config
// <cfg> --resume-state <path> --rom <rom>. Returns relaunch_self's result, where 0 means the
// restart failed.
int ingame_launcher_relaunch() {
    std::vector<const char*> args = {"--no-launcher"};
    if (desktop_host.config_path != nullptr) {
        args.push_back("--config");
        args.push_back(desktop_host.config_path);
    }
    if (restart_resume_saved) {
        args.push_back("--resume-state");
        args.push_back(resume_state_path);
    }
    args.push_back("--rom");
    args.push_back(restart_rom_path);
    return relaunch_self(int(args.size()), args.data());
}
