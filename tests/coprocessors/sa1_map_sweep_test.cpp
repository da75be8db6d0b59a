// The SA-1's memory maps swept path by path: the main CPU's reads, writes
// and host pointers, the SA-1's reads and writes with its bitmap view, and
// the conversion read, through both halves of the system banks, the linear
// BW-RAM banks and the banks that are not BW-RAM, at the window edges, for
// every block register value and every BW-RAM size a cartridge may declare.
// Where each access lands is worked out here from the memory map itself, and
// a model of BW-RAM and I-RAM follows every write, so a byte written through
// one path must read back through every other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/coprocessors/sa1_fake_rom.h"

namespace {

// The loader caps battery RAM at 1 MiB; the smallest size a header may
// declare for an SA-1 cartridge is 2 KiB.
constexpr uint32_t smallest_bwram = 2048;
constexpr uint32_t largest_bwram = 1u << 20;

enum side : uint8_t { scpu, sa1_side };
// How an SA-1 row sees BW-RAM: bytes, or the bitmap view's 4-bit or 2-bit pixels.
enum view : uint8_t { bytes, pixels4, pixels2 };

struct access {
    side who;
    uint8_t bank;
    uint16_t address;
    view as;
};

const access rows[] = {
    // Main CPU: the BW-RAM window in both halves of the system banks, at both edges.
    {scpu, 0x00, 0x6000, bytes}, {scpu, 0x00, 0x7FFF, bytes}, {scpu, 0x3F, 0x6000, bytes},
    {scpu, 0x3F, 0x7FFF, bytes}, {scpu, 0x80, 0x6000, bytes}, {scpu, 0x80, 0x7FFF, bytes},
    {scpu, 0xBF, 0x6000, bytes}, {scpu, 0xBF, 0x7FFF, bytes},
    // Just outside the window.
    {scpu, 0x00, 0x5FFF, bytes}, {scpu, 0x80, 0x5FFF, bytes}, {scpu, 0x3F, 0x8000, bytes},
    {scpu, 0xBF, 0x8000, bytes},
    // The linear banks.
    {scpu, 0x40, 0x0000, bytes}, {scpu, 0x40, 0x7FFF, bytes}, {scpu, 0x4F, 0x6000, bytes},
    {scpu, 0x4F, 0xFFFF, bytes},
    // Banks that are not BW-RAM for the main CPU.
    {scpu, 0x50, 0x6000, bytes}, {scpu, 0x5F, 0x7FFF, bytes}, {scpu, 0x60, 0x6000, bytes},
    {scpu, 0x6F, 0x7FFF, bytes}, {scpu, 0x70, 0x6000, bytes}, {scpu, 0x7D, 0x7FFF, bytes},
    {scpu, 0xC0, 0x6000, bytes}, {scpu, 0xFF, 0x7FFF, bytes},
    // I-RAM and its page edges, and where the main CPU does not see it.
    {scpu, 0x00, 0x3000, bytes}, {scpu, 0x3F, 0x30FF, bytes}, {scpu, 0x80, 0x3100, bytes},
    {scpu, 0xBF, 0x37FF, bytes}, {scpu, 0x00, 0x0000, bytes}, {scpu, 0x80, 0x07FF, bytes},
    {scpu, 0x00, 0x2FFF, bytes}, {scpu, 0xBF, 0x3800, bytes}, {scpu, 0x40, 0x3000, bytes},
    {scpu, 0xC0, 0x37FF, bytes},

    // SA-1: its BMAP window in both halves, as bytes and as the bitmap view.
    {sa1_side, 0x00, 0x6000, bytes}, {sa1_side, 0x00, 0x7FFF, bytes}, {sa1_side, 0x3F, 0x6000, bytes},
    {sa1_side, 0x3F, 0x7FFF, bytes}, {sa1_side, 0x80, 0x6000, bytes}, {sa1_side, 0x80, 0x7FFF, bytes},
    {sa1_side, 0xBF, 0x6000, bytes}, {sa1_side, 0xBF, 0x7FFF, bytes},
    {sa1_side, 0x00, 0x6000, pixels4}, {sa1_side, 0x3F, 0x7FFF, pixels4}, {sa1_side, 0x80, 0x6001, pixels4},
    {sa1_side, 0xBF, 0x7FFF, pixels4}, {sa1_side, 0x00, 0x7FFF, pixels2}, {sa1_side, 0x3F, 0x6000, pixels2},
    {sa1_side, 0x80, 0x6003, pixels2}, {sa1_side, 0xBF, 0x7FFE, pixels2},
    // Just outside the window.
    {sa1_side, 0x00, 0x5FFF, bytes}, {sa1_side, 0xBF, 0x5FFF, bytes}, {sa1_side, 0x3F, 0x8000, bytes},
    {sa1_side, 0x80, 0x8000, bytes},
    // The linear banks and the bitmap banks.
    {sa1_side, 0x40, 0x0000, bytes}, {sa1_side, 0x4F, 0xFFFF, bytes}, {sa1_side, 0x50, 0x6000, bytes},
    {sa1_side, 0x5F, 0xFFFF, bytes}, {sa1_side, 0x60, 0x0000, pixels4}, {sa1_side, 0x67, 0x8001, pixels4},
    {sa1_side, 0x60, 0x0003, pixels2}, {sa1_side, 0x6F, 0xFFFF, pixels2},
    // Banks that are not BW-RAM for the SA-1.
    {sa1_side, 0x70, 0x6000, bytes}, {sa1_side, 0x7F, 0x7FFF, bytes}, {sa1_side, 0xC0, 0x6000, bytes},
    {sa1_side, 0xFF, 0x7FFF, bytes},
    // I-RAM at both of its places, its page edges, and the addresses beside it.
    {sa1_side, 0x00, 0x0000, bytes}, {sa1_side, 0x3F, 0x07FF, bytes}, {sa1_side, 0x80, 0x0100, bytes},
    {sa1_side, 0xBF, 0x00FF, bytes}, {sa1_side, 0x00, 0x3000, bytes}, {sa1_side, 0x3F, 0x3100, bytes},
    {sa1_side, 0x80, 0x36FF, bytes}, {sa1_side, 0xBF, 0x37FF, bytes}, {sa1_side, 0x00, 0x0800, bytes},
    {sa1_side, 0x80, 0x2FFF, bytes}, {sa1_side, 0x3F, 0x3800, bytes}, {sa1_side, 0xC0, 0x0100, bytes},
};

// --- Where an access lands, by the memory map -------------------------------

enum class memory : uint8_t { bwram, iram, rom, open_bus };

struct landing {
    memory in;
    uint32_t offset;  // byte within that memory
    uint8_t shift;    // a pixel's bits within the byte
    uint8_t mask;
};

bool system_bank(uint8_t bank) { return bank <= 0x3F || (bank >= 0x80 && bank <= 0xBF); }
bool within(uint16_t address, uint16_t first, uint16_t last) { return address >= first && address <= last; }

landing bwram_byte(uint32_t offset, uint32_t size) { return {memory::bwram, offset % size, 0, 0xFF}; }

landing bitmap_pixel(uint32_t index, view as, uint32_t size) {
    if (as == pixels2) return {memory::bwram, index / 4 % size, uint8_t(index % 4 * 2), uint8_t(0x03 << index % 4 * 2)};
    return {memory::bwram, index / 2 % size, uint8_t(index % 2 * 4), uint8_t(0x0F << index % 2 * 4)};
}

// ROM under the power-on block registers (blocks 0-3 in order): 32 KiB
// pages at $8000-$FFFF of the system banks, whole banks from $C0.
bool rom_at(uint8_t bank, uint16_t address, landing* out) {
    if (bank >= 0xC0) {
        *out = {memory::rom, uint32_t(bank - 0xC0) << 16 | address, 0, 0xFF};
        return true;
    }
    if (!system_bank(bank) || address < 0x8000) return false;
    const uint32_t half = bank >= 0x80 ? 0x200000 : 0;
    *out = {memory::rom, half + uint32_t(bank & 0x3F) * 0x8000 + (address - 0x8000u), 0, 0xFF};
    return true;
}

landing scpu_landing(const access& x, uint8_t bmaps, uint32_t size) {
    landing rom{};
    if (system_bank(x.bank) && within(x.address, 0x6000, 0x7FFF))
        return bwram_byte(bmaps * 0x2000u + (x.address - 0x6000u), size);
    if (x.bank >= 0x40 && x.bank <= 0x4F) return bwram_byte(uint32_t(x.bank - 0x40) * 0x10000 + x.address, size);
    if (system_bank(x.bank) && within(x.address, 0x3000, 0x37FF)) return {memory::iram, x.address - 0x3000u, 0, 0xFF};
    if (rom_at(x.bank, x.address, &rom)) return rom;
    return {memory::open_bus, 0, 0, 0xFF};
}

landing sa1_landing(const access& x, uint8_t bmap, uint32_t size) {
    landing rom{};
    if (system_bank(x.bank) && within(x.address, 0x6000, 0x7FFF)) {
        const uint32_t index = bmap * 0x2000u + (x.address - 0x6000u);
        return x.as == bytes ? bwram_byte(index, size) : bitmap_pixel(index, x.as, size);
    }
    if (x.bank >= 0x40 && x.bank <= 0x5F) return bwram_byte(uint32_t(x.bank - 0x40) * 0x10000 + x.address, size);
    if (x.bank >= 0x60 && x.bank <= 0x6F) return bitmap_pixel(uint32_t(x.bank - 0x60) * 0x10000 + x.address, x.as, size);
    if (system_bank(x.bank) && (x.address <= 0x07FF || within(x.address, 0x3000, 0x37FF)))
        return {memory::iram, x.address & 0x7FFu, 0, 0xFF};
    if (rom_at(x.bank, x.address, &rom)) return rom;
    return {memory::open_bus, 0, 0, 0xFF};
}

// --- The sweep --------------------------------------------------------------

uint8_t pattern_byte(uint32_t offset) { return uint8_t((offset * 2246822519u) >> 24 ^ offset); }

constexpr uint8_t open_bus_value = 0xA7;

std::string hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "$%0*X", digits, value);
    return text;
}

