// The CX4 save chunk: eight pieces in a fixed order, 4,337 bytes.
#include "coprocessors/cx4/cx4_internal.h"
#include "persist/stream/state_stream.h"

// About a frame of chip time: more than a saved chip can legitimately owe.
constexpr int64_t cx4_max_saved_budget = 400000;

static_assert(sizeof(cx4::cache) + cx4_data_ram_size + sizeof(cx4_registers) + sizeof(cx4_control) +
                  sizeof(cx4::stack) + 1 + 8 + 4 ==
              cx4_chunk_size);

void cx4_serialize(cx4* chip, state_stream* stream) {
    if (chip == nullptr || stream == nullptr) return;
    state_transfer(stream, chip->cache, sizeof chip->cache);
    state_transfer(stream, chip->data_ram, sizeof chip->data_ram);
    state_transfer(stream, &chip->regs, sizeof chip->regs);
    state_transfer(stream, &chip->ctl, sizeof chip->ctl);
    state_transfer(stream, chip->stack, sizeof chip->stack);
    state_transfer(stream, &chip->irq_line, 1);
    state_transfer(stream, &chip->cycle_budget, sizeof chip->cycle_budget);
    state_transfer(stream, &chip->clock_remainder, sizeof chip->clock_remainder);
    // A damaged chunk must not owe endless cycles or break the clock arithmetic.
    chip->clock_remainder %= 21477272;
    if (chip->cycle_budget > cx4_max_saved_budget) chip->cycle_budget = cx4_max_saved_budget;
    if (chip->cycle_budget < -cx4_max_saved_budget) chip->cycle_budget = -cx4_max_saved_budget;
}
