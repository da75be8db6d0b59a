/*
 * Checks the address decoder for plain LoROM and HiROM cartridges and for a machine with no
 * cartridge. Accesses go through two paths: the CPU path (snes_read8/16 and snes_write8/16 on ctx,
 * which also update ctx->open_bus) and the system path (snes_read and snes_write on sys). The
 * tests cover work RAM and its low mirror, SRAM windows, open-bus answers, words that wrap at a
 * bank end, the access-cycle table and $420D, the $2180–$2183 port, the write-log hook, and
 * bringing the system clock up to date before I/O. Helpers such as snes_wram_index and
 * rom_mirror_equal are compared directly with expected offsets.
 */
#include <cstring>
#include <string>
#include <vector>

#include "tests/runtime/system/system_test_fixture.h"

namespace {

class bus_test : public machine_test {};

// One row per CPU read: bank and address in, and the ROM offset whose byte must come back.
struct lorom_read_case {
    uint8_t bank;
    uint16_t address;
    int32_t rom_offset;  // -1: not ROM
    const char* what;
};

TEST_F(bus_test, lorom_cpu_reads_follow_the_map) {
    load_cart(cart_type_lorom, 0x100000, 0);
    // Worked examples for the 1 MiB ROM. $7D:1234 gives 0x7D << 15 | 0x1234 = 0x3E9234, which
    // wraps to 0xE9234. $C0:9000 drops bit 15 of the address and bit 7 of the bank, giving 0x40 <<
    // 15 | 0x1000 = 0x201000, which wraps to 0x1000.
    const lorom_read_case cases[] = {
        {0x00, 0x8000, 0x000000, "bank 0 ROM"},
        {0x01, 0xFFFF, 0x00FFFF, "end of bank 1"},
        {0x80, 0x8000, 0x000000, "fast mirror"},
        {0x40, 0x0000, 0x200000 % 0x100000, "bank $40 low half is ROM"},
        {0x7D, 0x1234, (0x7D << 15 | 0x1234) % 0x100000, "bank $7D without SRAM"},
        {0xC0, 0x9000, (0x40 << 15 | 0x1000) % 0x100000, "bank $C0 high half"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snes_read8(ctx, c.bank, c.address), rom[c.rom_offset]) << c.what;
        // A ROM read also leaves its byte on ctx->open_bus.
        EXPECT_EQ(ctx->open_bus, rom[c.rom_offset]) << c.what;
    }
}

TEST_F(bus_test, work_ram_and_its_low_mirror) {
    // put_wram indexes work RAM as one flat array. Index 0x1ABCD lies in the second 64 KiB and is
    // seen at $7F:ABCD.
    put_wram(0x0123, {0x11});
    put_wram(0x1FFF, {0x22});
    put_wram(0x1ABCD, {0x33});
    EXPECT_EQ(snes_read8(ctx, 0x7E, 0x0123), 0x11);
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x0123), 0x11);
    EXPECT_EQ(snes_read8(ctx, 0xBF, 0x1FFF), 0x22);
    EXPECT_EQ(snes_read8(ctx, 0x7F, 0xABCD), 0x33);
    snes_write8(ctx, 0x80, 0x0456, 0x44);
    EXPECT_EQ(wram[0x0456], 0x44);
    // Bank $7F adds 0x10000. Banks up to $3F below $2000 hit the low mirror. Bank $40 and address
    // $2000 are outside work RAM and give -1.
    EXPECT_EQ(snes_wram_index(0x7F, 0x0001), 0x10001);
    EXPECT_EQ(snes_wram_index(0x3F, 0x1FFF), 0x1FFF);
    EXPECT_EQ(snes_wram_index(0x40, 0x0000), -1);
    EXPECT_EQ(snes_wram_index(0x00, 0x2000), -1);
}

