// A run-ahead snapshot: a save state, the game's optional chunk, its u32
// length and the frame-boundary record, read from the end. Memory only.
#pragma once
#include <cstdint>

constexpr uint64_t runahead_record_tail = 18572;  // u32 game chunk length + the record

// Capacity a snapshot buffer needs now: the state's own measured length, the
// game's and the extra-size hook's bytes, and the tail.
uint64_t runahead_snapshot_size();
// The snapshot's length, or 0 on failure.
uint64_t runahead_snapshot_save(uint8_t* buffer, uint64_t capacity);
// True when the machine is back at the snapshot's moment. The sound output
// stays continuous and the load is not counted.
bool runahead_snapshot_load(const uint8_t* buffer, uint64_t length);
