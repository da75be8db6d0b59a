// Minimal form of the battery save until the save-data subsystem is built.
#include "persist/sram_file.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "runtime/snes_init.h"

namespace {

const char* const sram_file_path = "saves/save.srm";

}  // namespace

int sram_load() {
    if (snes_sram == nullptr || snes_sram_size == 0) return 0;
    std::FILE* file = std::fopen(sram_file_path, "rb");
    if (file == nullptr) return 0;
    std::vector<uint8_t> bytes(snes_sram_size + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // A file of another size belongs to another cartridge: leave RAM as it is.
    if (got != snes_sram_size) return 0;
    std::copy(bytes.begin(), bytes.begin() + got, snes_sram);
    return 1;
}

int sram_save() {
    if (snes_sram == nullptr || snes_sram_size == 0) return 1;
    std::string error;
    if (!platform_replace_file(sram_file_path, snes_sram, snes_sram_size, false, &error)) {
        std::fprintf(stderr, "sram: could not save %s: %s\n", sram_file_path, error.c_str());
        return 0;
    }
    return 1;
}