// "S-CPU read $80:6000", "SA-1 write $60:0000 (bitmap view, 4-bit)", ...
std::string row_name(const access& x, const char* path) {
    std::string name = std::string(x.who == scpu ? "S-CPU " : "SA-1 ") + path + " " + hex(x.bank, 2) + ":" +
                       hex(x.address, 4).substr(1);
    if (x.as == pixels4) name += " (bitmap view, 4-bit)";
    if (x.as == pixels2) name += " (bitmap view, 2-bit)";
    return name;
}

// Rows that disagreed with the map: the first case of each, and how many.
struct failure_log {
    std::map<std::string, std::pair<std::string, int>> rows;

    void add(const std::string& row, const std::string& first_case) {
        rows.try_emplace(row, first_case, 0).first->second.second += 1;
    }
    std::string list() const {
        std::string text = "rows that disagree with the memory map:\n";
        for (const auto& [row, cases] : rows)
            text += "  " + row + ": " + std::to_string(cases.second) + " cases, first " + cases.first + "\n";
        return text;
    }
};

// One cartridge with one BW-RAM size and its model memories.
struct sweep {
    sweep(uint32_t size, failure_log& log)
        : cart(size), bwram(size), iram(sa1_iram_size), failures(log) {
        for (uint32_t i = 0; i < size; ++i) bwram[i] = cart.bwram[i] = pattern_byte(i);
        cart.scpu(0x2226, 0x80);  // main CPU BW-RAM writes enabled: no protected area
    }

