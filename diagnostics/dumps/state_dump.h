// One complete set of files describing the machine at one moment: picture,
// memories, registers, PPU writes of the frame, SuperFX runs, APU port
// events and a summary. Reads only; changes nothing.
#pragma once
#include <cstdint>
#include <cstdio>

// Writes "<folder>/<name><suffix>" for every part. pixels (or null) holds
// height rows, pitch bytes apart; the picture is the 256 pixels from
// first_column on. Returns 0 when every essential file was written in full,
// -1 otherwise (a picture that does not fit its rows counts as missing).
int state_dump(const char* folder, const char* name, const uint32_t* pixels, int pitch_bytes, int first_column,
               int height, uint32_t frame);

// The DMA event log is not kept: sets *evicted to 0 and returns 0 events.
int dma_event_snapshot(uint32_t frame, void* buffer, int capacity, int* evicted);
