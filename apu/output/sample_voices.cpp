// Sample-voice mixer with linear interpolation and 32.32 source positions.
#include "apu/output/sample_voices.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/host_lock.h"

sample_slot sample_slots[sample_slot_count];
sample_voice sample_voices[sample_voice_count];

namespace {

// One source frame in 32.32 position units.
constexpr uint64_t fraction_one = uint64_t(1) << 32;

void free_voice(sample_voice& v) { v = sample_voice{}; }

// The slot's sample of one channel at the voice's position, interpolated with
// the next frame when there is one.
int64_t source_sample(const sample_slot& s, uint64_t position, uint32_t channel) {
    // Position 10.5 between samples 100 and 200 gives 150; the slot's last frame has no next frame
    // and is returned as it is.
    const uint64_t index = position >> 32;
    const uint64_t fraction = position & (fraction_one - 1);
    const int64_t sample = s.data[index * s.channels + channel];
    if (index + 1 >= s.frames) return sample;
    const int64_t next = s.data[(index + 1) * s.channels + channel];
    return sample + int64_t(fraction) * (next - sample) / int64_t(fraction_one);
}

bool voice_playable(const sample_voice& v) {
    // add_voice indexes the slot without checks, so slot numbers outside 1-64, empty slots and
    // positions past the data are rejected here.
    if (v.slot < 1 || v.slot > sample_slot_count) return false;
    const sample_slot& s = sample_slots[v.slot - 1];
    return s.data != nullptr && (v.position >> 32) < s.frames;
}

void add_voice(sample_voice& v, int64_t* acc, int rate, int channels) {
    const sample_slot& s = sample_slots[v.slot - 1];
    for (int c = 0; c < channels; ++c) {
        int64_t g;
        // A stereo slot into mono output averages its channels; a mono slot feeds every output
        // channel.
        if (channels == 1 && s.channels == 2) {
            g = (source_sample(s, v.position, 0) + source_sample(s, v.position, 1)) / 2;
        } else {
            g = source_sample(s, v.position, s.channels == 1 ? 0 : uint32_t(c));
        }
        acc[c] += int64_t(v.volume) * g / 100;
    }

    const uint64_t pitch = v.pitch <= 0 ? 1024 : uint64_t(v.pitch);
    // Step = pitch/1024 x slot rate / output rate in 32.32: a 22,050 Hz slot at 44,100 Hz and
    // pitch 1,024 advances 2^31, half a frame.
    const uint64_t step = pitch * (uint64_t(s.rate) * fraction_one / uint64_t(rate)) >> 10;
    if (v.position > UINT64_MAX - step) {
        free_voice(v);
        return;
    }
    v.position += step;

    const uint64_t index = v.position >> 32;
    if (v.loop) {
        // At loop_end the loop length is subtracted (loop 100-200: 201.5 becomes 101.5); a step
        // longer than the loop lands outside it and snaps to loop_start.
        if (index >= v.loop_end) {
            v.position -= uint64_t(v.loop_end - v.loop_start) << 32;
            const uint64_t wrapped = v.position >> 32;
            if (wrapped < v.loop_start || wrapped >= v.loop_end) v.position = uint64_t(v.loop_start) << 32;
        }
    } else if (index >= s.frames) {
        free_voice(v);
    }
}

}  // namespace

void sample_voices_mix(int16_t* buffer, int frames, int rate, int channels) {
    if (buffer == nullptr || frames <= 0 || rate < 8000 || rate > 192000 || (channels != 1 && channels != 2)) return;
    // With every voice free the block stays as it is.
    if (std::all_of(std::begin(sample_voices), std::end(sample_voices), [](const sample_voice& v) { return v.slot == 0; }))
        return;
    for (int i = 0; i < frames; ++i) {
        int16_t* frame = buffer + i * channels;
        // The 64-bit sum starts from the emulated sound, so voices add on top and only the total
        // is clamped to 16 bits.
        int64_t acc[2] = {frame[0], channels == 2 ? frame[1] : 0};
        for (sample_voice& v : sample_voices) {
            if (v.slot == 0) continue;
            // Voices whose slot was emptied since the last block are freed before add_voice reads
            // them.
            if (!voice_playable(v)) {
                free_voice(v);
                continue;
            }
            add_voice(v, acc, rate, channels);
        }
        for (int c = 0; c < channels; ++c) frame[c] = int16_t(std::clamp<int64_t>(acc[c], -32768, 32767));
    }
}

void sample_voices_stop_all() {
    host_audio_lock();
    // Zeroing leaves every voice at slot 0, free; the lock keeps a mix from seeing a half-cleared
    // array.
    std::memset(sample_voices, 0, sizeof sample_voices);
    host_audio_unlock();
}
