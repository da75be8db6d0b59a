// Envelopes: release, the four GAIN modes, direct gain and ADSR, each clocked
// by a per-voice counter against a period from the rate table.
#include "apu/sdsp/sdsp_internal.h"

namespace {

constexpr int32_t level_max = 2047;
constexpr int32_t attack_end = 0x7E0;

// Subtracts one plus (level-1)>>8, so the step grows with the level: 2047 loses 8 and becomes
// 2039, and 1 becomes 0. At level 0 the shift of -1 gives -1, the step is 0, and the level stays
// at 0.
int32_t exponential_down(int32_t level) { return level - (((level - 1) >> 8) + 1); }

// GAIN overrides the ADSR mode. Release is handled in sdsp_envelope_tick before this is called, so
// the default case here serves sustain.
uint16_t current_period(const sdsp_voice* v) {
    if (v->gain_in_use) return v->gain_period;
    switch (v->env_mode) {
    case sdsp_env_attack: return v->attack_period;
    case sdsp_env_decay: return v->decay_period;
    default: return v->sustain_period;
    }
}

// One step of release, GAIN or ADSR, with the mode switches after it.
void envelope_step(sdsp_voice* v) {
    int32_t level = v->level;
    if (v->env_mode == sdsp_env_release) {
        level -= 8;
        v->level = uint16_t(level < 0 ? 0 : level);
        return;
    }
    if (v->gain_in_use) {
        switch (v->gain_mode) {
        case 0: level -= 32; break;
        case 1: level = exponential_down(level); break;
        case 2: level += 32; break;
        // GAIN mode 3 and any higher value rise in two slopes: by 32 below 0x600, then by 8.
        default: level += level < 0x600 ? 32 : 8; break;
        }
    } else if (v->env_mode == sdsp_env_attack) {
        // An attack period of 1 adds 1024, so from 0 the level goes to 1024, then to 2048, which
        // is clamped to 2047. That reaches attack_end, so the mode turns to decay after two steps.
        level += v->attack_period == 1 ? 1024 : 32;
    } else {
        level = exponential_down(level);
    }
    if (level < 0) level = 0;
    if (level > level_max) level = level_max;
    v->level = uint16_t(level);

    // The ADSR mode switches also follow the clamped level while GAIN is in use, because env_mode
    // is left as it was.
    if (v->env_mode == sdsp_env_attack) {
        if (level >= attack_end) v->env_mode = sdsp_env_decay;
    } else if (v->env_mode == sdsp_env_decay) {
        if (level < v->sustain_boundary) v->env_mode = sdsp_env_sustain;
    }
}

}  // namespace

void sdsp_envelope_tick(sdsp_voice* v) {
    // Release steps on every call, with no period and no counter.
    if (v->env_mode == sdsp_env_release) {
        envelope_step(v);
        return;
    }
    // Direct gain copies the level in outright and leaves the counter alone.
    if (v->gain_in_use && v->direct_gain) {
        v->level = v->direct_gain_level;
        return;
    }
    uint16_t period = current_period(v);
    // A period of 0 freezes the envelope, and the counter does not move.
    if (period == 0) return;
    v->rate_counter = uint16_t(v->rate_counter + 1);
    // The counter restarts at 0, so a step comes on every period-th call. With period 3 the steps
    // fall on calls 3, 6, 9 and so on.
    if (v->rate_counter >= period) {
        v->rate_counter = 0;
        envelope_step(v);
    }
}
