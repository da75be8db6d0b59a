// The colour block copy at $00:A694 as the tests place it, and a bank $C6
// whose every word holds its own address.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/gen/bank00_a400/listing_check.h"
#include "tests/support/asm65816.h"
#include "tests/support/sa1_test_image.h"

inline std::vector<uint8_t> colour_block_copy_listing() {
    const bool w = true;
    asm_listing l(0x00A694);
    l.line("STA", am::dp, 0x56);
    l.line("STX", am::dp, 0x58);
    l.line("TYA");
    l.line("AND", am::imm, 0xFF00, w);
    l.line("XBA");
    l.line("ASL");
    l.line("ADC", am::imm, 0x6300, w);
    l.line("STA", am::dp, 0x5A);
    l.line("TYA");
    l.line("AND", am::imm, 0x00FF, w);
    l.line("DEC");
    l.line("ASL");
    l.line("AND", am::imm, 0x01FE, w);
    l.line("TAY");
    asm_expect_at(l.line("LDA", am::dp_ind_long_y, 0x56), 0x00A6ADu);
    l.line("STA", am::dp_ind_y, 0x5A);
    l.line("DEY");
    l.line("DEY");
    l.line("BPL", am::rel, 0xA6AD);
    asm_expect_at(l.line("RTL"), 0x00A6B5u);
    return l.bytes;
}

inline void place_self_addressed_bank_c6(sa1_test_image& image) {
    for (uint32_t a = 0; a < 0x10000; a += 2) image.place(0xC60000 | a, {uint8_t(a), uint8_t(a >> 8)});
}
