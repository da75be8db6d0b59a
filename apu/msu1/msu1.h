// MSU-1: the expansion interface through which a game reads a large data file
// ("<base>.msu") and streams numbered 44,100 Hz stereo tracks
// ("<base>-<n>.pcm"). Off unless OSTREL_MSU1 is set.
//
// Track data is read ahead on the emulation thread into a fixed ring, so the
// audio thread's mixer never touches the disk or allocates.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

constexpr size_t msu1_path_capacity = 1024;        // base path, terminator included
constexpr size_t msu1_track_path_capacity = 1056;  // a resolved track path, terminator included
constexpr double msu1_track_rate = 44100.0;

struct msu1_state {
    uint8_t enabled;        // OSTREL_MSU1 was set
    uint8_t auto_base;      // the base comes from the ROM path
    uint8_t base_set;
    char base_path[msu1_path_capacity];
    FILE* track_file;       // owned by the emulation thread
    uint32_t loop_point;    // frames, from the track header
    uint32_t data_offset;   // 8 with the "MSU1" header, else 0
    uint8_t playing;        // status bit 4
    uint8_t repeat;         // status bit 5
    uint8_t track_missing;  // status bit 3
    uint8_t volume;
    uint8_t track_low;      // last $2004 value
    FILE* data_file;        // <base>.msu, opened on first use
    uint8_t data_open_tried;
    uint8_t seek_address[4];
};
extern msu1_state msu1;

// Track-path resolver: (user, base path, track, out, out size) -> non-zero
// with a non-empty terminated path in out, or 0 (the track counts as missing).
using msu1_track_resolver_fn = int (*)(void* user, const char* base, unsigned track, char* out, size_t size);
void msu1_set_track_resolver(msu1_track_resolver_fn fn, void* user);

// Reads OSTREL_MSU1 and starts from a clean record (closes both files).
void msu1_init();
// The ROM path, when the switch asked for the base to follow it.
void msu1_set_base(const char* rom_path);
bool msu1_active();
uint8_t msu1_read(uint16_t address);
void msu1_write(uint16_t address, uint8_t value);
void msu1_open_track(unsigned track);
// When the base names a folder, picks the most common "<prefix>-<n>.pcm" prefix in it.
void msu1_autodetect_pack();

// Emulation side: tops up the ring of track frames from the open track. Reads
// the disk without the host lock held; called at every frame start and after
// a track is selected or started.
void msu1_read_ahead();
// Audio side: adds the playing track into `frames` stereo frames (the caller
// holds the host lock).
void msu1_mix(int16_t* out, int frames);

// Paths. Each returns 1 on success, 0 with a reason and nothing truncated.
// "<base>-<track>.pcm" into out.
int msu1_track_path(const char* base, unsigned track, char* out, size_t size);
// The ROM path without its extension (text from the last "." after the last separator).
std::string msu1_strip_extension(const std::string& rom_path);
