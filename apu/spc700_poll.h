// Recognises the SPC700 waiting in a port-polling loop that would repeat
// unchanged, so that its passes can be counted as cycles without running them.
#pragma once
#include <cstdint>

struct spc700;

// Cycles of one pass of the loop starting at the SPC700's pc, when every
// further pass leaves the machine as it is until a port changes (no writes,
// a quiet port read, registers and flags already at the values the pass
// gives, the branch taken, code that nothing rewrites); 0 otherwise.
uint32_t spc_poll_pass_cycles(const spc700* s);
