// The audio pull and the audio settings around it.
#include "apu/output/audio_pull.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "apu/msu1/msu1.h"
#include "apu/output/resampler.h"
#include "apu/output/sample_voices.h"
#include "apu/sdsp/sdsp.h"
#include "platform/host_lock.h"
#include "runtime/apu/apu.h"
#include "runtime/system/snes_system.h"

uint8_t audio_suppressed = 0;

namespace {

double output_hz = audio_dsp_rate;
std::atomic<audio_deferred_fn> deferred_callback{nullptr};

sdsp* system_dsp() {
    if (snes_sys == nullptr || snes_sys->apu == nullptr) return nullptr;
    return snes_sys->apu->dsp;
}

}  // namespace

void audio_pull(int16_t* buffer, int frames, int channels) {
    if (buffer == nullptr || frames <= 0) return;
    host_lock_mutex_lock();
    sdsp* dsp = system_dsp();
    // The resampler and the MSU-1 mixer produce stereo; any other layout is silence.
    if (dsp == nullptr || channels != 2) {
        std::memset(buffer, 0, sizeof(int16_t) * size_t(frames) * size_t(channels > 0 ? channels : 0));
    } else {
        audio_resample(dsp, buffer, frames);
        msu1_mix(buffer, frames);
        sample_voices_mix(buffer, frames, int(std::lround(output_hz)), channels);
    }
    host_lock_mutex_unlock();
}

void audio_set_output_rate(double hz) {
    if (hz >= 8000.0 && hz <= 192000.0) output_hz = hz;
}

double audio_output_rate() { return output_hz; }

void audio_set_suppressed(uint8_t flag) {
    sdsp* dsp = system_dsp();
    if (dsp == nullptr) {
        audio_suppressed = flag;
        return;
    }
    host_audio_lock();
    audio_suppressed = flag;
    dsp->suppressed = flag;
    host_audio_unlock();
}

void audio_set_deferred_callback(audio_deferred_fn fn) {
    deferred_callback.store(fn);
    host_lock_set_deferred_hook(fn != nullptr ? audio_deferred_callback_run : nullptr);
}

// The callback itself takes the host lock, so its own outermost unlock would
// call back in here: the per-thread guard stops that recursion.
void audio_deferred_callback_run() {
    audio_deferred_fn fn = deferred_callback.load();
    host_thread_state_t& state = host_thread_state();
    if (fn == nullptr || audio_suppressed || state.deferred_guard) return;
    state.deferred_guard = 1;
    fn();
    state.deferred_guard = 0;
}
