// The picture unit's record: the write-only register block, the data ports
// and their latches, the renderer's line state, the output binding and the
// three memories (CGRAM, OAM, VRAM). One per system; the system owns it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ppu/render/color_math.h"
#include "ppu/ppu_ports.h"

struct ppu_capture;
struct ppu_capture_set;
struct state_stream;

constexpr int ppu_max_margin = 272;          // widest widescreen margin, each side
constexpr int ppu_line_buffer_size = 800;    // x = -272 .. 527
constexpr int ppu_line_buffer_origin = 272;  // buffer index of screen x = 0
constexpr int ppu_visible_lines = 224;
constexpr uint16_t ppu_backdrop_key = 0x0500;  // source 5 (backdrop), CGRAM index 0
constexpr uint32_t ppu_vram_words = 32768;
constexpr uint32_t ppu_cgram_words = 256;
constexpr uint32_t ppu_oam_low_words = 256;
constexpr uint32_t ppu_oam_high_bytes = 32;

// Output flags of ppu_set_output.
constexpr uint32_t ppu_output_span_renderer = 1u << 0;
constexpr uint32_t ppu_output_no_sprite_limits = 1u << 3;

// The decoded image of $2100-$2133. Saved verbatim (state chunk, raster log
// start snapshot), so its layout is a stored format.
struct ppu_regs {
    uint8_t inidisp;   // $2100: bit 7 forced blank, bits 0-3 brightness
    uint8_t obsel;     // $2101
    uint8_t oamaddl;   // $2102
    uint8_t oamaddh;   // $2103: bit 7 priority rotation
    uint8_t bgmode;    // $2105
    uint8_t mosaic;    // $2106
    uint8_t bgsc[4];   // $2107-$210A
    uint16_t bgnba;    // $210B low byte, $210C high byte; layer n at bits 4n
    uint8_t m7sel;     // $211A
    uint8_t setini;    // $2133
    uint16_t hofs[4];  // BG1HOFS-BG4HOFS, 10 bits
    uint16_t vofs[4];  // BG1VOFS-BG4VOFS, 10 bits
    int16_t m7a, m7b, m7c, m7d;
    uint16_t m7x, m7y;        // 13 bits
    uint16_t m7hofs, m7vofs;  // Mode 7 offsets from $210D/$210E, 13 bits
    uint16_t fixed_colour;    // BGR555
    uint32_t window_select;   // W12SEL bits 0-7, W34SEL 8-15, WOBJSEL 16-23
    uint8_t wh[4];            // WH0-WH3
    uint16_t window_logic;    // WBGLOG low byte, WOBJLOG high byte
    uint8_t tm, ts;
    uint8_t tmw, tsw;
    uint8_t cgadsub;  // $2131
    uint8_t cgwsel;   // $2130
};
static_assert(sizeof(ppu_regs) == 64);
static_assert(offsetof(ppu_regs, bgsc) == 6);
static_assert(offsetof(ppu_regs, bgnba) == 10);
static_assert(offsetof(ppu_regs, m7sel) == 12);
static_assert(offsetof(ppu_regs, hofs) == 14);
static_assert(offsetof(ppu_regs, vofs) == 22);
static_assert(offsetof(ppu_regs, m7a) == 30);
static_assert(offsetof(ppu_regs, m7x) == 38);
static_assert(offsetof(ppu_regs, m7hofs) == 42);
static_assert(offsetof(ppu_regs, fixed_colour) == 46);
static_assert(offsetof(ppu_regs, window_select) == 48);
static_assert(offsetof(ppu_regs, wh) == 52);
static_assert(offsetof(ppu_regs, window_logic) == 56);
static_assert(offsetof(ppu_regs, tm) == 58);
static_assert(offsetof(ppu_regs, tmw) == 60);
static_assert(offsetof(ppu_regs, cgadsub) == 62);
static_assert(offsetof(ppu_regs, cgwsel) == 63);

// Per-sprite motion tracking for the widescreen edge rule; carried by the
// run-ahead and rewind snapshots.
struct ppu_sprite_tracking {
    uint8_t enable;      // 1 after create and reset
    int16_t line;        // line last set up, -1 none
    int16_t last_x[128];
    uint32_t identity[128];  // size bit << 24 | OAM word 2n + 1 << 8 | Y
    uint8_t seen[16];        // one bit per sprite
    uint8_t motion[128];
};

