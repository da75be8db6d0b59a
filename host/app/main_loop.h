// The main loop: events, pause, separate simulation and presentation clocks,
// one emulated frame when due, the per-frame hooks, test scripts and the
// self-tests; then the shutdown in its fixed order.
#pragma once
#include <cstdint>

// Runs until a quit event, the player quitting, the script's end or the
// RUN_FRAMES limit, shuts down and returns the exit code (3 when a test
// script's wait timed out).
int main_loop_run();

// Asks the pacer to start over from now at the next pass (after a modal
// view, a state load or a stall).
extern uint8_t pacer_resync_requested;
// Set while a modal view holds the guest.
extern uint8_t guest_frozen;
// Pad bits held when a modal view closed; kept from the game until released.
extern uint32_t held_button_latch;
// The frame being run (frames done + 1).
extern uint32_t host_frame_index;

// Profile stages, in this order: guest, raster-capture, surface-acquire,
// compose, upload-present, state-trace, game-hook, event-pump, deadline-wait.
enum host_profile_stage_id {
    profile_guest = 0,
    profile_raster_capture,
    profile_surface_acquire,
    profile_compose,
    profile_upload_present,
    profile_state_trace,
    profile_game_hook,
    profile_event_pump,
    profile_deadline_wait,
    profile_stage_count,
};
struct profile_stage {
    double total_seconds;
    double longest_seconds;
    uint32_t count;
    uint32_t longest_frame;
};
extern profile_stage host_profile_stages[profile_stage_count];
// Samples count only while the profile window is open (OSTREL_HOST_PROFILE,
// or OSTREL_FRAME_TIMING from OSTREL_HOST_PROFILE_START_FRAME on).
extern uint8_t host_profile_active;
// Adds one sample; presentation samples its own three stages through this.
void host_profile_sample(int stage, double seconds);

// After every state load: the descriptor's resync hook, frame blending
// restarted, and the pacer re-anchored.
void after_load_resync();
// The Reset command: a console reset (battery RAM kept), then the same.
void console_reset();
// The per-frame hooks after a simulation step: geometry, the descriptor's
// frame hook, the game's draw hook, then the two frame-buffer hooks.
void run_frame_hooks(uint32_t frame);

// Start-up pieces the loop owns: the rewind and launcher pad gestures
// ([Controller] RewindGesture, LauncherGesture) and the self-test pad
// (OSTREL_OVERLAY_SELFTEST_PAD).
void main_loop_parse_gestures();
void main_loop_selftest_pad_attach();
// The self-test's outcome: 1 while nothing failed.
int main_loop_selftest_pad_ok();
