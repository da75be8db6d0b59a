/*
 * Turns OAM into sprite keys in the sprite line buffer for each line and merges that buffer into
 * the screen buffers. ppu_eval_sprites refreshes a per-row coverage table cached against a copy of
 * OAM, lists up to 32 covering sprites from the start index, then draws up to 34 eight-pixel
 * slivers from the last listed sprite to the first, so earlier sprites end up on top.
 * ppu_draw_sprite_layer copies or max-merges obj_buf into a screen buffer within the OBJ window
 * spans. ppu_track_sprites keeps per-sprite motion counters that the widescreen edge rule reads.
 */
#include "ppu/render/sprites.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ppu/render/extra_objects.h"
#include "ppu/render/render.h"
#include "ppu/render/tile_row.h"
#include "ppu/widescreen/ws_rules.h"

namespace {

// Sizes 6 and 7 have rectangular small sprites (16 x 32), and size 6 large
// sprites of 32 x 64.
constexpr ppu_sprite_sizes size_table[8] = {
    {{8, 8}, {16, 16}},   {{8, 8}, {32, 32}},   {{8, 8}, {64, 64}},   {{16, 16}, {32, 32}},
    {{16, 16}, {64, 64}}, {{32, 32}, {64, 64}}, {{16, 32}, {32, 64}}, {{16, 32}, {32, 32}},
};

struct sprite_attrs {
    int x;
    int y;
    int width;
    int height;
    uint16_t word1;  // tile, name select, palette, priority, flips
    bool large;
};

// OAM holds two words per sprite (X low byte and Y in the first) plus two high bits per sprite: X
// bit 8 and the size. With no right margin X 300 becomes -212; with a right margin of 64 it stays
// 300 unless the wrap rule names the sprite.
sprite_attrs sprite_at(const ppu* p, int n, const ppu_sprite_sizes sizes) {
    sprite_attrs s;
    const uint16_t word0 = p->oam[n * 2];
    const uint8_t high = p->oam_high[n >> 2] >> ((n & 3) * 2);
    s.word1 = p->oam[n * 2 + 1];
    s.y = word0 >> 8;
    s.large = (high >> 1) & 1;
    const ppu_sprite_dims dims = s.large ? sizes.large : sizes.small;
    s.width = dims.width;
    s.height = dims.height;
    const int x9 = (word0 & 0xFF) | (high & 1) << 8;
    // With a right margin, sprites past the screen's right edge stay there
    // instead of wrapping to the left, unless the wrap rule names them.
    const bool wraps = p->ws_rules.obj_wrap_negative && x9 >= 256 && ppu_ws_sprite_in(p->ws_rules.obj_wrap_sprites, n);
    s.x = x9 < 256 + p->margin_right && !wraps ? x9 : x9 - 512;
    return s;
}

// The widescreen edge rule holds for sprite n: on, not exempt, not moving.
bool edge_rule_applies(const ppu* p, int n) {
    const ppu_ws_rules& ws = p->ws_rules;
    return ws.obj_edge_clip && !ppu_ws_sprite_in(ws.obj_edge_exempt, n) && p->sprites.motion[n] == 0;
}

// Priorities 0-3 give 0x2000, 0x6000, 0xA000 and 0xE000, between which the BG key bases fall; the
// low byte is the CGRAM index. Example: priority 2, palette 5, colour 3 gives 0xA000 + 0x400 + 211
// = 0xA4D3.
uint16_t sprite_key(uint16_t word1, int colour) {
    const int palette = (word1 >> 9) & 7;
    const int priority = (word1 >> 12) & 3;
    const int source = palette >= 4 ? 4 : 6;
    return static_cast<uint16_t>(priority * 0x4000 + 0x2000 + (source << 8) + 128 + palette * 16 + colour);
}

}  // namespace

ppu_sprite_sizes ppu_sprite_size_pair(uint8_t obsel) { return size_table[obsel >> 5]; }

// Name select adds (OBSEL bits 3-4 plus 1) * 4096 words to the base, and each tile is 16 words.
// Example: tile 0x1F, r = 9, e = 8 gives row 0x20 and column 0, so tile 0x20, row word 1.
uint16_t ppu_sprite_row_address(uint8_t obsel, int tile, int name_select, int r, int e) {
    uint16_t name_base = static_cast<uint16_t>((obsel & 7) * 8192);
    if (name_select) name_base = static_cast<uint16_t>(name_base + (((obsel >> 3) & 3) + 1) * 4096);
    // The row steps through the 16-tile rows of the 256-tile table and wraps
    // inside it; the column wraps inside its row.
    const int row_tile = ((tile & 0xF0) + 16 * (r >> 3)) & 0xF0;
    const int column = (tile + e / 8) & 15;
    return static_cast<uint16_t>((name_base + (row_tile | column) * 16 + (r & 7)) & 0x7FFF);
}

