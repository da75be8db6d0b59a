// The S-DSP: eight BRR voices with pitch, Gaussian interpolation, envelopes,
// noise and pitch modulation, the stereo mix and the echo unit, producing one
// stereo frame per call into an 8,192-frame output ring.
//
// The record from `regs` to its end is laid out exactly as the 33,664-byte
// save chunk (little-endian), so the chunk is one transfer of that range.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

struct state_stream;
struct sdsp_shadow;

constexpr uint32_t sdsp_ring_frames = 8192;   // output ring capacity in stereo frames
constexpr uint32_t sdsp_ring_mask = sdsp_ring_frames - 1;
constexpr uint32_t sdsp_chunk_size = 33664;

// Envelope modes of a voice.
enum sdsp_env_mode : uint8_t {
    sdsp_env_attack = 0,
    sdsp_env_decay = 1,
    sdsp_env_sustain = 2,
    sdsp_env_release = 4,
};

// Derived state of one voice; 86 bytes, the save chunk's voice record.
struct sdsp_voice {
    uint16_t pitch;              // 14 bits
    uint16_t counter;            // bits 12-15: buffer index, bits 4-11: Gaussian index
    uint8_t pitch_mod;           // PMON bit
    uint8_t reserved0;
    int16_t buffer[19];          // 0-2: tail of the previous block, 3-18: current block
    uint8_t srcn;
    uint8_t reserved1;
    uint16_t brr_addr;           // next byte to decode
    uint8_t block_flags;         // end (bit 0) and loop (bit 1) of the last header
    uint8_t reserved2;
    int16_t hist1;               // newest decoded sample
    int16_t hist2;               // previous decoded sample
    uint8_t noise;               // NON bit
    uint8_t reserved3;
    uint16_t attack_period;
    uint16_t decay_period;
    uint16_t sustain_period;
    uint16_t gain_period;
    uint16_t rate_counter;
    uint8_t env_mode;            // sdsp_env_mode
    uint8_t reserved4;
    uint16_t sustain_boundary;
    uint8_t gain_in_use;         // ADSR1 bit 7 clear
    uint8_t gain_mode;           // 0 linear down, 1 exp down, 2 linear up, 3 bent up
    uint8_t direct_gain;         // GAIN bit 7 clear
    uint8_t reserved5;
    uint16_t direct_gain_level;
    uint16_t level;              // envelope level 0-2047
    uint8_t key_on;              // key-on pending
    uint8_t key_off;
    int16_t output;              // level x sample >> 11
    int8_t vol_left;
    int8_t vol_right;
    uint8_t echo;                // EON bit
    uint8_t reserved6;
};
static_assert(sizeof(sdsp_voice) == 86);
static_assert(offsetof(sdsp_voice, buffer) == 6);
static_assert(offsetof(sdsp_voice, srcn) == 44);
static_assert(offsetof(sdsp_voice, hist1) == 50);
static_assert(offsetof(sdsp_voice, attack_period) == 56);
static_assert(offsetof(sdsp_voice, rate_counter) == 64);
static_assert(offsetof(sdsp_voice, sustain_boundary) == 68);
static_assert(offsetof(sdsp_voice, direct_gain_level) == 74);
static_assert(offsetof(sdsp_voice, level) == 76);
static_assert(offsetof(sdsp_voice, output) == 80);
static_assert(offsetof(sdsp_voice, echo) == 84);

struct sdsp_frame {
    int16_t left;
    int16_t right;
};

struct sdsp {
    uint8_t* ram;                 // the APU's 64 KiB audio RAM
    uint8_t suppressed;           // 1: frames are computed but not stored (hidden frames)
    sdsp_shadow* shadow;          // the shadow mixer, or null

