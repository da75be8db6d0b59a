// Callees that other parts of the program compile: their bodies are found
// in the compiled-entry table at run time, so a callee not written yet
// (a null slot) sends the call or jump to the interpreter.
#pragma once
#include <cstdint>

#include "runtime/recomp/compiled_entry.h"

// The body in `variant` (M << 1 | X) of the row at `pc24`, or null.
compiled_body_fn table_callee(uint32_t pc24, uint32_t variant);
