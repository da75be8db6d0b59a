// One synthetic image with every listing of bank $00 $937C-$9864, the
// decompressor they call, a transfer kind table at $00:FF00 and a packed
// stream at $C2:1000; the fixture loads it with BW-RAM writable.
#pragma once
#include <gtest/gtest.h>

#include "tests/gen/bank00/bank00_kit.h"
#include "tests/gen/bank00_8b00/bank00_8b00_listings.h"
#include "tests/gen/bank00_a400/decompressor_listing.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"

inline sa1_test_image range_image() {
    sa1_test_image image;
    EXPECT_EQ(place_hdma_commit(image), 0x0093C6u);
    EXPECT_EQ(place_context_resume(image), 0x009432u);
    for (const layer_listing_operands& o : layer_listings)
        EXPECT_EQ(place_layer_routine(image, o), o.entry + (o.high ? 87u : 89u));
    EXPECT_EQ(place_transfer_list_walker(image), 0x0097E6u);
    EXPECT_EQ(place_vram_request(image), 0x009865u);
    image.place(0x00AA55, decompressor_listing());
    // Kind 0: VRAM words (DMAP $01, B-bus $18, VMAIN $80); kind 4: low bytes.
    image.place(0x00FF00, {0x01, 0x18, 0x80, 0x00, 0x00, 0x18, 0x00});
    image.place(0xC21000, {0x02, 0x41, 0x42, 0x43, 0xFF});
    return image;
}

class range_fixture : public ::testing::Test {
protected:
    snes_cpu_context* ctx = &main_cpu_context;
    void SetUp() override {
        static const sa1_test_image image = range_image();
        ASSERT_TRUE(kit_load(image));
        compiled_entry_unbind();
        kit_fill_wram(22);
        snes_write8(ctx, 0x00, 0x2226, 0x80);  // BW-RAM writable from this CPU
        snes_write8(ctx, 0x00, 0x2100, 0x80);  // forced blank: VRAM takes writes
        recomp_fault_counts_reset();
    }
    // Words of bank $00 (work RAM mirror or BW-RAM) through the bus.
    void set_word(uint16_t address, uint16_t value) { snes_write16(ctx, 0x00, address, value); }
    uint16_t word(uint16_t address) { return snes_read16(ctx, 0x00, address); }
    static std::vector<bus_trace_entry> io_writes() {
        std::vector<bus_trace_entry> io;
        for (const bus_trace_entry& w : bank00_ordered_writes())
            if ((w.address & 0xFFFF) >= 0x2100 && (w.address & 0xFFFF) < 0x4400) io.push_back(w);
        return io;
    }
};
