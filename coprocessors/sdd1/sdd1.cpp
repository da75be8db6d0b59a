// The S-DD1 record, its registers $4800-$4807, the ROM mapping, the CPU read
// path through the DMA register shadows, and the save chunk.
#include "coprocessors/sdd1/sdd1.h"

#include <cstdio>
#include <cstdlib>

#include "platform/crash/host_fatal.h"
#include "persist/stream/state_stream.h"

namespace {

// Tracing on standard error, each kind with its own cap.
bool debug_enabled() {
    // The environment is read once on the first call and cached in the static.
    static const bool on = host_getenv("SDD1_DEBUG") != nullptr;
    return on;
}

bool mmc_map_enabled() {
    static const bool on = [] {
        // Enabled only when the value is set, non-empty and does not start with '0'.
        const char* v = host_getenv("MMC_MAP");
        return v != nullptr && v[0] != '\0' && v[0] != '0';
    }();
    return on;
}

// Counters that cap each trace kind. They are shared by all chips and never reset.
int trace_channel_writes, trace_register_writes, trace_mmc_reads, trace_cpu_reads, trace_cpu_decompressions;

// Leaves the shadow empty, so the next matching read decompresses afresh.
void free_shadow_buffer(sdd1_dma_shadow* shadow) {
    std::free(shadow->buffer);
    shadow->buffer = nullptr;
    shadow->buffer_size = 0;
    shadow->position = 0;
}

uint32_t bank_offset(const sdd1* chip, uint32_t address) {
    // Address bits 20-21 pick one of four bank registers, whose low nibble selects a 1 MB page.
    // For example, 0xD12345 uses bank[1]; with bank[1] 5 the offset is 0x512345.
    return uint32_t(chip->bank[(address >> 20) & 3] & 0x0F) << 20 | (address & 0xFFFFF);
}

void update_shadows(sdd1* chip) {
    for (int n = 0; n < 8; n++) {
        sdd1_dma_shadow* shadow = &chip->shadow[n];
        // A channel is armed while its bit is set in both enable and pending. One that drops out
        // loses its buffer.
        if ((chip->pending & chip->enable) & (1u << n)) {
            shadow->cpu_armed = 1;
        } else if (shadow->cpu_armed) {
            free_shadow_buffer(shadow);
            shadow->cpu_armed = 0;
        }
    }
}

void print_first16(const uint8_t* bytes, uint32_t size) {
    for (uint32_t i = 0; i < size && i < 16; i++) std::fprintf(stderr, "%02X ", bytes[i]);
    std::fprintf(stderr, "\n");
}

}  // namespace

sdd1* sdd1_create(const uint8_t* rom, uint32_t rom_size, uint8_t*, uint32_t) {
    sdd1* chip = static_cast<sdd1*>(std::calloc(1, sizeof(sdd1)));
    if (chip == nullptr) return nullptr;
    chip->rom = rom;
    // The sram arguments are unused. With no ROM the size becomes 0, so every offset check fails.
    chip->rom_size = rom != nullptr ? rom_size : 0;
    return chip;
}

void sdd1_free(sdd1* chip) {
    if (chip == nullptr) return;
    for (int n = 0; n < 8; n++) {
        std::free(chip->channel[n].buffer);
        std::free(chip->shadow[n].buffer);
    }
    std::free(chip);
}

void sdd1_reset(sdd1* chip) {
    if (chip == nullptr) return;
    chip->enable = 0;
    chip->pending = 0;
    // Bank registers start at 0-3, which makes the initial mapping linear. Buffers are freed
    // before their records are zeroed.
    for (int i = 0; i < 4; i++) chip->bank[i] = uint8_t(i);
    for (int n = 0; n < 8; n++) {
        std::free(chip->channel[n].buffer);
        std::free(chip->shadow[n].buffer);
        chip->channel[n] = sdd1_channel{};
        chip->shadow[n] = sdd1_dma_shadow{};
    }
}

uint8_t sdd1_read_reg(sdd1* chip, uint16_t address) {
    // Addresses with bit 3 set ($4808-$480F) and registers 2-3 read 0.
    if (chip == nullptr || (address & 0x08)) return 0;
    uint32_t n = address & 0x0F;
    if (n == 0) return chip->enable;
    if (n == 1) return chip->pending;
    if (n >= 4 && n <= 7) return chip->bank[n - 4];
    return 0;
}

