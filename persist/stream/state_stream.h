// The one serializer every machine component writes and reads its save-state
// part through. Serialize functions only call transfer (and peek where it is
// present); the creator of the stream checks the error byte after the pass.
#pragma once
#include <cstdint>
#include <cstdio>

struct state_stream;
using state_transfer_fn = void (*)(state_stream* s, void* address, uint64_t length);
using state_peek_fn = bool (*)(state_stream* s, uint64_t offset, void* destination, uint64_t length);

// Common head of every stream kind: the two operations serialize functions use.
struct state_stream {
    state_transfer_fn transfer;
    state_peek_fn peek;  // null on streams that cannot look ahead
};

struct state_file_stream {
    state_stream ops;
    FILE* file;
    uint8_t writing;
    uint8_t error;
};

// Buffer and skip streams share this record; only the operations differ.
struct state_buffer_stream {
    state_stream ops;
    uint8_t* data;  // may be null for a writing size pass
    uint64_t size;
    uint64_t position;
    uint8_t writing;
    uint8_t error;
};

state_file_stream state_file_stream_make(FILE* file, bool writing);
// Writing with data == null measures: position ends at the bytes a save needs.
state_buffer_stream state_buffer_stream_make(uint8_t* data, uint64_t size, uint64_t start, bool writing);
// Writing only, as a writing buffer stream: large transfers go past the
// caches, for buffers that are not read back soon (the rewind ring), so a
// snapshot neither waits for those lines nor evicts the machine's own.
state_buffer_stream state_cold_buffer_stream_make(uint8_t* data, uint64_t size, uint64_t start);
// Reading only: advances the position, never touches memory.
state_buffer_stream state_skip_stream_make(const uint8_t* data, uint64_t size, uint64_t start);

// Convenience for serialize functions: one transfer of a whole object.
inline void state_transfer(state_stream* s, void* address, uint64_t length) { s->transfer(s, address, length); }
inline bool state_peek(state_stream* s, uint64_t offset, void* destination, uint64_t length) {
    return s->peek != nullptr && s->peek(s, offset, destination, length);
}
