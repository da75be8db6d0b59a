// ROM reads of the system banks go through a table built for the memory
// controller's settings; they must follow the settings however these change.
#include <gtest/gtest.h>

#include <vector>

#include "persist/stream/state_stream.h"
#include "tests/coprocessors/sa1_fake_rom.h"

namespace {

const uint16_t rom_addresses[] = {0x8000, 0xC123, 0xFFE9};

// Both CPUs read what the mapping names; the reads go first so that the
// table is built for the settings before the next change.
void expect_reads_follow_mapping(sa1* chip, const std::vector<uint8_t>& rom) {
    for (uint32_t i = 0; i < 0x80; ++i) {
        const uint8_t bank = uint8_t((i & 0x40) << 1 | (i & 0x3F));
        for (uint16_t address : rom_addresses) {
            SCOPED_TRACE(testing::Message() << std::hex << int(bank) << ":" << address);
            const int64_t at = sa1_rom_offset(chip, bank, address);
            ASSERT_GE(at, 0);
            EXPECT_EQ(sa1_cpu_read(chip, uint32_t(bank) << 16 | address), rom[at]);
            EXPECT_EQ(sa1_scpu_read(chip, bank, address, 0xEE), rom[at]);
        }
    }
}

std::vector<uint8_t> saved_chunk(sa1* chip) {
    std::vector<uint8_t> bytes(sa1_chunk_size);
    state_buffer_stream s = state_buffer_stream_make(bytes.data(), bytes.size(), 0, true);
    sa1_serialize(chip, &s.ops);
    return bytes;
}

TEST(Sa1RomBanks, ReadsFollowEveryChangeOfTheController) {
    sa1_fake_cart cart;
    SCOPED_TRACE("power on");
    expect_reads_follow_mapping(cart.chip, cart.rom);
    {
        SCOPED_TRACE("S-CPU register writes");
        cart.scpu(0x2220, 0x87);
        cart.scpu(0x2221, 0x86);
        cart.scpu(0x2222, 0x05);
        cart.scpu(0x2223, 0x84);
        expect_reads_follow_mapping(cart.chip, cart.rom);
    }
    {
        SCOPED_TRACE("register poke");
        cart.chip->regs.mmc_switch[0] = 0;
        cart.chip->regs.mmc_switch[2] = 1;
        cart.chip->regs.mmc_block[2] = 1;
        expect_reads_follow_mapping(cart.chip, cart.rom);
    }
    {
        SCOPED_TRACE("state load");
        sa1_fake_cart other;
        other.scpu(0x2221, 0x83);
        other.scpu(0x2223, 0x82);
        std::vector<uint8_t> chunk = saved_chunk(other.chip);
        state_buffer_stream s = state_buffer_stream_make(chunk.data(), chunk.size(), 0, false);
        sa1_serialize(cart.chip, &s.ops);
        ASSERT_EQ(s.error, 0);
        expect_reads_follow_mapping(cart.chip, cart.rom);
    }
    {
        SCOPED_TRACE("reset");
        sa1_reset(cart.chip);
        expect_reads_follow_mapping(cart.chip, cart.rom);
    }
}

TEST(Sa1RomBanks, RomSizesThatWrapInsideABank) {
    // 192 KiB wraps on a bank boundary; 160 KiB + 256 bytes inside a bank.
    for (uint32_t size : {0x30000u, 0x28100u}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> rom(size);
        for (uint32_t i = 0; i < size; ++i) rom[i] = fake_rom_byte(i);
        sa1* chip = sa1_create(rom.data(), size, nullptr, 0);
        ASSERT_NE(chip, nullptr);
        expect_reads_follow_mapping(chip, rom);
        sa1_free(chip);
    }
}

}  // namespace
