// The main loop and the shutdown that follows it.
#include "host/app/main_loop.h"

#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "diagnostics/crash/crash_report.h"
#include "host/audio/audio_output.h"
#include "host/config/config_read.h"
#include "host/config/config_write.h"
#include "host/app/battery_notices.h"
#include "host/app/desktop_main.h"
#include "host/video/frame_blend.h"
#include "host/app/frame_pacer.h"
#include "host/input/gamepad.h"
#include "host/input/host_commands.h"
#include "host/config/host_config.h"
#include "platform/crash/host_fatal.h"
#include "platform/host_lock.h"
#include "host/app/ingame_launcher.h"
#include "host/input/key_pad_bindings.h"
#include "host/input/keyboard_players.h"
#include "host/video/present.h"
#include "host/app/relaunch.h"
#include "host/app/settings_not_kept.h"
#include "host/video/sdl_renderer.h"
#include "host/app/test_script.h"
#include "host/app/overlay_modal.h"
#include "persist/overlay/hud.h"
#include "persist/rewind/rewind_ring.h"
#include "persist/overlay/statemenu.h"
#include "persist/rewind/runahead.h"
#include "persist/states/state_slot.h"
#include "platform/crash/quit_signals.h"
#include "platform/clock.h"
#include "platform/files/stream_failure.h"
#include "platform/files/write_told.h"
#include "runtime/apu/apu.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/hash.h"
#include "runtime/cpu/joypad.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"

// Set by loads, resets, the launcher and the event-stall guard. main_loop_run consumes it by
// resetting the pacer at the current time.
uint8_t pacer_resync_requested = 0;
// Set while the in-game launcher holds the guest.
uint8_t guest_frozen = 0;
// Buttons masked from the game input. simulate_frame ANDs it with the currently held buttons each
// frame, so a bit clears once its button is released.
uint32_t held_button_latch = 0;
// The frame about to run, recorded as longest_frame when a profile sample sets a new maximum.
uint32_t host_frame_index = 0;
profile_stage host_profile_stages[profile_stage_count];
uint8_t host_profile_active = 0;

