// Per-scanline Mode 7 capture: the capture object, its sets, the VRAM
// snapshot interning and the per-line record.
#include "ppu/debug/mode7_capture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ppu/render/mode7_render.h"
#include "ppu/ppu.h"
#include "ppu/render/window.h"

namespace {

// A frame whose margin is wider than this many pixels marks the capture failed for that frame.
constexpr uint32_t capture_max_margin = 384;
// Limits on HD Mode 7 parameters and on the coordinates they produce; hd_parameters_valid refuses
// a record beyond them.
constexpr double hd_max_parameter = 1e9;
constexpr double hd_max_coordinate = 2.56e8;

// Records are staged here before the set's check copies them in.
ppu_capture_line staged;

// An FNV-1a-style hash taken over whole 16-bit words. It only narrows the search in
// ppu_capture_intern_vram, which still compares full contents.
uint64_t vram_hash(const uint16_t* vram) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint32_t i = 0; i < ppu_vram_words; i++) {
        hash ^= vram[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// 256 screen pixels plus a margin on each side; for example, a margin of 32 gives 320.
uint32_t row_width(const ppu* p) { return 256u + 2u * p->margin_width; }

// Each pixel takes 4 bytes, so the stride must hold the whole row.
bool output_fits(const ppu* p, uint32_t width) {
    return p->out_pixels != nullptr && p->out_stride >= width * 4;
}

const uint32_t* output_row(const ppu* p, int line) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(p->out_pixels) +
                                             size_t(line - 1) * p->out_stride);
}

// True when any side output with pixels covers this line's row (line - 1).
bool side_output_on_line(const ppu* p, int line) {
    for (const ppu_side_output& s : p->side_outputs) {
        if (s.pixels != nullptr && line - 1 >= s.y && line - 1 < s.y + s.height) return true;
    }
    return false;
}

// Lines that cannot be rebuilt from Mode 7 parameters keep only their rendered pixels. These are
// any mode other than 7, forced blank, the listed SETINI and CGWSEL bits, BG1 mosaic with a
// nonzero size, a pixel filter, active ws_rules, or a side output on the line.
bool keeps_native_pixels(const ppu* p, int line) {
    const ppu_regs& r = p->regs;
    const bool bg1_mosaic = (r.mosaic & 1) && (r.mosaic >> 4) != 0;
    return (r.bgmode & 7) != 7 || (r.inidisp & 0x80) || (r.setini & 0x40) || (r.setini & 0x01) ||
           (r.cgwsel & 0x01) || (r.setini & 0x08) || bg1_mosaic || p->pixel_filter != nullptr ||
           p->ws_rules.active || side_output_on_line(p, line);
}

// Span i runs from bounds[i] up to bounds[i + 1], and bit i of on_mask says whether the window is
// on there. A position outside every span counts as off.
bool span_on(const ppu_window_span_list& spans, int x) {
    for (int i = 0; i < spans.count; i++) {
        if (x >= spans.bounds[i] && x < spans.bounds[i + 1]) return (spans.on_mask >> i) & 1;
    }
    return false;
}

// A layer is seen on a screen when enabled there and not hidden by its
// window (when the window is enabled on that screen).
bool layer_seen(uint8_t enables, uint8_t windows, int layer, const ppu_window_span_list& spans, int x) {
    // OBJ uses bit 4 of the enable and window registers; other layers use their own index as the
    // bit.
    const int bit = layer == ppu_window_obj ? 4 : layer;
    if (!((enables & ppu_layer_mask) >> bit & 1)) return false;
    return !((windows >> bit) & 1) || !span_on(spans, x);
}

// For each captured column, stores the coverage bits of BG1 and OBJ on the main and sub screens
// plus the colour window. It also stores the OBJ line buffer's key there and that key's CGRAM
// colour. Columns outside the line buffer take the backdrop key.
void record_coverage(const ppu* p, int line, int first_x, uint32_t width, ppu_capture_line* rec) {
    const ppu_regs& r = p->regs;
    const int left = p->margin_left, right = p->margin_right;
    const ppu_window_span_list bg1 = ppu_window_spans(p, ppu_window_bg1, line, left, right);
    const ppu_window_span_list obj = ppu_window_spans(p, ppu_window_obj, line, left, right);
    const ppu_window_span_list colour = ppu_window_spans(p, ppu_window_colour, line, left, right);
    for (uint32_t i = 0; i < width; i++) {
        const int x = first_x + int(i);
        uint8_t cover = 0;
        if (layer_seen(r.tm, r.tmw, ppu_window_bg1, bg1, x)) cover |= ppu_cover_bg1_main;
        if (layer_seen(r.ts, r.tsw, ppu_window_bg1, bg1, x)) cover |= ppu_cover_bg1_sub;
        if (layer_seen(r.tm, r.tmw, ppu_window_obj, obj, x)) cover |= ppu_cover_obj_main;
        if (layer_seen(r.ts, r.tsw, ppu_window_obj, obj, x)) cover |= ppu_cover_obj_sub;
        if (span_on(colour, x)) cover |= ppu_cover_colour_window;
        rec->coverage[i] = cover;
        const int index = x + ppu_line_buffer_origin;
        const uint16_t key = (index >= 0 && index < ppu_line_buffer_size) ? p->obj_buf[index] : ppu_backdrop_key;
        rec->obj_keys[i] = key;
        rec->obj_colours[i] = p->cgram[key & 255];
    }
}