TEST_F(bus_test, word_at_end_of_bank_7e_wraps_to_its_start) {
    put_wram(0xFFFF, {0xCD});
    put_wram(0x0000, {0xAB});
    // This marker must survive: the word wraps to the start of bank $7E and does not carry into
    // $7F at index 0x10000.
    put_wram(0x10000, {0xEE});
    EXPECT_EQ(snes_read16(ctx, 0x7E, 0xFFFF), 0xABCD);
    // After a word read, open_bus holds the high byte.
    EXPECT_EQ(ctx->open_bus, 0xAB);

    snes_write16(ctx, 0x7E, 0xFFFF, 0x1234);
    EXPECT_EQ(wram[0xFFFF], 0x34);
    EXPECT_EQ(wram[0x0000], 0x12);
    EXPECT_EQ(wram[0x10000], 0xEE);
}

TEST_F(bus_test, word_at_end_of_low_mirror_takes_its_high_byte_from_io) {
    put_wram(0x1FFF, {0x77});
    // The preset 0x3C is replaced by the low-byte read, so the high byte shows 0x77 and not 0x3C.
    ctx->open_bus = 0x3C;
    // $2000 is no register: the I/O dispatch answers the open bus, which is
    // the low byte just read.
    EXPECT_EQ(snes_read16(ctx, 0x00, 0x1FFF), 0x7777);
}

TEST_F(bus_test, lorom_low_window_is_open_bus_and_leaves_it_unchanged) {
    load_cart(cart_type_lorom, 0x80000, 0);
    ctx->open_bus = 0x9E;
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x6000), 0x9E);
    EXPECT_EQ(snes_read8(ctx, 0xBF, 0x7FFF), 0x9E);
    EXPECT_EQ(ctx->open_bus, 0x9E);
    // Both bytes of the word come from the unchanged open bus.
    EXPECT_EQ(snes_read16(ctx, 0x00, 0x6000), 0x9E9E);
}

TEST_F(bus_test, unmapped_io_reads_open_bus) {
    ctx->open_bus = 0x5D;
    // Each address falls in an I/O gap that has no register.
    for (uint16_t address : {0x2000, 0x21FF, 0x3000, 0x4000, 0x4400, 0x5FFF})
        EXPECT_EQ(snes_read8(ctx, 0x00, address), 0x5D) << std::hex << address;
}

TEST_F(bus_test, io_accesses_bump_the_touch_counters) {
    const uint64_t apu_before = apu_touch_count;
    snes_read8(ctx, 0x00, 0x4300);
    snes_read16(ctx, 0x80, 0x4214);
    snes_write8(ctx, 0x00, 0x2140, 0x01);
    // io_touch_count is expected to reach 3 × 256 after the three calls. Only the $2140 write, an
    // APU port, adds 256 to apu_touch_count, which is measured from its earlier value.
    EXPECT_EQ(io_touch_count, 3u * 256);
    EXPECT_EQ(apu_touch_count - apu_before, 256u);
}

TEST_F(bus_test, hirom_sram_and_rom) {
    load_cart(cart_type_hirom, 0x100000, 0x2000);
    sys->cart->sram[0] = 0x42;
    // (0x20 & 0x3F) << 13 = 0x40000, and masking with 0x1FFF leaves 0. So $20:6000 is SRAM byte 0,
    // the same byte that $80:6000 reads as 0x42.
    EXPECT_EQ(snes_sram_offset(0x20, 0x6000), (0x20 & 0x3F) << 13 & 0x1FFF);
    EXPECT_EQ(snes_read8(ctx, 0x20, 0x6000), sys->cart->sram[snes_sram_offset(0x20, 0x6000)]);
    EXPECT_EQ(snes_read8(ctx, 0x80, 0x6000), 0x42);
    EXPECT_EQ(snes_read8(ctx, 0x40, 0x1234), rom[0x001234]);
    EXPECT_EQ(snes_read8(ctx, 0xC0, 0x8000), rom[0x008000]);
    snes_write8(ctx, 0xA0, 0x7001, 0x99);
    EXPECT_EQ(sys->cart->sram[snes_sram_offset(0xA0, 0x7001)], 0x99);
    snes_write8(ctx, 0xC0, 0x8000, 0x00);  // ROM: dropped
    EXPECT_EQ(snes_read8(ctx, 0xC0, 0x8000), rom[0x008000]);
}

