// An APU whose SPC700 runs small programs from audio RAM: the IPL ROM is
// switched off so the whole 64 KiB is plain memory apart from $F0-$FF.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "apu/spc700/spc700.h"
#include "runtime/apu/apu.h"

struct spc_bench {
    struct deleter {
        void operator()(snes_apu* apu) const { apu_free(apu); }
    };
    std::unique_ptr<snes_apu, deleter> apu{apu_create()};

    spc_bench() {
        apu_reset(apu.get());
        apu->ipl_enabled = 0;
        spc()->pc = 0x0200;
        spc()->sp = 0xEF;
    }

    spc700* spc() { return apu->spc; }
    uint8_t* ram() { return apu->ram; }

    // Places the bytes at the program counter.
    void program(std::initializer_list<uint8_t> bytes) { program_at(spc()->pc, bytes); }
    void program_at(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) apu->ram[address++] = b;
    }

    uint8_t step() { return spc_run_opcode(spc()); }
};