// Reuses the last snapshot while the same VRAM buffer is in view and its change count has not
// moved. An alternate VRAM view always goes through interning, which compares contents.
int snapshot_for_line(ppu_capture_set* set, const ppu* p) {
    const uint16_t* vram = ppu_vram_view(p);
    if (p->alt_vram == nullptr && set->snapshot_count > 0 && set->last_vram == vram &&
        set->last_vram_changes == p->vram_changes)
        return int(set->last_snapshot);
    const int index = ppu_capture_intern_vram(set, vram);
    // -1 means the set was full or memory ran out, and interning has already marked the set
    // failed.
    if (index < 0) return -1;
    set->last_vram = vram;
    set->last_vram_changes = p->vram_changes;
    set->last_snapshot = uint32_t(index);
    return index;
}

bool finite_within(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

// Rejects a record whose eight HD parameters are not finite or exceed hd_max_parameter. It also
// checks the coordinates at both ends of the row (first_x and first_x + width) for line offsets 0
// and 1 against hd_max_coordinate.
bool hd_parameters_valid(const ppu_capture_line& rec, uint32_t width) {
    for (double v : rec.hd) {
        if (!finite_within(v, hd_max_parameter)) return false;
    }
    for (int line = 0; line <= 1; line++) {
        for (double x : {double(rec.first_x), double(rec.first_x) + width}) {
            const double X = (rec.hd[0] + line * rec.hd[4]) + (rec.hd[2] + line * rec.hd[6]) * x;
            const double Y = (rec.hd[1] + line * rec.hd[5]) + (rec.hd[3] + line * rec.hd[7]) * x;
            if (!finite_within(X, hd_max_coordinate) || !finite_within(Y, hd_max_coordinate)) return false;
        }
    }
    return true;
}

// Clears the ppu's pointer only while the ppu still points at this capture, then frees both sets.
void detach(ppu_capture* c) {
    if (c->owner != nullptr && c->owner->capture == c) c->owner->capture = nullptr;
    c->owner = nullptr;
    ppu_capture_set_free(c->pending);
    ppu_capture_set_free(c->completed);
    c->pending = nullptr;
    c->completed = nullptr;
}

}  // namespace

// calloc zeroes every field, so a new capture has no owner, no sets and a line count of 0.
ppu_capture* ppu_capture_create() { return static_cast<ppu_capture*>(std::calloc(1, sizeof(ppu_capture))); }

bool ppu_capture_attach(ppu_capture* c, ppu* p, uint32_t line_count) {
    if (c == nullptr) return false;
    // A null ppu detaches the capture and clears its line count; this case always succeeds.
    if (p == nullptr) {
        detach(c);
        c->line_count = 0;
        return true;
    }
    if (line_count < 1 || line_count > ppu_capture_max_lines) return false;
    // A ppu holds one capture at a time, so this one is refused while another is attached.
    if (p->capture != nullptr && p->capture != c) return false;
    // Changing the ppu or the line count discards sets built for the old shape; attaching again
    // with the same values keeps them.
    if (c->owner != p || c->line_count != line_count) detach(c);
    c->owner = p;
    c->line_count = line_count;
    p->capture = c;
    return true;
}

void ppu_capture_free(ppu_capture* c) {
    if (c == nullptr) return;
    detach(c);
    std::free(c);
}

// Unlike detach, keeps the owner and the line count; only the sets and the frame progress are
// cleared.
void ppu_capture_reset(ppu_capture* c) {
    if (c == nullptr) return;
    ppu_capture_set_free(c->pending);
    ppu_capture_set_free(c->completed);
    c->pending = nullptr;
    c->completed = nullptr;
    c->last_line = 0;
    c->failed = 0;
}

ppu_capture_set* ppu_capture_completed(const ppu_capture* c) { return c != nullptr ? c->completed : nullptr; }

