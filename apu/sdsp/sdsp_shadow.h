// The S-DSP shadow mixer: a floating-point re-mix of the eight voices that
// replaces the hardware mix only while its loudness envelope keeps agreeing
// with the hardware one (switched on by OSTREL_AUDIO_SHADOW).
#pragma once
#include <cstdint>

struct sdsp;

constexpr int sdsp_shadow_history_size = 1024;

struct sdsp_shadow {
    uint8_t armed;
    uint8_t active;            // the shadow mix replaces the hardware mix
    float gain;                // level correction, 0.25-4 after calibration
    float envelope[4];         // hardware left, right, shadow left, right
    uint32_t decimation;       // frames since the last envelope sample
    float history_hw[sdsp_shadow_history_size][2];
    float history_shadow[sdsp_shadow_history_size][2];
    uint32_t history_index;
    uint8_t calibrated;
    float calibration_ratios[3];  // the last three level ratios seen
    uint32_t calibration_seen;    // ratios recorded (at most 6 are used)
    uint32_t fail_count;
    uint32_t good_streak;
    uint32_t required_streak;
    char message[160];            // last divergence, empty once reported
};

// Null unless OSTREL_AUDIO_SHADOW (read once) is set to something other than "0".
sdsp_shadow* sdsp_shadow_create();
// The same for a given switch value (null = unset).
sdsp_shadow* sdsp_shadow_create_from(const char* switch_value);
void sdsp_shadow_free(sdsp_shadow* shadow);  // null is ignored
// Given the hardware frame after master volume, sets the frame to use.
void sdsp_shadow_process(sdsp_shadow* shadow, const sdsp* dsp, int32_t left, int32_t right, int32_t* left_out,
                         int32_t* right_out);
// The float re-mix of the eight voices (the voice state is only read).
void sdsp_shadow_mix(const sdsp_shadow* shadow, const sdsp* dsp, float* left, float* right);
// One frame of the envelope comparison, levels as fractions of full scale.
void sdsp_shadow_compare(sdsp_shadow* shadow, float hw_left, float hw_right, float shadow_left, float shadow_right);