// Which sprites cover each row (bit n of covers[row]: sprite n's Y range
// holds the row), built from a copy of the OAM and the sizes and interlace it
// depends on; rebuilt only when one of those differs, so that a line's
// sprite search skips the 128 Y tests. Not part of the state.
struct ppu_sprite_rows {
    uint8_t built;  // 0 after create and reset: build before use
    uint8_t sizes;  // OBSEL bits 5-7
    uint8_t interlace;
    uint16_t oam[ppu_oam_low_words];
    uint8_t oam_high[ppu_oam_high_bytes];
    uint64_t covers[256][2];
};

// Widescreen rules (ws_rules.h sets them). Nothing in the program does: every
// layer uses the full margins on every line.
struct ppu_ws_rules {
    uint8_t active;           // any rule set: the capture keeps native pixels only
    uint8_t obj_edge_clip;    // sprite edge rule enable
    uint8_t obj_wrap_negative;
    uint8_t obj_edge_switch;  // OSTREL_WS_OBJ_EDGE_CLIP: 0 not read yet, 1 off, 2 on
    uint32_t obj_edge_exempt[4];    // 128-bit masks
    uint32_t obj_wrap_sprites[4];
    uint8_t layer_margin_off;            // layers (bits 0-4) with a range of lines without margins
    uint16_t layer_margin_off_first[5];  // the range, per layer
    uint16_t layer_margin_off_last[5];
};

// Optional per-layer side output (side_output.h; nothing configures one).
struct ppu_side_output {
    uint32_t* pixels;
    uint32_t stride;  // bytes
    int16_t x, y, width, height;
};

// Optional supersampled Mode 7 output (ppu_set_mode7_hires_output; nothing binds it).
struct ppu_hires_output {
    uint32_t* pixels;
    uint32_t stride;  // bytes
    uint32_t width;
    uint32_t lines;
    uint32_t scale;
};

// An extra object (extra_objects.h): a picture of width x height pixel words
// placed among the sprites. Each word holds a CGRAM index in bits 0-7 (0
// transparent) and a sprite priority 0-3 in bits 12-13.
struct ppu_extra_object {
    int16_t x;    // screen x of the left column
    int16_t row;  // output row (line - 1) of the top row
    uint16_t width, height;
    const uint16_t* pixels;  // row by row
};

using ppu_pixel_filter_fn = uint32_t (*)(void* user, int x, int line, uint32_t pixel);

struct ppu {
    ppu_regs regs;

    // Ports and latches, not part of the state chunk.
    uint16_t vram_addr;        // word address as written
    uint8_t vram_inc_on_high;  // VMAIN bit 7: advance after $2119/$213A
    uint8_t vram_remap;        // VMAIN bits 2-3
    uint8_t vram_inc;          // 1, 32 or 128
    uint16_t vram_prefetch;
    uint8_t cgram_addr;
    uint8_t cgram_phase;
    uint8_t cgram_latch;
    uint8_t oam_addr;   // word address 0-255
    uint8_t oam_table;  // 0 low table, 1 high table
    uint8_t oam_phase;
    uint8_t oam_latch;
    uint8_t time_over;
    uint8_t range_over;
    uint8_t bg_scroll_prev;     // previous byte of the scroll pairs
    uint8_t bg_hscroll_latch;   // low bits latch of the horizontal scrolls
    uint8_t mosaic_start_line;  // 1 at frame start, 0 after a MOSAIC write
    uint8_t m7_latch;           // previous byte of the Mode 7 pairs
    uint8_t field;              // STAT78 bit 7
    uint8_t overscan_latch;
    uint8_t interlace_latch;
    uint16_t hcount_latched;
    uint16_t vcount_latched;
    uint8_t hread_phase;
    uint8_t vread_phase;
    uint8_t counter_latched;
    uint16_t margin_left;
    uint16_t margin_right;
    uint16_t margin_width;  // configured margin; the output row is 256 + 2 x this wide

    ppu_ws_rules ws_rules;
    ppu_sprite_tracking sprites;
    ppu_sprite_rows sprite_rows;

    // Line buffers of pixel keys, index = x + ppu_line_buffer_origin.
    uint16_t main_buf[ppu_line_buffer_size];
    uint16_t sub_buf[ppu_line_buffer_size];
    uint16_t obj_buf[ppu_line_buffer_size];
    uint8_t line_has_sprites;
    // Margin + 1 of the last clear of obj_buf when nothing was drawn into it
    // since (0: unknown), so that lines without sprites skip the clear.
    uint16_t obj_buf_clean;
    uint8_t mosaic_size_built;  // size + 1 the table holds, 0 forces a rebuild
    uint8_t mosaic_table[256];

