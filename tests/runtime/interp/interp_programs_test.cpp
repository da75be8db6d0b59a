// The self-checking 65816 programs of tests/roms/flat, run on the flat bus.
#include <gtest/gtest.h>

#include "tests/runtime/interp/interp_flat_bus.h"
#include "tests/support/test_paths.h"

namespace {

// loaded=false means the image did not load and no other field was filled. status is the byte at
// $4000, which the tests expect to be 1 on success, while $FF marks a failed check.
struct program_result {
    bool loaded = false;
    bool stopped = false;
    uint8_t status = 0;
    int failed_case = -1;
    uint32_t failed_at = 0;
};

// Attaches the callbacks before loading, then resets and steps until STP or 2,000,000 steps, so a
// program that hangs still returns.
program_result run_program(interp_flat_bus* bus, const std::string& name, bool word_callbacks) {
    program_result result;
    interp_flat_attach(bus, word_callbacks);
    result.loaded = interp_flat_load(bus, test_rom_path("flat", name));
    if (!result.loaded) return result;
    interp_cpu_reset(&bus->cpu);
    for (int steps = 0; steps < 2000000 && !bus->cpu.stopped; steps++) interp_flat_step(bus);
    result.stopped = bus->cpu.stopped;
    result.status = bus->memory[0x4000];
    // On $FF, $4001-$4003 hold a 24-bit address. The case number is the word at the next address,
    // with both increments wrapping inside the bank: ret=$01FFFE gives at=$01FFFF, and the high
    // byte comes from $010000.
    if (result.status == 0xFF) {
        uint32_t ret = bus->memory[0x4001] | bus->memory[0x4002] << 8 | bus->memory[0x4003] << 16;
        uint32_t at = (ret & 0xFF0000) | ((ret + 1) & 0xFFFF);
        result.failed_at = ret;
        result.failed_case = bus->memory[at] | bus->memory[(at & 0xFF0000) | ((at + 1) & 0xFFFF)] << 8;
    }
    return result;
}

const char* const programs[] = {"ops_native", "ops_emulation", "decimal", "cycles", "block_move", "interrupts"};

class InterpProgram : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

// Combine runs each program twice, once with byte callbacks and once with word callbacks, and the
// name generator tells the two apart.
TEST_P(InterpProgram, PassesAllItsChecks) {
    auto [name, word_callbacks] = GetParam();
    auto bus = std::make_unique<interp_flat_bus>();
    program_result r = run_program(bus.get(), name, word_callbacks);
    ASSERT_TRUE(r.loaded) << test_rom_path("flat", name);
    ASSERT_TRUE(r.stopped) << name << " did not stop; PC=" << std::hex << int(bus->cpu.pb) << ":" << bus->cpu.pc;
    EXPECT_EQ(r.status, 1) << name << " failed case " << std::dec << r.failed_case << " (check at $" << std::hex
                           << r.failed_at << ", detail $" << (bus->memory[0x4005] | bus->memory[0x4006] << 8) << ")";
}

INSTANTIATE_TEST_SUITE_P(Flat, InterpProgram,
                         ::testing::Combine(::testing::ValuesIn(programs), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_word_callbacks" : "_byte_callbacks");
                         });

// Together the programs run every opcode in native and in emulation mode.
TEST(InterpPrograms, RunEveryOpcodeInBothModes) {
    bool seen[2][256] = {};
    for (const char* name : programs) {
        auto bus = std::make_unique<interp_flat_bus>();
        // Each program must also pass. Its per-mode opcode record is ORed into the union.
        ASSERT_EQ(run_program(bus.get(), name, false).status, 1) << name;
        for (int mode = 0; mode < 2; mode++)
            for (int op = 0; op < 256; op++) seen[mode][op] |= bus->seen[mode][op];
    }
    for (int mode = 0; mode < 2; mode++) {
        std::string missing;
        // Gaps are listed as " $XX" so a failure names them. An empty string means all 256 opcodes
        // ran in that mode.
        for (int op = 0; op < 256; op++) {
            if (!seen[mode][op]) {
                char text[8];
                snprintf(text, sizeof text, " $%02X", op);
                missing += text;
            }
        }
        EXPECT_EQ(missing, "") << (mode ? "emulation" : "native") << " mode never ran these opcodes";
    }
}

}  // namespace
