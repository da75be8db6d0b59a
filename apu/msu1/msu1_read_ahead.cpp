// MSU-1 read-ahead: the emulation thread reads track data into the feed ring
// without holding the host lock, then appends it under the lock, so the audio
// callback never waits on the disk.
#include <cstring>

#include "apu/msu1/msu1.h"
#include "apu/msu1/msu1_feed.h"
#include "platform/host_lock.h"

namespace {

uint8_t staging[msu1_feed_capacity * 4];

bool seek_loop_point() {
    const uint64_t offset = uint64_t(msu1.data_offset) + uint64_t(msu1.loop_point) * 4;
    return std::fseek(msu1.track_file, long(offset), SEEK_SET) == 0;
}

// Reads up to `bytes` bytes of frames, looping at the end of data when repeat
// is set. Sets at_end when the data ran out for good. A partial last frame is
// completed with zeros.
size_t read_frames(size_t bytes, bool repeat, bool& at_end) {
    size_t have = 0;
    bool seeked = false;
    while (have < bytes) {
        const size_t got = std::fread(staging + have, 1, bytes - have, msu1.track_file);
        have += got;
        if (have == bytes) break;
        if (have % 4 != 0) {
            const size_t pad = 4 - have % 4;
            std::memset(staging + have, 0, pad);
            have += pad;
        }
        // Nothing at all after a seek: the loop holds no data.
        if (!repeat || (seeked && got == 0) || !seek_loop_point()) {
            at_end = true;
            break;
        }
        seeked = true;
    }
    return have / 4;
}

}  // namespace

void msu1_read_ahead() {
    // Reading here while this thread holds the lock would make the audio
    // callback wait on the disk; the next frame start reads instead.
    if (msu1.track_file == nullptr || host_thread_state().lock_depth > 0) return;

    host_audio_lock();
    const uint32_t room = msu1_feed_capacity - (msu1_feed.write - msu1_feed.read);
    const bool ended = msu1_feed.end;
    const bool repeat = msu1.repeat;
    const bool playing = msu1.playing;
    host_audio_unlock();

    if (ended) {
        // The data ran out earlier; a later play with repeat goes on from the loop point.
        if (!repeat || !playing || !seek_loop_point()) return;
    }
    if (room == 0) return;

    bool at_end = false;
    const size_t frames = read_frames(size_t(room) * 4, repeat, at_end);

    host_audio_lock();
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* b = staging + 4 * i;
        int16_t* f = msu1_feed.frames[(msu1_feed.write + i) % msu1_feed_capacity];
        f[0] = int16_t(uint16_t(b[0] | b[1] << 8));
        f[1] = int16_t(uint16_t(b[2] | b[3] << 8));
    }
    msu1_feed.write += uint32_t(frames);
    msu1_feed.end = at_end ? 1 : 0;
    host_audio_unlock();
}