namespace {

// Indexed by stage number. The same order gives the frame-timing CSV columns from guest_ms to
// wait_ms.
const char* const profile_stage_names[profile_stage_count] = {
    "guest", "raster-capture", "surface-acquire", "compose", "upload-present",
    "state-trace", "game-hook", "event-pump", "deadline-wait"};

// FRAME_TIMING: one row per presentation while the profile window is open.
constexpr size_t frame_timing_capacity = 36000;
struct frame_timing_record {
    uint32_t frame;
    double present_seconds;
    double guest_periods;
    double stage_seconds[profile_stage_count];
};
std::vector<frame_timing_record> frame_timing_rows;
const char* frame_timing_path = nullptr;
// The stage totals as of the previous row, so each row holds only the time spent since then.
double profile_totals_at_last_row[profile_stage_count];
double profile_start_time = 0;
uint32_t profile_start_frame = 1;
bool profile_requested = false;

// Times one stage from construction to destruction.
struct stage_timer {
    int stage;
    double start = host_now_seconds();
    explicit stage_timer(int which) : stage(which) {}
    ~stage_timer() { host_profile_sample(stage, host_now_seconds() - start); }
};

// Example: if guest's total was 0.50 s at the last row and is 0.516 s now, this row gets 0.016 s
// and the baseline moves to 0.516.
void frame_timing_row(uint32_t frame) {
    if (frame_timing_path == nullptr || !host_profile_active || frame_timing_rows.size() >= frame_timing_capacity)
        return;
    frame_timing_record row{};
    row.frame = frame;
    row.present_seconds = host_now_seconds() - profile_start_time;
    // The guest's APU clock ratio for the frame, 1.0 for a nominal frame.
    row.guest_periods = apu_clock_ratio();
    for (int i = 0; i < profile_stage_count; i++) {
        row.stage_seconds[i] = host_profile_stages[i].total_seconds - profile_totals_at_last_row[i];
        profile_totals_at_last_row[i] = host_profile_stages[i].total_seconds;
    }
    frame_timing_rows.push_back(row);
}

void frame_timing_write() {
    if (frame_timing_path == nullptr) return;
    // Raw: a developer's timing table, named by an environment switch.
    std::FILE* file = std::fopen(frame_timing_path, "w");
    if (file == nullptr) {
        breadcrumb_log("could not write frame timing file: %s", frame_timing_path);
    } else {
        std::fprintf(file, "frame,present_seconds,guest_periods,guest_ms,raster_ms,acquire_ms,compose_ms,"
                           "present_ms,trace_ms,hook_ms,events_ms,wait_ms\n");
        for (const frame_timing_record& row : frame_timing_rows) {
            std::fprintf(file, "%u,%.9f,%.6f", row.frame, row.present_seconds, row.guest_periods);
            for (double seconds : row.stage_seconds) std::fprintf(file, ",%.6f", seconds * 1000.0);
            std::fprintf(file, "\n");
        }
        // Nothing but this table's own writes ran since they began: errno
        // is the failing write's or the close's.
        const bool failed = std::ferror(file) != 0;
        if (std::fclose(file) != 0 || failed) {
            // A table cut short (a full disk) is no table.
            const int error = errno;
            std::remove(frame_timing_path);
            breadcrumb_log("could not write frame timing file: %s: %s", frame_timing_path, std::strerror(error));
        }
    }
    // The rows are released even after a failed write, since this runs once at shutdown.
    frame_timing_rows.clear();
    frame_timing_rows.shrink_to_fit();
}

// Filled by main_loop_parse_gestures from the config, and tested against the held pad word each
// frame.
pad_gesture rewind_gesture{};
pad_gesture launcher_gesture{};

// Self-test pad (OSTREL_OVERLAY_SELFTEST_PAD).
long selftest_pad_frame = -1;
SDL_Joystick* selftest_joystick = nullptr;
// 1 while the browser gesture is under test, 2 while the rewind gesture is.
int selftest_phase = 0;
uint32_t selftest_views_seen = 0;  // bit 0 browser, bit 1 rewind
bool selftest_failed = false;

long volume_demo_frame = -1;
long launcher_selftest_frame = -1;

// A base-0 number from a switch; -1 when unset or not a number.
long switch_number(const char* name, long unset) {
    const char* text = host_getenv(name);
    if (text == nullptr) return unset;
    char* end = nullptr;
    // errno is cleared first, so a stale value left by an earlier call cannot reject a good
    // number.
    errno = 0;
    const long value = std::strtol(text, &end, 0);
    return end == text || errno != 0 ? unset : value;
}

// Sets each of the 15 virtual buttons, pressing at most the two given. Passing -1 for both
// releases them all.
void selftest_pad_buttons(int first, int second) {
    if (selftest_joystick == nullptr) return;
    for (int button = 0; button < 15; button++)
        SDL_JoystickSetVirtualButton(selftest_joystick, button,
                                     button == first || button == second ? SDL_PRESSED : SDL_RELEASED);
}

void overlay_selftest_pad_release() { selftest_pad_buttons(-1, -1); }

// Runs once per frame index from selftest_pad_frame N. At N it holds buttons 4 and 10, at N+60
// buttons 4 and 8, and at N+120 it checks that both views opened. Every other frame releases all
// buttons, so each gesture is a single press.
void selftest_pad_frame_hook(uint32_t frame) {
    if (selftest_pad_frame < 0) return;
    const long f = long(frame);
    if (f == selftest_pad_frame) {
        std::fprintf(stderr, "[overlay_selftest_pad] frame %u: holding Select+R on the pad\n", frame);
        selftest_phase = 1;
        selftest_pad_buttons(4, 10);
    } else if (f == selftest_pad_frame + 60) {
        std::fprintf(stderr, "[overlay_selftest_pad] frame %u: holding Select+R3 on the pad\n", frame);
        selftest_phase = 2;
        selftest_pad_buttons(4, 8);
    } else if (f == selftest_pad_frame + 120) {
        if ((selftest_views_seen & 3u) != 3u) {
            std::fprintf(stderr, "[overlay_selftest_pad] FAIL: %s never opened from the pad gesture\n",
                         (selftest_views_seen & 1u) == 0 ? "the save-state browser" : "rewind");
            selftest_failed = true;
        }
        std::fprintf(stderr, "[overlay_selftest_pad] %s\n",
                     selftest_failed ? "FAIL" : "ok: browser and rewind both opened and closed from the pad");
    } else {
        overlay_selftest_pad_release();
    }
}

// One-shot: it clears its frame, then lowers the volume by 5, clamped to 0..100. Example: volume
// 80 becomes 75, and the gain becomes (75*128+50)/100 = 96.
void volume_demo_hook(uint32_t frame) {
    if (volume_demo_frame < 0 || long(frame) != volume_demo_frame) return;
    volume_demo_frame = -1;
    const int volume = int(g_config.volume) - 5;
    g_config.volume = uint32_t(volume < 0 ? 0 : (volume > 100 ? 100 : volume));
    config_dirty = 1;
    mix_gain = int32_t((g_config.volume * 128 + 50) / 100);
    hud_volume_show(int(g_config.volume));
}

void selftest_pad_press(int button) {
    if (selftest_joystick != nullptr) SDL_JoystickSetVirtualButton(selftest_joystick, button, SDL_PRESSED);
}

// Inside the overlays' modal loops: notes that the view under test opened,
// steps once with the d-pad, closes it with B, and gives up after 40 pumps
// so the run goes on.
void overlay_selftest_pad_pump(uint32_t pump) {
    if (selftest_joystick == nullptr) return;
    const bool browser = selftest_phase == 1 && statemenu_open();
    const bool rewind = selftest_phase == 2 && rewind_active();
    if (!browser && !rewind) return;
    // Pump 0 of a modal run records which view opened, as bit 0 for the browser or bit 1 for
    // rewind.
    if (pump == 0) selftest_views_seen |= browser ? 1u : 2u;
    if (pump == 2) overlay_selftest_pad_release();
    if (pump == 6) selftest_pad_press(browser ? 12 : 13);  // d-pad down / left
    if (pump == 9) overlay_selftest_pad_release();
    if (pump == 14) selftest_pad_press(0);  // south: B
    if (pump == 40) {
        std::fprintf(stderr, "[overlay_selftest_pad] FAIL: %s did not close from the pad within 40 pumps\n",
                     browser ? "save-state browser" : "rewind");
        selftest_failed = true;
        if (browser) statemenu_close();
        else rewind_cancel();
    }
}

// One-shot, and only for games whose descriptor offers the in-game launcher. It sets
// launcher_request, which simulate_frame handles at the same frame.
void launcher_selftest_hook(uint32_t frame) {
    const game_descriptor* d = desktop_host.descriptor;
    if (launcher_selftest_frame < 0 || d->ingame_launcher == 0 || long(frame) != launcher_selftest_frame)
        return;
    std::fprintf(stderr, "[ingame_launcher_selftest] opening the launcher at frame %ld\n",
                 launcher_selftest_frame);
    launcher_selftest_frame = -1;
    launcher_request = 1;
}

// One run's loop state, living on main_loop_run's stack. Run-ahead's capture holds a pointer to
// frames_done until the shutdown detaches it.
struct loop_state {
    int running = 1;
    const char* reason = "";
    uint32_t frames_done = 0;
    unsigned long long presentations = 0;
    uint32_t run_frames_limit = 0;
    frame_pacer pacer{};
    double present_hz = 60.0;
    // Negative forces a refresh-rate check on the first paced iteration.
    double last_rate_check = -1.0;
    uint8_t last_pause = 0;
    // The state_load_count last seen. A difference means a load or reset happened since.
    uint64_t load_count = 0;
    uint32_t last_hook_frame = 0;
    std::FILE* trace = nullptr;
    const char* trace_path = nullptr;
    int trace_write_error = 0;  // the first failed line's errno, told at the end
    uint32_t trace_start = 1;
};

// Drains every queued event. Pad events go to the pad code first; keys go through the bindings,
// with key-down sending 1 and key-up sending 0 to the bound host command.
void pump_events(loop_state& s) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (pad_handle_event(event)) continue;
        switch (event.type) {
        case SDL_QUIT:
            s.running = 0;
            s.reason = "SDL_QUIT event";
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const uint32_t id = key_binding_lookup(event.key.keysym.sym, event.key.keysym.mod);
            if (id != 0) host_command(id, event.type == SDL_KEYDOWN ? 1 : 0);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // A Shift+left double-click toggles the window border, only in windowed mode.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.clicks == 2 &&
                (SDL_GetModState() & KMOD_SHIFT) && desktop_host.window != nullptr &&
                (SDL_GetWindowFlags(desktop_host.window) & SDL_WINDOW_FULLSCREEN) == 0) {
                const bool borderless = (SDL_GetWindowFlags(desktop_host.window) & SDL_WINDOW_BORDERLESS) != 0;
                SDL_SetWindowBordered(desktop_host.window, borderless ? SDL_TRUE : SDL_FALSE);
            }
            break;
        case SDL_MOUSEWHEEL:
            // Ctrl+wheel steps the window scale by one per event, up or down by the wheel's sign.
            if ((SDL_GetModState() & KMOD_CTRL) && event.wheel.y != 0) window_scale_step(event.wheel.y > 0 ? 1 : -1);
            break;
        default:
            break;
        }
    }
}

