// The tagged, length-prefixed chunks a state carries after the machine body:
// the frame-boundary record ("RESM"), the picture unit's port latches the
// body leaves out ("PPUL": VRAM address and increment, read latches, write
// phases) and the raster log being recorded ("RLOG"), so a load resumes exactly where the save was made and the next
// drawn frame replays the same register writes. A state in memory without
// them loads; a state file must carry all three (state_load_buffer_whole).
#pragma once
#include <cstdint>

struct state_stream;

constexpr uint32_t frame_chunk_resume_tag = 0x4D534552;  // "RESM"
constexpr uint32_t frame_chunk_latch_tag = 0x4C555050;   // "PPUL"
constexpr uint32_t frame_chunk_raster_tag = 0x474F4C52;  // "RLOG"
constexpr uint64_t frame_chunk_head = 8;                 // tag and u32 length

// Writes both chunks. With measure set nothing is captured, only counted.
// The caller holds the host lock.
void frame_chunks_write(state_stream* s, bool measure);

struct frame_chunks_found {
    const uint8_t* resume = nullptr;  // the record's bytes, or null
    const uint8_t* latches = nullptr;  // the port latches, or null
    const uint8_t* raster = nullptr;  // the raster chunk's body, or null
    uint64_t raster_length = 0;
    uint64_t end = 0;  // position after the last chunk found
};

// Looks for the chunks at position. False when one is there but damaged.
bool frame_chunks_find(const uint8_t* state, uint64_t length, uint64_t position, frame_chunks_found* out);

// True when every chunk frame_chunks_write writes was found.
bool frame_chunks_complete(const frame_chunks_found& found);

// Puts the chunks found back into the machine. The caller holds the host lock.
void frame_chunks_apply(const frame_chunks_found& found);
