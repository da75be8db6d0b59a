// GPU timing of the high-resolution renderer through timestamp queries, read
// back a few frames later so the CPU never waits for the GPU.
#include "host/video/gl_api.h"
#include "host/mode7_hd/hd_gpu_internal.h"

namespace {

constexpr int timer_count = 4;

hd_gpu_timer& current(hd_gpu* r) { return r->timers[r->frame_stamp % timer_count]; }

}  // namespace

void hd_gpu_timing_create(hd_gpu* r) {
    r->timing = gl.QueryCounter != nullptr && gl.GetQueryObjectui64v != nullptr;
    if (!r->timing) return;
    for (hd_gpu_timer& t : r->timers) gl.GenQueries(3, t.queries);
}

void hd_gpu_timing_collect(hd_gpu* r) {
    if (!r->timing) return;
    // Oldest first, so the newest finished draw wins.
    for (int i = 1; i <= timer_count; i++) {
        hd_gpu_timer& t = r->timers[(r->frame_stamp + i) % timer_count];
        if (!t.pending) continue;
        GLint available = 0;
        gl.GetQueryObjectiv(t.queries[2], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) continue;
        GLuint64 stamps[3] = {};
        for (int q = 0; q < 3; q++) gl.GetQueryObjectui64v(t.queries[q], GL_QUERY_RESULT, &stamps[q]);
        t.pending = false;
        r->stats.upload_ns = stamps[1] - stamps[0];
        r->stats.draw_ns = stamps[2] - stamps[1];
        r->stats.timed_frame = t.frame;
    }
}

// which: 0 before the upload, 1 after it, 2 after the draw.
void hd_gpu_timing_mark(hd_gpu* r, int which) {
    if (!r->timing) return;
    hd_gpu_timer& t = current(r);
    if (which == 0) t.pending = false;  // a draw never read back is dropped
    gl.QueryCounter(t.queries[which], GL_TIMESTAMP);
    if (which == 2) {
        t.frame = r->frame_stamp;
        t.pending = true;
    }
}

void hd_gpu_timing_free(hd_gpu* r) {
    if (!r->timing) return;
    for (hd_gpu_timer& t : r->timers) gl.DeleteQueries(3, t.queries);
    r->timing = false;
}
