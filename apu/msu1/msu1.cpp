// MSU-1 registers, the data file and track selection.
#include "apu/msu1/msu1.h"

#include <cctype>
#include <cstring>

#include "apu/msu1/msu1_feed.h"
#include "platform/host_lock.h"
#include "platform/env.h"
#include "platform/files/regular_file.h"

// Shared with the audio thread's mixer, so playing, repeat, track_missing, volume and the track
// fields change only under the host lock; msu1_init resets everything.
msu1_state msu1{};

namespace {

msu1_track_resolver_fn track_resolver = nullptr;
// Passed back unchanged to the resolver on each call.
void* track_resolver_user = nullptr;

// Strings match only when they have the same length and every character is equal ignoring case:
// "ON" matches "on", but "o" does not.
bool equals_ignoring_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == '\0' && *b == '\0';
}

bool switch_asks_for_rom_base(const char* value) {
    // These values make the base follow the ROM path that msu1_set_base receives later; any other
    // non-empty value is taken as the base path itself.
    return equals_ignoring_case(value, "1") || equals_ignoring_case(value, "on") ||
           equals_ignoring_case(value, "auto") || equals_ignoring_case(value, "true");
}

// Stores a base path; refuses (and says so) one that would not fit whole.
bool store_base(const std::string& path) {
    // The terminator needs a byte, so at most 1,023 characters fit the 1,024-byte buffer; a longer
    // path leaves base_set at 0 and the unit inactive.
    if (path.size() >= msu1_path_capacity) {
        std::fprintf(stderr, "[MSU-1] base path too long (%zu bytes), MSU-1 stays without a pack\n", path.size());
        return false;
    }
    std::memcpy(msu1.base_path, path.c_str(), path.size() + 1);
    msu1.base_set = 1;
    return true;
}

void close_files() {
    if (msu1.track_file != nullptr) std::fclose(msu1.track_file);
    if (msu1.data_file != nullptr) std::fclose(msu1.data_file);
    msu1.track_file = nullptr;
    msu1.data_file = nullptr;
}

// The flag means a missing .msu file is tried once rather than on every data read; only msu1_init
// clears it.
void open_data_file_once() {
    if (msu1.data_open_tried) return;
    msu1.data_open_tried = 1;
    const std::string path = std::string(msu1.base_path) + ".msu";
    msu1.data_file = platform_open_regular_file(path.c_str(), UINT64_MAX);
}

uint8_t read_status() {
    // Bit 0 is always set. Example: playing with repeat and the track present gives 0x01 | 0x10 |
    // 0x20 = 0x31.
    return uint8_t(0x01 | (msu1.track_missing ? 0x08 : 0) | (msu1.playing ? 0x10 : 0) | (msu1.repeat ? 0x20 : 0));
}

uint8_t read_data_byte() {
    open_data_file_once();
    if (msu1.data_file == nullptr) return 0;
    const int c = std::fgetc(msu1.data_file);
    // Each read advances the file position; past the end of the data the value read is 0.
    return c == EOF ? 0 : uint8_t(c);
}

void seek_data_file() {
    open_data_file_once();
    if (msu1.data_file == nullptr) return;
    // The four seek bytes form a little-endian address: 0x00, 0x10, 0x00, 0x00 gives 0x1000.
    const uint32_t address = uint32_t(msu1.seek_address[0]) | uint32_t(msu1.seek_address[1]) << 8 |
                             uint32_t(msu1.seek_address[2]) << 16 | uint32_t(msu1.seek_address[3]) << 24;
    std::fseek(msu1.data_file, long(address), SEEK_SET);
}

// The file path of a track, from the resolver when one is installed.
bool resolve_track_path(unsigned track, char* out, size_t size) {
    if (track_resolver == nullptr) return msu1_track_path(msu1.base_path, track, out, size) == 1;
    if (track_resolver(track_resolver_user, msu1.base_path, track, out, size) == 0) return false;
    // A resolver's answer is accepted only when a terminator lies within size and the path is not
    // empty.
    return std::memchr(out, '\0', size) != nullptr && out[0] != '\0';
}

}  // namespace

void msu1_set_track_resolver(msu1_track_resolver_fn fn, void* user) {
    track_resolver = fn;
    track_resolver_user = user;
}

