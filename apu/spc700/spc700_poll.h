// Recognises the SPC700 waiting in a loop on a port or a timer counter that
// would repeat unchanged, so that its passes can be counted as cycles without
// running them.
#pragma once
#include <cstdint>

struct spc700;

struct spc_poll_loop {
    uint32_t pass_cycles;   // of one pass, the taken branch included; 0: no such loop
    uint32_t first_cycles;  // of the pass's first instruction (all of a one-instruction loop)
    uint16_t branch_pc;     // the branch of a two-instruction loop; the loop's start otherwise
    int8_t timer = -1;      // the timer whose counter the loop reads (0-2), -1 for a port
};

// The loop starting at the SPC700's pc, when every further pass leaves the
// machine as it is until its port or timer counter changes (no writes, a
// quiet port read or a counter at 0, registers and flags already at the
// values the pass gives, the branch taken, code that nothing rewrites);
// pass_cycles 0 otherwise. The timers must be up to date.
spc_poll_loop spc_poll_find(const spc700* s);
