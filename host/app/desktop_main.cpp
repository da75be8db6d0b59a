// The desktop program's start-up, step by step in its fixed order; the main
// loop (host/app/main_loop.cpp) takes over at the end and shuts down.
#include "host/app/desktop_main.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apu/msu1/msu1.h"
#include "diagnostics/coverage/coverage_machine_hooks.h"
#include "diagnostics/coverage/coverage_switch.h"
#include "diagnostics/dumps/frame_dump.h"
#include "diagnostics/dumps/write_log.h"
#include "diagnostics/crash/crash_handlers.h"
#include "diagnostics/crash/crash_report.h"
#include "diagnostics/crash/post_mortem.h"
#include "host/audio/audio_output.h"
#include "host/config/config_default_text.h"
#include "host/config/config_owner.h"
#include "host/config/config_read.h"
#include "host/config/config_write.h"
#include "host/app/battery_notices.h"
#include "host/app/exe_dir.h"
#include "host/app/fatal_message_box.h"
#include "host/video/frame_blend.h"
#include "host/video/sdl_display_check.h"
#include "host/input/gamepad.h"
#include "host/input/host_commands.h"
#include "host/config/host_config.h"
#include "platform/crash/host_fatal.h"
#include "platform/files/file_status.h"
#include "platform/files/regular_file.h"
#include "platform/host_lock.h"
#include "host/input/key_pad_bindings.h"
#include "host/config/keybinds.h"
#include "host/rom/launcher_bridge.h"
#include "host/rom/launcher_records.h"
#include "host/app/main_loop.h"
#include "host/app/resume_state.h"
#include "host/video/present.h"
#include "host/rom/rom_identity.h"
#include "host/rom/rom_load.h"
#include "host/rom/rom_select.h"
#include "host/video/sdl_renderer.h"
#include "host/video/window_size.h"
#include "host/app/startup_hooks.h"
#include "host/app/test_script.h"
#include "launcher/core/codegen_setup.h"
#include "launcher/core/play/launch_readiness.h"
#include "launcher/shell/window/launcher_window.h"
#include "mods/game/mod_machine_hooks.h"
#include "mods/game/mod_runtime.h"
#include "persist/rewind/runahead.h"
#include "persist/sram_file.h"
#include "persist/states/state_slot.h"
#include "platform/env.h"
#include "runtime/apu/apu.h"
#include "runtime/system/snes_init.h"

// Start-up state shared by the steps in this file, filled in as the main function goes: options,
// titles, ROM path, catalog, mods and window.
desktop_host_state desktop_host;

