// The interpreter's page map against its callbacks, and the CPU bus's pages.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/bus/bus_pages.h"
#include "tests/runtime/interp/interp_flat_bus.h"
#include "tests/runtime/system/system_test_fixture.h"
#include "tests/support/test_paths.h"

namespace {

// What the accesses of a step cost, counted the way an owner charges them.
struct access_count {
    uint32_t cycles = 0;
    uint32_t accesses = 0;
    uint32_t writes = 0;
    uint8_t open_bus = 0;
};

access_count* counting = nullptr;

// Pages cost 6, 8, 10 or 12 master cycles, so a cost charged to the wrong
// page shows.
uint32_t test_page_cycles(uint32_t address) { return 6 + 2 * ((address >> interp_page_bits) % 4); }

uint8_t counting_read8(void* user, uint32_t address) {
    const uint8_t value = interp_flat_read8(user, address);
    counting->cycles += test_page_cycles(address);
    counting->accesses += 1;
    counting->open_bus = value;
    return value;
}

void counting_write8(void* user, uint32_t address, uint8_t value) {
    interp_flat_write8(user, address, value);
    counting->cycles += test_page_cycles(address);
    counting->accesses += 1;
    counting->writes += 1;
    counting->open_bus = value;
}

// Bank 0's $4000 page holds the flat bus's ports: it stays with the
// callbacks, as I/O does on the console.
constexpr uint32_t port_page = 0x004;

struct mapped_run {
    interp_flat_bus bus;
    access_count count;
    std::unique_ptr<interp_page_map> map = std::make_unique<interp_page_map>();

    void attach(bool with_map) {
        interp_flat_attach(&bus, false);
        bus.cpu.read8 = counting_read8;
        bus.cpu.write8 = counting_write8;
        if (!with_map) return;
        for (uint32_t page = 0; page < interp_page_count; page++) {
            uint8_t* host = page == port_page ? nullptr : &bus.memory[page << interp_page_bits];
            map->read[page] = map->write[page] = host;
            map->cost[page] = interp_page_cost(test_page_cycles(page << interp_page_bits));
        }
        map->open_bus = &count.open_bus;
        bus.cpu.pages = map.get();
    }

