// Recognises the SPC700 waiting in a port-polling loop that would repeat
// unchanged, so that its passes can be counted as cycles without running them.
#pragma once
#include <cstdint>

struct spc700;

struct spc_poll_loop {
    uint32_t pass_cycles;   // of one pass, the taken branch included; 0: no such loop
    uint32_t first_cycles;  // of the pass's first instruction (all of a one-instruction loop)
    uint16_t branch_pc;     // the branch of a two-instruction loop; the loop's start otherwise
};

// The loop starting at the SPC700's pc, when every further pass leaves the
// machine as it is until a port changes (no writes, a quiet port read,
// registers and flags already at the values the pass gives, the branch
// taken, code that nothing rewrites); pass_cycles 0 otherwise.
spc_poll_loop spc_poll_find(const spc700* s);