// Describes only a complete set that has not failed. The export points into the set, which still
// owns the memory. total_bytes adds up the extras, line records, snapshots and the set header.
bool ppu_capture_describe(const ppu_capture_set* set, ppu_capture_export* out) {
    if (set == nullptr || out == nullptr || !set->complete || set->failed) return false;
    out->width = set->width;
    out->line_count = set->line_count;
    out->snapshot_count = set->snapshot_count;
    out->zero = 0;
    out->lines = set->lines;
    out->snapshots = const_cast<ppu_vram_snapshot**>(set->snapshots);
    out->total_bytes = uint64_t(set->extra_count) * ppu_capture_extra_bytes +
                       uint64_t(set->line_count) * sizeof(ppu_capture_line) +
                       uint64_t(set->snapshot_count) * sizeof(ppu_vram_snapshot) + sizeof(ppu_capture_set);
    out->extra_count = set->extra_count;
    out->extras = const_cast<void**>(set->extras);
    return true;
}

// Both allocations are zeroed. If the second one fails, the first is freed, so a null return
// leaves nothing allocated.
ppu_capture_set* ppu_capture_set_create(uint32_t width, uint32_t lines) {
    if (width < 1 || width > ppu_capture_max_width || lines < 1 || lines > ppu_capture_set_max_lines) return nullptr;
    ppu_capture_set* set = static_cast<ppu_capture_set*>(std::calloc(1, sizeof(ppu_capture_set)));
    if (set == nullptr) return nullptr;
    set->lines = static_cast<ppu_capture_line*>(std::calloc(lines, sizeof(ppu_capture_line)));
    if (set->lines == nullptr) {
        std::free(set);
        return nullptr;
    }
    set->width = width;
    set->line_count = lines;
    return set;
}

void ppu_capture_set_free(ppu_capture_set* set) {
    if (set == nullptr) return;
    for (uint32_t i = 0; i < set->snapshot_count; i++) std::free(set->snapshots[i]);
    for (uint32_t i = 0; i < set->extra_count; i++) std::free(set->extras[i]);
    std::free(set->lines);
    std::free(set);
}

// A set completes once no line is empty; after that it refuses further lines and snapshots.
bool ppu_capture_set_complete(ppu_capture_set* set) {
    if (set == nullptr || set->complete || set->failed) return false;
    for (uint32_t i = 0; i < set->line_count; i++) {
        if (set->lines[i].state == ppu_capture_empty) return false;
    }
    set->complete = 1;
    return true;
}

// Before copying, requires a state in range that is not empty, and a snapshot index inside the set
// for any state other than native. It also requires an extra tilemap index no greater than
// extra_count, a brightness of 0-15, and valid parameters for HD records.
bool ppu_capture_set_put_line(ppu_capture_set* set, uint32_t index, const ppu_capture_line* rec) {
    if (set == nullptr || rec == nullptr || set->complete || set->failed || index >= set->line_count) return false;
    if (rec->state == ppu_capture_empty || rec->state > ppu_capture_mode7_hd) return false;
    if (rec->state != ppu_capture_native &&
        (rec->vram_snapshot < 0 || uint32_t(rec->vram_snapshot) >= set->snapshot_count))
        return false;
    if (rec->extra_tilemap > set->extra_count || rec->brightness > 15) return false;
    if (rec->state == ppu_capture_mode7_hd && !hd_parameters_valid(*rec, set->width)) return false;
    std::memcpy(&set->lines[index], rec, sizeof *rec);
    return true;
}

// Returns an existing snapshot with equal contents, or else copies the VRAM in as a new one.
// Reaching ppu_capture_max_snapshots or a failed allocation marks the whole set failed.
int ppu_capture_intern_vram(ppu_capture_set* set, const uint16_t* vram) {
    if (set == nullptr || vram == nullptr || set->complete || set->failed) return -1;
    const uint64_t hash = vram_hash(vram);
    for (uint32_t i = 0; i < set->snapshot_count; i++) {
        const ppu_vram_snapshot* s = set->snapshots[i];
        if (s->hash == hash && std::memcmp(s->vram, vram, sizeof s->vram) == 0) return int(i);
    }
    if (set->snapshot_count >= ppu_capture_max_snapshots) {
        set->failed = 1;
        return -1;
    }
    ppu_vram_snapshot* s = static_cast<ppu_vram_snapshot*>(std::malloc(sizeof(ppu_vram_snapshot)));
    if (s == nullptr) {
        set->failed = 1;
        return -1;
    }
    s->hash = hash;
    std::memcpy(s->vram, vram, sizeof s->vram);
    set->snapshots[set->snapshot_count] = s;
    return int(set->snapshot_count++);
}

