// The game's listings of bank $00 $937C-$9864 as the bodies of this range
// are compiled from: the HDMA commit, the saved-context resume, the four
// layer set-ups, the transfer-list walker and the VRAM transfer request.
// Each returns its end address so a caller can check the layout.
#pragma once
#include <cstdint>

#include "tests/support/asm65816.h"
#include "tests/support/sa1_test_image.h"

// Copies the assembled bytes to the listing's origin and returns `l.here()`. The place_ functions
// pass this end address back to their callers.
inline uint32_t place_listing(sa1_test_image& image, const asm_listing& l) {
    image.place(l.origin, l.bytes);
    return l.here();
}

// Runs with 8-bit A and 16-bit index. When dp $05 is zero, the code branches straight to $93BC.
// Branch targets are written as absolute addresses, so adding or removing a line shifts the code
// beneath a target without moving the target.
inline uint32_t place_hdma_commit(sa1_test_image& image) {
    asm_listing l(0x00937C);
    l.line("SEP", am::imm, 0x20);
    l.line("REP", am::imm, 0x10);
    l.line("LDA", am::dp, 0x05);
    l.line("BEQ", am::rel, 0x93BC);
    // The first block's pointer check is emitted before the loop, while the loop emits the second
    // block's check itself. A zero pointer skips that block.
    l.line("LDX", am::dp, 0x10);
    l.line("BEQ", am::rel, 0x939D);
    // Two copies of one block. The first has source dp $06 and pointer dp $10, the second source
    // dp $0B and pointer dp $12. Each stores the words at base and base+2 and the byte at base+4
    // to X+0 through X+4, then clears the pointer with a 16-bit STZ.
    for (uint8_t base : {uint8_t(0x06), uint8_t(0x0B)}) {
        const uint8_t destination = base == 0x06 ? 0x10 : 0x12;
        if (base == 0x0B) {
            l.line("LDX", am::dp, 0x12);
            l.line("BEQ", am::rel, 0x93B6);
        }
        l.line("REP", am::imm, 0x20);
        l.line("STZ", am::dp, destination);
        l.line("LDA", am::dp, base);
        l.line("STA", am::abs_x, 0x0000);
        l.line("LDA", am::dp, base + 2);
        l.line("STA", am::abs_x, 0x0002);
        l.line("SEP", am::imm, 0x20);
        l.line("LDA", am::dp, base + 4);
        l.line("STA", am::abs_x, 0x0004);
    }
    // TSB ORs the pending bits in dp $05 into dp $03, and then $05 is cleared. dp $03 reaches
    // $420C only when bit 7 of dp $4C is clear.
    l.line("LDA", am::dp, 0x05);
    l.line("TSB", am::dp, 0x03);
    l.line("STZ", am::dp, 0x05);
    l.line("LDA", am::dp, 0x4C);
    l.line("BMI", am::rel, 0x93C5);
    l.line("LDA", am::dp, 0x03);
    l.line("STA", am::abs, 0x420C);
    l.line("RTS");
    return place_listing(image, l);
}

// PEA $0000 with two PLBs sets DB to 0 and leaves the stack as it was. A length in $72E0 with bit
// 15 set takes the BMI. Otherwise the length drops by 2 and the last record address is loaded into
// Y from $72E2 plus the old length.
inline uint32_t place_context_resume(sa1_test_image& image) {
    asm_listing l(0x009404);
    l.line("PEA", am::abs, 0x0000);
    l.line("PLB");
    l.line("PLB");
    l.line("PHX");
    l.line("LDX", am::abs, 0x72E0);
    l.line("BMI", am::rel, 0x9430);
    l.line("DEX");
    l.line("DEX");
    l.line("STX", am::abs, 0x72E0);
    l.line("LDY", am::abs_x, 0x72E2);
    l.line("PLX");
    // With 16-bit A, record word 7 becomes S and word 5 becomes D. The PHA of word 3 followed by
    // two PLPs makes byte 3 the first P and byte 4 the P that remains.
    l.line("LDA", am::abs_y, 0x0007);
    l.line("TCS");
    l.line("LDA", am::abs_y, 0x0005);
    l.line("TCD");
    l.line("LDA", am::abs_y, 0x0003);
    l.line("PHA");
    l.line("PLP");
    l.line("PLP");
    // Record words 0 and 2 overwrite the four bytes above the new S. PLB then takes byte 0 as DB,
    // and the RTL returns to the address in bytes 1-3.
    l.line("LDA", am::abs_y, 0x0000);
    l.line("STA", am::sr, 0x01);
    l.line("LDA", am::abs_y, 0x0002);
    l.line("STA", am::sr, 0x03);
    l.line("PLB");
    l.line("RTL");
    return place_listing(image, l);
}

