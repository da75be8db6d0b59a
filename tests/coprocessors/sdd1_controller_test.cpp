/*
 * Exercises the S-DD1 directly on a chip created over an in-memory ROM, without the cartridge
 * layer. Streams made by sdd1_test_encode are placed in that ROM and read back three ways for each
 * of 32 header and data cases: by sdd1_decompress, by an armed DMA channel and by CPU reads of a
 * snooped source address. Further tests cover the bank registers and the HiROM and LoROM mappings
 * they drive, and that a channel arms only when enabled in both $4800 and $4801. They also cover a
 * zero count, dropping a shadow buffer, and what a saved chunk carries into another chip.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "coprocessors/sdd1/sdd1.h"
#include "coprocessors/sdd1/sdd1_dma.h"
#include "persist/stream/state_stream.h"
#include "tests/coprocessors/sdd1_test_encoder.h"

namespace {

constexpr uint32_t MiB = 1 << 20;

struct sdd1_rig {
    std::vector<uint8_t> rom;
    sdd1* chip;
    explicit sdd1_rig(uint32_t size = 8 * MiB) : rom(size, 0) {
        // Each byte mixes its megabyte number into i x 7, so the mapping tests can tell megabytes
        // apart: offset 0 holds 0 while offset 0x100000 holds 1.
        for (uint32_t i = 0; i < size; i++) rom[i] = uint8_t(i >> 20) ^ uint8_t(i * 7);
        chip = sdd1_create(rom.data(), size, nullptr, 0);
        // The reset puts the bank registers at 0-3, which the mapping tests start from.
        sdd1_reset(chip);
    }
    ~sdd1_rig() { sdd1_free(chip); }
    sdd1_rig(const sdd1_rig&) = delete;
    sdd1_rig& operator=(const sdd1_rig&) = delete;

    void place(uint32_t offset, const std::vector<uint8_t>& bytes) {
        std::memcpy(rom.data() + offset, bytes.data(), bytes.size());
    }
    // Sets the channel's bit in both $4800 and $4801, since sdd1_channel_arm arms a channel only
    // when both hold it.
    void enable(int channel) {
        sdd1_write(chip, 0x4800, uint8_t(1 << channel));
        sdd1_write(chip, 0x4801, uint8_t(1 << channel));
    }
};

std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = uint8_t(rng());
    return v;
}

// Tile-like data: runs, gradients and a repeating pattern, with noise.
std::vector<uint8_t> structured_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) {
        // The 64-byte block index mod 4 picks the kind: byte 130 is in block 2 with (130 & 2) set,
        // so it is 0xF0.
        switch ((i / 64) % 4) {
        case 0: v[i] = 0; break;
        case 1: v[i] = uint8_t(i / 3); break;
        case 2: v[i] = (i & 2) ? 0xF0 : 0x0F; break;
        default: v[i] = (rng() % 8 == 0) ? uint8_t(rng()) : 0xFF; break;
        }
    }
    return v;
}

struct mode_case {
    uint8_t header;
    bool random;
    uint32_t length;
};

// 4 plane values x 4 context values x 2 data kinds give 32 cases. Random data uses 777 bytes, an
// odd length, and structured data 2048 bytes; the header doubles as the seed.
std::vector<mode_case> mode_cases() {
    std::vector<mode_case> cases;
    for (uint8_t plane : {0x00, 0x40, 0x80, 0xC0})
        for (uint8_t context : {0x00, 0x10, 0x20, 0x30})
            for (bool random : {false, true}) cases.push_back({uint8_t(plane | context), random, random ? 777u : 2048u});
    return cases;
}

class Sdd1RoundTrip : public ::testing::TestWithParam<mode_case> {};

TEST_P(Sdd1RoundTrip, DecoderDmaAndCpuReadsGiveTheData) {
    const mode_case& t = GetParam();
    std::vector<uint8_t> data = t.random ? random_bytes(t.length, t.header) : structured_bytes(t.length, t.header);
    std::vector<uint8_t> packed = sdd1_test_encode(data, t.header);
    sdd1_rig rig;
    // 0x012340 lies in the first megabyte, which bank $C0 shows after reset, so the stream is read
    // at $C1:2340.
    const uint32_t at = 0x012340;
    rig.place(at, packed);
    const uint32_t address = 0xC00000 | at;

    std::vector<uint8_t> out(data.size());
    sdd1_decompress(rig.chip, address, uint32_t(out.size()), out.data());
    ASSERT_EQ(out, data) << "decoder";

    // Channel 3 yields bytes while sdd1_channel_ready holds, so the loop stops on the count and
    // not on any byte value.
    rig.enable(3);
    sdd1_channel_arm(rig.chip, 3, address, uint16_t(data.size()));
    std::vector<uint8_t> by_dma;
    while (sdd1_channel_ready(rig.chip, 3)) by_dma.push_back(sdd1_dma_read_byte(rig.chip, 3));
    EXPECT_EQ(by_dma, data) << "DMA";
    EXPECT_EQ(sdd1_read_reg(rig.chip, 0x4801), 0) << "the end of the transfer clears the pending bit";

    rig.enable(5);
    // Channel 5's registers are $4352-$4356: source low, middle and bank, then count low and high.
    for (uint16_t r = 0x4352; r <= 0x4356; r++) {
        uint8_t v = r == 0x4352 ? uint8_t(address) : r == 0x4353 ? uint8_t(address >> 8)
                  : r == 0x4354 ? uint8_t(address >> 16) : r == 0x4355 ? uint8_t(data.size()) : uint8_t(data.size() >> 8);
        sdd1_dma_reg_snoop(rig.chip, r, v);
    }
    std::vector<uint8_t> by_cpu;
    uint8_t byte = 0;
    while (sdd1_cpu_read_decompress(rig.chip, address, &byte)) by_cpu.push_back(byte);
    EXPECT_EQ(by_cpu, data) << "CPU reads";
    EXPECT_EQ(sdd1_read_reg(rig.chip, 0x4801), 0);
}

INSTANTIATE_TEST_SUITE_P(AllModes, Sdd1RoundTrip, ::testing::ValuesIn(mode_cases()));

TEST(Sdd1Decompress, RunCountTableStartsAsDocumented) {
    const uint8_t expected[16] = {0, 0, 1, 0, 3, 1, 2, 0, 7, 3, 5, 1, 6, 2, 4, 0};
    for (int i = 0; i < 16; i++) EXPECT_EQ(sdd1_run_count[size_t(i)], expected[i]) << i;
}

TEST(Sdd1Decompress, ModeC0FillsBytesLowestBitFirstAndOddLengthsStopAfterA) {
    // Three bytes, an odd count, decode exactly under mode 0xC0.
    std::vector<uint8_t> data = {0x01, 0x80, 0x55};
    sdd1_rig rig;
    rig.place(0, sdd1_test_encode(data, 0xC0));
    std::vector<uint8_t> out(3);
    sdd1_decompress(rig.chip, 0xC00000, 3, out.data());
    EXPECT_EQ(out, data);

    std::vector<uint8_t> pair = {0xA5, 0x3C};
    rig.place(0x100, sdd1_test_encode(pair, 0x00));
    // The 0xEE sentinels show which bytes the decoder wrote: with a count of one, only the first
    // byte of the encoded pair is written.
    uint8_t one[2] = {0xEE, 0xEE};
    sdd1_decompress(rig.chip, 0xC00100, 1, one);
    EXPECT_EQ(one[0], 0xA5);
    EXPECT_EQ(one[1], 0xEE) << "a length of one writes only byte A";
}

TEST(Sdd1Registers, ResetBanksAndMapping) {
    sdd1_rig rig;
    // Reset loads $4804-$4807 with 0, 1, 2 and 3, one megabyte per register.
    for (int i = 0; i < 4; i++) EXPECT_EQ(sdd1_read_reg(rig.chip, uint16_t(0x4804 + i)), i);
    // $D1:2345 falls under $4805, so it maps to megabyte 1 plus 0x12345; once $4805 holds 0x84,
    // its low bits choose megabyte 4.
    EXPECT_EQ(sdd1_map_hirom_offset(rig.chip, 0xD12345), int32_t(1 * MiB + 0x12345));
    sdd1_write(rig.chip, 0x4805, 0x84);
    EXPECT_EQ(sdd1_read_reg(rig.chip, 0x4805), 0x84);
    EXPECT_EQ(sdd1_map_hirom_offset(rig.chip, 0xD12345), int32_t(4 * MiB + 0x12345));
    EXPECT_EQ(sdd1_rom_read(rig.chip, 0xD12345), rig.rom[4 * MiB + 0x12345]);
    sdd1_write(rig.chip, 0x4806, 0xFF);
    // Only bit 7 and the low four bits are kept, so 0xFF reads back 0x8F. Bank $E0 then asks for
    // megabyte 15, past the 8 MiB ROM, so it maps to -1 and reads give 0.
    EXPECT_EQ(sdd1_read_reg(rig.chip, 0x4806), 0x8F);
    EXPECT_EQ(sdd1_map_hirom_offset(rig.chip, 0xE00000), -1) << "beyond an 8 MiB ROM";
    EXPECT_EQ(sdd1_rom_read(rig.chip, 0xE00000), 0);
    EXPECT_EQ(sdd1_rom_read(nullptr, 0xC00000), 0);
}

TEST(Sdd1Registers, WritesWithAddressBitThreeAreIgnored) {
    sdd1_rig rig;
    // $480C and $4808 have address bit 3 set, so neither write reaches $4804 or $4800.
    sdd1_write(rig.chip, 0x480C, 0x0F);
    EXPECT_EQ(sdd1_read_reg(rig.chip, 0x4804), 0);
    EXPECT_EQ(sdd1_read_reg(rig.chip, 0x480C), 0);
    sdd1_write(rig.chip, 0x4808, 0xFF);
    EXPECT_EQ(sdd1_read_reg(rig.chip, 0x4800), 0);
}

TEST(Sdd1Registers, LoromBanksFoldUnderBitSeven) {
    sdd1_rig rig;
    // With $4805 bit 7 clear, $20:8000 maps to the second megabyte; 0x81 sets bit 7 and folds it
    // to offset 0. $A0:8000 follows $4807's bit 7 in the same way, and neither addresses below
    // $8000 nor bank $40 map at all.
    EXPECT_EQ(sdd1_map_lorom_offset(rig.chip, 0x20, 0x8000), 0x100000);
    sdd1_write(rig.chip, 0x4805, 0x81);
    EXPECT_EQ(sdd1_map_lorom_offset(rig.chip, 0x20, 0x8000), 0);
    EXPECT_EQ(sdd1_map_lorom_offset(rig.chip, 0xA0, 0x8000), 0x100000) << "$4807 bit 7 folds $A0-$BF";
    sdd1_write(rig.chip, 0x4807, 0x83);
    EXPECT_EQ(sdd1_map_lorom_offset(rig.chip, 0xA0, 0x8000), 0);
    EXPECT_EQ(sdd1_map_lorom_offset(rig.chip, 0x00, 0x7FFF), -1);
    EXPECT_EQ(sdd1_map_lorom_offset(rig.chip, 0x40, 0x8000), -1);
}

TEST(Sdd1Dma, CountZeroDecompressesSixtyFourKilobytes) {
    sdd1_rig rig;
    std::vector<uint8_t> data = structured_bytes(0x10000, 9);
    rig.place(0, sdd1_test_encode(data, 0x10));
    rig.enable(0);
    // A count of 0 arms 65536 bytes, which the loop counts while comparing.
    sdd1_channel_arm(rig.chip, 0, 0xC00000, 0);
    uint32_t n = 0;
    bool same = true;
    while (sdd1_channel_ready(rig.chip, 0)) same &= sdd1_dma_read_byte(rig.chip, 0) == data[n++];
    EXPECT_EQ(n, 0x10000u);
    EXPECT_TRUE(same);
    EXPECT_EQ(sdd1_read_reg(rig.chip, 0x4801), 0);
}

TEST(Sdd1Dma, ChannelsNotEnabledInBothRegistersAreNotArmed) {
    sdd1_rig rig;
    // Only $4800 holds channel 0 and only $4801 holds channel 1, so neither arms; channel 9 is
    // past the channels and is not armed either.
    sdd1_write(rig.chip, 0x4800, 0x01);
    sdd1_channel_arm(rig.chip, 0, 0xC00000, 16);
    EXPECT_FALSE(sdd1_channel_ready(rig.chip, 0));
    sdd1_write(rig.chip, 0x4801, 0x02);
    sdd1_channel_arm(rig.chip, 1, 0xC00000, 16);
    EXPECT_FALSE(sdd1_channel_ready(rig.chip, 1));
    sdd1_channel_arm(rig.chip, 9, 0xC00000, 16);
    EXPECT_FALSE(sdd1_channel_ready(rig.chip, 9));
}

TEST(Sdd1Cpu, ClearingThePendingBitDropsTheShadowBuffer) {
    sdd1_rig rig;
    std::vector<uint8_t> data = structured_bytes(64, 1);
    rig.place(0, sdd1_test_encode(data, 0x00));
    rig.enable(2);
    // Channel 2's snooped registers name $C0:0000 and 64 bytes, so CPU reads of exactly that
    // address are served from its shadow.
    sdd1_dma_reg_snoop(rig.chip, 0x4322, 0x00);
    sdd1_dma_reg_snoop(rig.chip, 0x4323, 0x00);
    sdd1_dma_reg_snoop(rig.chip, 0x4324, 0xC0);
    sdd1_dma_reg_snoop(rig.chip, 0x4325, 64);
    sdd1_dma_reg_snoop(rig.chip, 0x4326, 0);
    uint8_t byte = 0;
    ASSERT_TRUE(sdd1_cpu_read_decompress(rig.chip, 0xC00000, &byte));
    EXPECT_EQ(byte, data[0]);
    EXPECT_FALSE(sdd1_cpu_read_decompress(rig.chip, 0xC00001, &byte)) << "only the shadow's address is served";
    // Clearing $4801 frees channel 2's shadow buffer, after which sdd1_cpu_read_decompress no
    // longer serves the address.
    sdd1_write(rig.chip, 0x4801, 0);
    EXPECT_EQ(rig.chip->shadow[2].buffer, nullptr);
    EXPECT_FALSE(sdd1_cpu_read_decompress(rig.chip, 0xC00000, &byte));
}

TEST(Sdd1Serialize, ChunkIs118BytesAndRoundTrips) {
    sdd1_rig a;
    a.enable(4);
    // Channel 4 is armed with source $C1:2345 and 300 bytes and $4806 holds 5, so the chunk
    // carries values that differ from a fresh reset.
    sdd1_write(a.chip, 0x4806, 0x05);
    sdd1_channel_arm(a.chip, 4, 0xC12345, 300);
    std::vector<uint8_t> chunk(sdd1_chunk_size);
    state_buffer_stream out = state_buffer_stream_make(chunk.data(), chunk.size(), 0, true);
    sdd1_serialize(a.chip, &out.ops);
    // Saving writes exactly sdd1_chunk_size bytes.
    EXPECT_EQ(out.position, sdd1_chunk_size);
    sdd1_rig b;
    state_buffer_stream in = state_buffer_stream_make(chunk.data(), chunk.size(), 0, false);
    sdd1_serialize(b.chip, &in.ops);
    EXPECT_EQ(sdd1_read_reg(b.chip, 0x4806), 0x05);
    // $4801 reads 0x10, channel 4's bit, and the channel's source, count and armed flag all come
    // through the load.
    EXPECT_EQ(sdd1_read_reg(b.chip, 0x4801), 0x10);
    EXPECT_EQ(b.chip->channel[4].source, 0xC12345u);
    EXPECT_EQ(b.chip->channel[4].remaining, 300u);
    EXPECT_EQ(b.chip->channel[4].armed, 1);
}

}  // namespace

namespace {

// One byte read from a's channel 1 leaves 31 bytes to go and a decompression buffer, while b's
// channel 1 sits at another point of a different stream. Loading a's chunk into b leaves channel 1
// with 31 remaining and no buffer, and the next read returns 0 rather than a byte of b's 0x77
// stream.
TEST(Sdd1Serialize, ALoadedChannelNeverServesAnotherTransfersBuffer) {
    sdd1_rig a;
    std::vector<uint8_t> data = structured_bytes(32, 3);
    a.place(0, sdd1_test_encode(data, 0x00));
    a.enable(1);
    sdd1_channel_arm(a.chip, 1, 0xC00000, 32);
    sdd1_dma_read_byte(a.chip, 1);  // decompressed, 31 left
    std::vector<uint8_t> saved(sdd1_chunk_size);
    state_buffer_stream out = state_buffer_stream_make(saved.data(), saved.size(), 0, true);
    sdd1_serialize(a.chip, &out.ops);
    EXPECT_NE(a.chip->channel[1].buffer, nullptr) << "saving keeps the buffer";
    // Saving leaves a's transfer running: its next byte is still data[1].
    EXPECT_EQ(sdd1_dma_read_byte(a.chip, 1), data[1]);

    sdd1_rig b;
    b.place(0, sdd1_test_encode(std::vector<uint8_t>(32, 0x77), 0x00));
    b.enable(1);
    sdd1_channel_arm(b.chip, 1, 0xC00000, 32);
    sdd1_dma_read_byte(b.chip, 1);
    sdd1_dma_read_byte(b.chip, 1);  // a different position and count
    state_buffer_stream in = state_buffer_stream_make(saved.data(), saved.size(), 0, false);
    sdd1_serialize(b.chip, &in.ops);
    EXPECT_EQ(b.chip->channel[1].buffer, nullptr);
    EXPECT_EQ(b.chip->channel[1].remaining, 31u);
    EXPECT_EQ(sdd1_dma_read_byte(b.chip, 1), 0);
}

}  // namespace
