// The SPC700's view of the APU: IPL ROM, the I/O registers $F0-$FF and the
// three timers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "apu/sdsp/sdsp.h"
#include "apu/spc700/spc700.h"
#include "tests/runtime/apu/apu_shell_test_support.h"
#include "persist/stream/state_stream.h"

namespace {

// After reset the SPC700 starts at $FFC0 with seven cycles to wait before its first fetch, and
// ipl_enabled is 1, so every byte of the 64-byte window from $FFC0 reads from apu_ipl_rom.
TEST(ApuShellIpl, ResetStartsTheSpc700InTheBootRom) {
    apu_ptr apu = fresh_apu();
    ASSERT_NE(apu, nullptr);
    EXPECT_EQ(apu->ipl_enabled, 1);
    EXPECT_EQ(apu->spc->pc, 0xFFC0);
    EXPECT_EQ(apu->insn_cycles_left, 7);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(apu_bus_read(apu.get(), uint16_t(0xFFC0 + i)), apu_ipl_rom[i]) << i;
    // The boot ROM's own reset vector and first instruction.
    EXPECT_EQ(apu_ipl_rom[62], 0xC0);
    // Bytes 62 and 63 form the little-endian word $FFC0, the same address the reset put in pc.
    EXPECT_EQ(apu_ipl_rom[63], 0xFF);
    EXPECT_EQ(apu_ipl_rom[0], 0xCD);
}

// Writes always store into RAM, but what a read of $FFC0-$FFFF returns depends on whether the ROM
// is mapped.
TEST(ApuShellIpl, DisabledRomShowsTheRamUnderneath) {
    apu_ptr apu = fresh_apu();
    apu_bus_write(apu.get(), 0xFFC0, 0x12);  // writes reach RAM even under the ROM
    apu_bus_write(apu.get(), 0xFFFF, 0x34);
    // The ROM still hides the RAM here, even though RAM at $FFC0 now holds 0x12.
    EXPECT_EQ(apu_bus_read(apu.get(), 0xFFC0), apu_ipl_rom[0]);
    // A $F1 write of 0x00 unmaps the ROM, which uncovers the bytes written above.
    apu_bus_write(apu.get(), 0xF1, 0x00);
    EXPECT_EQ(apu->ipl_enabled, 0);
    EXPECT_EQ(apu_bus_read(apu.get(), 0xFFC0), 0x12);
    EXPECT_EQ(apu_bus_read(apu.get(), 0xFFFF), 0x34);
    // 0x80 maps the ROM back, so bit 7 of $F1 controls the mapping.
    apu_bus_write(apu.get(), 0xF1, 0x80);
    EXPECT_EQ(apu_bus_read(apu.get(), 0xFFFF), apu_ipl_rom[63]);
    // $FFBF lies one byte below the ROM window, so it reads RAM, which a fresh APU holds at zero.
    EXPECT_EQ(apu_bus_read(apu.get(), 0xFFBF), 0x00);
}

// One row per address on a fresh APU. $F0 and the timer targets $FA-$FC read 0. $F4-$F7 read the
// CPU's bytes, which are still 0. $FD-$FF read counters that are still 0. $00EF and $0100 sit just
// outside the register window, so they read back as plain RAM.
struct register_case {
    uint16_t address;
    uint8_t written;
    uint8_t read_back;  // what a read returns after the write
};

// Every write also lands in RAM; reads of $F0-$FF never return RAM.
const register_case register_cases[] = {
    {0xF0, 0x55, 0x00}, {0xF2, 0x0C, 0x0C}, {0xF4, 0x11, 0x00}, {0xF5, 0x22, 0x00}, {0xF6, 0x33, 0x00},
    {0xF7, 0x44, 0x00}, {0xF8, 0x66, 0x66}, {0xF9, 0x77, 0x77}, {0xFA, 0x10, 0x00}, {0xFB, 0x20, 0x00},
    {0xFC, 0x30, 0x00}, {0xFD, 0x0F, 0x00}, {0xFE, 0x0F, 0x00}, {0xFF, 0x0F, 0x00}, {0x00EF, 0x99, 0x99},
    {0x0100, 0x98, 0x98},
};

class ApuShellRegister : public testing::TestWithParam<register_case> {};

// Both results are checked: RAM at the address always takes the byte, and the bus read follows the
// row.
TEST_P(ApuShellRegister, WriteStoresRamAndReadFollowsTheTable) {
    const register_case& c = GetParam();
    apu_ptr apu = fresh_apu();
    apu_bus_write(apu.get(), c.address, c.written);
    EXPECT_EQ(apu->ram[c.address], c.written);
    EXPECT_EQ(apu_bus_read(apu.get(), c.address), c.read_back);
}

INSTANTIATE_TEST_SUITE_P(Addresses, ApuShellRegister, testing::ValuesIn(register_cases));

// port_in holds bytes from the CPU side and port_out holds bytes from the SPC700, so a $F6 write
// and a $F6 read use different arrays.
TEST(ApuShellPorts, TwoDirectionsStaySeparate) {
    apu_ptr apu = fresh_apu();
    // apu_port_write_now sets port_in at once and skips the timed queue.
    apu_port_write_now(apu.get(), 2, 0xAB);
    apu_bus_write(apu.get(), 0xF6, 0xCD);
    EXPECT_EQ(apu_bus_read(apu.get(), 0xF6), 0xAB);  // the CPU's byte
    EXPECT_EQ(apu->port_out[2], 0xCD);                // for the CPU to read
    EXPECT_EQ(apu->port_in[2], 0xAB);
    apu_port_write_now(apu.get(), 7, 0x01);           // port number wraps to 0-3
    // 7 & 3 = 3, so port 7 reaches port_in[3].
    EXPECT_EQ(apu->port_in[3], 0x01);
}

TEST(ApuShellControl, TimerEnableClearsOnlyOnARisingBit) {
    apu_ptr apu = fresh_apu();
    // In brace order, stage is second, out fourth and enabled last. Both timers start with the
    // same counts, but only timer 0 is enabled.
    apu->timer[0] = {5, 3, 9, 7, 1};
    apu->timer[1] = {5, 3, 9, 7, 0};
    // 0x03 sets the enable bits of timers 0 and 1, so only timer 1 sees a 0-to-1 change. Bit 7 is
    // clear, so the ROM is unmapped as well.
    apu_bus_write(apu.get(), 0xF1, 0x03);
    EXPECT_EQ(apu->timer[0].stage, 3) << "already enabled: kept";
    EXPECT_EQ(apu->timer[0].out, 7);
    EXPECT_EQ(apu->timer[1].stage, 0) << "0 -> 1: cleared";
    EXPECT_EQ(apu->timer[1].out, 0);
    EXPECT_EQ(apu->timer[1].enabled, 1);
    apu_bus_write(apu.get(), 0xF1, 0x00);
    EXPECT_EQ(apu->timer[0].enabled, 0);
    EXPECT_EQ(apu->timer[0].out, 7) << "disabling keeps the count";
}

// 0x90 is bit 7 plus bit 4, which zeroes port_in 0 and 1. 0xA0 is bit 7 plus bit 5, which zeroes
// port_in 2 and 3. Keeping bit 7 set in both writes leaves the ROM mapped.
TEST(ApuShellControl, PortClearBitsClearPairs) {
    apu_ptr apu = fresh_apu();
    for (uint8_t p = 0; p < 4; ++p) apu_port_write_now(apu.get(), p, uint8_t(0x10 + p));
    apu_bus_write(apu.get(), 0xF1, 0x90);
    EXPECT_EQ(apu->port_in[0], 0);
    EXPECT_EQ(apu->port_in[1], 0);
    EXPECT_EQ(apu->port_in[2], 0x12);
    EXPECT_EQ(apu->port_in[3], 0x13);
    apu_bus_write(apu.get(), 0xF1, 0xA0);
    EXPECT_EQ(apu->port_in[2], 0);
    EXPECT_EQ(apu->port_in[3], 0);
}

// $F2 latches a DSP register number and $F3 carries the data for that register.
TEST(ApuShellDsp, HighAddressesReadMirroredAndWriteNothing) {
    apu_ptr apu = fresh_apu();
    apu_bus_write(apu.get(), 0xF2, 0x0C);
    apu_bus_write(apu.get(), 0xF3, 0x7F);
    EXPECT_EQ(apu->dsp->regs[0x0C], 0x7F);
    // With $F2 at 0x8C the write is dropped, but the read uses 0x8C & 0x7F = 0x0C and so returns
    // the earlier 0x7F.
    apu_bus_write(apu.get(), 0xF2, 0x8C);
    apu_bus_write(apu.get(), 0xF3, 0x11);
    EXPECT_EQ(apu->dsp->regs[0x0C], 0x7F) << "writes with the address at $80 or above are dropped";
    EXPECT_EQ(apu->ram[0xF3], 0x11);
    EXPECT_EQ(apu_bus_read(apu.get(), 0xF3), 0x7F) << "reads use the address & $7F";
    // $F2 itself returns the full latched value, with its high bit intact.
    EXPECT_EQ(apu_bus_read(apu.get(), 0xF2), 0x8C);
}

// ---------------------------------------------------------------- timers

apu_ptr quiet_apu() {
    // A halted SPC700 touches no register, so only the timers move.
    apu_ptr apu = fresh_apu();
    apu->spc->halted = 1;
    return apu;
}

// 512 * 5 = 2560 cycles. Timer 0 counts once per 4 * 128 = 512 cycles, giving 5. Timer 2 counts
// once per 48 cycles, giving 53, and the 4-bit out keeps 53 & 15 = 5.
TEST(ApuShellTimers, CountAtTheirPeriodsToTheTarget) {
    apu_ptr apu = quiet_apu();
    apu_bus_write(apu.get(), 0xFA, 4);  // timer 0: 4 x 128 cycles per count
    apu_bus_write(apu.get(), 0xFC, 3);  // timer 2: 3 x 16 cycles per count
    // 0x05 enables timers 0 and 2 and leaves timer 1 off.
    apu_bus_write(apu.get(), 0xF1, 0x05);
    apu_run_cycles(apu.get(), 512 * 5);
    EXPECT_EQ(apu->timer[0].out, 5);
    EXPECT_EQ(apu->timer[2].out, (512 * 5 / 48) & 15);
    EXPECT_EQ(apu->timer[1].out, 0) << "disabled";
    EXPECT_EQ(apu_bus_read(apu.get(), 0xFD), 5);
    EXPECT_EQ(apu_bus_read(apu.get(), 0xFD), 0) << "a read clears the count";
    // $FE is timer 1's counter address, and writing it changes only RAM.
    apu_bus_write(apu.get(), 0xFE, 9);
    EXPECT_EQ(apu->timer[1].out, 0) << "writes to $FD-$FF reach RAM only";
}

// A target of 0 needs 256 stage ticks per count. 255 * 16 = 4080 cycles hold ticks at cycles 0
// through 4064, which is 255 ticks, so the cycle starting at 4080 gives the 256th.
TEST(ApuShellTimers, TargetZeroCountsEvery256Ticks) {
    apu_ptr apu = quiet_apu();
    apu_bus_write(apu.get(), 0xF1, 0x04);  // timer 2, target 0
    // Ticks fall on the cycles that start with the divider at 0: 0, 16, 32...
    apu_run_cycles(apu.get(), 255 * 16);
    EXPECT_EQ(apu->timer[2].out, 0);
    apu_run_cycles(apu.get(), 1);
    EXPECT_EQ(apu->timer[2].out, 1);
}

// Target 1 counts once per 16-cycle tick. 17 ticks give 17, and the 4-bit out keeps 17 & 15 = 1.
TEST(ApuShellTimers, OutputWrapsAtSixteen) {
    apu_ptr apu = quiet_apu();
    apu_bus_write(apu.get(), 0xFC, 1);
    apu_bus_write(apu.get(), 0xF1, 0x04);
    apu_run_cycles(apu.get(), 17 * 16);
    EXPECT_EQ(apu->timer[2].out, 1);
}

// ---------------------------------------------------------------- save chunk

TEST(ApuShellSerialize, ChunkIs99255BytesInTheFixedLayout) {
    apu_ptr apu = fresh_apu();
    apu->ram[0x1234] = 0xAA;
    apu->ipl_enabled = 0;
    apu->dsp_addr = 0x5C;
    apu->cycle_phase = 0x01020304;
    for (uint8_t i = 0; i < 4; ++i) {
        apu->port_in[i] = uint8_t(0x10 + i);
        apu->port_out[i] = uint8_t(0x20 + i);
    }
    apu->aux[0] = 0x30;
    apu->aux[1] = 0x31;
    apu->timer[2] = {1, 2, 3, 4, 1};
    apu->insn_cycles_left = 6;
    apu->spc->pc = 0x4321;

    // With a null buffer of size 0, the writing pass still advances position, so position ends at
    // the chunk size.
    state_buffer_stream size = state_buffer_stream_make(nullptr, 0, 0, true);
    apu_serialize(apu.get(), &size.ops);
    ASSERT_EQ(size.position, 99255u);

    std::vector<uint8_t> bytes(99255);
    state_buffer_stream w = state_buffer_stream_make(bytes.data(), bytes.size(), 0, true);
    apu_serialize(apu.get(), &w.ops);
    ASSERT_EQ(w.error, 0);
    EXPECT_EQ(bytes[0x1234], 0xAA);
    // Offset 65536, right after the 64 KiB of RAM, holds ipl_enabled, which was set to 0 above.
    EXPECT_EQ(bytes[65536], 0);
    EXPECT_EQ(bytes[65537], 0x5C);
    // cycle_phase 0x01020304 is stored little-endian at 65540-65543, so its low byte 0x04 comes
    // first.
    EXPECT_EQ(bytes[65540], 0x04);
    EXPECT_EQ(bytes[65543], 0x01);
    // port_in starts at 65544, aux occupies 65548-65549, and port_out starts at 65550.
    EXPECT_EQ(bytes[65544], 0x10);
    EXPECT_EQ(bytes[65548], 0x30);
    EXPECT_EQ(bytes[65550], 0x20);
    // Timers take 5 bytes each starting at 65554, so timer 2 starts at 65554 + 10 = 65564 and its
    // out is its fourth byte.
    EXPECT_EQ(bytes[65564], 1);  // timer 2 divider
    EXPECT_EQ(bytes[65567], 4);  // timer 2 out
    // insn_cycles_left follows the last timer, at 65569.
    EXPECT_EQ(bytes[65569], 6);
    // The SPC700 block starts at byte 99240, and pc 0x4321 sits little-endian at its offsets 4 and
    // 5.
    const size_t spc_at = 65576 + 33664;
    EXPECT_EQ(bytes[spc_at + 4], 0x21);
    EXPECT_EQ(bytes[spc_at + 5], 0x43);

    // The last argument false makes the same stream read, so a second fresh APU must get back
    // every field set above.
    apu_ptr other = fresh_apu();
    state_buffer_stream r = state_buffer_stream_make(bytes.data(), bytes.size(), 0, false);
    apu_serialize(other.get(), &r.ops);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(std::memcmp(other->ram, apu->ram, sizeof apu->ram), 0);
    EXPECT_EQ(other->cycle_phase, apu->cycle_phase);
    EXPECT_EQ(other->timer[2].out, 4);
    EXPECT_EQ(other->port_out[3], 0x23);
    EXPECT_EQ(other->insn_cycles_left, 6);
    EXPECT_EQ(other->spc->pc, 0x4321);
}

}  // namespace
