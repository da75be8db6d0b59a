// Listings more than one test places: the SA-1 start-up at $00:8239 with
// the SA-1's own program (a loop) right behind it, the reset routine
// (tests/gen/bank00/reset_listing.h) and the picture-register upload at
// $00:83CE.
#pragma once
#include <utility>
#include <vector>

#include "tests/gen/bank00/bank00_kit.h"
#include "tests/gen/bank00/reset_listing.h"

// Shadow byte in the direct page and the register it is uploaded to.
struct pair_row {
    uint8_t shadow;
    uint16_t reg;
};
inline const pair_row upload_words[14] = {{0x4C, 0x2100}, {0x4E, 0x2105}, {0x50, 0x2107}, {0x52, 0x2109}, {0x54, 0x210B},
                            {0x56, 0x2123}, {0x57, 0x2124}, {0x59, 0x2126}, {0x5B, 0x2128}, {0x5D, 0x212A},
                            {0x5F, 0x212C}, {0x61, 0x212E}, {0x63, 0x2130}, {0x65, 0x2132}};
inline const pair_row upload_scrolls[12] = {{0x6F, 0x210D}, {0x70, 0x210D}, {0x73, 0x210E}, {0x74, 0x210E},
                              {0x77, 0x210F}, {0x78, 0x210F}, {0x7B, 0x2110}, {0x7C, 0x2110},
                              {0x7F, 0x2111}, {0x80, 0x2111}, {0x83, 0x2112}, {0x84, 0x2112}};
inline const pair_row upload_mode7[13] = {{0x89, 0x211A}, {0x8B, 0x211F}, {0x8C, 0x211F}, {0x8D, 0x2120}, {0x8E, 0x2120},
                            {0x8F, 0x211B}, {0x90, 0x211B}, {0x91, 0x211C}, {0x92, 0x211C}, {0x93, 0x211D},
                            {0x94, 0x211D}, {0x95, 0x211E}, {0x96, 0x211E}};

// The fade tick and picture-register upload at $00:83CE (16-bit entry, RTS).
inline void place_picture_upload(sa1_test_image& image) {
    asm_listing u(0x0083CE);
    u.line("SEP", am::imm, 0x20);
    u.line("LDA", am::dp, 0x2E);
    u.line("BEQ", am::rel, 0x83F8);
    u.line("DEC", am::dp, 0x2F);
    u.line("BPL", am::rel, 0x83F8);
    u.line("LDA", am::dp, 0x2D);
    u.line("STA", am::dp, 0x2F);
    u.line("LDA", am::dp, 0x4C);
    u.line("AND", am::imm, 0x0F);
    u.line("CLC");
    u.line("ADC", am::dp, 0x2E);
    u.line("BPL", am::rel, 0x83EC);
    u.line("LDA", am::imm, 0x80);
    u.line("STZ", am::abs, 0x6003);
    u.line("BRA", am::rel, 0x83F2);
    u.line("CMP", am::imm, 0x0F);
    u.line("BCC", am::rel, 0x83F6);
    u.line("LDA", am::imm, 0x0F);
    u.line("STZ", am::dp, 0x2E);
    u.line("STZ", am::dp, 0x2F);
    u.line("STA", am::dp, 0x4C);
    EXPECT_EQ(u.here(), 0x0083F8u);
    u.line("REP", am::imm, 0x30);
    for (const pair_row& w : upload_words) {
        u.line("LDA", am::dp, w.shadow);
        u.line("STA", am::abs, w.reg);
    }
    u.line("SEP", am::imm, 0x20);
    for (const pair_row& w : upload_scrolls) {
        u.line("LDA", am::dp, w.shadow);
        u.line("STA", am::abs, w.reg);
    }
    u.line("LDA", am::dp, 0x8A);
    u.line("BMI", am::rel, 0x84C3);
    for (const pair_row& w : upload_mode7) {
        u.line("LDA", am::dp, w.shadow);
        u.line("STA", am::abs, w.reg);
    }
    EXPECT_EQ(u.here(), 0x0084C3u);
    u.line("RTS");
    EXPECT_EQ(u.bytes.size(), 246u);
    image.place(u.origin, u.bytes);
}
