// Window masks of one line: the span list both screens draw by, and the
// per-pixel test the per-pixel renderer uses.
#pragma once
#include <cstdint>

struct ppu;

// Layers as the window registers number them.
enum ppu_window_layer : int {
    ppu_window_bg1 = 0,
    ppu_window_bg2 = 1,
    ppu_window_bg3 = 2,
    ppu_window_bg4 = 3,
    ppu_window_obj = 4,
    ppu_window_colour = 5,
};

// A line cut at the window edges: span i runs from bounds[i] up to (not
// including) bounds[i + 1]; bounds[0] = -left margin, bounds[count] = 256 +
// right margin. Bit i of on_mask: the window covers span i.
struct ppu_window_span_list {
    int16_t bounds[6];
    uint8_t count;
    uint8_t on_mask;
};

// The spans from raw register values: select = the layer's four select bits
// (bit 1 enables window 1, bit 0 inverts it, bits 3 and 2 likewise window 2),
// logic = the layer's two logic bits (0 OR, 1 AND, 2 XOR, 3 XNOR),
// wh = WH0-WH3. Window edges at the screen border stretch across a nonzero
// margin.
void ppu_window_spans_from(uint8_t select, uint8_t logic, const uint8_t wh[4], int left, int right,
                           ppu_window_span_list* out);
// The spans of layer 0-5 from the PPU's registers.
ppu_window_span_list ppu_window_spans(const ppu* p, int layer, int line, int left, int right);
// Inside layer's combined window at screen x; the register edges are taken as
// they are, without stretching into the margins.
bool ppu_window_test(const ppu* p, int layer, int x);
// The same test from raw register values.
bool ppu_window_test_from(uint8_t select, uint8_t logic, const uint8_t wh[4], int x);
// ppu_window_test for every x in [x0, x1): out[x] is 1 inside, 0 outside.
void ppu_window_test_line(const ppu* p, int layer, int x0, int x1, uint8_t* out);