    sa1_fake_cart cart;
    std::vector<uint8_t> bwram;
    std::vector<uint8_t> iram;
    uint8_t bmaps = 0, bmap = 0, siwp = 0, ciwp = 0;
    std::string context;  // the case being run, for failure notes
    failure_log& failures;

    sa1* chip() { return cart.chip; }
    uint32_t size() const { return uint32_t(bwram.size()); }

    void fail(const std::string& row, const std::string& what) { failures.add(row, context + ": " + what); }

    // Block registers and I-RAM write enables, as the CPUs set them; the
    // registers keep only their own bits.
    void set_registers(uint8_t value) {
        cart.scpu(0x2224, value);
        bmaps = value & 0x1F;
        bmap = value & 0x7F;
        cart.scpu(0x2229, value);
        siwp = value;
        sa1_reg_write(chip(), 0x222A, uint8_t(~value));
        ciwp = uint8_t(~value);
    }

    landing land(const access& x) {
        return x.who == scpu ? scpu_landing(x, bmaps, size()) : sa1_landing(x, bmap, size());
    }

    // The SA-1 window shows BW-RAM or the bitmap view, of either depth.
    void select_view(const access& x) {
        if (x.who != sa1_side) return;
        sa1_reg_write(chip(), 0x2225, uint8_t(bmap | (x.as != bytes && system_bank(x.bank) ? 0x80 : 0)));
        sa1_reg_write(chip(), 0x223F, x.as == pixels2 ? 0x80 : 0x00);
    }

