// Widescreen margin fill: shadow of map writes and the margin entry choice.
#include "ppu/widescreen/margin_fill.h"

#include <initializer_list>

#include "runtime/system/frame_counter.h"

ws_margin_layer ws_margin_layers[2];
ws_margin_counters ws_margin_stats[2];

namespace {

int tile_shift(const ws_margin_layer& l) { return l.tile_shift != 0 ? l.tile_shift : 3; }

bool bit_of(const uint8_t* bits, uint32_t i) { return (bits[i >> 3] >> (i & 7)) & 1; }
void set_bit(uint8_t* bits, uint32_t i, bool on) {
    if (on)
        bits[i >> 3] = uint8_t(bits[i >> 3] | 1 << (i & 7));
    else
        bits[i >> 3] = uint8_t(bits[i >> 3] & ~(1 << (i & 7)));
}

// Puts a map write in its shadow cell near the origin. The column comes from the origin's 32-tile
// block, which on a wide map moves one block along scroll_direction when its parity differs from
// the written half. The row is the first at or after the origin's row with the same low five bits.
// Writes outside the shadow are dropped. A stored cell is marked written and not stale, and is
// stamped with the frame.
void shadow_store(ws_margin_layer& l, int d, uint16_t word) {
    const int shift = tile_shift(l);
    const int half = (l.wide_map && (d & 0x400)) ? 1 : 0;
    int64_t block = int64_t(l.origin_x >> (shift + 5));
    if (l.wide_map && int(block & 1) != half) block += l.scroll_direction < 0 ? -1 : 1;
    const int64_t column = block * 32 + (d & 31);
    const uint32_t first_row = l.origin_y >> shift;
    const uint32_t target = uint32_t(d >> 5) & 31;
    // Example: origin row 40 and map row 3 give 40 + ((3 - 40) & 31) = 40 + 27 = 67.
    const uint32_t row = first_row + ((target - first_row) & 31);
    if (column < 0 || column >= int64_t(ws_margin_shadow_columns) || row >= ws_margin_shadow_rows) return;
    const uint32_t i = row * ws_margin_shadow_columns + uint32_t(column);
    l.shadow[i] = word;
    if (l.written != nullptr) set_bit(l.written, i, true);
    if (l.stale != nullptr) set_bit(l.stale, i, false);
    if (l.stamp_enable && l.stamps != nullptr) l.stamps[i] = uint8_t(frame_counter);
}

// Word address of column c (0-63 on a wide map) of row r in the map block
// that holds offset d.
uint16_t map_word(const ws_margin_layer& l, int d, int row, int column) {
    // A block is 1024 words, or 2048 on a wide map, whose right 32 columns are the second 1024.
    const int block = l.wide_map ? (d & ~0x7FF) : (d & ~0x3FF);
    return uint16_t(l.tilemap_base + block + (column >= 32 ? 0x400 : 0) + row * 32 + (column & 31));
}

// Smallest period (4, 8, 16 tiles) of the 32 columns from the scroll column.
uint8_t row_period(const ws_margin_layer& l, int d, int row, int scroll_column) {
    // A period counts only if all 32 columns from the scroll column equal the column one period
    // on, wrapping at the map width; the shortest match wins.
    const int columns = l.wide_map ? 64 : 32;
    for (int period : {4, 8, 16}) {
        bool repeats = true;
        for (int i = 0; i < 32 && repeats; i++) {
            const int a = (scroll_column + i) % columns;
            const int b = (scroll_column + i + period) % columns;
            repeats = l.vram[map_word(l, d, row, a) & 0x7FFF] == l.vram[map_word(l, d, row, b) & 0x7FFF];
        }
        if (repeats) return uint8_t(period);
    }
    return 0;
}

// Offsets 4096 words or more past the map base get no repetition. Each map row's period is cached
// and recomputed only when the scroll column changes.
bool periodic_entry(ws_margin_layer& l, int hscroll, uint16_t map_address, uint16_t* entry) {
    const int d = int(uint16_t(map_address - l.tilemap_base));
    if (d >= 4096) return false;
    const int shift = tile_shift(l);
    const int columns = l.wide_map ? 64 : 32;
    const int row = (d >> 5) & 31;
    const int column = (d & 31) | ((l.wide_map && (d & 0x400)) ? 32 : 0);
    const int scroll_column = (hscroll >> shift) & (columns - 1);
    ws_margin_row_cache& cache = l.rows[row];
    if (!cache.valid || cache.scroll_column != scroll_column) {
        cache.valid = 1;
        cache.scroll_column = uint8_t(scroll_column);
        cache.period = row_period(l, d, row, scroll_column);
    }
    const int offset = (column - scroll_column + columns) % columns;
    // Offsets under 32 are the checked run itself. So only a column 32 or more right of the scroll
    // column is replaced, which is possible only on a 64-column map. It takes the column offset %
    // period into the run: period 8 and offset 37 give scroll column + 5.
    if (cache.period == 0 || offset < 32) return false;
    *entry = l.vram[map_word(l, d, row, (scroll_column + offset % cache.period) % columns) & 0x7FFF];
    return true;
}

}  // namespace

