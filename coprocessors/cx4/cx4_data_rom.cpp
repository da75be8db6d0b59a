// The CX4's maths-table data ROM: computed from closed forms, and checked
// against a data ROM file when the user has one.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "coprocessors/cx4/cx4_internal.h"
#include "platform/env.h"
#include "platform/files/regular_file.h"

namespace {

// Each 24-bit entry takes 3 bytes, 3072 in all.
constexpr uint32_t data_rom_bytes = cx4_data_rom_entries * 3;

// Starts from the double root and steps it down or up until root squared is at most value and
// (root + 1) squared exceeds it; 2^40 gives 2^20.
uint64_t integer_sqrt(uint64_t value) {
    uint64_t root = uint64_t(std::sqrt(double(value)));
    while (root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    return root;
}

// The file named in messages: absolute, so a copy picked up from the working
// folder or beside the ROM is plain to see.
std::string cx4_shown_path(const std::string& path) {
    std::error_code error;
    // The error_code overload does not throw; on failure the path is shown as given.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// 1 when the candidate ends the search (it was compared, and wins when it differs).
int cx4_check_data_rom(cx4* chip, const std::string& path) {
    FILE* file = platform_open_regular_file(path.c_str(), UINT64_MAX);
    // 0 for a file that cannot be opened or is short, so the search goes on; only the first 3072
    // bytes are read.
    if (file == nullptr) return 0;
    uint8_t bytes[data_rom_bytes];
    size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    std::string shown = cx4_shown_path(path);
    if (got < data_rom_bytes) {
        std::fprintf(stderr, "[cx4] %s is %u bytes, expected 3072 \xE2\x80\x94 ignoring\n", shown.c_str(), unsigned(got));
        return 0;
    }
    uint32_t differing = 0, first = 0;
    uint32_t file_entries[cx4_data_rom_entries];
    for (uint32_t i = 0; i < cx4_data_rom_entries; ++i) {
        // Entries are stored low byte first; first keeps the index of the earliest difference.
        file_entries[i] = bytes[3 * i] | bytes[3 * i + 1] << 8 | uint32_t(bytes[3 * i + 2]) << 16;
        if (file_entries[i] != chip->data_rom[i] && differing++ == 0) first = i;
    }
    if (differing == 0) {
        std::fprintf(stderr, "[cx4] data ROM synthesis VERIFIED bit-exact against %s (1024/1024)\n", shown.c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "\n[cx4] ***  SYNTHESIS MISMATCH  ***\n[cx4] %u of 1024 synthesized entries differ from %s (first at "
                 "%u:\n[cx4] synth=%#08x file=%#08x). Trusting the FILE and continuing.\n"
                 "[cx4] This means the closed-form model is wrong on this platform's\n[cx4] libm \xE2\x80\x94 please "
                 "report it; see %s.\n\n",
                 differing, shown.c_str(), first, unsigned(chip->data_rom[first]), unsigned(file_entries[first]),
                 "cx4_synthesize_data_rom in coprocessors/cx4/cx4_data_rom.cpp");
    // On any difference the file's table replaces the computed one.
    for (uint32_t i = 0; i < cx4_data_rom_entries; ++i) chip->data_rom[i] = file_entries[i];
    return 1;
}

}  // namespace

// Layout: 0-255 are $800000 / i with entry 0 set to $FFFFFF, 256-511 the square root of (i - 256)
// << 40 (257 gives $100000), then 128 entries each of sine, arcsine, tangent and cosine for angles
// k·π/256.
void cx4_synthesize_data_rom(uint32_t* entries) {
    const double pi = std::acos(-1.0);
    entries[0] = 0xFFFFFF;
    for (uint32_t i = 1; i < 256; ++i) entries[i] = 0x800000 / i;
    for (uint32_t i = 256; i < 512; ++i) entries[i] = uint32_t(integer_sqrt(uint64_t(i - 256) << 40));
    for (uint32_t k = 0; k < 128; ++k) {
        double theta = k * pi / 256;
        entries[512 + k] = uint32_t(std::floor(std::sin(theta) * 16777216.0));
        entries[640 + k] = uint32_t(std::floor(std::asin(k / 128.0) * 5340353.715440872));
        // tan(π/4) is set to exactly $10000, and the cosine of 0, which would be $1000000, is held
        // at $FFFFFF.
        entries[768 + k] = k == 64 ? 0x10000 : uint32_t(std::floor(std::tan(theta) * 65536.0));
        double cosine = std::cos(theta) * 16777216.0;
        entries[896 + k] = cosine > 16777215.0 ? 0xFFFFFF : uint32_t(std::floor(cosine));
    }
    for (uint32_t i = 0; i < cx4_data_rom_entries; ++i) entries[i] &= 0xFFFFFF;
}

int cx4_load_firmware(cx4* chip, const char* rom_path) {
    if (chip == nullptr) return 0;
    cx4_synthesize_data_rom(chip->data_rom);
    // The computed table is ready even when no file is found, so the result is 1 for any non-null
    // chip.
    chip->data_rom_ready = 1;

    // Search order: the environment variable, three names in the working folder, then cx4.rom
    // beside the ROM; the first file read in full ends the search.
    const char* chosen = platform_getenv("OSTREL_CX4_ROM");
    if (chosen != nullptr && chosen[0] != '\0' && cx4_check_data_rom(chip, chosen)) return 1;
    for (const char* name : {"cx4.rom", "cx4.data.rom", "firmware/cx4.rom"})
        if (cx4_check_data_rom(chip, name)) return 1;
    // Paths of 1008 characters or more skip the beside-the-ROM check.
    if (rom_path != nullptr && rom_path[0] != '\0' && std::string(rom_path).size() < 1008) {
        std::string rom(rom_path);
        size_t slash = rom.find_last_of("/\\");
        std::string folder = slash == std::string::npos ? std::string() : rom.substr(0, slash + 1);
        if (cx4_check_data_rom(chip, folder + "cx4.rom")) return 1;
    }
    std::fprintf(stderr,
                 "[cx4] data ROM synthesized from closed forms (no cx4.rom present to cross-check against; none is "
                 "required)\n");
    return 1;
}