// The descriptor's rate for this display wins when it is positive. Otherwise presentations follow
// the simulation rate.
double current_present_rate(double display_hz) {
    const double hooked = descriptor_present_rate(display_hz);
    return hooked > 0 ? hooked : simulation_hz;
}

// The clock is read before presenting, so the presentation grid is advanced from when this
// presentation started.
void present_now(loop_state& s, double alpha) {
    const double t = host_now_seconds();
    present_alpha = alpha;
    present_frame();
    s.presentations += 1;
    pacer_advance_present(&s.pacer, t);
    frame_timing_row(s.frames_done);
}

void write_state_trace(loop_state& s) {
    if (s.trace == nullptr || s.frames_done < s.trace_start) return;
    const snes_cpu_context& c = main_cpu_context;
    // Packs the CPU flags into one byte, N in bit 7 down to C in bit 0.
    const uint8_t p = uint8_t((c.flag_n ? 0x80 : 0) | (c.flag_v ? 0x40 : 0) | (c.flag_m ? 0x20 : 0) |
                              (c.flag_x ? 0x10 : 0) | (c.flag_d ? 0x08 : 0) | (c.flag_i ? 0x04 : 0) |
                              (c.flag_z ? 0x02 : 0) | (c.flag_c ? 0x01 : 0));
    // One CSV line per frame: the frame number, the CRC-32 of work RAM and the registers. The
    // first failed write's errno is kept and reported when the trace closes.
    platform_stream_note_write(std::fprintf(s.trace, "%u,%08x,%04x,%04x,%04x,%04x,%04x,%02x,%02x,%02x\n",
                                            s.frames_done, crc32(wram, snes_wram_size), c.A, c.X, c.Y, c.S, c.D,
                                            c.DB, c.PB, p),
                               &s.trace_write_error);
}

