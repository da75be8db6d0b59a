// APU port events and audio statistics that the runtime reports into.
#pragma once
#include <cstdint>

// Position source of the events: (scanline out, H clock out, frame, sample index).
using apu_event_hclock_hook_fn = void (*)(int* line, int* h, uint32_t frame, uint64_t sample_index);

void apu_event_cpu_wr(uint8_t port, uint8_t value);
void apu_event_cpu_ap(uint8_t port, uint8_t value);
void apu_event_cpu_rd(uint8_t port, uint8_t value);
void apu_event_spc_rd(uint8_t port, uint8_t value);
void apu_event_spc_wr(uint8_t port, uint8_t value);
void apu_event_set_hclock_hook(apu_event_hclock_hook_fn hook);

void apu_stats_set_context(int context);
void apu_stats_add_cycles(int kind, uint64_t cycles);