TEST_F(bus_test, lorom_sram_window_is_the_same_for_cpu_and_dma) {
    load_cart(cart_type_lorom, 0x80000, 0x2000);
    // The banks tested are the ends of the $70–$7D and $F0–$FF ranges. Each value is bank ^ 0x33,
    // so a byte left from an earlier bank cannot pass the check.
    for (uint8_t bank : {0x70, 0x7D, 0xF0, 0xFD, 0xFE, 0xFF}) {
        const uint8_t value = uint8_t(bank ^ 0x33);
        snes_write8(ctx, bank, 0x0010, value);
        EXPECT_EQ(snes_read(sys, uint32_t(bank) << 16 | 0x0010), value) << std::hex << int(bank);
        snes_write(sys, uint32_t(bank) << 16 | 0x0020, uint8_t(value + 1));
        EXPECT_EQ(snes_read8(ctx, bank, 0x0020), uint8_t(value + 1)) << std::hex << int(bank);
    }
    // With 8 KiB of SRAM, $70:2000 and $71:0000 are expected to read the same byte.
    EXPECT_EQ(snes_read8(ctx, 0x70, 0x2000), snes_read8(ctx, 0x71, 0x0000));
}

TEST_F(bus_test, rom_word_at_end_of_rom_never_reads_past_the_buffer) {
    load_cart(cart_type_lorom, 0x8000, 0);  // one 32 KiB bank, mirrored everywhere
    // $00:FFFF is the last ROM byte; $00:0000 (address + 1 in the bank) is WRAM.
    put_wram(0x0000, {0xA5});
    EXPECT_EQ(snes_read16(ctx, 0x00, 0xFFFF), uint16_t(rom[0x7FFF] | 0xA5 << 8));
    // $01:7FFF is open bus on LoROM, not ROM: a word at $40:7FFF reads
    // $40:8000 through its own mapping, which wraps to ROM offset 0.
    EXPECT_EQ(snes_read16(ctx, 0x40, 0x7FFF), uint16_t(rom[0x7FFF] | rom[0x0000] << 8));
    // A word in the middle of the bank serves as a control case.
    EXPECT_EQ(snes_read16(ctx, 0x00, 0x8010), uint16_t(rom[0x10] | rom[0x11] << 8));
}

TEST_F(bus_test, no_rom_reads_open_bus_instead_of_a_null_buffer) {
    ctx->open_bus = 0x21;
    // No cartridge is loaded here, so ROM reads return open bus. The write to $00:8000 must be
    // accepted even with no buffer behind it.
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x8000), 0x21);
    EXPECT_EQ(snes_read16(ctx, 0xC0, 0x1234), 0x2121);
    snes_write8(ctx, 0x00, 0x8000, 0x55);
    EXPECT_EQ(rom_ptr_fallback(0x008000), nullptr);
}

// The address is 24-bit. slow is the cycle count with memsel_fast_rom 0, and fast is the count
// with 1.
struct access_cycle_case {
    uint32_t address;
    uint32_t slow;
    uint32_t fast;
};

TEST_F(bus_test, access_cycle_table_with_and_without_memsel) {
    // Only banks $80–$BF at $8000 and up, and banks $C0–$FF, drop from 8 to 6 with memsel.
    // $80:0000 stays 8 and $80:4016 stays 12, just as in bank $00.
    const access_cycle_case cases[] = {
        {0x000000, 8, 8},  {0x001FFF, 8, 8},  {0x002000, 6, 6},  {0x003FFF, 6, 6},  {0x004000, 12, 12},
        {0x004016, 12, 12}, {0x0041FF, 12, 12}, {0x004200, 6, 6},  {0x005FFF, 6, 6},  {0x006000, 8, 8},
        {0x007FFF, 8, 8},  {0x008000, 8, 8},  {0x3FFFFF, 8, 8},  {0x808000, 8, 6},  {0xBFFFFF, 8, 6},
        {0x804016, 12, 12}, {0x800000, 8, 8},  {0x400000, 8, 8},  {0x7EFFFF, 8, 8},  {0xC00000, 8, 6},
        {0xFFFFFF, 8, 6},
    };
    for (const auto& c : cases) {
        // memsel_fast_rom is set explicitly for each check, so the result does not depend on the
        // previous row.
        memsel_fast_rom = 0;
        EXPECT_EQ(snes_access_cycles(c.address), c.slow) << std::hex << c.address;
        memsel_fast_rom = 1;
        EXPECT_EQ(snes_access_cycles(c.address), c.fast) << std::hex << c.address;
    }
}