namespace {

// Most sprites miss a row, and the OAM seldom changes within a frame: the
// rows each sprite's Y range covers are set out once per OAM content, sizes
// and interlace, instead of testing all 128 sprites on every line.
void update_sprite_rows(ppu* p, const ppu_sprite_sizes sizes, bool interlace) {
    ppu_sprite_rows& t = p->sprite_rows;
    const uint8_t size_bits = p->regs.obsel >> 5;
    if (t.built && t.sizes == size_bits && t.interlace == interlace &&
        std::memcmp(t.oam, p->oam, sizeof t.oam) == 0 && std::memcmp(t.oam_high, p->oam_high, sizeof t.oam_high) == 0)
        return;
    t.built = 1;
    t.sizes = size_bits;
    t.interlace = interlace;
    std::memcpy(t.oam, p->oam, sizeof t.oam);
    std::memcpy(t.oam_high, p->oam_high, sizeof t.oam_high);
    std::memset(t.covers, 0, sizeof t.covers);
    const int heights[2] = {interlace ? sizes.small.height / 2 : sizes.small.height,
                            interlace ? sizes.large.height / 2 : sizes.large.height};
    for (int n = 0; n < 128; n++) {
        const int y = p->oam[n * 2] >> 8;
        const int height = heights[(p->oam_high[n >> 2] >> ((n & 3) * 2 + 1)) & 1];
        const uint64_t bit = uint64_t(1) << (n & 63);
        // Rows wrap mod 256: Y 250 with height 16 covers rows 250-255 and 0-9.
        for (int d = 0; d < height; d++) t.covers[(y + d) & 255][n >> 6] |= bit;
    }
}

// The OAM sprites of the row with the console's limits.
bool eval_oam_sprites(ppu* p, int row) {
    const ppu_sprite_sizes sizes = ppu_sprite_size_pair(p->regs.obsel);
    const bool limits = !(p->out_flags & ppu_output_no_sprite_limits);
    const bool interlace = p->regs.setini & 2;
    update_sprite_rows(p, sizes, interlace);
    const int left = p->margin_left, right = p->margin_right;
    // Evaluation starts at the sprite OAMADDL selects when OAMADDH bit 7 is set, else at sprite 0,
    // and wraps through all 128.
    const int first = (p->regs.oamaddh & 0x80) ? (p->regs.oamaddl >> 1) & 127 : 0;

    uint64_t covers[2] = {p->sprite_rows.covers[row & 255][0], p->sprite_rows.covers[row & 255][1]};
    uint8_t list[128];
    int count = 0;
    for (int i = 0; i < 128 && (covers[0] | covers[1]) != 0; i++) {
        const int n = (first + i) & 127;
        const uint64_t bit = uint64_t(1) << (n & 63);
        if (!(covers[n >> 6] & bit)) continue;
        covers[n >> 6] &= ~bit;  // the loop ends after the last covering sprite
        const sprite_attrs s = sprite_at(p, n, sizes);
        // Sprites wholly left of the left margin are dropped before the 32-sprite count, so they
        // never set range_over.
        if (s.x + s.width <= -left) continue;
        if (edge_rule_applies(p, n) && s.x + s.width <= 0) continue;
        if (count == 32 && limits) {
            p->range_over = 1;
            break;
        }
        list[count++] = static_cast<uint8_t>(n);
    }

    const uint16_t* vram = ppu_vram_view(p);
    int slivers = 0;
    bool visible = false;
    // Drawn from the last listed sprite to the first; each pixel overwrites, so the earlier-listed
    // sprite shows on top.
    for (int j = count - 1; j >= 0; j--) {
        const sprite_attrs s = sprite_at(p, list[j], sizes);
        const bool hflip = s.word1 & 0x4000;
        int r = (row - s.y) & 255;
        // Interlace reads two sprite rows per line by field: offset 3 gives row 7 in an even field
        // and 6 in an odd one.
        if (interlace) r = 2 * r + (1 - (p->field & 1));
        r = ppu_sprite_flipped_row(r, s.width, s.word1 & 0x8000);
        const bool edge_rule = edge_rule_applies(p, list[j]);
        for (int c = 0; c < s.width; c += 8) {
            const int sx = s.x + c;
            if (sx <= -left - 8 || sx >= 256 + right) continue;
            // The 35th sliver with limits on sets time_over and stops, so the slivers dropped are
            // those of the earliest-listed sprites.
            if (++slivers > 34 && limits) {
                p->time_over = 1;
                return visible;
            }
            visible = true;
            // Pixels left of x = 0 are kept unless the edge rule clips them.
            const int first_pos = edge_rule && ppu_ws_obj_edge_clips(p) ? 0 : -ppu_max_margin;
            // Under horizontal flip the column is mirrored: width 32 and c = 0 read e = 24.
            const int e = hflip ? s.width - 8 - c : c;
            const uint16_t address = ppu_sprite_row_address(p->regs.obsel, s.word1 & 0xFF, (s.word1 >> 8) & 1, r, e);
            uint64_t pixels = ppu_tile_row_word(vram, address, 4);
            if (hflip) pixels = __builtin_bswap64(pixels);  // the byte order is the pixel order
            const uint16_t key_base = sprite_key(s.word1, 0);
            const int k_from = std::max(0, first_pos - sx), k_to = std::min(8, 256 + ppu_max_margin - sx);
            for (int k = k_from; k < k_to; k++) {
                const uint8_t colour = uint8_t(pixels >> (8 * k));
                if (colour) p->obj_buf[sx + k + ppu_line_buffer_origin] = static_cast<uint16_t>(key_base + colour);
            }
        }
    }
    return visible;
}

}  // namespace

