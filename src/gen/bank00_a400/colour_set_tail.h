// The colour set copy's shared tail: from $CEAF (slot index looked up in the
// table at $16A2) or $CEB3 (slot index in Y), with A = the record offset. It
// runs in the frame of the entry that branched to it and ends in its RTL.
#pragma once
#include "src/gen/gen_frame.h"

int32_t colour_set_tail(snes_cpu_context* ctx, gen_frame& f, bool look_up_slot);
