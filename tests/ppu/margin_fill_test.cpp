// Widescreen margin fill: the dormant default, the shadow of map writes, the
// periodic row repeat and the fill tile, across margins of 0, 64 and 272.
#include <gtest/gtest.h>

#include <vector>

#include "ppu/widescreen/margin_fill.h"
#include "ppu_core_fixture.h"
#include "runtime/system/frame_counter.h"

namespace {

class margin_fill : public ::testing::Test {
protected:
    ppu_owner p;
    std::vector<uint16_t> shadow;
    std::vector<uint8_t> written, stale, stamps;

    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        for (ws_margin_layer& l : ws_margin_layers) l = ws_margin_layer{};
        for (ws_margin_counters& c : ws_margin_stats) c = ws_margin_counters{};
    }

    ws_margin_layer& with_shadow(int layer) {
        const size_t entries = size_t(ws_margin_shadow_columns) * ws_margin_shadow_rows;
        shadow.assign(entries, 0);
        written.assign(entries / 8, 0);
        stale.assign(entries / 8, 0xFF);
        stamps.assign(entries, 0);
        ws_margin_layer& l = ws_margin_layers[layer];
        l.enable = 1;
        l.shadow = shadow.data();
        l.written = written.data();
        l.stale = stale.data();
        l.stamps = stamps.data();
        return l;
    }

    // The game writes a map entry through the VRAM data port.
    void map_write(uint16_t word_address, uint16_t entry) {
        ppu_write(p.p, 0x15, 0x80);
        ppu_write_pair(p.p, 0x16, word_address);
        ppu_write_pair(p.p, 0x18, entry);
    }
};

TEST_F(margin_fill, margin_fill_is_dormant_unless_configured) {
    for (int layer : {-1, 0, 1, 2}) EXPECT_FALSE(ws_margin_active(layer));
    map_write(0x0000, 0x1234);
    EXPECT_EQ(ws_margin_tile(0, -8, 0, 0, 0x0000, 0x0042), 0x0042);
    EXPECT_EQ(ws_margin_tile(1, 300, 0, 0, 0x0000, 0x0042), 0x0042);
    EXPECT_EQ(ws_margin_stats[0].left.defaults, 0u);
    ws_margin_layers[0].enable = 1;
    EXPECT_FALSE(ws_margin_active(0));  // enabled, but neither shadow nor periodic detection
    ws_margin_layers[0].periodic = 1;
    EXPECT_TRUE(ws_margin_active(0));
}

TEST_F(margin_fill, margin_fill_shadow_and_fill_tile_across_margins) {
    ws_margin_layer& l = with_shadow(0);
    l.tilemap_base = 0x1000;
    l.fill_tile = 0x0ABC + 1;
    l.stamp_enable = 1;
    frame_counter = 0x1FF;
    // The world as the game scrolled through it: block 1, then block 2.
    l.origin_x = 256;
    for (int column = 0; column < 32; column++) map_write(uint16_t(0x1000 + 3 * 32 + column), uint16_t(0x100 + column));
    l.origin_x = 512;
    for (int column = 0; column < 32; column++) map_write(uint16_t(0x1000 + 3 * 32 + column), uint16_t(0x200 + column));
    EXPECT_EQ(shadow[3 * ws_margin_shadow_columns + 32 + 5], 0x105);
    EXPECT_EQ(stamps[3 * ws_margin_shadow_columns + 32 + 5], 0xFF);
    EXPECT_EQ(stale[(3 * ws_margin_shadow_columns + 32) / 8], 0);
    frame_counter = 0;

    for (int margin : {0, 64, 272}) {
        SCOPED_TRACE(margin);
        ws_margin_stats[0] = ws_margin_counters{};
        int substituted = 0;
        for (int x = -margin; x < 256 + margin; x += 8) {
            const uint16_t map_entry = 0x7777;
            const uint16_t got = ws_margin_tile(0, x, 3 * 8, 0, uint16_t(0x1000 + 3 * 32 + ((x >> 3) & 31)), map_entry);
            uint16_t expected = map_entry;
            if (x < -256 || x >= 256) expected = 0x0ABC;                    // nothing remembered there
            else if (x < 0) expected = uint16_t(0x100 + ((x + 512) >> 3) - 32);  // block 1 from the shadow
            EXPECT_EQ(got, expected) << x;
            substituted += got != map_entry;
        }
        const ws_margin_counters& s = ws_margin_stats[0];
        EXPECT_EQ(substituted, margin == 0 ? 0 : margin / 8 * 2);
        EXPECT_EQ(s.left.shadow_hits, uint32_t(margin == 272 ? 32 : margin / 8));
        EXPECT_EQ(s.left.fill_tiles + s.right.fill_tiles, uint32_t(margin == 272 ? 2 + 34 : margin / 8));
        EXPECT_EQ(s.left.defaults + s.right.defaults, 0u);
    }
}

TEST_F(margin_fill, margin_fill_shadow_block_of_a_wide_map_follows_the_scroll_direction) {
    struct block_case {
        bool right_half;
        int direction;
        uint32_t column;  // shadow column of map column 4
    };
    const block_case cases[] = {{true, 1, 32 + 4}, {true, -1, 32 + 4}, {false, 1, 64 + 4}, {false, -1, 0 + 4}};
    for (const block_case& k : cases) {
        SCOPED_TRACE(k.direction);
        ws_margin_layer& l = with_shadow(1);
        l.wide_map = 1;
        l.origin_x = 256;  // block 1: the right half's parity
        l.origin_y = 40;   // shadow rows from 5 on
        l.scroll_direction = k.direction;
        l.tilemap_base = 0x2000;
        map_write(uint16_t(0x2000 + (k.right_half ? 0x400 : 0) + 2 * 32 + 4), 0x0321);
        // Map row 2 lands in shadow row 34, the first row at or after 5 congruent to 2.
        EXPECT_EQ(shadow[34 * ws_margin_shadow_columns + k.column], 0x0321);
    }
}

TEST_F(margin_fill, margin_fill_repeats_a_periodic_row_of_a_wide_map) {
    ws_margin_layer& l = ws_margin_layers[0];
    l.enable = 1;
    l.periodic = 1;
    l.wide_map = 1;
    l.tilemap_base = 0x3000;
    l.vram = p->vram;
    const int row = 5;
    const auto address = [&](int column) {
        return uint16_t(0x3000 + (column >= 32 ? 0x400 : 0) + row * 32 + (column & 31));
    };
    for (int column = 0; column < 64; column++) p->vram[address(column)] = column < 36 ? uint16_t(0x40 + column % 4) : 0x3FF;
    // Map column 40 lies right of the 32 visible columns from scroll column 0.
    EXPECT_EQ(ws_margin_tile(0, 320, row * 8, 0, address(40), 0x3FF), 0x40);
    EXPECT_EQ(ws_margin_tile(0, 160, row * 8, 0, address(20), 0x42), 0x42);  // on screen: untouched
    EXPECT_EQ(ws_margin_stats[0].right.periodic_repeats, 1u);
    // Not periodic: the row's own entry stays.
    p->vram[address(9)] = 0x111;
    l.rows[row].valid = 0;
    EXPECT_EQ(ws_margin_tile(0, 320, row * 8, 0, address(40), 0x3FF), 0x3FF);
    EXPECT_EQ(ws_margin_stats[0].right.defaults, 1u);
}

}  // namespace