    // Save chunk from here on.
    uint8_t regs[128];            // as the SPC700 reads them at $F3
    sdsp_voice voice[8];
    uint16_t dir_base;
    uint8_t parity;               // key-on and key-off are looked at while 1
    uint8_t mute;
    uint8_t soft_reset;
    int8_t mvol_left;
    int8_t mvol_right;
    uint8_t reserved0;
    int16_t noise_value;
    uint16_t noise_period;
    uint16_t noise_counter;
    uint8_t echo_writes;
    int8_t evol_left;
    int8_t evol_right;
    int8_t efb;
    uint16_t esa_base;
    uint16_t echo_length;         // frames
    uint16_t echo_countdown;
    uint16_t echo_offset;         // frames from ESA base, 4 bytes each
    uint8_t fir_index;            // slot of the newest echo sample
    int8_t fir_coef[8];
    uint8_t reserved1;
    int16_t fir_left[8];
    int16_t fir_right[8];
    sdsp_frame ring[sdsp_ring_frames];
    uint32_t ring_write;          // frames stored since reset (free-running)
    uint32_t ring_read;           // frames consumed since reset (free-running)
    uint32_t reserved2;
};
static_assert(std::endian::native == std::endian::little, "the save chunk is the record's memory");
static_assert(offsetof(sdsp, reserved2) + 4 - offsetof(sdsp, regs) == sdsp_chunk_size);
static_assert(offsetof(sdsp, voice) - offsetof(sdsp, regs) == 128);
static_assert(offsetof(sdsp, dir_base) - offsetof(sdsp, regs) == 816);
static_assert(offsetof(sdsp, noise_value) - offsetof(sdsp, regs) == 824);
static_assert(offsetof(sdsp, echo_writes) - offsetof(sdsp, regs) == 830);
static_assert(offsetof(sdsp, esa_base) - offsetof(sdsp, regs) == 834);
static_assert(offsetof(sdsp, fir_index) - offsetof(sdsp, regs) == 842);
static_assert(offsetof(sdsp, fir_left) - offsetof(sdsp, regs) == 852);
static_assert(offsetof(sdsp, ring) - offsetof(sdsp, regs) == 884);
static_assert(offsetof(sdsp, ring_write) - offsetof(sdsp, regs) == 33652);

// Copy of the output ring that run-ahead keeps across a state load.
struct sdsp_ring_state {
    sdsp_frame ring[sdsp_ring_frames];
    uint32_t ring_write;
    uint32_t ring_read;
};
static_assert(sizeof(sdsp_ring_state) == 32776);

// Constant tables.
extern const int16_t sdsp_gauss_table[512];
extern const uint16_t sdsp_rate_period[32];   // envelope and noise periods in frames, 0 = never

// Object operations.
sdsp* sdsp_create(uint8_t* ram);   // null when the allocation fails
void sdsp_free(sdsp* dsp);          // null is ignored
void sdsp_reset(sdsp* dsp);
uint8_t sdsp_read(sdsp* dsp, uint8_t reg);
void sdsp_write(sdsp* dsp, uint8_t reg, uint8_t value);
// Computes one stereo frame and appends it to the ring (dropped when full).
void sdsp_run_sample(sdsp* dsp);
void sdsp_serialize(sdsp* dsp, state_stream* stream);

// Output ring. The caller holds the host lock.
uint32_t sdsp_ring_available(const sdsp* dsp);
void sdsp_ring_peek(const sdsp* dsp, uint32_t offset, int16_t* left, int16_t* right);
void sdsp_ring_consume(sdsp* dsp, uint32_t n);
uint32_t sdsp_ring_write_pos(const sdsp* dsp);          // 0 for null
void sdsp_ring_set_write_pos(sdsp* dsp, uint32_t w);    // never below ring_read
void sdsp_ring_save(const sdsp* dsp, sdsp_ring_state* state);
void sdsp_ring_restore(sdsp* dsp, const sdsp_ring_state* state);

// The same write-position operations on the system's S-DSP, under the host lock.
uint32_t audio_ring_write_pos_get();
void audio_ring_write_pos_set(uint32_t w);