namespace {

// Buffers for setvbuf on standard output and error, kept in static storage because the streams use
// them until the program ends.
char stdout_buffer[4096];
char stderr_buffer[4096];
// Holds the label of the catalog row added by desktop_rom_catalog; that row points here, so the
// text lives as long as the catalog.
char catalog_label[160];

bool text_set(const char* text) { return text != nullptr && text[0] != '\0'; }

// A file given with --config that exists but cannot be read is refused
// rather than run on defaults and later rewritten over the player's file.
// Neither check waits on a FIFO for a writer.
bool config_unreadable(const char* path) {
    // True only for a path that exists and does not open as a regular file; a missing path returns
    // false.
    return platform_file_present(path) && !platform_regular_file_opens(path);
}

// Ends the start with the path and the reason, in the box and the log.
[[noreturn]] void rom_refused(const char* path, const std::string& reason, const char* display_name) {
    // Prints the ownership line on standard error, then host_fatal shows the load error and ends
    // the program.
    std::fprintf(stderr, "You must legally own a copy of %s.\n", display_name);
    host_fatal(rom_load_error_text(path, reason).c_str());
}

// An archive named as the ROM ends the start with the launcher's reason, as
// any ROM that cannot be loaded does. (A file that cannot be read is refused
// by the load step, with the system's reason.)
void refuse_archive(const char* path) {
    // Only an archive ends the start here; any other verdict lets the ROM selection go on.
    launcher_file_verdict verdict;
    launcher_judge_rom(path, &verdict);
    if (verdict.archive) rom_refused(path, verdict.reason, desktop_host.descriptor->display_name);
}

// The launcher opens instead of starting a remembered file that it would
// refuse outright (also one that is gone or is no file at all, which its
// verdict looks at without opening); it shows why there.
bool cached_rom_refused(const char* path) {
    launcher_file_verdict verdict;
    launcher_judge_rom(path, &verdict);
    // Archives and unreadable files return true, so the launcher opens; any other verdict lets
    // rom.cfg skip it.
    if (!verdict.archive && !verdict.unreadable) return false;
    breadcrumb_log("launcher not skipped: rom.cfg names %s (%s)", path, verdict.caption);
    return true;
}

// The battery RAM goes to disk on every way out after it was loaded, also
// through host_fatal, which leaves by exit().
bool sram_saved_at_shutdown = false;
// Registered with atexit by desktop_sram_load; skipped when desktop_sram_save has already written
// the battery RAM.
void sram_save_at_exit() {
    if (!sram_saved_at_shutdown) battery_save_at_exit();
}
// Set once the battery RAM is loaded; before that desktop_sram_save has nothing to write.
bool sram_loaded = false;

// The run-ahead depth from the settings, then the environment switch.
void runahead_configure() {
    runahead_set_frames(g_config.run_ahead);
    runahead_from_env();
}

// KEYMAP_DUMP: which of the probed keys reaches each host command.
void keymap_dump() {
    // Tries each probed key bare, with left Shift and with left Ctrl; when several reach one
    // command, the last in loop order is printed, later keys winning over earlier ones.
    static const struct {
        const char* name;
        uint32_t command;
    } commands[] = {{"VolumeUp", host_command_volume_up},     {"VolumeDown", host_command_volume_down},
                    {"SaveStateMenu", host_command_save_state_menu}, {"Rewind", host_command_rewind},
                    {"Screenshot", host_command_screenshot},  {"DisplayPerf", host_command_display_perf},
                    {"Pause", host_command_pause},            {"Reset", host_command_reset},
                    {"OpenLauncher", host_command_open_launcher}};
    static const SDL_Keycode keys[] = {SDLK_KP_PLUS, SDLK_KP_MINUS, SDLK_F11, SDLK_F12, SDLK_f, SDLK_p,
                                       SDLK_EQUALS,  SDLK_MINUS,    SDLK_F7,  SDLK_F8,  SDLK_r, SDLK_l};
    static const struct {
        uint16_t mod;
        const char* text;
    } mods[] = {{0, ""}, {KMOD_LSHIFT, "Shift+"}, {KMOD_LCTRL, "Ctrl+"}};
    for (const auto& c : commands) {
        std::string found;
        for (SDL_Keycode key : keys)
            for (const auto& m : mods)
                if (key_binding_lookup(key, m.mod) == c.command) found = std::string(m.text) + SDL_GetKeyName(key);
        std::fprintf(stderr, "[keymap] %s = %s\n", c.name,
                     found.empty() ? "(unbound among the probed keys)" : found.c_str());
    }
}

void launcher_close_if_asked(launcher_config* config, const launcher_settings* settings,
                             int action) {
    // Without a close callback nothing happens, and a play action during an active netplay session
    // keeps the callback from running.
    if (config->close_callback == nullptr) return;
    if (action == launcher_action_play && settings->netplay_session.active != 0) return;
    config->close_callback(0);
}

// The game's video start, checked: false, with the reason on standard
// error, when no window of it could be seen and the start ends.
bool game_video_start() {
    // SDL_SetMainReady lets SDL initialize when the program's own main is used instead of
    // SDL_main.
    SDL_SetMainReady();
    const video_start_verdict video = sdl_video_start_checked();
    if (video.outcome == video_start_outcome::shown) return true;
    // Only a shown window goes on; the two failures differ only in the log line.
    breadcrumb_log(video.outcome == video_start_outcome::no_display ? "start ended: no window can be seen"
                                                                     : "start ended: SDL's video did not start");
    std::fprintf(stderr, "%s\n", video.message.c_str());
    return false;
}

// Steps 21-23: the launcher window, or the host's own ROM selection.
// Returns -1 to go on, or the exit code.
int desktop_choose_rom(const char* default_candidate) {
    desktop_host_state& h = desktop_host;
    const cli_options& o = h.options;
    // Order of choice: a launcher forced by --launcher; with no ROM given, a cached rom.cfg entry
    // when SkipLauncher is on and the launcher would not refuse it, else the launcher; and the
    // host's own selection when the launcher is suppressed, a ROM was given, or the launcher
    // returns another action. On -1, h.current_rom_path holds the ROM.
    bool run_launcher = false;
    if (!desktop_launcher_suppressed(o)) {
        if (o.launcher) {
            run_launcher = true;
        } else if (o.rom == nullptr) {
            char cached[1024] = "";
            if (g_config.skip_launcher && romcfg_read(cached, sizeof cached) && cached[0] != '\0' &&
                !cached_rom_refused(cached)) {
                std::snprintf(h.current_rom_path, sizeof h.current_rom_path, "%s", cached);
                breadcrumb_log("launcher skipped (SkipLauncher=1, cached rom)");
                return -1;
            }
            run_launcher = true;
        }
    }
    if (run_launcher) {
        breadcrumb_log("launcher: opening GUI");
        auto settings = std::make_unique<launcher_settings>();
        auto config = std::make_unique<launcher_config>();
        launcher_describe(settings.get(), config.get(), h.config_path, 0);
        char hint[1024] = "";
        // The launcher's starting suggestion: --rom, else the default ROM, else rom.cfg.
        if (o.rom != nullptr) std::snprintf(hint, sizeof hint, "%s", o.rom);
        else if (default_candidate != nullptr) std::snprintf(hint, sizeof hint, "%s", default_candidate);
        else romcfg_read(hint, sizeof hint);
        const int action = dvl_run_window(h.launcher_title, settings.get(), config.get(), ".",
                                          hint[0] != '\0' ? hint : nullptr, h.current_rom_path,
                                          sizeof h.current_rom_path);
        breadcrumb_log("launcher: action=%d rom=%s", action,
                       h.current_rom_path[0] != '\0' ? h.current_rom_path : "(none)");
        launcher_close_if_asked(config.get(), settings.get(), action);
        // Checked before the settings are applied, so nothing is saved when no window could be
        // seen.
        if (action == launcher_action_no_display) {
            breadcrumb_log("start ended: no window can be seen");
            return 1;
        }
        // Every other action, quit included, applies the launcher's settings to the config;
        // no_window does not.
        if (action != launcher_action_no_window) launcher_settings_apply(settings.get(), h.config_path);
        if (action == launcher_action_quit) {
            breadcrumb_log("exit: player quit from the launcher");
            return 0;
        }
        if (action == launcher_action_rebuild) {
            // This run ends with 0 after asking for a rebuild with the chosen ROM.
            codegen_exit_relaunch(h.current_rom_path);
            return 0;
        }
        if (action == launcher_action_play) {
            // An empty path ends with 1 instead of falling through to the file picker below.
            if (h.current_rom_path[0] == '\0') {
                std::fprintf(stderr,
                             "launcher: LAUNCH returned without a ROM path%s; refusing to fall back "
                             "to a file picker\n",
                             settings->netplay_session.active != 0 ? " (netplay match)" : "");
                return 1;
            }
            // Remembered in rom.cfg, which a later run may use to skip the launcher.
            romcfg_write(h.current_rom_path);
            return -1;
        }
    }
    // The host's own selection may show a file picker or a box and keeps
    // the file in rom.cfg: the game's video starts first, so a start that
    // cannot show a window ends before any of it.
    if (!game_video_start()) return 1;
    // --rom wins over the default ROM found beside the executable or in the working folder.
    const char* candidate = o.rom != nullptr ? o.rom : default_candidate;
    if (candidate != nullptr) refuse_archive(candidate);
    // Shaped like argv: the program name, then the candidate when there is one, so the count
    // passed is 2 or 1.
    const char* list[2] = {h.program_name != nullptr ? h.program_name : "", candidate};
    rom_select_info info = rom_select_info_for(h.descriptor, h.rom_catalog, h.rom_catalog_count);
    // The mods commit takes only the dump they were made for.
    info.start_refuses_unverified = h.mods_ready;
    // A failed selection prints the usage and the ownership note and ends with 1.
    if (!rom_select(candidate != nullptr ? 2 : 1, list, h.current_rom_path, sizeof h.current_rom_path,
                    &info)) {
        cli_usage(h.program_name, nullptr);
        std::fprintf(stderr, "\nYou must legally own a copy of %s.\n", h.descriptor->display_name);
        return 1;
    }
    return -1;
}

// A run that ends at its command line (help, a refused option) leaves its
// report where every run's files go, not in the folder it was started
// from; the move is silent, the usage or the refusal is all it says.
int end_at_command_line(int exit_code) {
    // Only a run without --config moves; with it the working folder stays as started.
    if (desktop_host.options.config == nullptr) anchor_working_directory(desktop_host.descriptor, anchor_voice::quiet);
    return exit_code;
}

// The main window at the size the start-up settled; the backend choice may
// ask for it a second time, without OpenGL.
int main_window_width, main_window_height;
// The factory handed to present_backend_open; the size comes from the two globals, which must be
// set first. On success it installs the hit test and tells the present code the window.
SDL_Window* create_main_window(uint32_t flags) {
    SDL_Window* window = SDL_CreateWindow(desktop_host.window_title, SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, main_window_width,
                                          main_window_height, flags);
    if (window == nullptr) return nullptr;
    window_hit_test_install(window);
    breadcrumb_log("window created: %dx%d flags=0x%x", main_window_width, main_window_height, flags);
    present_set_window(window);
    return window;
}

}  // namespace