TEST_F(bus_test, memsel_is_set_only_by_the_cpu_bus) {
    // A system-path write to $420D leaves memsel_fast_rom unchanged. On the CPU path, 0x03 sets it
    // and 0x02 clears it, so only bit 0 counts.
    snes_write(sys, 0x00420D, 0x01);
    EXPECT_EQ(memsel_fast_rom, 0);
    snes_write8(ctx, 0x00, 0x420D, 0x03);
    EXPECT_EQ(memsel_fast_rom, 1);
    EXPECT_EQ(snes_access_cycles(0x808000), 6u);
    snes_write8(ctx, 0x80, 0x420D, 0x02);
    EXPECT_EQ(memsel_fast_rom, 0);
}

TEST_F(bus_test, wmdata_port_wraps_after_the_last_byte) {
    // $2181, $2182 and $2183 set the low, middle and high byte of the port address. 0x1FFFF is the
    // last work-RAM byte.
    snes_write(sys, 0x002181, 0xFF);
    snes_write(sys, 0x002182, 0xFF);
    snes_write(sys, 0x002183, 0x01);
    EXPECT_EQ(sys->wram_port, 0x1FFFFu);
    snes_write(sys, 0x002180, 0x6B);
    EXPECT_EQ(wram[0x1FFFF], 0x6B);
    // After storing at 0x1FFFF, the port advances and wraps to 0.
    EXPECT_EQ(sys->wram_port, 0u);
    wram[0] = 0x12;
    EXPECT_EQ(snes_read8(ctx, 0x00, 0x2180), 0x12);  // CPU bus reaches WMDATA too
    EXPECT_EQ(sys->wram_port, 1u);
}

// record_hook has no context parameter, so its lines go to this namespace-scope vector. The test
// that installs the hook clears it first.
std::vector<std::string> hook_log;
void record_hook(uint32_t index, uint8_t value, const char* tag) {
    char line[64];
    // Each line holds the five-hex-digit work-RAM index, the value and the tag, for example
    // "01234=56 snes_write".
    std::snprintf(line, sizeof line, "%05X=%02X %s", index, value, tag);
    hook_log.push_back(line);
}

TEST_F(bus_test, system_bus_wram_writes_reach_the_log_hook_and_the_cartridge) {
    load_cart(cart_type_lorom, 0x80000, 0x2000);
    hook_log.clear();
    snes_set_write_log_hook(record_hook);
    snes_write(sys, 0x7E1234, 0x56);
    // $80:0042 is the low mirror. The hook sees index 0x00042 with a different tag.
    snes_write(sys, 0x800042, 0x57);
    // Through $2180 the byte goes to the port address, which is 0 in a fresh machine.
    snes_write(sys, 0x002180, 0x58);
    EXPECT_EQ(wram[0x1234], 0x56);
    EXPECT_EQ(wram[0x0042], 0x57);
    ASSERT_EQ(hook_log.size(), 3u);
    EXPECT_EQ(hook_log[0], "01234=56 snes_write");
    EXPECT_EQ(hook_log[1], "00042=57 snes_write_mirror");
    EXPECT_EQ(hook_log[2], "00000=58 wmdata");
    // Every system-bus write also reaches the cartridge: $70:0000 is SRAM there.
    snes_write(sys, 0x700000, 0x59);
    EXPECT_EQ(sys->cart->sram[0], 0x59);
}

