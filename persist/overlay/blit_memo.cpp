/*
 * Wraps overlay_blit_alpha with a memory kept in the caller's overlay_blit_memo. Each call checks
 * its key (generation, source, placement and destination size). A new key clips the rectangle
 * again and sizes the under and result buffers to it. The pixels under the image are then compared
 * with those last seen and copied in. When none differ and a result is held, that result is copied
 * back instead of blending. Otherwise the call blends, and keeps the blended pixels only when the
 * pixels under were unchanged, so the result is stored from the second identical blit on.
 */
#include "persist/overlay/blit_memo.h"

#include <algorithm>
#include <cstring>

#include "persist/overlay/overlay_draw.h"

namespace {

uint32_t* row_at(uint32_t* base, int pitch, int row) {
    // pitch counts bytes per row, so the row offset is taken in bytes and in 64 bits.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(base) + int64_t(row) * pitch);
}

bool same_key(const overlay_blit_memo& m, uint64_t generation, const uint32_t* src, int src_width, int src_height,
              int x, int y, int w, int h, int dst_width, int dst_height) {
    return m.valid && m.generation == generation && m.src == src && m.src_width == src_width &&
           m.src_height == src_height && m.x == x && m.y == y && m.w == w && m.h == h && m.dst_width == dst_width &&
           m.dst_height == dst_height;
}

// Brings `under` up to the destination's pixels; true when none differed.
bool take_under(overlay_blit_memo& m, uint32_t* dst, int dst_pitch) {
    // Four bytes per 32-bit pixel.
    const size_t row_bytes = size_t(m.columns) * 4;
    bool same = true;
    for (int r = 0; r < m.rows; ++r) {
        const uint32_t* line = row_at(dst, dst_pitch, m.top + r) + m.left;
        uint32_t* kept = m.under.data() + size_t(r) * m.columns;
        // A row that matches is skipped, so an unchanged picture costs only the comparison.
        if (std::memcmp(kept, line, row_bytes) == 0) continue;
        std::memcpy(kept, line, row_bytes);
        same = false;
    }
    return same;
}

void copy_result(overlay_blit_memo& m, uint32_t* dst, int dst_pitch, bool keep) {
    const size_t row_bytes = size_t(m.columns) * 4;
    for (int r = 0; r < m.rows; ++r) {
        uint32_t* line = row_at(dst, dst_pitch, m.top + r) + m.left;
        uint32_t* kept = m.result.data() + size_t(r) * m.columns;
        // keep copies the destination into result; otherwise result is copied back into the
        // destination.
        if (keep) std::memcpy(kept, line, row_bytes);
        else std::memcpy(line, kept, row_bytes);
    }
}

}  // namespace

void overlay_blit_alpha_remembered(overlay_blit_memo* memo, uint64_t generation, uint32_t* dst, int dst_pitch,
                                   int dst_width, int dst_height, const uint32_t* src, int src_width,
                                   int src_height, int x, int y, int w, int h) {
    // Bad sizes or null buffers return before the memo is touched, so it stays as it was.
    if (!dst || !src || dst_pitch <= 0 || dst_width <= 0 || dst_height <= 0 || w <= 0 || h <= 0 ||
        src_width <= 0 || src_height <= 0)
        return;
    overlay_blit_memo& m = *memo;
    if (!same_key(m, generation, src, src_width, src_height, x, y, w, h, dst_width, dst_height)) {
        // The memo is marked invalid first, so a rectangle clipped to nothing leaves it invalid
        // and the next call starts afresh.
        m.valid = m.result_valid = false;
        // Clip example: x -10, w 50 and dst_width 30 give left 0 and right min(30, 40) = 30, which
        // is 30 columns.
        const int64_t left = std::max<int64_t>(0, x), top = std::max<int64_t>(0, y);
        const int64_t right = std::min<int64_t>(dst_width, int64_t(x) + w);
        const int64_t bottom = std::min<int64_t>(dst_height, int64_t(y) + h);
        if (left >= right || top >= bottom) return;
        m.generation = generation;
        m.src = src;
        m.src_width = src_width;
        m.src_height = src_height;
        m.x = x;
        m.y = y;
        m.w = w;
        m.h = h;
        m.dst_width = dst_width;
        m.dst_height = dst_height;
        m.left = int(left);
        m.top = int(top);
        m.columns = int(right - left);
        m.rows = int(bottom - top);
        // under starts as zeros, so on the first call take_under reports a change unless the
        // destination is all zeros there.
        m.under.assign(size_t(m.columns) * m.rows, 0);
        m.result.resize(m.under.size());
        m.valid = true;
    }
    // From here `under` holds the pixels the image goes over; the result
    // is trusted only when it was made over the same pixels.
    const bool unchanged = take_under(m, dst, dst_pitch);
    if (unchanged && m.result_valid) {
        copy_result(m, dst, dst_pitch, false);
        m.reused += 1;
        return;
    }
    overlay_blit_alpha(dst, dst_pitch, dst_width, dst_height, src, src_width, src_height, x, y, w, h);
    // A result is kept only when it was mixed over the same pixels as the previous call.
    m.result_valid = unchanged;
    if (unchanged) copy_result(m, dst, dst_pitch, true);
}
