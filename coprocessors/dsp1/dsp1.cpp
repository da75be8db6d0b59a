// DSP-1 record lifetime, reset, clock re-basing and the save chunk.
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "coprocessors/dsp1/dsp1_internal.h"
#include "persist/stream/state_stream.h"

// About one frame of DSP cycles: more than a saved chip can legitimately owe.
constexpr int64_t dsp1_max_saved_budget = 131072;

// calloc zero-fills the whole record, so a new chip has firmware_loaded 0 and an all-zero program
// until dsp1_load_firmware succeeds.
dsp1* dsp1_create() { return static_cast<dsp1*>(std::calloc(1, sizeof(dsp1))); }

void dsp1_free(dsp1* chip) { std::free(chip); }

// Leaves program ROM, data ROM, data RAM, firmware_loaded, running, missing_reports,
// executed_cycles and the trace untouched. A reset therefore keeps both the firmware and the data
// RAM contents.
void dsp1_clear_state(dsp1* chip) {
    std::memset(chip->stack, 0, sizeof chip->stack);
    chip->pc = chip->rp = chip->dp = 0;
    chip->sp = 0;
    chip->si = chip->so = chip->k = chip->l = chip->m = chip->n = 0;
    chip->a = chip->b = chip->tr = chip->trb = chip->dr = 0;
    chip->p0 = chip->p1 = chip->ei = chip->sic = chip->soc = chip->drc = 0;
    chip->dma = chip->drs = chip->usf0 = chip->usf1 = chip->rqm = 0;
    chip->si_ack = chip->so_ack = 0;
    std::memset(chip->flags, 0, sizeof chip->flags);
    chip->cycle_budget = 0;
    chip->clock_remainder = 0;
    chip->last_clock = 0;
}

void dsp1_reset(dsp1* chip) {
    if (chip != nullptr) dsp1_clear_state(chip);
}

void dsp1_sync_clock(dsp1* chip, uint64_t clock) {
    if (chip == nullptr) return;
    chip->last_clock = clock;
    chip->cycle_budget = 0;
    chip->clock_remainder = 0;
}

void dsp1_serialize(dsp1* chip, state_stream* stream) {
    if (chip == nullptr || stream == nullptr) return;
    // Fields move one at a time in a fixed order, so the chunk holds no struct padding. The sizes
    // add up to dsp1_chunk_size: 512 data RAM + 32 stack + 6 + 2 + 22 + 14 flag bytes + 12 ALU
    // flags + 8 + 4 + 104 reserved = 716 bytes.
    auto move = [stream](void* field, uint64_t size) { state_transfer(stream, field, size); };
    move(chip->data_ram, sizeof chip->data_ram);
    move(chip->stack, sizeof chip->stack);
    for (uint16_t* reg : {&chip->pc, &chip->rp, &chip->dp}) move(reg, 2);
    move(&chip->sp, 1);
    move(&chip->spare0, 1);
    for (uint16_t* reg : {&chip->si, &chip->so, &chip->k, &chip->l, &chip->m, &chip->n, &chip->a, &chip->b, &chip->tr,
                          &chip->trb, &chip->dr})
        move(reg, 2);
    for (uint8_t* flag : {&chip->p0, &chip->p1, &chip->ei, &chip->sic, &chip->soc, &chip->drc, &chip->dma, &chip->drs,
                          &chip->usf0, &chip->usf1, &chip->rqm, &chip->si_ack, &chip->so_ack, &chip->spare1})
        move(flag, 1);
    move(&chip->flags[0], sizeof(dsp1_alu_flags));
    move(&chip->flags[1], sizeof(dsp1_alu_flags));
    move(&chip->cycle_budget, 8);
    move(&chip->clock_remainder, 4);
    move(chip->reserved, sizeof chip->reserved);
    // A damaged chunk must not index outside the memories or owe endless cycles.
    chip->pc &= 0x7FF;
    chip->rp &= 0x3FF;
    chip->dp &= 0xFF;
    chip->sp &= 15;
    chip->clock_remainder %= 21477272;
    // Clamps the budget to 0..131,072, so no chunk can owe more than about one frame of DSP
    // cycles.
    if (chip->cycle_budget > dsp1_max_saved_budget) chip->cycle_budget = dsp1_max_saved_budget;
    if (chip->cycle_budget < 0) chip->cycle_budget = 0;  // the chip never runs ahead of its budget
}