TEST_F(bus_test, system_bus_b_bus_gaps_read_zero) {
    // On the system path, B-bus addresses with no readable register answer 0, not open bus.
    // snes_read_bbus takes only the low byte of $21xx.
    EXPECT_EQ(snes_read(sys, 0x002181), 0);
    EXPECT_EQ(snes_read(sys, 0x0021FF), 0);
    EXPECT_EQ(snes_read_bbus(sys, 0x81), 0);
    EXPECT_EQ(snes_read_bbus(sys, 0xFF), 0);
}

TEST_F(bus_test, cpu_io_write_catches_the_bus_up_first) {
    // ctx runs ahead of sys. The $4202 write must bring sys up to that clock first: 5000 = 3 ×
    // 1364 + 908, so vpos is 3 and hpos is 908.
    ctx->master_clock = 5000;
    snes_write8(ctx, 0x00, 0x4202, 0x03);
    EXPECT_EQ(sys->master_clock, 5000u);
    EXPECT_EQ(sys->vpos, 5000 / 1364);
    EXPECT_EQ(sys->hpos, 5000 % 1364);
}

TEST_F(bus_test, reading_2137_catches_the_bus_up) {
    // 1364 × 3 + 10 gives vpos 3 once sys is brought up to date.
    ctx->master_clock = 1364 * 3 + 10;
    snes_read8(ctx, 0x00, 0x2137);
    EXPECT_EQ(sys->master_clock, ctx->master_clock);
    EXPECT_EQ(sys->vpos, 3);
}

TEST_F(bus_test, apu_port_word_write_goes_high_port_first) {
    // The low byte 0xAA goes to $2140 and the high byte 0xBB to $2141.
    snes_write16(ctx, 0x00, 0x2140, 0xBBAA);
    EXPECT_EQ(sys->apu->port_in[0], 0xAA);
    EXPECT_EQ(sys->apu->port_in[1], 0xBB);
    sys->apu->port_out[2] = 0x12;
    sys->apu->port_out[3] = 0x34;
    EXPECT_EQ(snes_read16(ctx, 0x00, 0x2142), 0x3412);
    // open_bus keeps the high byte, the one read from $2143.
    EXPECT_EQ(ctx->open_bus, 0x34);
}

TEST_F(bus_test, mirror_checks_compare_rom_pointers) {
    load_cart(cart_type_lorom, 0x80000, 0);
    // On LoROM, $00:8000 and $81:FFFF are expected to pass, while $40:0000 is not.
    EXPECT_TRUE(rom_mirror_equal(0x008000));
    EXPECT_TRUE(rom_mirror_equal(0x81FFFF));
    EXPECT_FALSE(rom_mirror_equal(0x400000));  // not hirom
    load_cart(cart_type_hirom, 0x400000, 0);
    // After reloading as HiROM, $40:1234 passes the HiROM check and $C0:1234 the ROM check;
    // $7E:1234 is work RAM and fails.
    EXPECT_TRUE(hirom_mirror_equal(0x401234));
    EXPECT_TRUE(rom_mirror_equal(0xC01234));
    EXPECT_FALSE(hirom_mirror_equal(0x7E1234));
}

}  // namespace

namespace {

TEST_F(bus_test, word_reads_of_an_odd_sized_rom_stay_inside_it) {
    // 0x180 is 384 bytes. The loop covers offsets 0x170–0x18F across the end. For example,
    // $00:817F reads rom[0x17F] as the low byte and rom[0x180 % 0x180] = rom[0] as the high byte.
    load_cart(cart_type_lorom, 0x180, 0);  // never mirrored: offsets wrap at 384
    for (uint16_t address = 0x8170; address < 0x8190; address++) {
        const uint16_t word = snes_read16(ctx, 0x00, address);
        EXPECT_EQ(word & 0xFF, rom[(address - 0x8000) % 0x180]) << std::hex << address;
        EXPECT_EQ(word >> 8, rom[(address + 1 - 0x8000) % 0x180]) << std::hex << address;
    }
}

}  // namespace