// One layer routine; `high` selects the BG2/BG4 form.
struct layer_listing_operands {
    uint32_t entry;
    bool high;
    uint16_t size_copy, nba_copy, x_copy, y_copy, sc_copy;
    uint32_t sc, nba, hofs, vofs;
    uint16_t clear_a, clear_b;
};

// Rows 0-1 share NBA $210B and its copy, and rows 2-3 share $210C. `high` tells each pair which
// nibble of the shared byte is theirs.
constexpr layer_listing_operands layer_listings[4] = {
    {0x0095BC, false, 0x60A9, 0x6054, 0x6099, 0x60A1, 0x6050, 0x002107, 0x00210B, 0x00210D, 0x00210E, 0x606F, 0x6073},
    {0x009615, true, 0x60AA, 0x6054, 0x609B, 0x60A3, 0x6051, 0x002108, 0x00210B, 0x00210F, 0x002110, 0x6077, 0x607B},
    {0x00966C, false, 0x60AB, 0x6055, 0x609D, 0x60A5, 0x6052, 0x002109, 0x00210C, 0x002111, 0x002112, 0x607F, 0x6083},
    {0x0096C5, true, 0x60AC, 0x6055, 0x609F, 0x60A7, 0x6053, 0x00210A, 0x00210C, 0x002113, 0x002114, 0x6085, 0x6087},
};

// The size from A's low two bits goes to dp $B6 and the size copy. In the low form, the NBA copy
// keeps its high nibble and takes X's high byte shifted right 4 (X=$3456 gives $03). In the high
// form it keeps its low nibble and takes that byte masked to $F0 ($30).
inline uint32_t place_layer_routine(sa1_test_image& image, const layer_listing_operands& o) {
    asm_listing l(o.entry);
    l.line("PHP");
    l.line("SEP", am::imm, 0x20);
    l.line("AND", am::imm, 0x03);
    l.line("STA", am::dp, 0xB6);
    l.line("STA", am::abs, o.size_copy);
    l.line("LDA", am::abs, o.nba_copy);
    l.line("AND", am::imm, o.high ? 0x0F : 0xF0);
    l.line("STA", am::abs, o.nba_copy);
    l.line("REP", am::imm, 0x20);
    l.line("TXA");
    l.line("STA", am::abs, o.x_copy);
    l.line("SEP", am::imm, 0x20);
    l.line("XBA");
    if (o.high) {
        l.line("AND", am::imm, 0xF0);
    } else {
        for (int i = 0; i < 4; i++) l.line("LSR");
    }
    l.line("ORA", am::abs, o.nba_copy);
    l.line("STA", am::abs, o.nba_copy);
    l.line("STA", am::lng, o.nba);
    l.line("REP", am::imm, 0x20);
    l.line("TYA");
    l.line("STA", am::abs, o.y_copy);
    l.line("SEP", am::imm, 0x20);
    // Y's high byte masked with $FC is ORed with the size to form the SC value. For example,
    // Y=$5800 with size 1 gives $59.
    l.line("XBA");
    l.line("AND", am::imm, 0xFC);
    l.line("ORA", am::dp, 0xB6);
    l.line("STA", am::abs, o.sc_copy);
    l.line("STA", am::lng, o.sc);
    l.line("LDA", am::imm, 0x00);
    // HOFS and VOFS are write-twice PPU registers, so each gets two zero bytes.
    l.line("STA", am::lng, o.hofs);
    l.line("STA", am::lng, o.hofs);
    l.line("STA", am::lng, o.vofs);
    l.line("STA", am::lng, o.vofs);
    l.line("REP", am::imm, 0x20);
    l.line("STZ", am::abs, o.clear_a);
    l.line("STZ", am::abs, o.clear_b);
    l.line("PLP");
    l.line("RTL");
    return place_listing(image, l);
}