void msu1_init() {
    // The files are closed before the state is reset so no handle is lost; the reset happens under
    // the lock because the mixer reads the same record.
    close_files();
    host_audio_lock();
    msu1 = msu1_state{};
    msu1.volume = 255;
    msu1_feed_clear();
    host_audio_unlock();

    const char* value = platform_getenv("OSTREL_MSU1");
    // When the variable is unset or empty, enabled stays 0 and msu1_active stays false.
    if (value == nullptr || value[0] == '\0') return;
    msu1.enabled = 1;
    if (switch_asks_for_rom_base(value)) {
        msu1.auto_base = 1;
    } else if (store_base(value)) {
        msu1_autodetect_pack();
    }
    std::printf("[MSU-1] enabled: base='%s'\n", msu1.base_set ? msu1.base_path : "(awaiting ROM path)");
    std::fflush(stdout);
}

void msu1_set_base(const char* rom_path) {
    // Only the first ROM path is used; once base_set is 1, later paths are ignored until
    // msu1_init.
    if (!msu1.enabled || !msu1.auto_base || msu1.base_set || rom_path == nullptr || rom_path[0] == '\0') return;
    store_base(msu1_strip_extension(rom_path));
}

bool msu1_active() { return msu1.enabled && msu1.base_set; }

uint8_t msu1_read(uint16_t address) {
    if (!msu1_active()) return 0;
    switch (address & 7) {
    case 0: {
        host_audio_lock();
        const uint8_t status = read_status();
        host_audio_unlock();
        return status;
    }
    // Reads from address 2 to 7 give the six characters "S-MSU1".
    case 1: return read_data_byte();  // the data file belongs to the emulation thread alone
    case 2: return 'S';
    case 3: return '-';
    case 4: return 'M';
    case 5: return 'S';
    case 6: return 'U';
    default: return '1';
    }
}

void msu1_write(uint16_t address, uint8_t value) {
    if (!msu1_active()) return;
    switch (address & 7) {
    case 0:
    case 1:
    case 2: msu1.seek_address[address & 7] = value; break;
    case 3:
        msu1.seek_address[3] = value;
        // Only a write of the top byte seeks, so the lower three bytes must be written first.
        seek_data_file();
        break;
    case 4: msu1.track_low = value; break;
    // Example: writing 0x05 to $2004 and then 0x01 to $2005 selects track 1 * 256 + 5 = 261; $2004
    // has to come first.
    case 5: msu1_open_track(unsigned(value) * 256 + msu1.track_low); break;
    case 6:
        host_audio_lock();
        msu1.volume = value;
        host_audio_unlock();
        break;
    default:
        host_audio_lock();
        msu1.repeat = (value >> 1) & 1;
        // Bit 1 sets repeat and bit 0 starts playback, which takes effect only while a track is
        // open and present.
        msu1.playing = (value & 1) && msu1.track_file != nullptr && !msu1.track_missing;
        host_audio_unlock();
        msu1_read_ahead();
        break;
    }
}

void msu1_open_track(unsigned track) {
    host_audio_lock();
    // Playback stops and the feed is emptied before the old file is closed, so the mixer cannot
    // use frames left from that track.
    msu1.playing = 0;
    msu1.track_missing = 0;
    msu1_feed_clear();
    host_audio_unlock();
    // Only this thread uses the track file; the mixer stopped with playing = 0.
    if (msu1.track_file != nullptr) std::fclose(msu1.track_file);
    msu1.track_file = nullptr;

    char path[msu1_track_path_capacity];
    FILE* file = resolve_track_path(track, path, sizeof path) ? platform_open_regular_file(path, UINT64_MAX) : nullptr;
    uint32_t loop_point = 0;
    uint32_t data_offset = 0;
    if (file != nullptr) {
        uint8_t header[8];
        // A file that starts with "MSU1" carries a little-endian loop point in frames and has its
        // samples from byte 8; any other file is rewound and read as samples from byte 0.
        if (std::fread(header, 1, 8, file) == 8 && std::memcmp(header, "MSU1", 4) == 0) {
            loop_point = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                         uint32_t(header[7]) << 24;
            data_offset = 8;
        } else {
            std::rewind(file);
        }
    }

    host_audio_lock();
    msu1.track_file = file;
    // A file that fails to resolve or open sets status bit 3.
    msu1.track_missing = file == nullptr ? 1 : 0;
    msu1.loop_point = loop_point;
    msu1.data_offset = data_offset;
    host_audio_unlock();
    msu1_read_ahead();
}
