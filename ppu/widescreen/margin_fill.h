// Widescreen margin fill: better tilemap entries for the margin positions of
// BG1 and BG2, from a world-sized shadow of every map write, a repetition of a
// periodic row, or a fill tile. Driven by ws_margin_layers, which nothing in
// the program configures: the layers stay off and the map's own entries show.
#pragma once
#include <cstdint>

constexpr uint32_t ws_margin_shadow_columns = 4096;
constexpr uint32_t ws_margin_shadow_rows = 512;

struct ws_margin_row_cache {
    uint8_t valid;
    uint8_t scroll_column;
    uint8_t period;  // 4, 8 or 16 tiles; 0 none
};

struct ws_margin_layer {
    uint8_t enable;
    uint8_t wide_map;  // 64 tiles wide
    uint8_t periodic;  // periodic row detection
    int32_t scroll_direction;  // sign picks the neighbouring 32-tile block
    uint8_t tile_shift;        // 0 means 3 (8-pixel tiles)
    uint32_t origin_x;         // shadow origin, pixels
    uint32_t origin_y;
    int32_t x_offset;           // the layer's x pixel offset
    int32_t reference_vscroll;
    uint8_t use_reference_vscroll;
    uint16_t tilemap_base;  // VRAM word address of the map
    uint16_t* shadow;       // columns x rows entries
    uint8_t* written;       // one bit per entry
    uint8_t* stale;         // one bit per entry
    int32_t stamp_enable;
    uint8_t* stamps;        // low byte of frame_counter per entry
    int32_t fill_tile;      // entry + 1, 0 none
    const uint16_t* vram;   // for the periodic detection
    ws_margin_row_cache rows[32];
};

struct ws_margin_side_counters {
    uint32_t shadow_hits;
    uint32_t shadow_misses;
    uint32_t periodic_repeats;
    uint32_t fill_tiles;
    uint32_t defaults;
};

struct ws_margin_counters {
    ws_margin_side_counters left;
    ws_margin_side_counters right;
};

extern ws_margin_layer ws_margin_layers[2];
extern ws_margin_counters ws_margin_stats[2];

bool ws_margin_active(int layer);
void ws_margin_shadow_write(uint16_t word_address, uint16_t word);
// The entry to draw at screen x of a tile of the layer (y: the layer's y,
// hscroll: its horizontal scroll, map_address: the entry's word address).
uint16_t ws_margin_tile(int layer, int x, int y, int hscroll, uint16_t map_address, uint16_t entry);
int32_t ws_margin_x_offset(int layer);
uint32_t ws_margin_origin_x(int layer);
int32_t ws_margin_origin_y(int layer);