    // One step; its cost as the owner charges it.
    access_count step() {
        counting = &count;
        const access_count before = count;
        interp_flat_step(&bus);
        access_count spent;
        spent.cycles = count.cycles - before.cycles + interp_page_cycles(&bus.cpu);
        spent.accesses = count.accesses - before.accesses + interp_page_accesses(&bus.cpu);
        spent.writes = count.writes - before.writes + interp_page_writes(&bus.cpu);
        spent.open_bus = count.open_bus;
        return spent;
    }
};

class InterpPageMap : public ::testing::TestWithParam<const char*> {};

// Every step of the flat test programs: the same registers, memory, costs and
// last byte on the bus with the map as with the callbacks alone.
TEST_P(InterpPageMap, MatchesTheCallbacksStepByStep) {
    auto plain = std::make_unique<mapped_run>();
    auto mapped = std::make_unique<mapped_run>();
    plain->attach(false);
    mapped->attach(true);
    for (mapped_run* run : {plain.get(), mapped.get()}) {
        ASSERT_TRUE(interp_flat_load(&run->bus, test_rom_path("flat", GetParam())));
        counting = &run->count;
        interp_cpu_reset(&run->bus.cpu);
    }
    int steps = 0;
    for (; steps < 2000000 && !plain->bus.cpu.stopped; steps++) {
        const access_count a = plain->step();
        const access_count b = mapped->step();
        ASSERT_EQ(a.cycles, b.cycles) << "step " << steps;
        ASSERT_EQ(a.accesses, b.accesses) << "step " << steps;
        ASSERT_EQ(a.writes, b.writes) << "step " << steps;
        ASSERT_EQ(a.open_bus, b.open_bus) << "step " << steps;
        ASSERT_EQ(memcmp(&plain->bus.cpu.a, &mapped->bus.cpu.a, interp_state_image_size), 0) << "step " << steps;
    }
    EXPECT_TRUE(mapped->bus.cpu.stopped);
    EXPECT_EQ(plain->bus.memory, mapped->bus.memory);
    EXPECT_EQ(mapped->bus.memory[0x4000], 0x01);  // the program's own checks passed
    EXPECT_GT(steps, 100);
}

INSTANTIATE_TEST_SUITE_P(FlatPrograms, InterpPageMap,
                         ::testing::Values("ops_native", "ops_emulation", "decimal", "block_move", "interrupts"));

// A word that crosses into a page the map does not serve is read byte by
// byte: the low byte from the map, the high byte through the callback.
TEST(InterpPageMapWords, WordAcrossIntoACallbackPageSplits) {
    auto run = std::make_unique<mapped_run>();
    run->attach(true);
    run->map->read[0x006] = run->map->write[0x006] = nullptr;
    interp_cpu& c = run->bus.cpu;
    c.pb = c.db = 0;
    c.pc = 0x2000;
    c.flag_m = 0;  // 16-bit A
    const uint8_t program[] = {0xAD, 0xFF, 0x5F};  // LDA $5FFF
    memcpy(&run->bus.memory[0x2000], program, sizeof program);
    run->bus.memory[0x5FFF] = 0x34;
    run->bus.memory[0x6000] = 0x12;
    const access_count spent = run->step();
    EXPECT_EQ(c.a, 0x1234);
    EXPECT_EQ(spent.accesses, 5u);
    EXPECT_EQ(spent.cycles, 3 * test_page_cycles(0x2000) + test_page_cycles(0x5FFF) + test_page_cycles(0x6000));
    EXPECT_EQ(interp_page_accesses(&c), 4u);  // fetches and the low byte
    EXPECT_EQ(spent.open_bus, 0x12);
}

class BusPages : public machine_test {
protected:
    std::unique_ptr<bus_pages> pages = std::make_unique<bus_pages>();
    const uint8_t* rom_at(uint32_t address) { return rom_ptr_fallback(address); }
};

TEST_F(BusPages, LoromPagesFollowTheBusRouting) {
    load_cart(cart_type_lorom, 0x80000, 0x2000);
    bus_pages_build(pages.get(), ctx);
    const interp_page_map& map = pages->map;
    struct page_case {
        uint32_t address;
        const uint8_t* read;
        const uint8_t* write;
        uint32_t cycles;
    };
    const page_case cases[] = {
        {0x000000, ctx->wram, ctx->wram, 8},                    // low work RAM mirror
        {0x801000, ctx->wram + 0x1000, ctx->wram + 0x1000, 8},  // in a high system bank too
        {0x002000, nullptr, nullptr, 6},                        // I/O
        {0x004000, nullptr, nullptr, 12},                       // I/O, slow page start
        {0x006000, nullptr, nullptr, 8},                        // open bus below ROM
        {0x008000, rom_at(0x008000), nullptr, 8},               // ROM: read only
        {0x80F000, rom_at(0x80F000), nullptr, 8},               // slow until MEMSEL
        {0x7E3000, ctx->wram + 0x3000, ctx->wram + 0x3000, 8},
        {0x7FF000, ctx->wram + 0x1F000, ctx->wram + 0x1F000, 8},
        {0x700000, sys->cart->sram, sys->cart->sram, 8},        // battery RAM
    };
    for (const page_case& k : cases) {
        const uint32_t page = k.address >> interp_page_bits;
        SCOPED_TRACE(k.address);
        EXPECT_EQ(map.read[page], k.read);
        EXPECT_EQ(map.write[page], k.write);
        EXPECT_EQ(map.cost[page], interp_page_cost(k.cycles));
    }
    EXPECT_EQ(map.open_bus, &ctx->open_bus);
}

TEST_F(BusPages, RomSpeedChangesOnlyTheCosts) {
    load_cart(cart_type_hirom, 0x100000, 0);
    bus_pages_build(pages.get(), ctx);
    const uint32_t page = 0xC01000 >> interp_page_bits;
    const uint8_t* rom_page = pages->map.read[page];
    ASSERT_NE(rom_page, nullptr);
    EXPECT_EQ(pages->map.cost[page], interp_page_cost(8));
    memsel_fast_rom = 1;
    EXPECT_FALSE(bus_pages_refresh(pages.get(), ctx));
    EXPECT_EQ(pages->map.cost[page], interp_page_cost(6));
    EXPECT_EQ(pages->map.read[page], rom_page);
    load_cart(cart_type_lorom, 0x80000, 0);
    EXPECT_TRUE(bus_pages_refresh(pages.get(), ctx));
    EXPECT_EQ(pages->map.read[page], rom_at(0xC01000));
}

// The SA-1 watches the address of every CPU access; S-DD1 banks move.
TEST_F(BusPages, CoprocessorCartsKeepTheirAccessesOnTheBus) {
    load_cart(cart_type_sa1, 0x80000, 0x2000);
    bus_pages_build(pages.get(), ctx);
    for (uint32_t page = 0; page < interp_page_count; page++) {
        ASSERT_EQ(pages->map.read[page], nullptr) << page;
        ASSERT_EQ(pages->map.write[page], nullptr) << page;
    }
    load_cart(cart_type_sdd1, 0x80000, 0);
    bus_pages_build(pages.get(), ctx);
    EXPECT_EQ(pages->map.read[0x008000 >> interp_page_bits], nullptr);
    EXPECT_EQ(pages->map.read[0x7E0000 >> interp_page_bits], ctx->wram);
}

}  // namespace
