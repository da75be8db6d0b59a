// The launcher's entry: decides whether a window runs, restores its size,
// builds the model, runs the frame loop and hands the result back.
#include "launcher/shell/window/launcher_window.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "launcher/core/files/boot_timing.h"
#include "launcher/core/config_ini/config_ini.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/handoff/netplay_launch_handoff.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/shell/frame/frame_loop.h"
#include "launcher/shell/window/launch_record.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/pickers/picker_request.h"
#include "launcher/shell/window/platform_window.h"
#include "launcher/shell/window/window_size_file.h"

// Nonzero means the game owns SDL, so platform_close and failed opens leave SDL running; zero lets
// the launcher quit SDL itself.
void dvl_set_ingame(int in_game) { platform_set_owns_sdl(in_game == 0); }

int dvl_run_window(const char* title, launcher_settings* settings, launcher_config* config, const char*,
                   const char* rom_hint, char* out_path, size_t out_size) {
    // Clears whatever an earlier run left, so only a restart chosen in this run can leave a record
    // for dvl_take_launch_record.
    dvl_set_launch_record(nullptr);
    if (picker_selftest()) return launcher_action_no_window;
    int handed_off = launcher_action_quit;
    // A handoff ends the call without a window; the result is whatever netplay_launch_handoff put
    // in handed_off, or quit if it left it unchanged.
    if (netplay_launch_handoff(settings, config, rom_hint, out_path, out_size, &handed_off)) return handed_off;
    boot_timing("dvl:run_window:enter");

    // Defaults for when there is no config, no ini path or no valid stored pair, because
    // window_size_read leaves its outputs alone on failure.
    int width = 1100, height = 880;
    char ini_path[1024] = "";
    const bool use_ini = config && window_size_ini_path(config->config_ini_path, ini_path, sizeof ini_path);
    if (use_ini) window_size_read(ini_path, &width, &height);

    platform_window window;
    // Only an open that set no_display reports no_display; any other failure, such as window or
    // context creation, gives no_window.
    if (!platform_open(&window, title ? title : "Launcher", width, height))
        return window.no_display ? launcher_action_no_display : launcher_action_no_window;
    // The window icon (platform_set_icon) waits for the config to name its
    // picture; the record has no such field yet.
    if (!config || !config->in_game) config_ini_import(settings, config);

    auto model = std::make_unique<launcher_model>();
    launcher_model_init(model.get(), settings, config, rom_hint);
    const bool config_kept = !config || !config->config_ini_not_kept;
    // 0 when launcher_is_snes is false; otherwise 1 when there is no config or config.ini is kept,
    // and 2 when it is not.
    model->changes_note = !launcher_is_snes(config) ? 0 : config_kept ? 1 : 2;
    launcher_binds_load(model.get(), config ? config->config_ini_path : nullptr, config ? config->keybinds_path : nullptr,
                        config_kept);
    // The settings as they stood after init and binds loading; dvl_hand_back passes them to
    // config_ini_export as the baseline.
    auto baseline = std::make_unique<launcher_settings>(model->settings);
    boot_timing("dvl:model+binds_ready");

    launcher_theme theme_scratch;
    const launcher_theme theme = *launcher_theme_for(&theme_scratch, config ? config->theme_key : nullptr);
    const int action = dvl_backend_run(&window, model.get(), &theme);

    // Saved before platform_close, while the record still holds the window's last logical size.
    if (use_ini) window_size_write(ini_path, window.logical_width, window.logical_height);
    platform_close(&window);
    boot_timing("dvl:platform_closed");
    return dvl_hand_back(model.get(), action, settings, baseline.get(), config, rom_hint, out_path, out_size);
}

int dvl_hand_back(launcher_model* model, int action, launcher_settings* settings, const launcher_settings* baseline,
                  launcher_config* config, const char* rom_hint, char* out_path, size_t out_size) {
    // A disc stop returns before launcher_settings_out and config_ini_export, so neither the
    // settings nor config.ini are written back.
    if (model->disc_info_stop) return launcher_action_disc_closed;
    launcher_settings_out(model, settings);
    config_ini_export(&model->settings, baseline, config);
    // Every other action ends as quit, after the export above, with the netplay session zeroed.
    if (action != model_action_play && action != model_action_restart) {
        if (settings) std::memset(&settings->netplay_session, 0, sizeof settings->netplay_session);
        return launcher_action_quit;
    }
    if (out_path && out_size) {
        const char* launch = launcher_result_rom_path(model);
        // The model's launch path, else rom_hint, else an empty string; snprintf cuts it to
        // out_size.
        const char* chosen = launch[0] ? launch : rom_hint ? rom_hint : "";
        std::snprintf(out_path, out_size, "%s", chosen);
    }
    if (action == model_action_restart) {
        // Rebuild is returned even without a built program path, and then no record is pending.
        if (model->built_program_path[0]) dvl_set_launch_record(model->built_program_path);
        return launcher_action_rebuild;
    }
    return launcher_action_play;
}
