// An APU made and reset for one test, freed at the end.
#pragma once
#include <memory>

#include "runtime/apu/apu.h"

struct apu_deleter {
    void operator()(snes_apu* apu) const { apu_free(apu); }
};
using apu_ptr = std::unique_ptr<snes_apu, apu_deleter>;

inline apu_ptr fresh_apu() {
    apu_ptr apu(apu_create());
    if (apu) apu_reset(apu.get());
    return apu;
}
