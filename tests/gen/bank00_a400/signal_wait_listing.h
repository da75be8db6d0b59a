// The signal and wait routines at $00:A93D and $00:A958 as the tests place
// them; their computed jumps read the word table at $00:FFA0.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/gen/gen_kit.h"

// Signal: saves A and X; if $72A2 is nonzero it takes the computed jump, otherwise it sets $72A2
// to $4040, increments $72A4 and jumps long to $7E:0220.
inline std::vector<uint8_t> signal_wait_listing() {
    asm_listing l(0x00A93D);
    l.line("STA", am::abs, 0x72AC);
    l.line("STX", am::abs, 0x72AE);
    l.line("LDA", am::abs, 0x72A2);
    l.line("BNE", am::rel, 0xA955);
    l.line("LDA", am::imm, 0x4040, true);
    l.line("STA", am::abs, 0x72A2);
    l.line("INC", am::abs, 0x72A4);
    l.line("JML", am::lng, 0x7E0220);
    EXPECT_EQ(l.line("JMP", am::abs_ind_x, 0xFFA0), 0x00A955u);
    l.line("STA", am::abs, 0x72AC);
    l.line("STX", am::abs, 0x72AE);
    l.line("LDA", am::abs, 0x72A2);
    // Wait: if $72A2 is zero it goes to the computed jump at $A983; otherwise it clears $72A2 and
    // writes 2 to $2209 before checking $72A4.
    l.line("BEQ", am::rel, 0xA983);
    l.line("STZ", am::abs, 0x72A2);
    l.line("LDA", am::imm, 0x0002, true);
    l.line("STA", am::lng, 0x002209);
    EXPECT_EQ(l.line("LDA", am::abs, 0x72A4), 0x00A96Du);
    // Branches to its own LDA, so it spins until $72A4 becomes nonzero; it then writes 1 to $2209,
    // clears $72A4 and sets $72A2 back to $4040.
    l.line("BEQ", am::rel, 0xA96D);
    l.line("LDA", am::imm, 0x0001, true);
    l.line("STA", am::lng, 0x002209);
    l.line("STZ", am::abs, 0x72A4);
    l.line("LDA", am::imm, 0x4040, true);
    l.line("STA", am::abs, 0x72A2);
    l.line("RTL");
    EXPECT_EQ(l.line("JMP", am::abs_ind_x, 0xFFA0), 0x00A983u);
    EXPECT_EQ(l.here(), 0x00A986u);
    return l.bytes;
}