// ppu_draw_extra_objects is the left operand of ||, so it runs on every call with extra objects,
// whatever the OAM result.
bool ppu_eval_sprites(ppu* p, int row) {
    const bool visible = eval_oam_sprites(p, row);
    return p->extra_object_count != 0 ? ppu_draw_extra_objects(p, row) || visible : visible;
}

void ppu_draw_sprite_layer(ppu* p, int line, int screen, bool copy) {
    if (!(ppu_screen_layers(p, screen) & ppu_layer_obj_bit)) return;
    uint16_t* buffer = ppu_screen_buffer(p, screen);
    ppu_for_visible_spans(p, ppu_window_obj, line, screen, [&](int x0, int x1) {
        const int from = x0 + ppu_line_buffer_origin, to = x1 + ppu_line_buffer_origin;
        if (copy) {
            std::memcpy(buffer + from, p->obj_buf + from, (to - from) * sizeof(uint16_t));
        } else {
            for (int i = from; i < to; i++) buffer[i] = std::max(buffer[i], p->obj_buf[i]);
        }
    });
}

// A sprite keeps its identity while its size, second OAM word and Y stay the same; then a move of
// 1-31 pixels sets motion to 4 and any other call counts it down toward 0. A new identity resets
// motion to 0.
void ppu_track_sprites(ppu* p) {
    ppu_sprite_tracking& t = p->sprites;
    if (!t.enable) return;
    const ppu_sprite_sizes sizes = ppu_sprite_size_pair(p->regs.obsel);
    for (int n = 0; n < 128; n++) {
        const sprite_attrs s = sprite_at(p, n, sizes);
        const uint32_t identity = uint32_t(s.large) << 24 | uint32_t(s.word1) << 8 | uint32_t(s.y);
        const uint8_t bit = static_cast<uint8_t>(1u << (n & 7));
        if ((t.seen[n >> 3] & bit) && t.identity[n] == identity) {
            const int moved = std::abs(s.x - t.last_x[n]);
            if (moved >= 1 && moved <= 31) {
                t.motion[n] = 4;
            } else if (t.motion[n] != 0) {
                t.motion[n]--;
            }
        } else {
            t.motion[n] = 0;
            t.seen[n >> 3] |= bit;
        }
        t.last_x[n] = static_cast<int16_t>(s.x);
        t.identity[n] = identity;
    }
}

// Every sprite starts unseen with motion 0; enable is set again and line starts at -1.
void ppu_reset_sprite_tracking(ppu* p) {
    if (p == nullptr) return;
    std::memset(&p->sprites, 0, sizeof(p->sprites));
    p->sprites.enable = 1;
    p->sprites.line = -1;
}
