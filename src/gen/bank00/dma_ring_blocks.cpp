// Blocks 0-22 of the DMA queue ring, and the lookup of every block's body.
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/bank00/dma_ring.h"
#include "src/gen/compiled_entry_table.h"

namespace {

// One slot per ring block, holding that block's M1X0 body or null.
struct ring_members {
    compiled_body_fn body[dma_ring_blocks];
};

// Scans the whole compiled-entry table for each block's entry address and keeps bodies[2]. With
// duplicate entries the last match wins, and a block with no entry keeps the null from m{}.
ring_members ring_members_find() {
    ring_members m{};
    for (uint32_t k = 0; k < dma_ring_blocks; k++)
        for (uint32_t i = 0; i < compiled_entry_count; i++)
            if (compiled_entry_table[i].pc24 == dma_ring_entry(k)) m.body[k] = compiled_entry_table[i].bodies[2];
    return m;
}

}  // namespace

compiled_body_fn dma_ring_member(uint32_t k) {
    // Built once, on the first call.
    static const ring_members members = ring_members_find();
    // A k past block 63 gives null, which dma_ring_pass_on treats as no body.
    return k < dma_ring_blocks ? members.body[k] : nullptr;
}

// The hex must equal dma_ring_entry(k): block 1 is $8673 + 52 = $86A7.
DMA_RING_MEMBER(0, 8673)
DMA_RING_MEMBER(1, 86A7)
DMA_RING_MEMBER(2, 86DB)
DMA_RING_MEMBER(3, 870F)
DMA_RING_MEMBER(4, 8743)
DMA_RING_MEMBER(5, 8777)
DMA_RING_MEMBER(6, 87AB)
DMA_RING_MEMBER(7, 87DF)
DMA_RING_MEMBER(8, 8813)
DMA_RING_MEMBER(9, 8847)
DMA_RING_MEMBER(10, 887B)
DMA_RING_MEMBER(11, 88AF)
DMA_RING_MEMBER(12, 88E3)
DMA_RING_MEMBER(13, 8917)
DMA_RING_MEMBER(14, 894B)
DMA_RING_MEMBER(15, 897F)
DMA_RING_MEMBER(16, 89B3)
DMA_RING_MEMBER(17, 89E7)
DMA_RING_MEMBER(18, 8A1B)
DMA_RING_MEMBER(19, 8A4F)
DMA_RING_MEMBER(20, 8A83)
DMA_RING_MEMBER(21, 8AB7)
DMA_RING_MEMBER(22, 8AEB)
