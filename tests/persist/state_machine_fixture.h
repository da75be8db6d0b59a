// Test cartridges for save-state tests: load one into the headless runner
// (the bridge cartridge with its hand-written bodies bound), run frames and
// take per-frame hashes.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/recomp/compiled_entry.h"
#include "runtime/system/hash.h"
#include "runtime/recomp/program_module.h"
#include "tests/runtime/bridge/bridge_bodies.h"
#include "tests/support/snes_runner.h"

// kind and name locate the ROM through test_rom_path.
struct state_cartridge {
    const char* kind;
    const char* name;
    bool bodies;  // bind the bridge cartridge's compiled bodies
};

inline const state_cartridge state_cartridges[] = {
    {"sa1", "results", false},
    {"lorom", "frame_irq", false},
    {"hirom", "frame_irq_emu", false},
    {"bridge", "bridge", true},
};

class state_machine {
public:
    snes_runner runner;

    // Loads the ROM and turns drawing off. For cartridges with bodies, it binds a module keyed by
    // the image's SHA-256 and overrides its entries with the bridge table. bound_ is set only
    // after every step succeeds, so the destructor undoes only a complete bind.
    bool load(const state_cartridge& c) {
        const std::string path = test_rom_path(c.kind, c.name);
        if (!runner.load_file(path)) return false;
        runner.set_drawing(false);
        if (c.bodies) {
            std::string image;
            if (!read_file_bytes(path, &image)) return false;
            // static: one module object is shared by every state_machine in the process.
            static program_module module{};
            module.module_id = "state-tests";
            sha256(image.data(), image.size(), module.source_rom_sha256);
            // Only a return of 1 counts as a successful bind.
            if (compiled_entry_bind(&module, module.source_rom_sha256) != 1) return false;
            uint32_t count = 0;
            const compiled_entry* table = bridge_bodies::entry_table(&count);
            compiled_entry_override_set(table, count, nullptr, 0);
            bound_ = true;
        }
        return true;
    }

    // The override is cleared before the unbind, the reverse of the order in load.
    ~state_machine() {
        if (bound_) {
            compiled_entry_override_clear();
            compiled_entry_unbind();
        }
    }

    // One hash per frame, taken after each frame with the same input held.
    std::vector<uint64_t> hashes(int frames, uint32_t input = 0) {
        std::vector<uint64_t> out;
        for (int i = 0; i < frames; i++) {
            runner.run_frames(1, input);
            out.push_back(runner.machine_hash());
        }
        return out;
    }

private:
    bool bound_ = false;
};