// A view opened during a pause presents its own pictures, the last one
// without the pause's veil: the pause's picture comes back as it closes.
void show_paused_picture_after_view() {
    if (pause_flag) present_last_picture(pause_dimmed != 0);
}

// One emulated frame and what follows it. Returns false when the loop ends.
bool simulate_frame(loop_state& s, bool pacing, bool decoupled) {
    const double step_start = host_now_seconds();
    uint16_t keyboard_words[host_max_players];
    keyboard_words_read(SDL_GetKeyboardState(nullptr), keyboard_words);

    launcher_selftest_hook(s.frames_done + 1);

    const uint32_t held = player1_pad_word();
    // Example: if A was held when a view closed, A stays latched and masked from word until a
    // frame sees it released.
    const uint32_t filtered = statemenu_filter_held_pad(held);
    held_button_latch &= filtered;
    uint32_t word = filtered & ~held_button_latch;
    word |= uint32_t(host_pad_slots[1].stick) << 12;

    const game_descriptor* d = desktop_host.descriptor;
    if (d->ingame_launcher) {
        const bool gesture = pad_gesture_fired(&launcher_gesture, held);
        if (launcher_request || gesture) {
            launcher_request = 0;
            ingame_launcher_run(&s.running, &s.reason);
            return s.running != 0;
        }
    }
    if (rewind_request || pad_gesture_fired(&rewind_gesture, held)) {
        rewind_request = 0;
        if (!rewind_active() && !statemenu_open() && rewind_begin()) {
            rewind_filmstrip_run(&s.running);
            // The filmstrip's own load must not rebuild the ring it came from.
            s.load_count = state_load_count();
            show_paused_picture_after_view();
            if (!s.running) s.reason = "SDL_QUIT event";
            return s.running != 0;
        }
    }
    statemenu_pad_open(word);
    if (statemenu_request) {
        statemenu_request = 0;
        if (!statemenu_open()) statemenu_pad_open(statemenu_open_mask);
    }
    if (statemenu_open()) {
        statemenu_modal_run(&s.running);
        show_paused_picture_after_view();
        if (!s.running) s.reason = "SDL_QUIT event";
        return s.running != 0;
    }
    // Paused with no view to open: no frame runs and the pacer is left alone.
    if (pause_flag) return true;

    word |= script_step();
    if (script_ended()) {
        s.running = 0;
        // The script ends the run before this frame's guest step; the reason tells a timeout from
        // a quit.
        s.reason = script_timed_out() ? "script until timed out" : "script quit";
        return false;
    }

    int players = config_player_count();
    // Example: config says 4 players and 3 seats exist gives 3; a single seat gives 2. Ports 0 and
    // 1 always take their input through the word.
    if (joypad_seat_count() < players) players = joypad_seat_count() > 2 ? joypad_seat_count() : 2;
    for (int port = 2; port < players; port++)
        joypad_set_port(port, uint16_t(keyboard_words[port] | host_command_pad_words[port] |
                                       host_padbutton_pad_words[port] | host_pad_slots[port].stick));
    if (d->pre_frame_hook != nullptr) d->pre_frame_hook();
    // Set only for the guest step and cleared after the state trace, so other code reads it as 0.
    host_thread_state().frame_carries_audio = pacing && audio_output_active();

    uint32_t input = word;
    // Bit 30 marks player 1 and bit 31 player 2 as connected, by pad or keyboard. The script's
    // player bits are ORed into the same place.
    if (host_pad_slots[0].instance >= 0 || player_reads_keyboard(0)) input |= 1u << 30;
    if (host_pad_slots[1].instance >= 0 || player_reads_keyboard(1)) input |= 1u << 31;
    input |= script.players << 30;
    // Run-ahead runs the per-frame hooks itself, through the capture.
    bool hooks_ran = false;
    {
        stage_timer guest(profile_guest);
        // Run-ahead runs the frame unless turbo is held or it returns 0. In that case the frame
        // runs directly.
        if (!turbo_held && runahead_frame(input) != 0) hooks_ran = true;
        else snes_run_frame(input);
        script_apply_forcepokes();
    }

    s.frames_done += 1;
    host_frames_done = s.frames_done;
    if (d->post_frame_hook != nullptr) {
        stage_timer hook(profile_game_hook);
        d->post_frame_hook(s.frames_done, host_now_seconds() - step_start, host_now_seconds() - step_start,
                           uint32_t(audio_output_rate()));
    }
    if (s.frames_done == 1) breadcrumb_log("first frame simulated");
    if (s.frames_done % 3600 == 0) breadcrumb_log("heartbeat: frame=%u", s.frames_done);

    battery_poll(host_now_seconds());
    // During turbo only every 16th frame is drawn and presented, for example frames 16, 32 and 48.
    const bool render_skip = turbo_held && s.frames_done % 16 != 0;
    if (!render_skip && !hooks_ran) {
        stage_timer raster(profile_raster_capture);
        run_frame_hooks(s.frames_done);
    }
    // The browser's thumbnail is taken from the last presented frame when a
    // slot is saved; the ring's only on the frames it keeps.
    if (!render_skip)
        rewind_capture_thumb(host_frame_buffer, raster_width, raster_height, int(host_frame_buffer_stride_bytes / 4));
    rewind_capture();
    hud_fps_sample();
    hud_turbo_set(turbo_held ? 1 : 0);
    host_thread_state().frame_carries_audio = 0;
    {
        stage_timer trace(profile_state_trace);
        write_state_trace(s);
    }

    const double now = host_now_seconds();
    if (pacing) {
        const bool catch_up = d->catch_up_hook != nullptr && d->catch_up_hook() != 0;
        pacer_advance_sim(&s.pacer, now, catch_up, apu_clock_ratio());
    } else {
        // Without pacing the schedules restart at now every frame, so turning pacing back on does
        // not leave a backlog of due frames.
        pacer_reset(&s.pacer, now, simulation_hz, s.present_hz);
    }

    const bool limit_reached = s.run_frames_limit != 0 && s.frames_done >= s.run_frames_limit;
    // Coupled mode presents every drawn frame. Decoupled mode presents only when the presentation
    // is due, or on the last frame before RUN_FRAMES ends the run.
    if (!render_skip && (!decoupled || pacer_present_due(&s.pacer, now) || limit_reached)) {
        // Blending is used only when the display rate differs from the simulation rate.
        const bool interpolate = decoupled && s.present_hz != simulation_hz;
        present_now(s, interpolate ? pacer_present_alpha(&s.pacer, now) : 1.0);
    }
    if (limit_reached) {
        s.running = 0;
        s.reason = "RUN_FRAMES reached";
        return false;
    }
    return true;
}

