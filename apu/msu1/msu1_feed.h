// The ring of track frames between the MSU-1's read-ahead (emulation thread)
// and its mixer (audio thread). Both sides touch it under the host lock.
#pragma once
#include <cstdint>

constexpr uint32_t msu1_feed_capacity = 32768;  // about 0.74 s of track audio

struct msu1_feed_ring {
    int16_t frames[msu1_feed_capacity][2];
    uint32_t write;   // frames stored since the track was selected (free-running)
    uint32_t read;    // frames consumed
    uint8_t end;      // the track's data ran out: nothing more will be stored
    double position;  // fractional source position carried between blocks
};
extern msu1_feed_ring msu1_feed;

// Empties the ring (the caller holds the host lock).
void msu1_feed_clear();
