// Per-scanline Mode 7 capture: for every line of a frame that uses Mode 7,
// the finished native pixels, the Mode 7 parameters, sprite keys and colours,
// window coverage, colour-math settings, CGRAM and a deduplicated VRAM
// snapshot, for the host's high-resolution redraw.
#pragma once
#include <cstddef>
#include <cstdint>

struct ppu;

constexpr uint32_t ppu_capture_max_lines = 240;      // lines a capture object records
constexpr uint32_t ppu_capture_set_max_lines = 512;
constexpr uint32_t ppu_capture_max_width = 1024;
constexpr uint32_t ppu_capture_max_snapshots = 512;
constexpr uint32_t ppu_capture_max_extras = 16;
constexpr uint32_t ppu_capture_extra_bytes = 524304;

// Line states.
constexpr uint8_t ppu_capture_empty = 0;
constexpr uint8_t ppu_capture_native = 1;   // pixels only
constexpr uint8_t ppu_capture_mode7 = 2;    // pixels and Mode 7 parameters
constexpr uint8_t ppu_capture_mode7_hd = 3; // pixels and double-precision parameters

// Window coverage bits of a captured pixel.
constexpr uint8_t ppu_cover_bg1_main = 1 << 0;
constexpr uint8_t ppu_cover_bg1_sub = 1 << 1;
constexpr uint8_t ppu_cover_obj_main = 1 << 2;
constexpr uint8_t ppu_cover_obj_sub = 1 << 3;
constexpr uint8_t ppu_cover_colour_window = 1 << 4;

struct ppu_capture_line {
    uint32_t pixels[2048];  // the first `width` are the line's output pixels
    uint16_t obj_keys[1024];
    uint16_t obj_colours[1024];  // BGR555, CGRAM[key & 255]
    uint16_t cgram[256];
    uint8_t coverage[1024];
    uint8_t reserved[1024];
    int32_t m7[6];  // start X, start Y, X and Y step per pixel, X and Y step per line; x 256
    int16_t first_x;  // screen x of the first captured pixel
    int16_t left;     // -left margin
    int16_t right;    // 256 + right margin
    int16_t vram_snapshot;
    uint16_t fixed_colour;
    uint8_t state;
    uint8_t m7sel;
    uint8_t brightness;
    uint8_t cgwsel;
    uint8_t cgadsub;
    // Tail, left zero by the picture unit's own capture.
    double hd[8];  // state 3: start X/Y, per-pixel steps, per-line steps, per-line step changes
    int32_t extra_x, extra_y;
    uint16_t extra_tilemap;  // 1-based index into the set's extra tilemaps, 0 none
};
static_assert(sizeof(ppu_capture_line) == 14968);
static_assert(offsetof(ppu_capture_line, m7) == 14848);
static_assert(offsetof(ppu_capture_line, state) == 14882);
static_assert(offsetof(ppu_capture_line, hd) == 14888);

struct ppu_vram_snapshot {
    uint64_t hash;  // FNV-1a 64 over the 32,768 words
    uint8_t vram[65536];
};
static_assert(sizeof(ppu_vram_snapshot) == 65544);

struct ppu_capture_set {
    uint32_t width;
    uint32_t line_count;
    uint32_t snapshot_count;
    uint8_t complete;
    uint8_t failed;
    ppu_capture_line* lines;
    ppu_vram_snapshot* snapshots[ppu_capture_max_snapshots];
    uint32_t extra_count;
    void* extras[ppu_capture_max_extras];
    const uint16_t* last_vram;  // VRAM the last snapshot was taken from
    uint32_t last_vram_changes;
    uint32_t last_snapshot;
};
static_assert(sizeof(ppu_capture_set) == 4272);

struct ppu_capture {
    ppu* owner;
    ppu_capture_set* pending;
    ppu_capture_set* completed;
    uint32_t line_count;  // 1-240
    uint32_t width;       // of the frame being recorded
    uint32_t last_line;
    uint8_t failed;
};

struct ppu_capture_export {
    uint32_t width;
    uint32_t line_count;
    uint32_t snapshot_count;
    uint32_t zero;
    ppu_capture_line* lines;
    ppu_vram_snapshot** snapshots;
    uint64_t total_bytes;
    uint64_t extra_count;
    void** extras;
};

ppu_capture* ppu_capture_create();
// Null PPU detaches. False for a line count outside 1-240 or a PPU that
// holds another capture object.
bool ppu_capture_attach(ppu_capture* c, ppu* p, uint32_t line_count);
void ppu_capture_free(ppu_capture* c);
void ppu_capture_reset(ppu_capture* c);
ppu_capture_set* ppu_capture_completed(const ppu_capture* c);
bool ppu_capture_describe(const ppu_capture_set* set, ppu_capture_export* out);
// Called by the line render after each rendered line.
void ppu_capture_frame_line(ppu_capture* c, ppu* p, int line);

ppu_capture_set* ppu_capture_set_create(uint32_t width, uint32_t lines);
void ppu_capture_set_free(ppu_capture_set* set);
bool ppu_capture_set_complete(ppu_capture_set* set);
bool ppu_capture_set_put_line(ppu_capture_set* set, uint32_t index, const ppu_capture_line* record);
// Index of a snapshot equal to vram, added when new; -1 when the set cannot take it.
int ppu_capture_intern_vram(ppu_capture_set* set, const uint16_t* vram);
// Records output row line - 1 from column; native_only keeps it at state 1.
bool ppu_capture_record_line(ppu_capture_set* set, uint32_t index, const ppu* p, int line, uint32_t column,
                             bool native_only);