void sdd1_write(sdd1* chip, uint16_t address, uint8_t value) {
    if (chip == nullptr || (address & 0x08)) return;
    uint32_t n = address & 0x0F;
    if (n <= 1 && debug_enabled() && trace_register_writes < 30) {
        trace_register_writes++;
        std::fprintf(stderr, "[SDD1_WRITE] $480%u=$%02X (raw=$%04X)\n", n, value, address);
    }
    if (n == 0) {
        chip->enable = value;
    } else if (n == 1) {
        chip->pending = value;
        // A pending write re-evaluates every shadow, dropping the buffers of channels no longer
        // both enabled and pending.
        update_shadows(chip);
    } else if (n >= 4 && n <= 7) {
        // Only bit 7 (the lower-bank fold flag) and the low nibble (the 1 MB page) are kept.
        chip->bank[n - 4] = value & 0x8F;
    }
}

void sdd1_dma_reg_snoop(sdd1* chip, uint16_t address, uint8_t value) {
    if (chip == nullptr) return;
    // Address bits 4-6 select the DMA channel and the low nibble the register. For example, $4325
    // is channel 2, count low byte. Registers 2-4 build the 24-bit source; 5-6 build the count.
    sdd1_dma_shadow* shadow = &chip->shadow[(address >> 4) & 7];
    uint32_t reg = address & 0x0F;
    if (reg >= 2 && reg <= 6 && debug_enabled() && trace_channel_writes < 30) {
        trace_channel_writes++;
        std::fprintf(stderr, "[SDD1_CH_WRITE] ch%d $%04X=$%02X\n", (address >> 4) & 7, address, value);
    }
    switch (reg) {
    case 2: shadow->address = (shadow->address & 0xFFFF00) | value; break;
    case 3: shadow->address = (shadow->address & 0xFF00FF) | uint32_t(value) << 8; break;
    case 4: shadow->address = (shadow->address & 0x00FFFF) | uint32_t(value) << 16; break;
    case 5: shadow->count = uint16_t((shadow->count & 0xFF00) | value); break;
    case 6: shadow->count = uint16_t((shadow->count & 0x00FF) | value << 8); break;
    default: break;
    }
}

bool sdd1_cpu_read_decompress(sdd1* chip, uint32_t address, uint8_t* out) {
    if (chip == nullptr) return false;
    uint8_t enabled = chip->enable & chip->pending;
    if (enabled == 0) return false;
    if (debug_enabled() && trace_cpu_reads < 20) {
        trace_cpu_reads++;
        std::fprintf(stderr, "[SDD1_CPU_READ] addr=%06X en=$%02X r4800=$%02X r4801=$%02X\n", address, enabled,
                     chip->enable, chip->pending);
    }
    for (int n = 0; n < 8; n++) {
        sdd1_dma_shadow* shadow = &chip->shadow[n];
        // A read matches a channel only when the address equals its source exactly, taking the
        // first channel in 0-7 order. The address never advances, so repeated reads of that
        // address stream the data.
        if ((enabled & (1u << n)) == 0 || shadow->address != (address & 0xFFFFFF)) continue;
        if (shadow->buffer == nullptr) {
            // The first read decompresses the whole transfer, with a count of 0 meaning 0x10000
            // bytes. A failed allocation falls back to a normal read.
            uint32_t size = shadow->count == 0 ? 0x10000 : shadow->count;
            shadow->buffer = static_cast<uint8_t*>(std::calloc(size, 1));
            if (shadow->buffer == nullptr) return false;
            shadow->buffer_size = size;
            shadow->position = 0;
            sdd1_decompress(chip, shadow->address, size, shadow->buffer);
            if (debug_enabled() && trace_cpu_decompressions < 10) {
                trace_cpu_decompressions++;
                std::fprintf(stderr, "[SDD1_CPU_DECOMP] ch%d addr=%06X size=%u first16: ", n, shadow->address, size);
                print_first16(shadow->buffer, size);
            }
        }
        if (shadow->position < shadow->buffer_size) {
            *out = shadow->buffer[shadow->position++];
            // After the last byte the buffer is freed and the pending bit cleared, so further
            // reads fall through.
            if (shadow->position == shadow->buffer_size) {
                free_shadow_buffer(shadow);
                chip->pending &= uint8_t(~(1u << n));
                shadow->cpu_armed = 0;
            }
            return true;
        }
    }
    return false;
}

