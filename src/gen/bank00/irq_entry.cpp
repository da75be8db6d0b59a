// $00:8363 IRQ entry: saves DB and D, acknowledges the timer IRQ and hands
// the handler's own indirect jump at $8372 to the interpreter. $00:82F0 and
// $00:82F3: one indirect jump each, handed over the same way.
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/gen_frame.h"

namespace {

#define STEP(site, length, cycles) GEN_STEP(site, uint32_t((site) - 0x8000), length, cycles)

// Nothing here depends on the entry widths (fixed-size pushes, M set before
// the one width-dependent read), so the four variants share this code.
int32_t irq_entry(snes_cpu_context* ctx, const char* name) {
    GEN_ENTER(name, 0x8363);
    STEP(0x008363, 1, 3);  // PHB
    gen_phb(ctx);
    STEP(0x008364, 1, 4);  // PHD
    gen_phd(ctx);
    STEP(0x008365, 1, 3);  // PHK
    gen_phk(ctx);
    STEP(0x008366, 1, 4);  // PLB
    gen_plb(ctx);
    STEP(0x008367, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP(0x008369, 3, 4);  // BIT $4211: reading TIMEUP acknowledges the timer IRQ
    gen_bit8(ctx, gen_read8(ctx, gen_ea_abs(ctx, 0x4211)));
    STEP(0x00836C, 2, 3);  // REP #$30
    gen_rep(ctx, 0x30);
    STEP(0x00836E, 3, 5);  // PEA $0000
    gen_pea(ctx, 0x0000);
    STEP(0x008371, 1, 5);  // PLD
    gen_pld(ctx);
    STEP(0x008372, 3, 0);  // JML [$6016]: the interpreter runs and charges it
    GEN_JMP_UNRESOLVED(0x008372);
}

int32_t sa1_jump_entry(snes_cpu_context* ctx, const char* name, uint16_t address) {
    GEN_ENTER(name, address);
    STEP(address, 3, 0);
    GEN_JMP_UNRESOLVED(address);
}

}  // namespace

int32_t I_IRQ_M0X0(snes_cpu_context* ctx) { return irq_entry(ctx, "I_IRQ_M0X0"); }
int32_t I_IRQ_M0X1(snes_cpu_context* ctx) { return irq_entry(ctx, "I_IRQ_M0X1"); }
int32_t I_IRQ_M1X0(snes_cpu_context* ctx) { return irq_entry(ctx, "I_IRQ_M1X0"); }
int32_t I_IRQ_M1X1(snes_cpu_context* ctx) { return irq_entry(ctx, "I_IRQ_M1X1"); }
int32_t SA1_Sub82F0_M1X1(snes_cpu_context* ctx) { return sa1_jump_entry(ctx, "SA1_Sub82F0_M1X1", 0x82F0); }
int32_t SA1_Sub82F3_M1X1(snes_cpu_context* ctx) { return sa1_jump_entry(ctx, "SA1_Sub82F3_M1X1", 0x82F3); }
