// $00:CE87-$CEAE: palette commands 47-54. Each loads one colour record's
// offset and branches to the colour set copy's shared tail at $CEAF, which
// runs in the command's own frame.
#include "src/gen/bank00_a400/colour_set_tail.h"
#include "src/gen/bank00_a400/step00.h"
#include "src/gen/bank00_ce80/bodies.h"

namespace {

int32_t object_record(snes_cpu_context* ctx, gen_frame& f, uint16_t entry, uint16_t offset) {
    int32_t gen_exit = 0;
    STEP00(entry, 3, 3);  // LDA #offset
    gen_lda16(ctx, offset);
    STEP00(entry + 3u, 2, 3);  // BRA $CEAF
    return colour_set_tail(ctx, f, true);
}

}  // namespace

#define OBJECT_RECORD(entry, offset)                                        \
    int32_t bank_00_##entry##_M0X0(snes_cpu_context* ctx) {                 \
        GEN_ENTER("bank_00_" #entry "_M0X0", 0x##entry);                    \
        return object_record(ctx, f, 0x##entry, offset);                    \
    }

OBJECT_RECORD(CE87, 0x067C)
OBJECT_RECORD(CE8C, 0x0694)
OBJECT_RECORD(CE91, 0x06AC)
OBJECT_RECORD(CE96, 0x06C4)
OBJECT_RECORD(CE9B, 0x06DC)
OBJECT_RECORD(CEA0, 0x070C)
OBJECT_RECORD(CEA5, 0x06F4)
OBJECT_RECORD(CEAA, 0x0724)

#undef OBJECT_RECORD