inline void place_layer_routines(sa1_test_image& image) {
    for (const layer_listing_operands& o : layer_listings) place_layer_routine(image, o);
}

// `w` marks immediates assembled as 16-bit. A is the direct-page address of a transfer record,
// which becomes the index in X. A negative $604B takes the BMI to $9833. Otherwise the record word
// at +1, plus $60, is added to the total in $601E and compared with $1400.
inline uint32_t place_vram_request(sa1_test_image& image) {
    const bool w = true;
    asm_listing l(0x0097E6);
    l.line("PHP");
    l.line("PHY");
    l.line("TAX");
    l.line("LDY", am::abs, 0x604B);
    l.line("BMI", am::rel, 0x9833);
    l.line("LDA", am::dp_x, 0x01);
    l.line("CLC");
    l.line("ADC", am::abs, 0x601E);
    l.line("ADC", am::imm, 0x0060, w);
    l.line("STA", am::abs, 0x601E);
    l.line("CMP", am::imm, 0x1400, w);
    l.line("BCC", am::rel, 0x9809);
    l.line("LDA", am::abs, 0x601E);
    l.line("BNE", am::rel, 0x97FF);
    l.line("LDA", am::dp_x, 0x01);
    l.line("STA", am::abs, 0x601E);
    l.line("LDY", am::abs, 0x601C);
    // Copies the record's four words into the 8-byte slot at $6100 plus the write index in $601C.
    for (uint8_t i = 0; i < 8; i += 2) {
        l.line("LDA", am::dp_x, i);
        l.line("STA", am::abs_y, 0x6100u + i);
    }
    l.line("TYA");
    l.line("CLC");
    // The index advances by 8 and is masked to $01FF, which gives 64 slots, so $01F8 wraps to
    // $0000. When the new index equals the read index in $601A the BEQ is taken and the write
    // index is not stored.
    l.line("ADC", am::imm, 0x0008, w);
    l.line("AND", am::imm, 0x01FF, w);
    l.line("TAY");
    l.line("CPY", am::abs, 0x601A);
    l.line("BEQ", am::rel, 0x9829);
    l.line("STY", am::abs, 0x601C);
    l.line("BRA", am::rel, 0x9862);
    // Starts the transfer at once on DMA channel 1. Record byte 0 indexes the words at $FF00
    // (DMAP1/BBAD1) and $FF02 (VMAIN). The record also supplies the size (+1), the source address
    // (+3), the VRAM address (+6) and the source bank (+5), and $02 written to $420B starts the
    // channel.
    l.line("LDA", am::dp_x, 0x00);
    l.line("AND", am::imm, 0x00FF, w);
    l.line("TAY");
    l.line("LDA", am::abs_y, 0xFF00);
    l.line("STA", am::abs, 0x4310);
    l.line("LDA", am::dp_x, 0x01);
    l.line("STA", am::abs, 0x4315);
    l.line("LDA", am::dp_x, 0x03);
    l.line("STA", am::abs, 0x4312);
    l.line("LDA", am::dp_x, 0x06);
    l.line("STA", am::abs, 0x2116);
    l.line("SEP", am::imm, 0x20);
    l.line("LDA", am::abs_y, 0xFF02);
    l.line("STA", am::abs, 0x2115);
    l.line("LDA", am::dp_x, 0x05);
    l.line("STA", am::abs, 0x4314);
    l.line("LDA", am::imm, 0x02);
    l.line("STA", am::abs, 0x420B);
    l.line("REP", am::imm, 0x20);
    l.line("PLY");
    l.line("PLP");
    l.line("RTL");
    return place_listing(image, l);
}