    // Extra objects (nothing fills the list).
    const ppu_extra_object* extra_objects;
    uint32_t extra_object_count;

    uint16_t side_buf[5][ppu_line_buffer_size];
    ppu_colour_tables colours;
    ppu_palette_out palette_out;  // not part of the state

    // Output binding: 32-bit pixels, row stride in bytes.
    uint32_t* out_pixels;
    uint32_t out_stride;
    uint32_t out_flags;

    ppu_side_output side_outputs[5];
    ppu_hires_output hires_output;
    // Debug BG planes (debug_bg_plane.h; nothing sets them): layer 1-4, 0 off.
    uint8_t debug_bg_layer;
    uint8_t* debug_bg_planes;

    ppu_capture* capture;              // attached capture object or null
    ppu_capture_set* direct_capture;   // filled by the line render when set (nothing sets it)

    uint16_t* alt_vram;  // read instead of vram when set (nothing sets it)
    ppu_pixel_filter_fn pixel_filter;
    void* pixel_filter_user;

    uint32_t vram_changes;  // +1 per VRAM byte written through the ports
    uint32_t oam_changes;   // +1 per OAM word pair or high-table byte
    uint16_t cgram[ppu_cgram_words];
    uint16_t oam[ppu_oam_low_words];
    uint8_t oam_high[ppu_oam_high_bytes];
    uint16_t vram[ppu_vram_words];
};
static_assert(offsetof(ppu, regs) == 0);

// Kept beside a machine snapshot by run-ahead and rewind (920 bytes).
struct ppu_state_snapshot {
    uint8_t oam_addr;
    uint8_t oam_table;
    uint8_t oam_phase;
    uint8_t oam_latch;
    int16_t sprite_line;
    uint16_t sprite_x[128];
    uint8_t unused[2];
    uint32_t sprite_identity[128];
    uint8_t sprite_seen[16];
    uint8_t sprite_motion[128];
};
static_assert(sizeof(ppu_state_snapshot) == 920);
static_assert(offsetof(ppu_state_snapshot, sprite_line) == 4);
static_assert(offsetof(ppu_state_snapshot, sprite_x) == 6);
static_assert(offsetof(ppu_state_snapshot, sprite_identity) == 264);
static_assert(offsetof(ppu_state_snapshot, sprite_seen) == 776);
static_assert(offsetof(ppu_state_snapshot, sprite_motion) == 792);

// The system's picture unit.
extern ppu* snes_ppu;

// Core (ppu_state.cpp, ppu_ports.cpp, ppu_serialize.cpp).
void ppu_latch_overscan(ppu* p);
void ppu_vblank_reload(ppu* p);
// The "PPU0" chunk in either direction. A chunk whose tag or length is wrong
// is refused: the PPU is left as it was and the stream is failed.
bool ppu_serialize(ppu* p, state_stream* s);
void ppu_get_state(const ppu* p, ppu_state_snapshot* out);
void ppu_set_state(ppu* p, const ppu_state_snapshot* in);
// The VRAM the renderers read: the alternate VRAM when one is set.
inline const uint16_t* ppu_vram_view(const ppu* p) { return p->alt_vram != nullptr ? p->alt_vram : p->vram; }

// Line setup (ppu_draw.cpp): line 0 is the frame-start step; lines 1-224
// are rendered into output row line - 1.
void ppu_line_setup(ppu* p, int line, bool render, bool capture);
void ppu_run_line(ppu* p, int line);

// Provided by the renderer.
// Renders line 1-224: sprites, then (render set) the chosen renderer, then
// (capture set) the per-line capture.
void ppu_render_line(ppu* p, int line, bool render, bool capture);
// While set on the calling thread, the line render of that thread does not
// run the per-line capture (a thread drawing frames nobody shows, for
// instance). Nothing in the program sets it.
void ppu_set_thread_capture_suppressed(bool suppressed);
// Rebuilds the mosaic table when the MOSAIC size changed; sets the mosaic
// start line to 1.
void ppu_mosaic_table_update(ppu* p);
// Once per frame, at the first line set up: updates the sprite motion tracking.
void ppu_track_sprites(ppu* p);
void ppu_reset_sprite_tracking(ppu* p);
void ppu_set_output(ppu* p, uint32_t* pixels, uint32_t stride_bytes, uint32_t flags);
void ppu_set_widescreen(ppu* p, uint16_t margin);
extern uint8_t ppu_layer_mask;
