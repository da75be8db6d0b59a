// The public 65816 instruction-test ROMs run on the interpreter alone, over
// a small LoROM bus that keeps only what those programs touch: ROM, work
// RAM, the V-blank and NMI flags, the VRAM data port and general DMA. The
// programs print their results as text into a tile map; the bus reads the
// characters written through the VRAM port and counts PASS and FAIL.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/interp/interp.h"
#include "tests/support/test_paths.h"

namespace {

constexpr uint64_t steps_per_frame = 4000;
constexpr uint64_t vblank_steps = 1000;

struct text_bus {
    std::vector<uint8_t> rom;
    std::vector<uint8_t> wram = std::vector<uint8_t>(0x20000, 0);
    uint8_t io[0x8000] = {};
    uint8_t open_bus = 0;
    uint8_t nmi_flag = 0;
    uint64_t step = 0;
    uint16_t vram_address = 0;
    std::string recent;  // the last four characters written to VRAM
    int passes = 0;
    int fails = 0;
};

bool in_vblank(const text_bus* bus) { return bus->step % steps_per_frame >= steps_per_frame - vblank_steps; }

uint8_t text_read(void* user, uint32_t address) {
    text_bus* bus = static_cast<text_bus*>(user);
    uint8_t bank = uint8_t(address >> 16);
    uint16_t offset = uint16_t(address);
    uint8_t v;
    if (bank == 0x7E || bank == 0x7F) {
        v = bus->wram[address - 0x7E0000];
    } else if ((bank & 0x7F) < 0x40 && offset < 0x2000) {
        v = bus->wram[offset];
    } else if ((bank & 0x7F) < 0x40 && offset < 0x8000) {
        if (offset == 0x4210) {
            // RDNMI: flag in bit 7 (cleared by the read), CPU version 2,
            // bits 6-4 from the open bus
            v = uint8_t(bus->nmi_flag << 7 | (bus->open_bus & 0x70) | 0x02);
            bus->nmi_flag = 0;
        } else if (offset == 0x4212) {
            v = uint8_t(in_vblank(bus) ? 0x80 : 0x00);
        } else {
            v = bus->io[offset];
        }
    } else {
        v = bus->rom[(size_t(bank & 0x7F) * 0x8000 + (offset & 0x7FFF)) % bus->rom.size()];
    }
    bus->open_bus = v;
    return v;
}

void vram_write(text_bus* bus, bool high, uint8_t v) {
    bool increment_on_high = bus->io[0x2115] & 0x80;
    if (!high && !increment_on_high) {
        bus->recent += char(v);
        if (bus->recent.size() > 4) bus->recent.erase(0, 1);
        bus->passes += bus->recent == "PASS";
        bus->fails += bus->recent == "FAIL";
    }
    if (high == increment_on_high) bus->vram_address++;
}

void text_write(void* user, uint32_t address, uint8_t v);

void run_dma(text_bus* bus, uint8_t channels) {
    static const uint8_t pattern[8][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1},
                                          {0, 1, 2, 3}, {0, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1}};
    for (int ch = 0; ch < 8; ch++) {
        if (!(channels & (1 << ch))) continue;
        uint8_t* r = &bus->io[0x4300 + ch * 16];
        uint32_t source = r[2] | r[3] << 8 | r[4] << 16;
        uint32_t count = r[5] | r[6] << 8;
        if (count == 0) count = 0x10000;
        for (uint32_t i = 0; i < count; i++) {
            uint8_t v = text_read(bus, source);
            text_write(bus, 0x2100 | uint8_t(r[1] + pattern[r[0] & 7][i & 3]), v);
            if (!(r[0] & 0x08)) source = (source & 0xFF0000) | uint16_t(source + ((r[0] & 0x10) ? -1 : 1));
        }
        r[5] = r[6] = 0;
    }
}

void text_write(void* user, uint32_t address, uint8_t v) {
    text_bus* bus = static_cast<text_bus*>(user);
    uint8_t bank = uint8_t(address >> 16);
    uint16_t offset = uint16_t(address);
    bus->open_bus = v;
    if (bank == 0x7E || bank == 0x7F) {
        bus->wram[address - 0x7E0000] = v;
    } else if ((bank & 0x7F) < 0x40 && offset < 0x2000) {
        bus->wram[offset] = v;
    } else if ((bank & 0x7F) < 0x40 && offset < 0x8000) {
        bus->io[offset] = v;
        if (offset == 0x2118 || offset == 0x2119) vram_write(bus, offset == 0x2119, v);
        if (offset == 0x420B) run_dma(bus, v);
    }
}

struct rom_case {
    const char* name;
    int passes;  // result lines over all pages
};

class InterpCpuRom : public ::testing::TestWithParam<rom_case> {};

TEST_P(InterpCpuRom, ShowsEveryLineAsPass) {
    REQUIRE_SHARED_TESTROMS();
    const rom_case& c = GetParam();
    auto bus = std::make_unique<text_bus>();
    std::string bytes;
    ASSERT_TRUE(read_file_bytes(shared_testrom_path(std::string("cpu/") + c.name + ".sfc"), &bytes)) << c.name;
    ASSERT_GE(bytes.size(), 0x8000u);
    bus->rom.assign(bytes.begin(), bytes.end());
    interp_cpu* cpu = interp_cpu_create(bus.get(), text_read, text_write);
    ASSERT_NE(cpu, nullptr);
    interp_cpu_set_report_brk(cpu, 0);
    interp_cpu_reset(cpu);
    for (bus->step = 0; bus->step < 1500000 && !cpu->stopped; bus->step++) {
        if (bus->step % steps_per_frame == steps_per_frame - vblank_steps) {
            bus->nmi_flag = 1;
            if (bus->io[0x4200] & 0x80) cpu->nmi_pending = 1;
        }
        interp_cpu_step(cpu);
    }
    interp_cpu_destroy(cpu);
    EXPECT_EQ(bus->fails, 0) << c.name;
    EXPECT_EQ(bus->passes, c.passes) << c.name;
}

// Lines per ROM: addressing modes of the group times the cases per mode.
const rom_case rom_cases[] = {
    {"CPUADC", 120}, {"CPUAND", 60}, {"CPUASL", 20}, {"CPUBIT", 36}, {"CPUBRA", 10}, {"CPUCMP", 84},
    {"CPUDEC", 28},  {"CPUEOR", 60}, {"CPUINC", 28}, {"CPUJMP", 8},  {"CPULDR", 100}, {"CPULSR", 20},
    {"CPUMOV", 8},   {"CPUMSC", 6},  {"CPUORA", 60}, {"CPUPHL", 38}, {"CPUPSR", 9},  {"CPURET", 3},
    {"CPUROL", 20},  {"CPUROR", 20}, {"CPUSBC", 120}, {"CPUSTR", 48}, {"CPUTRN", 71},
};

INSTANTIATE_TEST_SUITE_P(Shared, InterpCpuRom, ::testing::ValuesIn(rom_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
