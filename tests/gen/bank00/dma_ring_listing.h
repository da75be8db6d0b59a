// The ring's image (dma_ring_code.h) loaded with every queue slot filled,
// as the ring's tests start.
#pragma once
#include <gtest/gtest.h>

#include "tests/gen/bank00/bank00_kit.h"
#include "tests/gen/bank00/dma_ring_code.h"

// The image loaded, every slot filled (kind 0 or 4, two bytes from work RAM
// to one VRAM word), M0X1 registers as the flush entry expects them.
class dma_queue_fixture : public ::testing::Test {
protected:
    snes_cpu_context* ctx = &main_cpu_context;
    void SetUp() override {
        static const sa1_test_image image = flush_image();
        ASSERT_TRUE(kit_load(image));
        fill_slots();
    }
    // After the image is loaded: work RAM noise, the slots and registers.
    void fill_slots() {
        kit_fill_wram(110);
        snes_write8(ctx, 0x00, 0x2226, 0x80);  // BW-RAM writable from this CPU
        snes_write8(ctx, 0x00, 0x2222, 0x80);  // bank $80 mirrors bank $00 (fast-ROM runs)
        recomp_fault_counts_reset();
        // Every slot: kind 0 or 4, two bytes from work RAM to a VRAM word.
        for (uint32_t k = 0; k < 64; k++) {
            const uint16_t slot = uint16_t(0x6100 + 8 * k);
            const uint8_t bytes[8] = {uint8_t(k & 1 ? 4 : 0), 0x02, 0x00, uint8_t(k * 2), 0x10, 0x7E,
                                      uint8_t(k), 0x20};
            for (int i = 0; i < 8; i++) snes_write8(ctx, 0x00, uint16_t(slot + i), bytes[i]);
        }
        ctx->flag_e = 0;
        ctx->flag_m = 0;
        ctx->flag_x = 1;
        ctx->flag_d = 0;
        ctx->flag_i = 1;
        ctx->X &= 0xFF;
        ctx->Y &= 0xFF;
        cpu_pack_p(ctx);
        ctx->S = 0x1FF0;
        ctx->D = 0x0000;
        ctx->DB = 0x00;
        ctx->PB = 0x00;
    }
    void queue(uint16_t read, uint16_t write) {
        wram[uint16_t(ctx->D + 0x1A)] = uint8_t(read);
        wram[uint16_t(ctx->D + 0x1B)] = uint8_t(read >> 8);
        wram[uint16_t(ctx->D + 0x1C)] = uint8_t(write);
        wram[uint16_t(ctx->D + 0x1D)] = uint8_t(write >> 8);
        wram[uint16_t(ctx->D + 0x1E)] = 0x34;
        wram[uint16_t(ctx->D + 0x1F)] = 0x12;
    }
    uint16_t dp_word(uint8_t offset) const {
        return uint16_t(wram[uint16_t(ctx->D + offset)] | wram[uint16_t(ctx->D + offset + 1)] << 8);
    }
};
