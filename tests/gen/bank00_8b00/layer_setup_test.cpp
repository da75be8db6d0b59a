// The four background-layer set-ups ($95BC BG1, $9615 BG2, $966C BG3,
// $96C5 BG4) against the interpreter on their listings with the yield
// sweep: the register values and their order, the RAM copies, the nibble of
// the other layer kept, the cycle totals and the state on return.
#include <gtest/gtest.h>

#include "src/gen/bank00_8b00/bodies.h"
#include "tests/gen/bank00_8b00/range_kit.h"

namespace {

// Indexed in step with layer_listings, so entry i is the body of BG(i+1) and runs from
// layer_listings[i].entry; reordering one array without the other would pair a body with the wrong
// listing.
const compiled_body_fn layer_bodies[4] = {bank_00_95BC_M0X0, bank_00_9615_M0X0, bank_00_966C_M0X0,
                                          bank_00_96C5_M0X0};

// Adds nothing to range_fixture; each test loops over many cases and calls SetUp itself before
// every one.
class layer_setup : public range_fixture {};

struct layer_row {
    uint16_t a, x, y;
    // A, X and Y on entry. Only A & 3 (the size), the top nibble of X and the high byte of Y (less
    // its low two bits) reach registers; the low byte of Y comes back as A's high byte.
    uint8_t nba;  // the RAM copy of the character-base register before
};

// Row 2 traced: size $FFFE & 3 = 2, nibble $5FFF >> 12 = 5, screen byte ($5C & $FC) | 2 = $5E, and
// A returns as $1200.
const layer_row layer_rows[] = {
    {0x0001, 0x5000, 0x7F00, 0xA7},
    {0xFFFE, 0x5FFF, 0x5C12, 0x3A},
    {0x6001, 0x6001, 0x5C00, 0x3A},
};

TEST_F(layer_setup, every_layer_matches_the_interpreter) {
    for (uint32_t layer = 0; layer < 4; layer++) {
        const layer_listing_operands& o = layer_listings[layer];
        for (const layer_row& r : layer_rows) {
            // $FF80 has a non-zero low byte, which adds 2 cycles, and makes dp $B6 wrap to $0036
            // in bank $00.
            for (uint16_t d : {0x0000, 0xFF80}) {
                SCOPED_TRACE(testing::Message() << "BG" << layer + 1 << " A " << std::hex << r.a << " D " << d);
                SetUp();
                wram[o.nba_copy] = r.nba;
                kit_enter_m0x0(r.a, r.x, r.y, d, 0x7E);
                // Carry is set before P is packed so the check that P comes back as on entry also
                // covers the carry the shifts alter.
                main_cpu_context.flag_c = 1;
                cpu_pack_p(&main_cpu_context);
                const uint8_t p = main_cpu_context.P;
                ASSERT_EQ(kit_long_differential(layer_bodies[layer], o.entry), "");
                const uint64_t cycles = main_cpu_context.cpu_cycles;
                const kit_end_state e = kit_run_body_long(layer_bodies[layer], o.entry);
                ASSERT_EQ(e.result, 0);
                // Layers that keep the high nibble cost 131 cycles and the others 137, plus 2 when
                // D's low byte is non-zero.
                const uint32_t base = o.high ? 131 : 137;
                EXPECT_EQ(e.ctx.cpu_cycles - cycles, base + (d & 0xFF ? 2 : 0));
                EXPECT_EQ(e.ctx.P, p) << "P as on entry, the carry the shifts changed included";
                EXPECT_EQ(e.ctx.A, uint16_t((r.y & 0xFF) << 8));
                EXPECT_EQ(e.ctx.S, 0x1FF0);
                const uint8_t size = r.a & 3;
                const uint8_t nibble = uint8_t(r.x >> 12);
                // A high layer puts the nibble in bits 4-7 and keeps the low four bits; the other
                // layers do the reverse. With $A7 and X $5000 that gives $57 or $A5.
                const uint8_t nba = o.high ? uint8_t((r.nba & 0x0F) | nibble << 4) : uint8_t((r.nba & 0xF0) | nibble);
                // Y $7F00 with size 1: ($7F & $FC) | 1 = $7D.
                const uint8_t sc = uint8_t(((r.y >> 8) & 0xFC) | size);
                EXPECT_EQ(wram[uint16_t(d + 0xB6)], size) << "dp $B6, wrapping in bank $00";
                EXPECT_EQ(wram[o.size_copy], size);
                EXPECT_EQ(wram[o.nba_copy], nba);
                EXPECT_EQ(kit_wram_word(o.x_copy), r.x);
                EXPECT_EQ(kit_wram_word(o.y_copy), r.y);
                EXPECT_EQ(wram[o.sc_copy], sc);
                EXPECT_EQ(kit_wram_word(o.clear_a), 0);
                EXPECT_EQ(kit_wram_word(o.clear_b), 0);
                // The character-base byte, then the screen byte, then two zero writes to each
                // scroll register, horizontal before vertical.
                const std::vector<bus_trace_entry> want = {
                    {o.nba, nba}, {o.sc, sc}, {o.hofs, 0}, {o.hofs, 0}, {o.vofs, 0}, {o.vofs, 0},
                };
                EXPECT_EQ(io_writes(), want);
            }
        }
    }
}

TEST_F(layer_setup, the_parts_examples) {
    // BG1: $6054 $A7 and X $5000 give $A5; Y $7F00 with size 1 gives $7D.
    wram[0x6054] = 0xA7;
    kit_enter_m0x0(0x0001, 0x5000, 0x7F00);
    ASSERT_EQ(kit_run_body_long(bank_00_95BC_M0X0, 0x0095BC).result, 0);
    EXPECT_EQ(wram[0x6054], 0xA5);
    EXPECT_EQ(wram[0x6050], 0x7D);
    EXPECT_EQ(kit_wram_word(0x60A1), 0x7F00);
    // BG2: A = X = $6001, Y $5C00, $6054 $3A give $6A and $5D.
    SetUp();
    wram[0x6054] = 0x3A;
    kit_enter_m0x0(0x6001, 0x6001, 0x5C00);
    const uint64_t cycles = main_cpu_context.cpu_cycles;
    // The master clock is checked too: 131 cycles at 8 master cycles each is 1048, and refresh can
    // only add to that, hence the lower bound.
    const uint64_t clock = main_cpu_context.master_clock;
    const kit_end_state e = kit_run_body_long(bank_00_9615_M0X0, 0x009615);
    ASSERT_EQ(e.result, 0);
    // Size 1 from A $6001 lands both at dp $B6 and in the layer's own copy.
    EXPECT_EQ(wram[0x00B6], 0x01);
    EXPECT_EQ(wram[0x60AA], 0x01);
    EXPECT_EQ(wram[0x6054], 0x6A);
    EXPECT_EQ(wram[0x6051], 0x5D);
    // Y's low byte is zero, so A returns as $0000.
    EXPECT_EQ(e.ctx.A, 0x0000);
    EXPECT_EQ(e.ctx.cpu_cycles - cycles, 131u);
    EXPECT_GE(e.ctx.master_clock - clock, 1048u) << "8 master cycles a cycle, refresh aside";
}

// The other layers' copies are filled with $99 and both character-base bytes with $77, so any
// stray store from the body under test shows.
TEST_F(layer_setup, a_twin_leaves_the_other_layers_alone) {
    for (uint32_t layer = 0; layer < 4; layer++) {
        SCOPED_TRACE(layer);
        SetUp();
        for (const layer_listing_operands& other : layer_listings) {
            wram[other.sc_copy] = 0x99;
            kit_set_wram_word(other.x_copy, 0x9999);
        }
        wram[0x6054] = 0x77;
        wram[0x6055] = 0x77;
        kit_enter_m0x0(0x0002, 0xF000, 0xFC00);
        ASSERT_EQ(kit_run_body_long(layer_bodies[layer], layer_listings[layer].entry).result, 0);
        for (uint32_t other = 0; other < 4; other++) {
            if (other == layer) continue;
            EXPECT_EQ(wram[layer_listings[other].sc_copy], 0x99) << other;
            EXPECT_EQ(kit_wram_word(layer_listings[other].x_copy), 0x9999) << other;
        }
        // The layers share $6054 and $6055 as character-base copies; only the byte this layer does
        // not own must keep its $77.
        const uint16_t untouched = layer_listings[layer].nba_copy == 0x6054 ? 0x6055 : 0x6054;
        EXPECT_EQ(wram[untouched], 0x77);
    }
}

}  // namespace