// The main function returns 2 for a descriptor without these.
int desktop_descriptor_valid(const game_descriptor* descriptor) {
    return descriptor != nullptr && descriptor->game_info != nullptr &&
           descriptor->display_name != nullptr;
}

// Each title is the descriptor's own when non-empty, else built from the display name with a fixed
// suffix.
void desktop_titles(const game_descriptor* d, char* window_title, size_t window_size,
                    char* launcher_title, size_t launcher_size) {
    if (text_set(d->window_title)) std::snprintf(window_title, window_size, "%s", d->window_title);
    else std::snprintf(window_title, window_size, "%s (Recompiled)", d->display_name);
    if (text_set(d->launcher_title)) std::snprintf(launcher_title, launcher_size, "%s", d->launcher_title);
    else std::snprintf(launcher_title, launcher_size, "%s \xE2\x80\x94 Launcher", d->display_name);
}

// Copies the descriptor's known ROMs into a new array with one spare row; when expected_sha256 is
// 64 characters and not yet listed, that row gets it, labelled with the display name and region.
// With 2 known ROMs and an unlisted hash the count is 3. The caller keeps the array.
known_rom* desktop_rom_catalog(const game_descriptor* d, int* count, char* label_buffer,
                               size_t label_size) {
    const int given = d->known_roms != nullptr && d->known_rom_count > 0 ? d->known_rom_count : 0;
    // {} zeroes every row, the spare one included when it stays unused.
    known_rom* rows = new known_rom[size_t(given) + 1]{};
    for (int i = 0; i < given; i++) rows[i] = d->known_roms[i];
    *count = given;
    if (d->expected_sha256 != nullptr && std::strlen(d->expected_sha256) == 64 &&
        rom_table_find(rows, given, d->expected_sha256) < 0) {
        if (text_set(d->region)) std::snprintf(label_buffer, label_size, "%s (%s)", d->display_name, d->region);
        else std::snprintf(label_buffer, label_size, "%s", d->display_name);
        rows[given] = known_rom{label_buffer, d->expected_sha256, nullptr, d->expected_crc32, nullptr};
        *count = given + 1;
    }
    return rows;
}

