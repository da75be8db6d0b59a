// File, buffer and skip streams behind the one transfer operation that every
// serialize function uses in both directions.
#include "persist/stream/state_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Serialize functions see only the head; the stream code casts back to the
// full record, so the head must sit at offset 0 of a standard-layout record.
static_assert(std::is_standard_layout_v<state_file_stream> && offsetof(state_file_stream, ops) == 0);
static_assert(std::is_standard_layout_v<state_buffer_stream> && offsetof(state_buffer_stream, ops) == 0);

namespace {

// No object can be larger than this; a longer transfer is a corrupt length
// and must fail before any memory is touched.
constexpr uint64_t largest_object = uint64_t(PTRDIFF_MAX);

state_file_stream* as_file(state_stream* s) { return reinterpret_cast<state_file_stream*>(s); }
state_buffer_stream* as_buffer(state_stream* s) { return reinterpret_cast<state_buffer_stream*>(s); }

// A read that would run past the end of a seekable file fails up front, so
// the destination keeps its bytes. Unseekable files fall back to fread's count.
bool file_holds_bytes(FILE* file, uint64_t length) {
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return true;
    long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0) return false;
    return end >= here && uint64_t(end - here) >= length;
}

void file_transfer(state_stream* base, void* address, uint64_t length) {
    state_file_stream* s = as_file(base);
    if (s->error) return;
    if (length > largest_object) {
        s->error = 1;
        return;
    }
    if (length == 0) return;
    size_t count;
    if (s->writing) {
        count = std::fwrite(address, 1, size_t(length), s->file);
    } else {
        if (!file_holds_bytes(s->file, length)) {
            s->error = 1;
            return;
        }
        count = std::fread(address, 1, size_t(length), s->file);
    }
    if (count != length) s->error = 1;
}

// The checks of every buffer transfer: true when length bytes may move at
// the position (or, without a buffer, be counted by a writing stream).
bool buffer_room(state_buffer_stream* s, uint64_t length) {
    if (s->error) return false;
    if (length > UINT64_MAX - s->position) {
        s->error = 1;
        return false;
    }
    if (s->data != nullptr ? s->position + length > s->size : !s->writing) {
        s->error = 1;
        return false;
    }
    return true;
}

void buffer_transfer(state_stream* base, void* address, uint64_t length) {
    state_buffer_stream* s = as_buffer(base);
    if (!buffer_room(s, length)) return;
    if (s->data != nullptr && length != 0) {
        if (s->writing)
            std::memcpy(s->data + s->position, address, size_t(length));
        else
            std::memcpy(address, s->data + s->position, size_t(length));
    }
    s->position += length;
}

// Below this a transfer is copied as usual: the lines of a small field are
// cheap and often shared with its neighbours.
constexpr size_t cold_copy_least = 4096;

// Copies with stores that bypass the caches, 64 bytes at a time from the
// first 16-byte boundary of the destination; the ends go through memcpy.
void copy_past_caches(uint8_t* to, const uint8_t* from, size_t length) {
#if defined(__SSE2__)
    if (length >= cold_copy_least) {
        const size_t head = (16 - (reinterpret_cast<uintptr_t>(to) & 15)) & 15;
        std::memcpy(to, from, head);
        to += head;
        from += head;
        length -= head;
        for (; length >= 64; length -= 64, to += 64, from += 64) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
        }
        // Later stores, and other threads, see these bytes in order.
        _mm_sfence();
    }
#endif
    std::memcpy(to, from, length);
}

void cold_buffer_transfer(state_stream* base, void* address, uint64_t length) {
    state_buffer_stream* s = as_buffer(base);
    if (!buffer_room(s, length)) return;
    if (s->data != nullptr && length != 0)
        copy_past_caches(s->data + s->position, static_cast<const uint8_t*>(address), size_t(length));
    s->position += length;
}

void skip_transfer(state_stream* base, void* address, uint64_t length) {
    state_buffer_stream* s = as_buffer(base);
    if (s->error) return;
    if (s->position > s->size || length > s->size - s->position) {
        s->error = 1;
        return;
    }
    s->position += length;
}

bool buffer_peek(state_stream* base, uint64_t offset, void* destination, uint64_t length) {
    const state_buffer_stream* s = as_buffer(base);
    if (s->writing || s->error || s->data == nullptr) return false;
    if (s->position > s->size) return false;
    uint64_t ahead = s->size - s->position;
    if (offset > ahead || length > ahead - offset) return false;
    if (length != 0) std::memcpy(destination, s->data + s->position + offset, size_t(length));
    return true;
}

}  // namespace

state_file_stream state_file_stream_make(FILE* file, bool writing) {
    state_file_stream s{};
    s.ops.transfer = file_transfer;
    s.ops.peek = nullptr;
    s.file = file;
    s.writing = writing ? 1 : 0;
    s.error = file == nullptr ? 1 : 0;
    return s;
}

state_buffer_stream state_buffer_stream_make(uint8_t* data, uint64_t size, uint64_t start, bool writing) {
    state_buffer_stream s{};
    s.ops.transfer = buffer_transfer;
    s.ops.peek = writing ? nullptr : buffer_peek;
    s.data = data;
    s.size = size;
    s.position = start;
    s.writing = writing ? 1 : 0;
    return s;
}

state_buffer_stream state_cold_buffer_stream_make(uint8_t* data, uint64_t size, uint64_t start) {
    state_buffer_stream s = state_buffer_stream_make(data, size, start, true);
    s.ops.transfer = cold_buffer_transfer;
    return s;
}

state_buffer_stream state_skip_stream_make(const uint8_t* data, uint64_t size, uint64_t start) {
    state_buffer_stream s{};
    s.ops.transfer = skip_transfer;
    s.ops.peek = buffer_peek;
    // The skip stream never writes through data; the shared record keeps it
    // non-const only because the buffer stream writes.
    s.data = const_cast<uint8_t*>(data);
    s.size = size;
    s.position = start;
    s.writing = 0;
    return s;
}