// Run-ahead's capture: flag 1 runs the per-frame hooks of the frame shown,
// flag 0 only draws the real frame's picture lines before the snapshot.
void runahead_capture_frame(void* frames_done, int flag) {
    // frames_done is the loop's count before the frame, so flag 1 runs the hooks for the frame
    // being produced, count+1.
    if (flag == 1) run_frame_hooks(*static_cast<uint32_t*>(frames_done) + 1);
    else if (active_game_info != nullptr && active_game_info->draw_frame != nullptr) active_game_info->draw_frame();
}

// Order matters: the run-ahead capture is detached first, because it points into the loop state.
// The window is destroyed and the presenter's window cleared before SDL_Quit, and the relaunch
// runs only after SDL has shut down. Returns the process exit code.
int shutdown_and_exit(loop_state& s, double start_time) {
    runahead_set_capture(nullptr, nullptr);
    runahead_free();
    rewind_free();
    if (s.trace != nullptr) {
        // An empty failure string means the trace closed with every line written.
        const std::string failure = platform_stream_close_failure(s.trace, s.trace_write_error);
        if (!failure.empty()) platform_tell_not_written(s.trace_path, failure);
    }
    const double seconds = host_now_seconds() - start_time;
    frame_timing_write();
    breadcrumb_log("exit: %s after %u frames", s.reason, s.frames_done);
    breadcrumb_log("video totals: simulations=%u presentations=%llu seconds=%.3f", s.frames_done,
                   s.presentations, seconds);
    breadcrumb_log("frame service: implementation=%s seconds=%.9f fps=%.3f", "HLE", seconds,
                   seconds > 0 ? s.frames_done / seconds : 0.0);

    if (host_profile_active) {
        // The profile window runs from profile_start_frame to the last frame. Presentations are
        // counted as the samples of the upload-present stage.
        breadcrumb_log("video profile window: first=%u last=%u seconds=%.6f presentations=%u", profile_start_frame,
                       s.frames_done, host_now_seconds() - profile_start_time,
                       host_profile_stages[profile_upload_present].count);
        for (int i = 0; i < profile_stage_count; i++) {
            const profile_stage& p = host_profile_stages[i];
            breadcrumb_log("video profile: stage=%s count=%u total_ms=%.3f mean_ms=%.3f max_ms=%.3f max_frame=%u",
                           profile_stage_names[i], p.count, p.total_seconds * 1000.0,
                           p.count != 0 ? p.total_seconds * 1000.0 / p.count : 0.0, p.longest_seconds * 1000.0,
                           p.longest_frame);
        }
    }
    if (g_config.autosave) state_slot_io(1, 0);
    if (config_dirty) WriteConfigFile(desktop_host.config_path);
    // A battery save that failed lost the run's progress: the run failed.
    const bool battery_saved = desktop_sram_save();
    if (frameblend != nullptr) frameblend_free(frameblend);
    const game_descriptor* d = desktop_host.descriptor;
    if (d->shutdown_hook != nullptr) d->shutdown_hook();

    audio_output_close();
    host_lock_destroy();
    if (host_present_ops.destroy != nullptr) host_present_ops.destroy();
    if (selftest_joystick != nullptr) SDL_JoystickClose(selftest_joystick);
    if (desktop_host.window != nullptr) SDL_DestroyWindow(desktop_host.window);
    desktop_host.window = nullptr;
    present_set_window(nullptr);
    SDL_Quit();

    if (ingame_restart_requested()) {
        // A relaunch that fails exits with 1 so the failure is visible. A successful one still
        // lets this process exit normally.
        if (!ingame_launcher_relaunch()) {
            breadcrumb_log("in-game launcher: restart FAILED; start the game again");
            return 1;
        }
        breadcrumb_log("in-game launcher: restarted");
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Exit codes: 3 for a script timeout, 1 for a failed pad self-test or battery save, otherwise
    // 0.
    if (script_timed_out()) return 3;
    return selftest_failed || !battery_saved ? 1 : 0;
}

}  // namespace

