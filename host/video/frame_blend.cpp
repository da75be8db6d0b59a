/*
 * Blends each frame with the one before it by averaging every pixel's bytes, keeping a copy of the
 * previous frame in a frameblend_buffer. frameblend_push averages a frame in place and stores its
 * unblended pixels for the next call; frameblend_reblend averages against the stored frame again
 * without changing it. prepare runs first in both, keeping the buffer at the frame's size and
 * forgetting the stored frame when the size changes. SSE2 kernels work on 4 or 8 pixels at a time,
 * with scalar loops for the tail and for rows that overlap the stored copy. frame_blend_apply
 * creates the global buffer when the setting asks for it and resets it.
 */
#include "host/video/frame_blend.h"

#include "diagnostics/crash/crash_report.h"
#include "host/config/host_config.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Created by frame_blend_apply; null until blending has been switched on.
frameblend_buffer* frameblend = nullptr;
uint32_t frameblend_last_frame = 0;

frameblend_buffer* frameblend_create() {
    // calloc zeroes every field: pixels null, capacity 0, has_previous 0, so the first prepare
    // allocates.
    return static_cast<frameblend_buffer*>(std::calloc(1, sizeof(frameblend_buffer)));
}

void frameblend_free(frameblend_buffer* buffer) {
    if (!buffer) return;
    std::free(buffer->pixels);
    std::free(buffer);
}

void frameblend_reset(frameblend_buffer* buffer) {
    // The next push only stores its frame and does not blend it.
    if (buffer) buffer->has_previous = 0;
}

void frameblend_row_push_scalar(uint32_t* frame, uint32_t* stored, int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t current = frame[i];
        frame[i] = frameblend_average(current, stored[i]);
        // The unblended pixel is stored, so each output averages just two real frames.
        stored[i] = current;
    }
}

void frameblend_row_blend_scalar(uint32_t* frame, const uint32_t* stored, int count) {
    for (int i = 0; i < count; ++i) frame[i] = frameblend_average(frame[i], stored[i]);
}

#if defined(__SSE2__)
static inline __m128i average4(__m128i a, __m128i b) {
    const __m128i low7 = _mm_set1_epi8(0x7F);
    // Per byte this is floor((a + b) / 2) without overflow: (a & b) + ((a ^ b) >> 1). The mask
    // removes the bit that the 32-bit shift moves into each byte from the byte above. E.g. 200 and
    // 101: and 64, xor 173, half 86, sum 150.
    __m128i half = _mm_and_si128(_mm_srli_epi32(_mm_xor_si128(a, b), 1), low7);
    return _mm_add_epi32(_mm_and_si128(a, b), half);
}
#endif

void frameblend_row_push_vector(uint32_t* frame, uint32_t* stored, int count) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels per step; the 0 to 3 left over go through the scalar loop.
    for (; i + 4 <= count; i += 4) {
        __m128i current = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i));
        __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i), average4(current, previous));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(stored + i), current);
    }
#endif
    frameblend_row_push_scalar(frame + i, stored + i, count - i);
}

void frameblend_row_blend_vector(uint32_t* frame, const uint32_t* stored, int count) {
    int i = 0;
#if defined(__SSE2__)
    // Eight pixels per step in two registers; fewer than 8 left over go through the scalar loop.
    for (; i + 8 <= count; i += 8) {
        __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i));
        __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i + 4));
        __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + i));
        __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i), average4(a0, b0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i + 4), average4(a1, b1));
    }
#endif
    frameblend_row_blend_scalar(frame + i, stored + i, count - i);
}

// The vector kernels read a whole block before writing it, so rows that
// share memory must go pixel by pixel to keep the scalar result.
static bool rows_overlap(const uint32_t* a, const uint32_t* b, int count) {
    auto pa = reinterpret_cast<uintptr_t>(a);
    auto pb = reinterpret_cast<uintptr_t>(b);
    uintptr_t bytes = static_cast<uintptr_t>(count) * sizeof(uint32_t);
    // The two half-open byte ranges [pa, pa + bytes) and [pb, pb + bytes) overlap.
    return pa < pb + bytes && pb < pa + bytes;
}

