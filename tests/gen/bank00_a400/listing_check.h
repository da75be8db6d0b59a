// A listing's label check that needs no test framework, so benchmarks can
// assemble the same listings: a line that does not land where the routine
// has it is a broken listing.
#pragma once
#include <cstdint>
#include <stdexcept>

inline void asm_expect_at(uint32_t at, uint32_t expected) {
    if (at != expected) throw std::logic_error("listing line at the wrong address");
}