// Any of these suppresses the launcher, even with --launcher: paused, a script or a frame dump,
// the dummy video driver, --no-launcher, or a non-empty environment switch.
int desktop_launcher_suppressed(const cli_options& o) {
    if (o.paused || o.script != nullptr || o.framedump != nullptr) return 1;
    const char* driver = platform_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && std::strcmp(driver, "dummy") == 0) return 1;
    if (o.no_launcher) return 1;
    const char* off = platform_getenv("OSTREL_NO_LAUNCHER");
    return off != nullptr && off[0] != '\0';
}

// The report names the SDL it was built with and runs on, and the drivers.
static void crash_report_sdl_facts() {
    SDL_version linked;
    SDL_GetVersion(&linked);
    crash_sdl_facts facts{};
    facts.compiled[0] = SDL_MAJOR_VERSION;
    facts.compiled[1] = SDL_MINOR_VERSION;
    facts.compiled[2] = SDL_PATCHLEVEL;
    // Three decimal digits per part: parts 1, 2 and 3 pack to 1002003.
    facts.linked_packed = uint32_t(linked.major) * 1000000u + uint32_t(linked.minor) * 1000u + linked.patch;
    // The fields take SDL's getter functions themselves, not their current results.
    facts.video_driver = SDL_GetCurrentVideoDriver;
    facts.audio_driver = SDL_GetCurrentAudioDriver;
    post_mortem_set_sdl(facts);
}