    uint8_t model_read(const landing& at) const {
        switch (at.in) {
        case memory::bwram: return uint8_t((bwram[at.offset] & at.mask) >> at.shift);
        case memory::iram: return iram[at.offset];
        case memory::rom: return fake_rom_byte(at.offset);
        case memory::open_bus: return open_bus_value;
        }
        return 0;
    }

    // Writes through one row, a value that changes the byte it lands on.
    void write(const access& x) {
        select_view(x);
        const landing at = land(x);
        const uint8_t value = uint8_t(~model_read(at) & (at.mask >> at.shift));
        if (x.who == scpu)
            sa1_scpu_write(chip(), x.bank, x.address, value);
        else
            sa1_cpu_write(chip(), uint32_t(x.bank) << 16 | x.address, value);
        const uint8_t enables = x.who == scpu ? siwp : ciwp;
        if (at.in == memory::bwram) {
            bwram[at.offset] = uint8_t((bwram[at.offset] & ~at.mask) | (value << at.shift & at.mask));
            if (cart.bwram[at.offset] != bwram[at.offset]) {
                fail(row_name(x, "write"), "BW-RAM " + hex(at.offset, 5) + " holds " + hex(cart.bwram[at.offset], 2) + ", expected " +
                         hex(bwram[at.offset], 2));
                bwram[at.offset] = cart.bwram[at.offset];
            }
        } else if (at.in == memory::iram && (enables >> (x.address >> 8 & 7) & 1)) {
            iram[at.offset] = value;
        }
        if (at.in == memory::iram && chip()->iram[at.offset] != iram[at.offset]) {
            fail(row_name(x, "write"), "I-RAM " + hex(at.offset, 3) + " holds " + hex(chip()->iram[at.offset], 2) + ", expected " +
                     hex(iram[at.offset], 2) + " (write enables " + hex(enables, 2) + ")");
            iram[at.offset] = chip()->iram[at.offset];
        }
    }

    // Reads through one row (and, for the main CPU, its host pointer).
    void check_read(const access& x) {
        select_view(x);
        const landing at = land(x);
        const uint8_t expected = model_read(at);
        uint8_t got;
        if (x.who == scpu) {
            got = sa1_scpu_read(chip(), x.bank, x.address, open_bus_value);
        } else {
            chip()->last_bus = open_bus_value;
            got = sa1_cpu_read(chip(), uint32_t(x.bank) << 16 | x.address);
        }
        if (got != expected)
            fail(row_name(x, "read"), "read " + hex(got, 2) + ", expected " + hex(expected, 2));
        if (x.who != scpu) return;
        const uint8_t* pointer = sa1_map_ptr(chip(), x.bank, x.address);
        const uint8_t* wanted = nullptr;
        switch (at.in) {
        case memory::bwram: wanted = cart.bwram.data() + at.offset; break;
        case memory::iram: wanted = chip()->iram + at.offset; break;
        case memory::rom: wanted = cart.rom.data() + at.offset; break;
        case memory::open_bus: break;
        }
        if (pointer != wanted) fail(row_name(x, "pointer"), "not the mapped byte");
    }

