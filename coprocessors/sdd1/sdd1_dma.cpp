// The S-DD1's part in general DMA: a channel armed at the transfer's start
// is decompressed in one piece on its first byte and served from memory.
#include "coprocessors/sdd1/sdd1_dma.h"

#include <cstdio>
#include <cstdlib>

#include "coprocessors/sdd1/sdd1.h"
#include "platform/crash/host_fatal.h"

namespace {

// Counts the decompressions traced so far; printing stops after ten.
int trace_dma_decompressions;

// The pending bit is cleared along with armed, so the channel must be marked pending again before
// another arm succeeds.
void disarm(sdd1* chip, int channel) {
    chip->channel[channel].armed = 0;
    chip->pending &= uint8_t(~(1u << channel));
}

}  // namespace

// Arms only when the channel's bit is set in both enable and pending and a ROM is present;
// otherwise the DMA reads the bus. Any earlier buffer is freed and the channel zeroed, so
// decompression restarts on the first read.
void sdd1_channel_arm(sdd1* chip, int channel, uint32_t source24, uint16_t byte_count) {
    if (chip == nullptr || channel < 0 || channel > 7) return;
    uint8_t bit = uint8_t(1u << channel);
    if ((chip->enable & chip->pending & bit) == 0 || chip->rom == nullptr || chip->rom_size == 0) return;
    sdd1_channel* ch = &chip->channel[channel];
    std::free(ch->buffer);
    *ch = sdd1_channel{};
    ch->armed = 1;
    ch->source = source24 & 0xFFFFFF;
    ch->current = ch->source;
    // A byte count of 0 stands for 65,536 bytes.
    ch->remaining = byte_count == 0 ? 0x10000 : byte_count;
}

bool sdd1_channel_ready(sdd1* chip, int channel) {
    if (chip == nullptr || channel < 0 || channel > 7) return false;
    const sdd1_channel& ch = chip->channel[channel];
    return ch.armed && ch.remaining != 0;
}

uint8_t sdd1_dma_read_byte(sdd1* chip, int channel) {
    if (!sdd1_channel_ready(chip, channel)) return 0;
    sdd1_channel* ch = &chip->channel[channel];
    if (!ch->decompressed) {
        // remaining is at most 0x10000 after arming, so the whole transfer is decompressed in this
        // one call.
        uint32_t size = ch->remaining < 0x10000 ? ch->remaining : 0x10000;
        uint8_t* buffer = static_cast<uint8_t*>(std::calloc(size, 1));
        if (buffer == nullptr) {
            // If allocation fails, the channel disarms and the DMA receives 0 for this byte.
            disarm(chip, channel);
            return 0;
        }
        std::free(ch->buffer);
        ch->buffer = buffer;
        ch->buffer_size = size;
        ch->position = 0;
        ch->decompressed = 1;
        // current advances to where reading stopped in the compressed input.
        ch->current = sdd1_decompress(chip, ch->current, size, buffer);
        static const bool debug = host_getenv("SDD1_DEBUG") != nullptr;
        if (debug && trace_dma_decompressions < 10) {
            trace_dma_decompressions++;
            std::fprintf(stderr, "[SDD1_DECOMP] ch%d src=%06X size=%u decomp=%u first16: ", channel, ch->source,
                         ch->remaining, size);
            for (uint32_t i = 0; i < size && i < 16; i++) std::fprintf(stderr, "%02X ", buffer[i]);
            std::fprintf(stderr, "\n");
        }
    }
    // Reads beyond buffer_size yield 0.
    uint8_t value = ch->position < ch->buffer_size ? ch->buffer[ch->position] : 0;
    ch->position++;
    ch->remaining--;
    // Delivering the last byte disarms the channel and clears its pending bit.
    if (ch->remaining == 0) disarm(chip, channel);
    return value;
}
