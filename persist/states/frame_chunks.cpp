// The chunks after the body.
#include "persist/states/frame_chunks.h"

#include <cstddef>
#include <cstring>

#include "persist/states/resume_record.h"
#include "persist/stream/state_stream.h"
#include "ppu/debug/raster_log.h"
#include "runtime/system/snes_system.h"

namespace {

// Raster chunk body: active, index, complete, a zero byte, then the head of
// the log being recorded (its start snapshot and count) and its entries.
constexpr uint64_t raster_flags_size = 4;
// The head is every field of the log ahead of its entries array, in the in-memory layout. It
// therefore carries the start snapshot and the count, and frame_chunks_apply copies it straight
// back over a log.
constexpr uint64_t raster_head_size = offsetof(ppu_raster_log, entries);
constexpr uint64_t raster_entry_size = sizeof(ppu_raster_log_entry);
// The picture unit's ports and latches: from the VRAM address up to the
// configured margins, which belong to the host's settings.
constexpr uint64_t latch_offset = offsetof(ppu, vram_addr);
// The latch range is every byte between the two offsets, so a field added between them changes
// latch_size, and frame_chunks_find then refuses states whose latch chunk has the old length.
constexpr uint64_t latch_size = offsetof(ppu, margin_left) - latch_offset;

// Little-endian read; the top byte is widened to unsigned before the shift by 24 so it cannot
// reach the int sign bit.
uint32_t get_u32(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24); }
void put_u32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; i++) at[i] = uint8_t(value >> (8 * i));
}

// The length is truncated to 32 bits, the width frame_chunks_find reads back.
void write_head(state_stream* s, uint32_t tag, uint64_t length) {
    uint8_t head[frame_chunk_head];
    put_u32(head, tag);
    put_u32(head + 4, uint32_t(length));
    state_transfer(s, head, sizeof head);
}

// Clamps the count so the writer never reads past the entries array: a count of capacity + 5
// writes capacity entries.
uint32_t recorded_count(const ppu_raster_log& log) {
    return log.count <= ppu_raster_log_capacity ? log.count : ppu_raster_log_capacity;
}

}  // namespace

// The chunks are written resume, latches, raster, the only order frame_chunks_find accepts. When
// measuring, the uncaptured record still passes through state_transfer, so the counted length
// equals a real save's.
void frame_chunks_write(state_stream* s, bool measure) {
    write_head(s, frame_chunk_resume_tag, sizeof(rbrs_record));
    rbrs_record record;
    if (!measure) rbrs_capture(&record);
    state_transfer(s, &record, sizeof record);

    write_head(s, frame_chunk_latch_tag, latch_size);
    state_transfer(s, reinterpret_cast<uint8_t*>(snes_sys->ppu) + latch_offset, latch_size);

    // Only the log picked by the low bit of ppu_log_index is saved; the other log of the pair is
    // not.
    ppu_raster_log& log = ppu_raster_logs[ppu_log_index & 1];
    const uint32_t count = recorded_count(log);
    // With a count of 3 the length is 4 + raster_head_size + 3 * raster_entry_size, exactly the
    // form frame_chunks_find checks.
    write_head(s, frame_chunk_raster_tag, raster_flags_size + raster_head_size + count * raster_entry_size);
    uint8_t flags[raster_flags_size] = {ppu_log_active, uint8_t(ppu_log_index & 1), ppu_log_complete, 0};
    state_transfer(s, flags, sizeof flags);
    state_transfer(s, &log, raster_head_size);
    state_transfer(s, log.entries, count * raster_entry_size);
}

// A known tag is taken only while no later chunk has been seen and only once, so only the order
// resume, latches, raster (each optional) passes. Any other tag ends the walk with end at its
// head, where the game's data starts. False only when a known chunk's length or contents do not
// match.
bool frame_chunks_find(const uint8_t* state, uint64_t length, uint64_t position, frame_chunks_found* out) {
    *out = frame_chunks_found{};
    out->end = position;
    // The first test keeps the subtraction from wrapping; the walk ends when fewer than eight
    // bytes remain.
    while (out->end <= length && length - out->end >= frame_chunk_head) {
        const uint8_t* at = state + out->end;
        const uint32_t tag = get_u32(at);
        const uint64_t size = get_u32(at + 4);
        // room is what lies after this head, so room < size means the body would run past the
        // state.
        const uint64_t room = length - out->end - frame_chunk_head;
        const uint8_t* body = at + frame_chunk_head;
        if (tag == frame_chunk_resume_tag && out->resume == nullptr && out->latches == nullptr &&
            out->raster == nullptr) {
            rbrs_record head{};
            if (size != sizeof(rbrs_record) || room < size) return false;
            // Only the magic and version are copied, the two fields rbrs_valid checks.
            std::memcpy(&head, body, 8);
            if (!rbrs_valid(&head)) return false;
            out->resume = body;
        } else if (tag == frame_chunk_latch_tag && out->latches == nullptr && out->raster == nullptr) {
            if (size != latch_size || room < size) return false;
            out->latches = body;
        } else if (tag == frame_chunk_raster_tag && out->raster == nullptr) {
            if (size < raster_flags_size + raster_head_size || room < size) return false;
            uint32_t count = 0;
            // The count is read from its place inside the saved head; memcpy allows an unaligned
            // position.
            std::memcpy(&count, body + raster_flags_size + offsetof(ppu_raster_log, count), sizeof count);
            // This bound is what keeps frame_chunks_apply's copy of count entries inside the
            // entries array.
            if (count > ppu_raster_log_capacity ||
                size != raster_flags_size + raster_head_size + uint64_t(count) * raster_entry_size)
                return false;
            out->raster = body;
            out->raster_length = size;
        } else {
            break;  // what follows is the game's data, if anything
        }
        // Because room >= size was checked, end never passes length.
        out->end += frame_chunk_head + size;
    }
    return true;
}

bool frame_chunks_complete(const frame_chunks_found& found) {
    return found.resume != nullptr && found.latches != nullptr && found.raster != nullptr;
}

// Each chunk found is applied on its own; a missing one leaves its part of the machine as it is.
void frame_chunks_apply(const frame_chunks_found& found) {
    if (found.resume != nullptr) {
        rbrs_record record;
        std::memcpy(&record, found.resume, sizeof record);
        rbrs_restore(&record);
    }
    if (found.latches != nullptr)
        std::memcpy(reinterpret_cast<uint8_t*>(snes_sys->ppu) + latch_offset, found.latches, latch_size);
    if (found.raster != nullptr) {
        const uint8_t* flags = found.raster;
        ppu_log_active = flags[0];
        // Masked so only the two logs of the pair can be chosen.
        ppu_log_index = flags[1] & 1;
        ppu_log_complete = flags[2];
        ppu_raster_log& log = ppu_raster_logs[ppu_log_index];
        std::memcpy(&log, flags + raster_flags_size, raster_head_size);
        std::memcpy(log.entries, flags + raster_flags_size + raster_head_size, log.count * raster_entry_size);
        ppu_render_active = 0;
    }
}