    // Nothing outside the rows' landings changed.
    void check_untouched() {
        if (cart.bwram != bwram) {
            uint32_t at = 0;
            while (cart.bwram[at] == bwram[at]) ++at;
            fail("any write", "BW-RAM " + hex(at, 5) + " changed where no row landed");
            bwram = cart.bwram;
        }
        if (std::vector<uint8_t>(chip()->iram, chip()->iram + sa1_iram_size) != iram) {
            fail("any write", "I-RAM changed where no row landed");
            iram.assign(chip()->iram, chip()->iram + sa1_iram_size);
        }
    }
};

TEST(Sa1MapSweep, EveryPathAgreesWithTheMapForEveryBlockAndSize) {
    failure_log failures;
    for (uint32_t size = smallest_bwram; size <= largest_bwram; size <<= 1) {
        sweep s(size, failures);
        for (uint32_t value = 0; value < 256; ++value) {
            s.set_registers(uint8_t(value));
            const std::string group = std::to_string(size / 1024) + " KiB BW-RAM, BMAPS " + hex(s.bmaps, 2) +
                                      ", BMAP " + hex(s.bmap, 2);
            s.context = group;
            for (const access& read : rows) s.check_read(read);
            for (const access& written : rows) {
                s.write(written);
                s.context = group + ", after " + row_name(written, "write");
                for (const access& read : rows) s.check_read(read);
                s.context = group;
            }
            s.check_untouched();
        }
    }
    EXPECT_TRUE(failures.rows.empty()) << failures.list();
}

// Character conversion type 1 answers the main CPU's BW-RAM reads with the
// converted tile of the byte the read lands on: 8-bit pixels, one character
// per line, source at BW-RAM 0, tiles into I-RAM 0.
TEST(Sa1MapSweep, ConversionReadTakesTheBlockOfEveryWindow) {
    const access tile_starts[] = {
        {scpu, 0x00, 0x6000, bytes}, {scpu, 0x3F, 0x7FC0, bytes}, {scpu, 0x80, 0x6000, bytes},
        {scpu, 0x80, 0x7FC0, bytes}, {scpu, 0xBF, 0x6000, bytes}, {scpu, 0xBF, 0x7FC0, bytes},
        {scpu, 0x40, 0x0000, bytes}, {scpu, 0x4F, 0x6000, bytes},
    };
    failure_log failures;
    for (uint32_t size = smallest_bwram; size <= largest_bwram; size <<= 1) {
        sweep s(size, failures);
        sa1* chip = s.chip();
        sa1_reg_write(chip, 0x2230, 0xB0);  // DMA on, character conversion type 1
        sa1_reg_write(chip, 0x2231, 0x00);
        for (uint16_t address = 0x2232; address <= 0x2236; ++address) sa1_reg_write(chip, address, 0);
        ASSERT_TRUE(chip->cc1_active);
        for (uint8_t bmaps = 0; bmaps < 32; ++bmaps) {
            s.cart.scpu(0x2224, bmaps);
            s.bmaps = bmaps;
            for (const access& x : tile_starts) {
                const landing at = s.land(x);
                s.context = std::to_string(size / 1024) + " KiB BW-RAM, BMAPS " + hex(bmaps, 2);
                std::vector<uint8_t> tile(64);
                for (uint32_t row = 0; row < 8; ++row)
                    for (uint32_t plane = 0; plane < 8; ++plane) {
                        uint8_t planar = 0;
                        for (uint32_t pixel = 0; pixel < 8; ++pixel)
                            planar |= uint8_t((s.bwram[(at.offset + 8 * row + pixel) % size] >> plane & 1)
                                              << (7 - pixel));
                        tile[2 * row + (plane & 1) + (plane >> 1 & 3) * 16] = planar;
                    }
                const uint8_t got = sa1_scpu_read(chip, x.bank, x.address, open_bus_value);
                const bool same_tile = std::equal(tile.begin(), tile.end(), chip->iram);
                if (got != tile[0] || !same_tile)
                    s.fail(row_name(x, "conversion read"),
                           "not the tile at BW-RAM " + hex(at.offset, 5) + " (read " + hex(got, 2) + ", expected " +
                               hex(tile[0], 2) + ")");
            }
        }
    }
    EXPECT_TRUE(failures.rows.empty()) << failures.list();
}

}  // namespace