// A and X build a long pointer at dp $90-$92. PEA $4000 pushes $40 and then $00, so the first PLB
// sets DB to $00 and leaves $40 on the stack. The final PLB before the RTL pulls that $40.
inline uint32_t place_transfer_list_walker(sa1_test_image& image) {
    const bool w = true;
    asm_listing l(0x00976E);
    l.line("STA", am::dp, 0x90);
    l.line("STX", am::dp, 0x92);
    l.line("PEA", am::abs, 0x4000);
    l.line("PLB");
    l.line("LDY", am::imm, 0x0000, w);
    l.line("LDA", am::dp_ind_long_y, 0x90);
    l.line("STA", am::dp, 0x94);
    l.line("AND", am::imm, 0x00FF, w);
    // A list byte of $FF ends the walk. Bytes below $80 take the plain path, and $80 and above
    // take the other path.
    l.line("CMP", am::imm, 0x00FF, w);
    l.line("BEQ", am::rel, 0x97E4);
    l.line("CMP", am::imm, 0x0080, w);
    l.line("BCS", am::rel, 0x97A7);
    for (uint8_t to : {uint8_t(0x96), uint8_t(0x98), uint8_t(0x9A)}) {
        l.line("INY");
        l.line("INY");
        l.line("LDA", am::dp_ind_long_y, 0x90);
        l.line("STA", am::dp, to);
    }
    // Y has now advanced past the 8-byte record at dp $94-$9B, which is handed to $97E6 by its
    // address. That routine's PHY/PLY keeps Y at the next record for the BRA back to $9779.
    l.line("INY");
    l.line("INY");
    l.line("LDA", am::imm, 0x0094, w);
    l.line("JSL", am::lng, 0x0097E6);
    l.line("BRA", am::rel, 0x9779);
    // Builds the record with low 7 bits of the kind at $94, the byte after it at $95, $0000 at $97
    // and $7F at $99. Three more words are then read into A (via the stack), X and $9A before the
    // call to $AA63.
    l.line("AND", am::imm, 0x007F, w);
    l.line("STA", am::dp, 0x94);
    l.line("INY");
    l.line("LDA", am::dp_ind_long_y, 0x90);
    l.line("STA", am::dp, 0x95);
    l.line("LDA", am::imm, 0x0000, w);
    l.line("STA", am::dp, 0x97);
    l.line("LDA", am::imm, 0x007F, w);
    l.line("STA", am::dp, 0x99);
    l.line("INY");
    l.line("INY");
    l.line("LDA", am::dp_ind_long_y, 0x90);
    l.line("PHA");
    l.line("INY");
    l.line("INY");
    l.line("LDA", am::dp_ind_long_y, 0x90);
    l.line("TAX");
    l.line("INY");
    l.line("LDA", am::dp_ind_long_y, 0x90);
    l.line("STA", am::dp, 0x9A);
    l.line("INY");
    l.line("INY");
    l.line("PLA");
    l.line("PHY");
    // PEA $007F leaves $7F on top of the stack, so PLB sets DB to $7F for the call. The PLB after
    // it pulls the leftover $00, which puts DB back to 0.
    l.line("PEA", am::abs, 0x007F);
    l.line("PLB");
    l.line("LDY", am::imm, 0x0000, w);
    l.line("JSL", am::lng, 0x00AA63);
    l.line("PLB");
    l.line("PLY");
    l.line("LDA", am::imm, 0x0094, w);
    l.line("JSL", am::lng, 0x0097E6);
    l.line("BRA", am::rel, 0x9779);
    l.line("PLB");
    l.line("RTL");
    return place_listing(image, l);
}
