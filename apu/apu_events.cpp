// Minimal form of the APU port events and audio statistics until the sound
// subsystem is built: nothing is recorded.
#include "apu/apu_events.h"

void apu_event_cpu_wr(uint8_t, uint8_t) {}
void apu_event_cpu_ap(uint8_t, uint8_t) {}
void apu_event_cpu_rd(uint8_t, uint8_t) {}
void apu_event_spc_rd(uint8_t, uint8_t) {}
void apu_event_spc_wr(uint8_t, uint8_t) {}
void apu_event_set_hclock_hook(apu_event_hclock_hook_fn) {}

void apu_stats_set_context(int) {}
void apu_stats_add_cycles(int, uint64_t) {}
