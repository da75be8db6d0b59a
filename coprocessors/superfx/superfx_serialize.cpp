// The SuperFX save chunk: the record from R0 to the IRQ line in one piece.
#include "coprocessors/superfx/superfx.h"
#include "persist/stream/state_stream.h"

void superfx_serialize(superfx* c, state_stream* stream) {
    if (c == nullptr || stream == nullptr) return;
    state_transfer(stream, &c->r, superfx_chunk_size);
}