// Checks the frame and brings the stored size in line with it. Returns 0 when
// the frame is unusable or the buffer cannot grow (the buffer is unchanged).
static int prepare(frameblend_buffer* buffer, const uint32_t* pixels, int width, int height,
                   int pitch_bytes) {
    if (!buffer || !pixels || width <= 0 || height <= 0) return 0;
    // The pitch must cover a full row of 4-byte pixels; the product is taken in 64 bits so that it
    // cannot overflow.
    if (static_cast<int64_t>(pitch_bytes) < static_cast<int64_t>(width) * 4) return 0;
    if (buffer->pixels && buffer->width == width && buffer->height == height) return 1;
    uint64_t needed = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // The buffer only grows, so a smaller frame reuses it; e.g. 640 × 480 needs 307200 pixels,
    // 1228800 bytes.
    if (buffer->capacity < needed || !buffer->pixels) {
        void* grown = std::realloc(buffer->pixels, needed * sizeof(uint32_t));
        if (!grown) return 0;
        buffer->pixels = static_cast<uint32_t*>(grown);
        buffer->capacity = needed;
    }
    buffer->width = width;
    buffer->height = height;
    // After a size change the stored pixels no longer line up with the frame, so the previous
    // frame is forgotten.
    buffer->has_previous = 0;
    return 1;
}

static uint32_t* frame_row(uint32_t* pixels, int pitch_bytes, int y) {
    // The pitch is in bytes, and the product is taken in ptrdiff_t so that large frames do not
    // overflow int.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) +
                                       static_cast<ptrdiff_t>(pitch_bytes) * y);
}

int frameblend_push(frameblend_buffer* buffer, uint32_t* pixels, int width, int height,
                    int pitch_bytes) {
    if (!prepare(buffer, pixels, width, height, pitch_bytes)) return 0;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = frame_row(pixels, pitch_bytes, y);
        uint32_t* stored = buffer->pixels + static_cast<ptrdiff_t>(width) * y;
        // The first frame after a reset or resize is only stored; it comes back unchanged and the
        // call returns 0.
        if (!buffer->has_previous) {
            std::memmove(stored, row, static_cast<size_t>(width) * sizeof(uint32_t));
        } else if (rows_overlap(row, stored, width)) {
            frameblend_row_push_scalar(row, stored, width);
        } else {
            frameblend_row_push_vector(row, stored, width);
        }
    }
    // 1 only when this frame was really blended.
    uint32_t blended = buffer->has_previous;
    buffer->has_previous = 1;
    return blended ? 1 : 0;
}

int frameblend_reblend(frameblend_buffer* buffer, uint32_t* pixels, int width, int height,
                       int pitch_bytes) {
    if (!prepare(buffer, pixels, width, height, pitch_bytes)) return 0;
    // With nothing stored yet there is nothing to blend with, and the frame is left unchanged.
    if (!buffer->has_previous) return 0;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = frame_row(pixels, pitch_bytes, y);
        const uint32_t* stored = buffer->pixels + static_cast<ptrdiff_t>(width) * y;
        if (rows_overlap(row, stored, width)) {
            frameblend_row_blend_scalar(row, stored, width);
        } else {
            frameblend_row_blend_vector(row, stored, width);
        }
    }
    return 1;
}

void frame_blend_apply() {
    // The buffer is made once and stays allocated if blending is later switched off.
    if (g_config.frame_blend && !frameblend) {
        frameblend = frameblend_create();
        if (!frameblend) {
            std::fprintf(stderr, "[video] frame blending unavailable (out of memory)\n");
            g_config.frame_blend = 0;  // not marked dirty: the file keeps the wish
        }
    }
    // Reset on every call so that the first frame after a settings change is not blended with an
    // old one; frameblend_reset accepts null.
    frameblend_reset(frameblend);
    frameblend_last_frame = 0;
    if (g_config.frame_blend) breadcrumb_log("frame blending on ([Graphics] FrameBlend)");
}