// Out-of-range stages and samples taken while profiling is inactive are ignored. A new maximum
// records the frame in host_frame_index.
void host_profile_sample(int stage, double seconds) {
    if (!host_profile_active || stage < 0 || stage >= profile_stage_count) return;
    profile_stage& p = host_profile_stages[stage];
    p.total_seconds += seconds;
    p.count += 1;
    if (seconds > p.longest_seconds) {
        p.longest_seconds = seconds;
        p.longest_frame = host_frame_index;
    }
}

// Called after a load or reset. It lets the game resync, clears frame blending's history, and has
// the main loop reset the pacer.
void after_load_resync() {
    const game_descriptor* d = desktop_host.descriptor;
    if (d != nullptr && d->resync_hook != nullptr) d->resync_hook();
    if (frameblend != nullptr) frameblend_reset(frameblend);
    frameblend_last_frame = 0;
    pacer_resync_requested = 1;
}

void console_reset() {
    breadcrumb_log("console reset");
    snes_reset(snes_reset_keep_sram);
    after_load_resync();
}

// Order: raster geometry first, then the game's frame hook, the game's draw, and the two
// frame-buffer hooks, which see the drawn frame.
void run_frame_hooks(uint32_t frame) {
    update_raster_geometry();
    const game_descriptor* d = desktop_host.descriptor;
    if (d->frame_hook != nullptr) d->frame_hook(frame);
    if (active_game_info != nullptr && active_game_info->draw_frame != nullptr) active_game_info->draw_frame();
    if (d->frame_buffer_hook != nullptr) d->frame_buffer_hook(host_frame_buffer, frame);
    if (d->frame_buffer_hook2 != nullptr) d->frame_buffer_hook2(host_frame_buffer, frame);
}