// The record is built in the staged buffer and copied in only by put_line, so a refused record
// leaves the set's line untouched.
bool ppu_capture_record_line(ppu_capture_set* set, uint32_t index, const ppu* p, int line, uint32_t column,
                             bool native_only) {
    if (set == nullptr || set->complete || set->failed || p == nullptr || index >= set->line_count) return false;
    if (line < 1 || line - 1 > int(ppu_capture_max_lines) - 1) return false;
    const uint32_t row_pixels = row_width(p);
    // The captured window, column to column + width, must lie inside the output row. For example,
    // a 320-wide row with a width of 256 allows columns 0 to 64.
    if (!output_fits(p, row_pixels) || row_pixels < column + set->width) return false;

    ppu_capture_line* rec = &staged;
    std::memset(rec, 0, sizeof *rec);
    std::memcpy(rec->pixels, output_row(p, line) + column, set->width * sizeof(uint32_t));
    rec->state = ppu_capture_native;
    // A native line keeps just its pixels; everything below rebuilds a Mode 7 line.
    if (native_only || keeps_native_pixels(p, line)) return ppu_capture_set_put_line(set, index, rec);

    // first_x is the screen x of the first captured column; column 0 of a row with a 32-pixel
    // margin is x -32.
    const int first_x = int(column) - int(p->margin_width);
    record_coverage(p, line, first_x, set->width, rec);
    const int snapshot = snapshot_for_line(set, p);
    if (snapshot < 0) return false;

    const ppu_regs& r = p->regs;
    ppu_mode7_params params;
    ppu_mode7_affine(&params, r, r.m7sel, line);
    const double values[6] = {params.start_x, params.start_y, params.step_x,
                              params.step_y,  params.line_x,  params.line_y};
    // Stored as fixed point with 8 fraction bits, truncated toward zero; 1.5 becomes 384.
    for (int i = 0; i < 6; i++) rec->m7[i] = int32_t(values[i] * 256.0);
    rec->first_x = int16_t(first_x);
    // The visible bounds in screen x run from minus the left margin to 256 plus the right margin.
    rec->left = int16_t(-p->margin_left);
    rec->right = int16_t(256 + p->margin_right);
    rec->vram_snapshot = int16_t(snapshot);
    rec->fixed_colour = r.fixed_colour;
    rec->m7sel = r.m7sel;
    rec->brightness = r.inidisp & 15;
    rec->cgwsel = r.cgwsel;
    rec->cgadsub = r.cgadsub;
    std::memcpy(rec->cgram, p->cgram, sizeof rec->cgram);
    rec->state = ppu_capture_mode7;
    return ppu_capture_set_put_line(set, index, rec);
}

// Called once per rendered line. A set starts on the first Mode 7 line of a frame, and the frame's
// earlier lines are then filled in as native pixels. The set becomes the completed one only at the
// last line.
void ppu_capture_frame_line(ppu_capture* c, ppu* p, int line) {
    if (c == nullptr || p == nullptr || c->owner != p || line < 1 || uint32_t(line) > c->line_count) return;
    const uint32_t width = row_width(p);
    const bool continues = line != 1 && c->last_line < uint32_t(line) && width == c->width;
    if (!continues) {
        ppu_capture_set_free(c->pending);
        c->pending = nullptr;
        c->failed = 0;
        c->width = width;
    }
    c->last_line = uint32_t(line);

    // A failure lasts until the next start-over; while it does, no set is started and no line is
    // recorded.
    if (!output_fits(p, width) || p->margin_width > capture_max_margin) {
        c->failed = 1;
    } else if (!c->failed && c->pending == nullptr && (p->regs.bgmode & 7) == 7) {
        c->pending = ppu_capture_set_create(width, c->line_count);
        if (c->pending == nullptr) c->failed = 1;
        // The earlier lines are copied from the output rows already drawn this frame, as native
        // pixels.
        for (int earlier = 1; earlier < line && !c->failed; earlier++) {
            if (!ppu_capture_record_line(c->pending, uint32_t(earlier - 1), p, earlier, 0, true)) c->failed = 1;
        }
    }
    if (c->pending != nullptr && !c->failed && !ppu_capture_record_line(c->pending, uint32_t(line - 1), p, line, 0, false))
        c->failed = 1;

    // At the last line the previous completed set is dropped whether or not a new one replaces it.
    // A frame without any snapshot, meaning no line rebuilt from Mode 7, yields no completed set.
    if (uint32_t(line) == c->line_count) {
        ppu_capture_set_free(c->completed);
        c->completed = nullptr;
        if (c->pending != nullptr && !c->failed && c->pending->snapshot_count > 0 &&
            ppu_capture_set_complete(c->pending)) {
            c->completed = c->pending;
            c->pending = nullptr;
        }
        // Frees a pending set that did not complete; after a hand-over it is already null.
        ppu_capture_set_free(c->pending);
        c->pending = nullptr;
    }
}
