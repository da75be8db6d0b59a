/*
 * Cuts one line of a layer into spans at its two windows' edges and marks each span inside or
 * outside the combined window. It also tests single pixels or runs against the same combination.
 * Both paths read the select bits and edges through window_from and merge the two windows through
 * combine. The register wrappers only take the layer's four select bits and two logic bits from
 * the shared registers and then call the raw-value versions.
 */
#include "ppu/render/window.h"

#include <algorithm>
#include <utility>

namespace {

// Left and right are inclusive; a right below left makes the window empty.
struct window_edges {
    bool enabled;
    bool inverted;
    int left;
    int right;
};

window_edges window_from(uint8_t select, const uint8_t wh[4], int which) {
    window_edges w;
    w.enabled = (select >> (which * 2 + 1)) & 1;
    w.inverted = (select >> (which * 2)) & 1;
    w.left = wh[which * 2];
    w.right = wh[which * 2 + 1];
    return w;
}

// With one window off, its bit is always false, so OR keeps the enabled window's result; the logic
// bits apply only when both are on.
bool combine(bool both_enabled, uint8_t logic, bool a, bool b) {
    if (!both_enabled) return a || b;
    switch (logic & 3) {
        case 0: return a || b;
        case 1: return a && b;
        case 2: return a != b;
        default: return a == b;
    }
}

}  // namespace

void ppu_window_spans_from(uint8_t select, uint8_t logic, const uint8_t wh[4], int left, int right,
                           ppu_window_span_list* out) {
    const int line_start = -left;
    const int line_end = 256 + right;
    window_edges w[2] = {window_from(select, wh, 0), window_from(select, wh, 1)};
    // Only with a margin, a window touching x 0 or 255 is stretched to the line's ends; for
    // example, left 0 with a left margin of 32 becomes -32.
    if (left != 0 || right != 0) {
        for (window_edges& e : w) {
            if (e.left == 0) e.left = line_start;
            if (e.right == 255) e.right = 255 + right;
        }
    }

    int bounds[6];
    int n = 0;
    bounds[n++] = line_start;
    auto insert = [&](int edge) {
        // Edges at or past the line ends, and repeated edges, would only add empty spans.
        if (edge <= line_start || edge >= line_end) return;
        for (int i = 0; i < n; i++)
            if (bounds[i] == edge) return;
        bounds[n++] = edge;
    };
    for (const window_edges& e : w) {
        if (!e.enabled || e.right < e.left) continue;
        insert(e.left);
        insert(e.right + 1);
    }
    bounds[n++] = line_end;
    for (int i = 1; i < n; i++)  // at most six edges: insertion sort
        for (int j = i; j > 0 && bounds[j - 1] > bounds[j]; j--) std::swap(bounds[j - 1], bounds[j]);

    const int spans = n - 1;
    const uint8_t all = static_cast<uint8_t>((1u << spans) - 1);
    uint8_t masks[2];
    for (int k = 0; k < 2; k++) {
        const window_edges& e = w[k];
        uint8_t m = 0;
        // Example with no margin, window 1 over 10-20 and window 2 off: bounds are 0, 10, 21, 256,
        // giving three spans and mask 0b010, which OR keeps as on_mask.
        if (e.enabled && e.right >= e.left)
            for (int i = 0; i < spans; i++)
                if (bounds[i] >= e.left && bounds[i + 1] <= e.right + 1) m |= 1u << i;
        // Inversion stays within the real spans, so an empty inverted window covers them all.
        if (e.enabled && e.inverted) m = ~m & all;
        masks[k] = e.enabled ? m : 0;
    }

    uint8_t on = 0;
    const bool both = w[0].enabled && w[1].enabled;
    for (int i = 0; i < spans; i++)
        if (combine(both, logic, (masks[0] >> i) & 1, (masks[1] >> i) & 1)) on |= 1u << i;

    for (int i = 0; i < n; i++) out->bounds[i] = static_cast<int16_t>(bounds[i]);
    out->count = static_cast<uint8_t>(spans);
    out->on_mask = on;
}

// Edges are used as stored, so x outside 0-255 counts as inside only under an inverted window.
bool ppu_window_test_from(uint8_t select, uint8_t logic, const uint8_t wh[4], int x) {
    bool inside[2];
    const window_edges w[2] = {window_from(select, wh, 0), window_from(select, wh, 1)};
    for (int k = 0; k < 2; k++) {
        const bool in = x >= w[k].left && x <= w[k].right;
        inside[k] = w[k].enabled && (in != w[k].inverted);
    }
    return combine(w[0].enabled && w[1].enabled, logic, inside[0], inside[1]);
}

#include "ppu/ppu.h"

namespace {

uint8_t layer_select(const ppu* p, int layer) { return (p->regs.window_select >> (layer * 4)) & 15; }
uint8_t layer_logic(const ppu* p, int layer) { return (p->regs.window_logic >> (layer * 2)) & 3; }

}  // namespace

ppu_window_span_list ppu_window_spans(const ppu* p, int layer, int line, int left, int right) {
    ppu_window_span_list s;
    ppu_window_spans_from(layer_select(p, layer), layer_logic(p, layer), p->regs.wh, left, right, &s);
    return s;
}

bool ppu_window_test(const ppu* p, int layer, int x) {
    return ppu_window_test_from(layer_select(p, layer), layer_logic(p, layer), p->regs.wh, x);
}

void ppu_window_test_line(const ppu* p, int layer, int x0, int x1, uint8_t* out) {
    const uint8_t select = layer_select(p, layer), logic = layer_logic(p, layer);
    const uint8_t* wh = p->regs.wh;
    // The result changes only at the two windows' edges: fill the runs between them.
    int cuts[6] = {x0, x1, wh[0], wh[1] + 1, wh[2], wh[3] + 1};
    // Edges outside [x0, x1) collapse onto its ends as empty runs. Edges of disabled windows only
    // split a run whose result stays the same.
    for (int& c : cuts) c = std::clamp(c, x0, x1);
    std::sort(cuts, cuts + 6);
    for (int i = 0; i < 5; i++)
        if (cuts[i] < cuts[i + 1])
            std::fill(out + cuts[i], out + cuts[i + 1], uint8_t(ppu_window_test_from(select, logic, wh, cuts[i])));
}