void main_loop_parse_gestures() {
    // "Select+R3" and "Select+L3" are the default gestures passed to the parser. The launcher
    // gesture is parsed only for games that offer the launcher.
    pad_gesture_parse(&rewind_gesture, g_config.rewind_gesture, "Select+R3", "rewind", "RewindGesture");
    if (desktop_host.descriptor->ingame_launcher)
        pad_gesture_parse(&launcher_gesture, g_config.launcher_gesture, "Select+L3", "launcher",
                          "LauncherGesture");
}

void main_loop_selftest_pad_attach() {
    selftest_pad_frame = switch_number("OVERLAY_SELFTEST_PAD", -1);
    if (selftest_pad_frame < 0) return;
    // Attaches a virtual game controller with 6 axes, 15 buttons and no hats. A failure to attach
    // marks the self-test as failed.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    if (index >= 0) selftest_joystick = SDL_JoystickOpen(index);
    if (selftest_joystick != nullptr) pad_selftest_instance = SDL_JoystickInstanceID(selftest_joystick);
    std::fprintf(stderr, "[overlay_selftest_pad] virtual gamepad %s\n",
                 selftest_joystick != nullptr ? "attached" : "FAILED to attach");
    if (selftest_joystick == nullptr) selftest_failed = true;
}

int main_loop_selftest_pad_ok() { return selftest_failed ? 0 : 1; }

