// Audio statistics: frames produced, consumed, dropped and missing on both
// sides of the S-DSP output ring, and the optional once-a-second line that
// OSTREL_AUDIO_STATS asks for.
#pragma once
#include <cstdint>
#include <cstdio>

// Producer contexts of `audio_stats_context`.
constexpr int audio_stats_context_none = 0;
constexpr int audio_stats_context_cpu = 1;    // a synchronisation is running the APU
constexpr int audio_stats_context_audio = 2;  // reserved, never set

struct audio_stats_counters {
    uint64_t produced;
    uint64_t consumed;
    uint64_t dropped;
    uint64_t dropped_audible;
    uint64_t drop_runs;
    uint64_t underflows;
    uint64_t consume_calls;
    uint32_t hiwater;
    uint64_t prod_cpu;
    uint64_t prod_audio;
    uint64_t missing_frames;
    uint64_t priming;
    uint64_t sync_cycles[2];   // APU cycles run by CPU-port (0) and frame-boundary (1) syncs
    int context;               // audio_stats_context
    uint64_t audio_events;     // counter of audio events (drop runs end on them)
    uint64_t drop_run_start;   // audio_events when the open drop run began
    uint8_t drop_run_open;
    uint32_t last_line_ms;     // tick of the last per-second point
};
extern audio_stats_counters audio_stats;

// Every frame the S-DSP produces while output is not suppressed.
void audio_stats_sample(int16_t left, int16_t right, bool dropped, uint32_t fill);
// The S-DSP ring's consumer took `frames` frames (the report of sdsp_ring_consume).
void audio_stats_consume(uint32_t frames);
// Called first by every S-DSP register write.
void apu_stats_dsp_write(uint8_t reg, uint8_t value);
void audio_stats_underflow(uint32_t fill, uint32_t missing);
void audio_stats_priming(uint32_t fill);
void apu_stats_set_context(int context);
void apu_stats_add_cycles(int kind, uint64_t cycles);

// Applies a value of OSTREL_AUDIO_STATS (null = unset): "" or "0" off, "1"
// standard error, anything else a file to append to (off when it cannot be
// opened). The first per-second point reads the switch itself when this was
// never called.
void audio_stats_apply_switch(const char* value);
// The stream the lines go to, null while off.
FILE* audio_stats_stream();