// Returns the main loop's result, or earlier: 2 for a bad descriptor or command line, 0 for help
// or a launcher quit or rebuild, and 1 for the other failures that return; host_fatal and
// rom_refused end the program themselves.
int ostrel_desktop_main(const game_descriptor* descriptor, int argc, char** argv) {
    if (!desktop_descriptor_valid(descriptor)) {
        std::fprintf(stderr, "ostrel_desktop_main: descriptor needs display_name and game_info\n");
        return 2;
    }
    // The crash handlers come first, before anything that could fail.
    crash_handlers_install();
    crash_report_sdl_facts();
    // Both streams, standard error too, become fully buffered: output shows when 4096 bytes fill
    // or a flush happens.
    std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
    std::setvbuf(stderr, stderr_buffer, _IOFBF, sizeof stderr_buffer);
    host_report_set(descriptor->display_name, text_set(descriptor->version) ? descriptor->version : "dev");
    desktop_host_state& h = desktop_host;
    h.descriptor = descriptor;
    host_fatal_install_hooks();
    // The machine reaches the services above it through hooks they install.
    coverage_install_machine_hooks();
    write_log_install_machine_hooks();
    mod_runtime_install_machine_hooks();
    desktop_titles(descriptor, h.window_title, sizeof h.window_title, h.launcher_title,
                   sizeof h.launcher_title);
    host_fatal_set_title(h.window_title);
    host_set_env_prefix(descriptor->env_prefix);
    present_set_descriptor(descriptor);

    // Fallbacks when the descriptor leaves these at zero or below: the fixed rate shown and a 256
    // by 224 raster.
    simulation_hz = descriptor->simulation_rate > 0 ? descriptor->simulation_rate : 60.098811862;
    raster_width = descriptor->native_width >= 1 ? descriptor->native_width : 256;
    raster_height = descriptor->native_height >= 1 ? descriptor->native_height : 224;

    h.program_name = argc >= 1 ? argv[0] : nullptr;
    // cli_parse compacts argv, so the check below sees only what it left over.
    if (!cli_parse(&argc, &argv, &h.options)) return end_at_command_line(2);
    if (h.options.help) {
        cli_usage(h.program_name, nullptr);
        return end_at_command_line(0);
    }
    if (!cli_reject_unknown(argc, argv, h.program_name, nullptr)) return end_at_command_line(2);
    const cli_options& o = h.options;
    // The frame-dump folder is checked before the working folder is anchored, ending like any
    // command-line error.
    if (o.framedump != nullptr) {
        std::string problem;
        if (!framedump_init(o.framedump, &problem)) {
            std::fprintf(stderr, "--framedump: %s\n\n", problem.c_str());
            cli_usage(h.program_name, nullptr);
            return end_at_command_line(2);
        }
    }

    if (o.config == nullptr) {
        const int anchored = anchor_working_directory(descriptor);
        // Anchored, the working folder is the program's: no other to try.
        generate_default_config(anchored ? nullptr : h.program_name, descriptor);
        std::error_code error;
        const std::string here = std::filesystem::current_path(error).string();
        breadcrumb_log("config dir anchored: %s (exe-dir anchor: %s)%s",
                       error ? "(unknown)" : here.c_str(), anchored ? "ok" : "declined",
                       config_settings_kept() ? "" : " (config.ini is another program's: settings not kept)");
    }
    // Report writes killed in earlier runs left their new files in the folder
    // settled above, where this run's report goes too.
    post_mortem_clear_stale();

    config_use_alternative_keys(descriptor->alternative_keys);
    config_offer_launcher_key(descriptor->ingame_launcher);
    host_command_offer_launcher(descriptor->ingame_launcher);
    config_set_player_count(descriptor->players);

    h.config_path = o.config;
    // A --config file that exists but cannot be read ends the start with 1 before config_load
    // could fall back to defaults.
    if (h.config_path != nullptr && config_unreadable(h.config_path)) {
        std::fprintf(stderr, "config: cannot read %s\n", h.config_path);
        return 1;
    }
    config_load(h.config_path);

    config_rewind_offered_set(descriptor->rewind_offered);
    if (descriptor->after_config_hook != nullptr) descriptor->after_config_hook();
    apply_volume();
    if (host_getenv("KEYMAP_DUMP") != nullptr) keymap_dump();

    // A migration found while loading is written back to the config file right away.
    if (config_volume_keys_migrated()) {
        breadcrumb_log("config: VolumeUp/VolumeDown moved from Shift+= / Shift+- to Keypad + / "
                       "Keypad - (rewriting config.ini)");
        WriteConfigFile(h.config_path);
    }
    if (config_deadzone_migrated()) {
        breadcrumb_log("config: GamepadDeadzone moved from the former default 10000 (30%%) to %d "
                       "(10%%) (rewriting config.ini)", 3277);
        WriteConfigFile(h.config_path);
    }
    breadcrumb_log("config parsed: output=%d new_renderer=%d scale=%d fullscreen=%d audio=%d freq=%d "
                   "samples=%d", g_config.output_method, g_config.new_renderer, g_config.window_scale,
                   g_config.fullscreen, g_config.enable_audio, g_config.audio_freq,
                   g_config.audio_samples);

    main_loop_parse_gestures();
    // The second call, after the config: the mod is exposed when either the command line or the
    // config asks, and both capture settings are passed on.
    tier2_set_launch(o.expose_coverage_mod || g_config.expose_coverage_mod, g_config.coverage_capture,
                     o.coverage_capture);

    h.rom_catalog = desktop_rom_catalog(descriptor, &h.rom_catalog_count, catalog_label,
                                        sizeof catalog_label);
    snes_mod_runtime_set_rom_catalog_c(h.rom_catalog, h.rom_catalog_count);
    launcher_bridge_bind(descriptor, h.rom_catalog, h.rom_catalog_count);

    if (text_set(descriptor->mods_id)) {
        char mods_dir[1024] = "mods/preloaded";
        // With --config the mods folder is relative to the working folder, otherwise beside the
        // executable; when that path cannot be built, mods stay off.
        const bool have_dir = o.config != nullptr || exe_dir_join("mods/preloaded", mods_dir, sizeof mods_dir);
        if (have_dir) {
            h.mods_ready = snes_mod_runtime_initialize_c(
                mods_dir, descriptor->mods_id,
                descriptor->expected_sha256 != nullptr ? descriptor->expected_sha256 : "");
            if (!h.mods_ready) {
                std::fprintf(stderr, "mods: unavailable: %s\n", snes_mod_runtime_last_error_c());
            } else {
                // Only a successful initialization records the state file path.
                std::snprintf(h.mods_state_path, sizeof h.mods_state_path, "%s/state.toml", mods_dir);
            }
        }
    }

    expected_rom_digests expected{};
    rom_expected_hash_parse(descriptor->expected_sha256, descriptor->expected_crc32, &expected);

    // The default ROM: beside the executable, else in the working directory.
    char default_candidate[1024] = "";
    // Looked for only without --rom: the file beside the executable when it opens, else the bare
    // name in the working folder when that opens, else nothing.
    if (o.rom == nullptr && text_set(descriptor->default_rom)) {
        const bool beside = exe_dir_join(descriptor->default_rom, default_candidate, sizeof default_candidate) &&
                            platform_regular_file_opens(default_candidate);
        if (!beside && platform_regular_file_opens(descriptor->default_rom))
            std::snprintf(default_candidate, sizeof default_candidate, "%s", descriptor->default_rom);
        else if (!beside)
            default_candidate[0] = '\0';
    }

    const int chosen = desktop_choose_rom(default_candidate[0] != '\0' ? default_candidate : nullptr);
    // A non-negative result is the exit code; -1 means a ROM path is set.
    if (chosen >= 0) return chosen;

    breadcrumb_log("rom resolved: %s", h.current_rom_path);
    // With mods ready, a ROM the mods plan refuses ends the start through host_fatal.
    if (h.mods_ready && !snes_mod_runtime_commit_c(h.current_rom_path))
        host_fatal((std::string("mods: plan rejected: ") + snes_mod_runtime_last_error_c()).c_str());

    if (const char* port = platform_getenv("OSTREL_DEBUG_PORT"); port != nullptr && port[0] != '\0') {
        char* end = nullptr;
        errno = 0;
        // Base 0 accepts decimal, hex or octal; the whole text must be a number from 1 to 65535,
        // else a warning is printed and the value is ignored.
        const long value = std::strtol(port, &end, 0);
        if (errno != 0 || end == port || *end != '\0' || value < 1 || value > 65535)
            std::fprintf(stderr, "[main] Ignoring invalid OSTREL_DEBUG_PORT='%s'\n", port);
    }

    pads_clear();
    // With the widescreen flag the 256 native columns are centred: a 400-wide raster gives a
    // margin of 72 on each side.
    ws_margin = descriptor->widescreen ? (raster_width - 256) / 2 : 0;
    ws_active = ws_margin != 0;
    // Value 1 for the new renderer, value 8 for no sprite limits.
    ppu_output_flags = (g_config.new_renderer ? 1u : 0u) | (g_config.no_sprite_limits ? 8u : 0u);

    h.window_flags = SDL_WINDOW_RESIZABLE;
    // Either fullscreen setting, 1 or 2, opens as a desktop-sized fullscreen window.
    if (g_config.fullscreen == 1 || g_config.fullscreen == 2) h.window_flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // 0 means 2, and anything above 10 is held at 10.
    window_scale = g_config.window_scale == 0 ? 2 : (g_config.window_scale > 10 ? 10 : g_config.window_scale);
    if (g_config.audio_freq < 11025 || g_config.audio_freq > 48000) g_config.audio_freq = 44100;
    if (g_config.audio_channels < 1 || g_config.audio_channels > 2) g_config.audio_channels = 2;
    // x & (x - 1) is zero only for powers of two, so 1000 or 0 becomes 2048 while 1024 is kept.
    if (g_config.audio_samples == 0 || (g_config.audio_samples & (g_config.audio_samples - 1)) != 0)
        g_config.audio_samples = 2048;

    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Video first, as SDL_Init would; the host's own ROM selection has
    // started it already.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !game_video_start()) return 1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER) != 0) {
        breadcrumb_log("SDL_Init FAILED: %s", SDL_GetError());
        std::fprintf(stderr, "Failed to init SDL: %s\n", SDL_GetError());
        // SDL_Quit undoes the video already started before returning 1.
        SDL_Quit();
        return 1;
    }
    const char* video = SDL_GetCurrentVideoDriver();
    const char* audio = SDL_GetCurrentAudioDriver();
    breadcrumb_log("SDL init ok: video=%s audio=%s", video ? video : "(none)", audio ? audio : "(none)");

    keybinds_init(nullptr);

    // A window larger than the display would open off screen, or not at all.
    int width = 0;
    int height = 0;
    window_display_area area;
    const bool area_known = window_display_area_of(nullptr, &area);
    // A null area is passed when the display's size is unknown.
    window_start_size(descriptor, raster_width, area_known ? &area : nullptr, &width, &height);

    // The backend's window flags are added before the window exists.
    h.window_flags |= present_backend_select();

    std::vector<uint8_t> rom;
    std::string rom_problem;
    if (!rom_load_file(h.current_rom_path, &rom, &rom_problem))
        rom_refused(h.current_rom_path, rom_problem, descriptor->display_name);
    breadcrumb_log("rom loaded: %u bytes", unsigned(rom.size()));
    // The hook sees the whole image before the machine starts.
    if (descriptor->rom_loaded_hook != nullptr) descriptor->rom_loaded_hook(rom.data(), rom.size());
    snes_set_game_info(descriptor->game_info);
    msu1_set_base(h.current_rom_path);
    // A null result means the machine could not start, which ends the program like a ROM that
    // cannot load.
    const bool started = SnesInit(rom.data(), uint32_t(rom.size())) != nullptr;
    breadcrumb_log("SnesInit: %s", started ? "ok" : "FAILED");
    if (!started)
        rom_refused(h.current_rom_path, "the console cannot start this image (see the lines above)",
                    descriptor->display_name);

    if (h.mods_ready) snes_mod_runtime_activate_plugins_c();
    frame_blend_apply();
    runahead_configure();

    main_window_width = width;
    main_window_height = height;
    // The size globals are set just above, as the factory reads them on each call.
    h.window = present_backend_open(&h.window_flags, create_main_window);
    if (h.window == nullptr) return 1;

    // Read from the flags after the backend opened the window, since it receives them by pointer
    // and may change them.
    host_fullscreen_on = (h.window_flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    startup_install_command_hooks();

    if (!host_lock_create()) host_fatal("No mutex");

    if (descriptor->spc_player_factory != nullptr) {
        snes_spc_player = descriptor->spc_player_factory();
        if (snes_spc_player != nullptr) {
            using reset_fn = void (*)(void*);
            // Reads the start of the player object as a table of function pointers and calls the
            // entry at index 2 with the object, when it is non-null.
            reset_fn reset = reinterpret_cast<reset_fn const*>(snes_spc_player)[2];
            if (reset != nullptr) reset(snes_spc_player);
            breadcrumb_log("SPC player initialized");
        }
    }

    // Uses the clamped rate and sample count from above; with audio off only a log line is
    // written.
    if (g_config.enable_audio) audio_output_open(g_config.audio_freq, g_config.audio_samples);
    else breadcrumb_log("audio disabled in config");

    update_raster_geometry();
    std::error_code error;
    // Any error creating the saves folder is ignored here.
    std::filesystem::create_directories("saves", error);
    // The battery RAM is loaded only now, after the machine has started, and its exit save is
    // registered at the same time.
    desktop_sram_load();

    main_loop_selftest_pad_attach();
    gamepads_enumerate();

    // With autosave on, a slot 0 load is followed by the resync; a given --resume-state loads
    // after it, so it is the last state loaded.
    if (g_config.autosave && state_slot_io(0, 0)) after_load_resync();
    if (o.resume_state != nullptr) resume_state_load(o.resume_state);
    if (o.script != nullptr) script_load(o.script);
    // The guest clock is turned on last, just before the main loop.
    apu_enable_guest_clock();

    return main_loop_run();
}

void desktop_sram_load() {
    battery_load();
    sram_loaded = true;
    // atexit makes the battery RAM get saved on every later exit, host_fatal's exit() included,
    // unless desktop_sram_save wrote it first.
    std::atexit(sram_save_at_exit);
}

bool desktop_sram_save() {
    // Before the load, or after a save, there is nothing to write and true is returned.
    if (!sram_loaded || sram_saved_at_shutdown) return true;
    const bool saved = battery_save_at_exit();
    // Marked even on failure, so the exit handler does not try again.
    sram_saved_at_shutdown = true;
    return saved;
}