int32_t sdd1_map_lorom_offset(sdd1* chip, uint8_t bank, uint16_t address) {
    if (chip == nullptr || chip->rom == nullptr || chip->rom_size == 0) return -1;
    // Only $8000-$FFFF of banks 00-3F and 80-BF map. When bit 7 of bank[1] or bank[3] is set,
    // banks 20-3F or A0-BF fold onto 00-1F. For example, bank 0x21 at 0x8123 gives 0x108123
    // unfolded and 0x8123 folded.
    if (address < 0x8000 || (bank & 0x7F) >= 0x40) return -1;
    uint32_t c = bank & 0x7F;
    if (bank >= 0x20 && bank <= 0x3F && (chip->bank[1] & 0x80)) c = bank & 0x1F;
    if (bank >= 0xA0 && bank <= 0xBF && (chip->bank[3] & 0x80)) c = bank & 0x1F;
    uint32_t offset = c << 15 | (address & 0x7FFF);
    return offset < chip->rom_size ? int32_t(offset) : -1;
}

int32_t sdd1_map_hirom_offset(sdd1* chip, uint32_t address) {
    if (chip == nullptr) return -1;
    uint32_t offset = bank_offset(chip, address);
    if (mmc_map_enabled()) {
        uint32_t page = address & 0xFFF000;
        // The trace covers only three fixed 4 KB pages.
        if (page == 0xC20000 || page == 0xC2D000 || page == 0xCA6000)
            std::fprintf(stderr, "[MMC_MAP] addr24=%06X off=%06X p4=%02X p5=%02X p6=%02X p7=%02X\n", address, offset,
                         chip->bank[0], chip->bank[1], chip->bank[2], chip->bank[3]);
    }
    return offset < chip->rom_size ? int32_t(offset) : -1;
}

uint8_t sdd1_mmc_read(const sdd1* chip, uint32_t address) {
    uint32_t offset = bank_offset(chip, address);
    // Offsets past the ROM read 0.
    uint8_t byte = offset < chip->rom_size ? chip->rom[offset] : 0;
    if (debug_enabled() && trace_mmc_reads < 50) {
        trace_mmc_reads++;
        std::fprintf(stderr,
                     "[SDD1_MMC_READ] addr24=%06X -> linear_off=%06X rom_size=%u byte=%02X (r4804=%02X r4805=%02X "
                     "r4806=%02X r4807=%02X)\n",
                     address, offset, chip->rom_size, byte, chip->bank[0], chip->bank[1], chip->bank[2],
                     chip->bank[3]);
    }
    return byte;
}

uint8_t sdd1_rom_read(sdd1* chip, uint32_t address) { return chip != nullptr ? sdd1_mmc_read(chip, address) : 0; }

void sdd1_serialize(sdd1* chip, state_stream* stream) {
    if (chip == nullptr || stream == nullptr) return;
    // Only the control registers and each channel's scalar fields are transferred; no buffer
    // contents are.
    state_transfer(stream, &chip->enable, 1);
    state_transfer(stream, &chip->pending, 1);
    state_transfer(stream, chip->bank, 4);
    for (sdd1_channel& ch : chip->channel) {
        // The snapshot taken before the transfer lets a load detect changed fields. A channel
        // whose fields all come back unchanged keeps its buffer.
        const sdd1_channel before = ch;
        state_transfer(stream, &ch.armed, 1);
        state_transfer(stream, &ch.source, 4);
        state_transfer(stream, &ch.current, 4);
        state_transfer(stream, &ch.remaining, 4);
        state_transfer(stream, &ch.decompressed, 1);
        // A loaded channel that differs must not serve another transfer's
        // output: its buffer goes, and a decompressed channel then reads 0.
        bool same = before.armed == ch.armed && before.source == ch.source && before.current == ch.current &&
                    before.remaining == ch.remaining && before.decompressed == ch.decompressed;
        if (!same) {
            std::free(ch.buffer);
            ch.buffer = nullptr;
            ch.buffer_size = 0;
            ch.position = 0;
        }
    }
}