// A fill tile alone does not make a layer active; it needs a shadow or periodic detection.
bool ws_margin_active(int layer) {
    if (layer != 0 && layer != 1) return false;
    const ws_margin_layer& l = ws_margin_layers[layer];
    return l.enable && (l.periodic || l.shadow != nullptr);
}

void ws_margin_shadow_write(uint16_t word_address, uint16_t word) {
    for (ws_margin_layer& l : ws_margin_layers) {
        if (!l.enable || l.shadow == nullptr) continue;
        const int d = int(uint16_t(word_address - l.tilemap_base));
        // d wraps in 16 bits, so addresses below the base come out large and are skipped like
        // those past the map's end.
        if (d >= (l.wide_map ? 2048 : 1024)) continue;
        shadow_store(l, d, word);
    }
}

uint16_t ws_margin_tile(int layer, int x, int y, int hscroll, uint16_t map_address, uint16_t entry) {
    if (layer != 0 && layer != 1) return entry;
    ws_margin_layer& l = ws_margin_layers[layer];
    const int shift = tile_shift(l);
    // Only tiles reaching into a margin change: x below 0, or a tile ending past 256. The sources
    // are tried in order: shadow, periodic row, fill tile, then the map's own entry.
    if (!l.enable || !(x < 0 || x + (1 << shift) > 256)) return entry;
    ws_margin_side_counters& count = x < 0 ? ws_margin_stats[layer].left : ws_margin_stats[layer].right;
    if (l.shadow != nullptr && x + int64_t(l.origin_x) >= 0) {
        // With the reference vscroll, rows count from that scroll's offset within a tile. For the
        // column, 8-pixel tiles, origin_x 1000 and x -8 give column 124.
        const int64_t top = l.use_reference_vscroll ? (l.reference_vscroll & ((1 << shift) - 1)) : l.origin_y;
        const int64_t row = (top + ((y - l.reference_vscroll) & 1023)) >> shift;
        const int64_t column = (x + int64_t(l.origin_x)) >> shift;
        if (column < ws_margin_shadow_columns && row < ws_margin_shadow_rows) {
            const uint32_t i = uint32_t(row) * ws_margin_shadow_columns + uint32_t(column);
            if (l.written != nullptr && bit_of(l.written, i)) {
                count.shadow_hits += 1;
                return l.shadow[i];
            }
        }
        // Out-of-range cells count as misses, like unwritten ones.
        count.shadow_misses += 1;
    }
    uint16_t repeated;
    if (l.periodic && l.vram != nullptr && periodic_entry(l, hscroll, map_address, &repeated)) {
        count.periodic_repeats += 1;
        return repeated;
    }
    if (l.fill_tile != 0) {
        count.fill_tiles += 1;
        // fill_tile holds the entry plus one, so 0 means none.
        return uint16_t(l.fill_tile - 1);
    }
    count.defaults += 1;
    return entry;
}

int32_t ws_margin_x_offset(int layer) { return (layer == 0 || layer == 1) ? ws_margin_layers[layer].x_offset : 0; }

uint32_t ws_margin_origin_x(int layer) { return (layer == 0 || layer == 1) ? ws_margin_layers[layer].origin_x : 0; }

int32_t ws_margin_origin_y(int layer) {
    if (layer != 0 && layer != 1) return 0;
    const ws_margin_layer& l = ws_margin_layers[layer];
    // The y the shadow is addressed from: the reference vscroll when enabled, otherwise the shadow
    // origin.
    return l.use_reference_vscroll ? l.reference_vscroll : int32_t(l.origin_y);
}
