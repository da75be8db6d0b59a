// Flat 16 MiB memory bus for the interpreter's tests and benchmark: every
// address is RAM, a few bank-0 ports let a test program raise interrupts and
// time its own instructions, and steps are recorded per opcode and mode.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/interp/interp.h"

struct interp_flat_write {
    uint32_t address;
    uint8_t value;
};

struct interp_flat_bus {
    std::vector<uint8_t> memory = std::vector<uint8_t>(1u << 24, 0);
    interp_cpu cpu{};
    uint64_t cycles = 0;          // cycles of all finished steps
    uint64_t mark = 0;
    bool mark_pending = false;
    int64_t irq_countdown = -1;   // steps until a delayed IRQ request
    bool ports = true;            // off: plain RAM everywhere
    bool log_writes = false;
    std::vector<interp_flat_write> writes;
    int word_reads = 0;
    int word_writes = 0;
    bool seen[2][256] = {};       // opcodes executed, [flag_e][opcode]
};

inline uint8_t interp_flat_read8(void* user, uint32_t address) {
    return static_cast<interp_flat_bus*>(user)->memory[address & 0xFFFFFF];
}

inline void interp_flat_write8(void* user, uint32_t address, uint8_t value) {
    interp_flat_bus* bus = static_cast<interp_flat_bus*>(user);
    address &= 0xFFFFFF;
    bus->memory[address] = value;
    if (bus->log_writes) bus->writes.push_back({address, value});
    if (!bus->ports || address < 0x4280 || address > 0x4294) return;
    switch (address) {
    case 0x4280: bus->cpu.irq_pending = value != 0; break;
    case 0x4281: bus->cpu.nmi_pending = 1; break;
    case 0x4282: bus->irq_countdown = value; break;
    case 0x4290: bus->mark_pending = true; break;
    case 0x4294: {
        uint64_t measured = bus->cycles - bus->mark;
        bus->memory[0x4298] = uint8_t(measured);
        bus->memory[0x4299] = uint8_t(measured >> 8);
        break;
    }
    }
}

// Word callbacks: serve any pair, so tests can see which pair was asked for.
inline bool interp_flat_read16(void* user, uint32_t low, uint32_t high, uint16_t* out) {
    interp_flat_bus* bus = static_cast<interp_flat_bus*>(user);
    bus->word_reads++;
    *out = uint16_t(bus->memory[low & 0xFFFFFF] | bus->memory[high & 0xFFFFFF] << 8);
    return true;
}
inline bool interp_flat_write16(void* user, uint32_t low, uint32_t high, uint16_t value, uint8_t high_first) {
    interp_flat_bus* bus = static_cast<interp_flat_bus*>(user);
    bus->word_writes++;
    if (high_first) {
        interp_flat_write8(user, high, uint8_t(value >> 8));
        interp_flat_write8(user, low, uint8_t(value));
    } else {
        interp_flat_write8(user, low, uint8_t(value));
        interp_flat_write8(user, high, uint8_t(value >> 8));
    }
    return true;
}

inline void interp_flat_attach(interp_flat_bus* bus, bool word_callbacks) {
    bus->cpu = interp_cpu{};
    bus->cpu.user = bus;
    bus->cpu.read8 = interp_flat_read8;
    bus->cpu.write8 = interp_flat_write8;
    if (word_callbacks) {
        bus->cpu.read16 = interp_flat_read16;
        bus->cpu.write16 = interp_flat_write16;
    }
}

// A flat image is a run of 32 KiB chunks for $8000-$FFFF of banks 0, 1, ...
inline bool interp_flat_load(interp_flat_bus* bus, const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::vector<uint8_t> image;
    uint8_t chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) image.insert(image.end(), chunk, chunk + got);
    fclose(file);
    if (image.empty() || image.size() % 0x8000 != 0) return false;
    for (size_t i = 0; i < image.size(); i++) bus->memory[(i / 0x8000) << 16 | 0x8000 | (i % 0x8000)] = image[i];
    return true;
}

// One step with the port bookkeeping; records the opcode it executes.
inline int interp_flat_step(interp_flat_bus* bus) {
    interp_cpu* c = &bus->cpu;
    bool executes = !c->stopped && !c->nmi_pending && !(c->irq_pending && !c->flag_i) &&
                    !(c->waiting && !c->irq_pending && !c->nmi_pending);
    uint8_t opcode = bus->memory[uint32_t(c->pb) << 16 | c->pc];
    uint8_t mode = c->flag_e;
    int cycles = interp_cpu_step(c);
    if (executes) bus->seen[mode][opcode] = true;
    bus->cycles += uint64_t(cycles);
    if (bus->mark_pending) {
        bus->mark = bus->cycles;
        bus->mark_pending = false;
    }
    if (bus->irq_countdown >= 0 && bus->irq_countdown-- == 0) c->irq_pending = 1;
    return cycles;
}
