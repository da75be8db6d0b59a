// Run-ahead: after the real frame, snapshot the machine, run 1 to 4 hidden
// frames with the same input, show the last one's picture and roll back, so
// the picture is that many frames ahead while only the real frame counts.
#pragma once
#include <cstdint>

// Hidden frames per displayed frame, 0 (off) to 4.
int runahead_depth_get();
// Clamps to 0..4; prints "[runahead] ..." when the depth changes.
void runahead_set_frames(int frames);
// OSTREL_RUNAHEAD (plain environment lookup), applied as runahead_set_frames.
void runahead_from_env();

// The host's capture: flag 1 runs its per-frame hooks (the shown frame),
// flag 0 only draws the real frame's picture lines before the snapshot.
using runahead_capture_fn = void (*)(void* user, int flag);
void runahead_set_capture(runahead_capture_fn capture, void* user);
void runahead_free();

// One simulation step. 1 when it ran the step (the capture callback ran the
// per-frame hooks), 0 when the caller must run the frame itself.
int runahead_frame(uint32_t input);
