// Frame blending: every presented frame is the average of the current
// emulated frame and the previous one, which turns flicker-transparency into
// a steady half-tone.
#pragma once
#include <cstdint>

struct frameblend_buffer {
    uint32_t* pixels;       // the last pushed frame, unblended
    uint64_t capacity;      // pixels allocated
    int32_t width;
    int32_t height;
    uint32_t has_previous;  // 0 until a frame was stored since the last reset or size change
};

// The host's one buffer, created on demand; null until then.
extern frameblend_buffer* frameblend;
// host_frames_done of the last push; 0 after a reset.
extern uint32_t frameblend_last_frame;

// Byte-wise floor((a + b) / 2) on all four bytes, alpha included.
inline uint32_t frameblend_average(uint32_t a, uint32_t b) {
    return (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu);
}

frameblend_buffer* frameblend_create();
void frameblend_free(frameblend_buffer* buffer);
void frameblend_reset(frameblend_buffer* buffer);
// Blends the frame in place with the stored one and stores the new frame.
// Returns whether it blended.
int frameblend_push(frameblend_buffer* buffer, uint32_t* pixels, int width, int height,
                    int pitch_bytes);
// Blends the frame in place with the stored frame, which is kept.
int frameblend_reblend(frameblend_buffer* buffer, uint32_t* pixels, int width, int height,
                       int pitch_bytes);

// Row kernels, exposed so tests and the benchmark can compare the paths.
// frame[i] = avg(frame[i], stored[i]); stored[i] = old frame[i] (push).
void frameblend_row_push_scalar(uint32_t* frame, uint32_t* stored, int count);
void frameblend_row_push_vector(uint32_t* frame, uint32_t* stored, int count);
// frame[i] = avg(frame[i], stored[i]) (reblend).
void frameblend_row_blend_scalar(uint32_t* frame, const uint32_t* stored, int count);
void frameblend_row_blend_vector(uint32_t* frame, const uint32_t* stored, int count);

// Brings the buffer in line with [Graphics] FrameBlend (a toggle or start-up):
// creates it when blending is on, then starts over with an unblended frame.
// Without memory for it, FrameBlend is switched off for this run only.
void frame_blend_apply();
