// Run-ahead stepping.
#include "persist/rewind/runahead.h"

#include <cstdio>
#include <cstdlib>

#include "apu/output/audio_pull.h"
#include "apu/sdsp/sdsp.h"
#include "persist/rewind/runahead_snapshot.h"
#include "platform/env.h"
#include "runtime/apu/apu.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/game_info.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"

namespace {

// no_support_limit counts consecutive frames in which the game reports a snapshot size of 0; when
// it is reached, run-ahead is turned off.
constexpr int runahead_max_depth = 4;
constexpr int no_support_limit = 120;

// Depth 0 means off. The host sets the capture callback and its user pointer. The snapshot buffer
// grows on demand and is released only by runahead_free.
int runahead_depth = 0;
runahead_capture_fn runahead_capture = nullptr;
void* runahead_capture_user = nullptr;
uint8_t* runahead_buffer = nullptr;
uint64_t runahead_capacity = 0;
int runahead_no_support_count = 0;
int runahead_warned = 0;  // one notice at most, whichever comes first

// The machine's APU timing keeps its own copy of whether run-ahead is on.
void set_depth(int depth) {
    runahead_depth = depth;
    apu_runahead_on = depth > 0;
}

void apply_depth(int frames) {
    // Clamps to 0..4, so 7 becomes 4 and -1 becomes 0. An unchanged depth prints nothing.
    const int depth = frames < 0 ? 0 : (frames > runahead_max_depth ? runahead_max_depth : frames);
    if (depth == runahead_depth) return;
    set_depth(depth);
    std::fprintf(stderr, "[runahead] %d frame(s)%s\n", depth, depth > 0 ? "" : " (off)");
}

// Calls runahead_capture without a null check; runahead_frame confirms it is set before it reaches
// any call to show.
void show(int flag) { runahead_capture(runahead_capture_user, flag); }

// The buffer holds a snapshot now, growing it when the machine needs more.
bool buffer_ready() {
    // An existing buffer is reused while it is large enough. UINT64_MAX is how
    // runahead_snapshot_size reports failure. A failed realloc leaves the old buffer and capacity
    // untouched.
    const uint64_t size = runahead_snapshot_size();
    if (runahead_buffer != nullptr && runahead_capacity >= size) return true;
    if (size == UINT64_MAX || size > SIZE_MAX) return false;
    void* grown = std::realloc(runahead_buffer, size_t(size));
    if (grown == nullptr) return false;
    runahead_buffer = static_cast<uint8_t*>(grown);
    runahead_capacity = size;
    std::fprintf(stderr, "[runahead] snapshot buffer is %zu bytes\n", size_t(runahead_capacity));
    return true;
}

}  // namespace

int runahead_depth_get() { return runahead_depth; }

void runahead_set_frames(int frames) { apply_depth(frames); }

void runahead_from_env() {
    const char* text = platform_getenv("OSTREL_RUNAHEAD");
    // An unset or empty variable keeps the current depth; non-numeric text gives 0, which turns
    // run-ahead off.
    if (text == nullptr || text[0] == '\0') return;
    apply_depth(std::atoi(text));
}

void runahead_set_capture(runahead_capture_fn capture, void* user) {
    runahead_capture = capture;
    runahead_capture_user = user;
}

void runahead_free() {
    std::free(runahead_buffer);
    runahead_buffer = nullptr;
    runahead_capacity = 0;
}

int runahead_frame(uint32_t input) {
    // Returning 0 hands the frame back to the caller to run normally.
    if (runahead_depth <= 0 || snes_sys == nullptr) return 0;
    if (runahead_capture == nullptr) {
        if (!runahead_warned) {
            std::fprintf(stderr, "[runahead] host provided no frame capture; disabling run-ahead\n");
            runahead_warned = 1;
        }
        set_depth(0);
        return 0;
    }
    // From here on the real frame has run, so every later path returns 1 and the caller must not
    // run it again.
    snes_run_frame(input);

    const game_info* info = active_game_info;
    // A game that reports a size of 0 is shown without hidden frames. The counter is reset only by
    // a frame that reports support.
    if (info != nullptr && info->snapshot_size != nullptr && info->snapshot_size() == 0) {
        runahead_no_support_count += 1;
        if (runahead_no_support_count >= no_support_limit) {
            std::fprintf(stderr, "[runahead] this build cannot rewind the game's execution position; "
                                 "disabling run-ahead\n");
            set_depth(0);
        }
        show(1);
        return 1;
    }
    runahead_no_support_count = 0;
    if (!buffer_ready()) {
        if (!runahead_warned) {
            std::fprintf(stderr, "[runahead] no snapshot buffer; running normally\n");
            runahead_warned = 1;
        }
        show(1);
        return 1;
    }

    // The real frame's picture is drawn before the snapshot, so the PPU state
    // in it is the one after drawing.
    show(0);
    const uint64_t length = runahead_snapshot_save(runahead_buffer, runahead_capacity);
    if (length == 0) {
        if (!runahead_warned) {
            std::fprintf(stderr, "[runahead] the machine cannot be snapshotted; running normally\n");
            runahead_warned = 1;
        }
        show(1);
        return 1;
    }
    // The frame counter and the audio write position are saved so that the hidden frames neither
    // count nor leave their samples in the output ring.
    const uint32_t counter = frame_counter;
    const uint32_t write_pos = audio_ring_write_pos_get();
    audio_set_suppressed(1);
    for (int i = 0; i < runahead_depth; i++) snes_run_frame(input);
    // Shows the picture of the last hidden frame, taken before the machine is rolled back.
    show(1);
    audio_ring_write_pos_set(write_pos);
    // If the load fails, the machine stays depth frames ahead; the frame counter and audio are
    // still restored below.
    if (!runahead_snapshot_load(runahead_buffer, length)) {
        std::fprintf(stderr,
                     "[runahead] rollback load FAILED; disabling run-ahead (the guest has advanced %d extra "
                     "frame(s))\n",
                     runahead_depth);
        set_depth(0);
    }
    frame_counter = counter;
    audio_set_suppressed(0);
    return 1;
}