// Reads the developer switches, starts the pacer at the display's present rate, and loops until a
// quit, a script end, RUN_FRAMES or the launcher stops it. It then returns the shutdown's exit
// code.
int main_loop_run() {
    loop_state s;
    // A missing, zero or negative RUN_FRAMES means no frame limit.
    s.run_frames_limit = uint32_t(switch_number("RUN_FRAMES", 0) > 0 ? switch_number("RUN_FRAMES", 0) : 0);
    s.trace_path = host_getenv("STATE_TRACE");
    if (s.trace_path != nullptr) {
        // Raw: a developer's state trace (an environment switch), written frame by frame; a replace writes whole files.
        s.trace = std::fopen(s.trace_path, "w");
        if (s.trace == nullptr) platform_tell_not_written(s.trace_path, std::strerror(errno));
    }
    s.trace_start = uint32_t(switch_number("STATE_TRACE_START_FRAME", 1));
    frame_timing_path = host_getenv("FRAME_TIMING");
    if (frame_timing_path != nullptr) frame_timing_rows.reserve(frame_timing_capacity);
    const long profile_frame = switch_number("HOST_PROFILE_START_FRAME", 1);
    // Start frames below 1 are raised to 1, the first frame.
    profile_start_frame = uint32_t(profile_frame < 1 ? 1 : profile_frame);
    // A frame-timing file implies profiling, since its rows are built from the profile stages.
    profile_requested = frame_timing_path != nullptr || switch_number("HOST_PROFILE", 0) != 0;
    volume_demo_frame = switch_number("VOLUME_DEMO", -1);
    launcher_selftest_frame = switch_number("INGAME_LAUNCHER_SELFTEST", -1);

    const double start_time = host_now_seconds();
    const game_descriptor* d_start = desktop_host.descriptor;
    s.present_hz = current_present_rate(display_refresh_hz(desktop_host.window));
    pacer_reset(&s.pacer, start_time, simulation_hz, s.present_hz);
    s.load_count = state_load_count();
    // Rewind is configured from the config only when the game offers it. The ring is initialised
    // either way.
    if (d_start->rewind_offered)
        rewind_configure(g_config.rewind_enabled, g_config.rewind_depth, g_config.rewind_interval);
    rewind_init();
    statemenu_set_thumb_source(thumbnail_frame_source);
    overlay_pump_hook = overlay_selftest_pad_pump;
    if (switch_number("OSD_FPS", 0) != 0 || g_config.display_perf_in_title) hud_fps_set(1);
    // --paused starts the game paused, as its help line says.
    if (desktop_host.options.paused) pause_flag = 1;
    breadcrumb_log("entering main loop");

    // The capture receives a pointer to the loop's frame count, valid until shutdown_and_exit
    // detaches it.
    runahead_set_capture(runahead_capture_frame, &s.frames_done);
    platform_quit_signals_watch();

    const game_descriptor* d = desktop_host.descriptor;
    while (true) {
        crash_test_tick();
        // The iteration's frame number. Waiting and paused iterations repeat the same number.
        host_frame_index = s.frames_done + 1;
        // A closed terminal or Ctrl+C: leave through the normal shutdown,
        // which writes the battery RAM.
        if (platform_quit_signal_received()) {
            s.reason = "quit signal";
            break;
        }
        if (state_load_count() != s.load_count) {
            // A load or reset made anywhere starts a new rewind history.
            audio_ring_reset();
            rewind_free();
            rewind_init();
            s.load_count = state_load_count();
        }
        // Profiling switches on once at the requested start frame and stays on until the run ends.
        if (profile_requested && !host_profile_active && host_frame_index >= profile_start_frame) {
            host_profile_active = 1;
            profile_start_time = host_now_seconds();
        }
        {
            stage_timer events(profile_event_pump);
            // Stall guard: event handling that blocks (a window drag, a modal
            // dialog) must not leave the pacer trying to catch up afterwards.
            const double before_events = host_now_seconds();
            pump_events(s);
            // Example: a pump that took 0.2 s because of a window drag makes the pacer restart at
            // now instead of running about 12 late frames.
            if (host_now_seconds() - before_events > 0.05) pacer_resync_requested = 1;
        }
        if (!s.running) break;
        settings_not_kept_poll();

        // The per-frame test hooks run once per frame number, not once per loop iteration.
        if (host_frame_index != s.last_hook_frame) {
            s.last_hook_frame = host_frame_index;
            selftest_pad_frame_hook(host_frame_index);
            volume_demo_hook(host_frame_index);
        }
        if (pause_flag != s.last_pause) {
            s.last_pause = pause_flag;
            audio_output_set_paused(pause_flag);
        }
        double now = host_now_seconds();
        // A pending request to open a view skips this branch, so views can open while paused. The
        // pacer is reset each 16 ms nap, so unpausing does not burst frames.
        if (pause_flag && !statemenu_request && !rewind_request && !launcher_request) {
            // Nothing runs while paused, so a toast raised now (a failed
            // save) or one running out would otherwise never show.
            if (hud_differs_from_composed()) present_last_picture(pause_dimmed != 0);
            pacer_reset(&s.pacer, now, simulation_hz, s.present_hz);
            platform_sleep_ms(16);
            continue;
        }
        if (host_command_pad_word & 0xF0u) host_pad_slots[0].stick = 0;
        if (host_command_pad_word & 0xF0000u) host_pad_slots[1].stick = 0;

        const bool pacing = !turbo_held && !g_config.disable_frame_delay;
        // Decoupled presentation needs pacing and a game hook that reports a positive present
        // rate.
        const bool decoupled = pacing && d->present_rate_hook != nullptr && d->present_rate_hook(0) > 0;
        // The display rate is checked at most every 0.25 s. A change restarts the presentation
        // schedule at now.
        if (s.last_rate_check < 0 || now - s.last_rate_check >= 0.25) {
            s.last_rate_check = now;
            const double rate = current_present_rate(display_refresh_hz(desktop_host.window));
            if (rate != s.present_hz) {
                s.present_hz = rate;
                s.pacer.present_hz = rate;
                s.pacer.next_present_time = now;
            }
        }
        if (pacer_resync_requested) {
            pacer_reset(&s.pacer, now, simulation_hz, s.present_hz);
            pacer_resync_requested = 0;
        }
        // Waits for the next frame, or in decoupled mode for whichever deadline comes first. A
        // presentation that is already due is shown before the wait, and the wait target is
        // recomputed after it.
        if (pacing && !pacer_sim_due(&s.pacer, now)) {
            double target = decoupled ? pacer_next_deadline(&s.pacer) : s.pacer.next_sim_time;
            if (pacer_present_due(&s.pacer, now) && decoupled) {
                present_now(s, s.present_hz == simulation_hz ? 1.0 : pacer_present_alpha(&s.pacer, now));
                target = pacer_next_deadline(&s.pacer);
            }
            stage_timer wait(profile_deadline_wait);
            pacer_wait_until(pacer_host_clock(), target);
            continue;
        }
        // Every false return from simulate_frame has cleared running, so this breaks only when the
        // run has ended.
        if (!simulate_frame(s, pacing, decoupled) && !s.running) break;
    }
    return shutdown_and_exit(s, start_time);
}
