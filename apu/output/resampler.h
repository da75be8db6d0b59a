// The resampler between the S-DSP output ring (32,040 frames a second) and
// the output rate: its ratio follows the ring's fill so the ring hovers at the
// priming level, it fades in after every start and fades out on a shortage.
#pragma once
#include <cstdint>

struct sdsp;

constexpr uint32_t audio_resample_target_fill = 2136;  // four emulated frames of S-DSP output
constexpr double audio_dsp_rate = 32040.0;
constexpr int audio_fade_frames = 64;

extern uint8_t audio_resample_priming;     // waits for the target fill before resampling
extern double audio_resample_fill;         // smoothed ring fill; -1.0 = not measured yet
extern double audio_resample_phase;        // fractional source position carried between pulls
extern int16_t audio_resample_last[2];     // last frame produced, the source of a fade-out
struct audio_fade_in_state {
    int active;
    int count;
};
extern audio_fade_in_state audio_fade_in;
extern int audio_fade_out_count;           // fade-out steps left, 0-64

// Fills `frames` stereo frames from the ring (the caller holds the host lock).
void audio_resample(sdsp* dsp, int16_t* out, int frames);
// Fades the last frame out over the remaining fade-out steps.
void audio_fade_out(int16_t* out, int frames);
// Restarts the resampler as a console reset or a state load does; takes the
// host lock. audio_resample_last is kept so the last heard frame fades out.
void audio_resample_reset();
