// Finding, size-checking and decoding the user's DSP-1 firmware image.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "coprocessors/dsp1/dsp1_internal.h"
#include "platform/env.h"
#include "platform/files/regular_file.h"

namespace {

// The file named in messages: absolute, so a copy picked up from the working
// folder or beside the ROM is plain to see.
std::string dsp1_shown_path(const std::string& path) {
    // absolute() with an error_code reports failure instead of throwing; on failure the message
    // shows the path as given.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// 1 when the candidate was accepted and loaded.
int dsp1_try_firmware(dsp1* chip, const std::string& path) {
    FILE* file = platform_open_regular_file(path.c_str(), UINT64_MAX);
    if (file == nullptr) return 0;
    // Reads exactly 8,192 bytes, then tries one more byte to detect a longer file. A 10,000-byte
    // file is reported as 8,193 bytes, and a shorter file as its real size.
    std::vector<uint8_t> image(dsp1_firmware_size);
    size_t got = std::fread(image.data(), 1, image.size(), file);
    uint8_t extra = 0;
    bool more = std::fread(&extra, 1, 1, file) == 1;
    std::fclose(file);
    if (got != dsp1_firmware_size || more) {
        std::fprintf(stderr, "[dsp1] %s is %u bytes, expected 8192 - ignoring\n", dsp1_shown_path(path).c_str(),
                     unsigned(got + (more ? 1 : 0)));
        return 0;
    }
    int reversed = dsp1_decode_firmware(chip, image.data());
    std::fprintf(stderr, "[dsp1] loaded %s (%s firmware byte order)\n", dsp1_shown_path(path).c_str(),
                 reversed != 0 ? "reversed" : "little-endian");
    return 1;
}

}  // namespace

int dsp1_decode_firmware(dsp1* chip, const uint8_t* image) {
    // The image counts as reversed when the little-endian first word is not first_word and either
    // the big-endian one is, or only the big-endian one has both top bits set. Bytes 97 C0 00 give
    // be = first_word, so the image is reversed; bytes 00 C0 97 give le = first_word, so it is
    // not.
    uint32_t le = image[0] | image[1] << 8 | uint32_t(image[2]) << 16;
    uint32_t be = uint32_t(image[0]) << 16 | image[1] << 8 | image[2];
    constexpr uint32_t first_word = 0x97C000;
    constexpr uint32_t top_bits = 0xC00000;
    bool reversed = le != first_word && (be == first_word || ((be & top_bits) == top_bits && (le & top_bits) != top_bits));
    // The 2,048 three-byte program words fill bytes 0-6143 and the 1,024 two-byte data words fill
    // bytes 6144-8191, covering exactly the 8,192-byte image.
    for (uint32_t i = 0; i < dsp1_program_words; ++i) {
        const uint8_t* w = image + 3 * i;
        chip->program_rom[i] = reversed ? uint32_t(w[0]) << 16 | w[1] << 8 | w[2] : w[0] | w[1] << 8 | uint32_t(w[2]) << 16;
    }
    for (uint32_t j = 0; j < dsp1_data_rom_words; ++j) {
        const uint8_t* w = image + 6144 + 2 * j;
        chip->data_rom[j] = uint16_t(reversed ? w[0] << 8 | w[1] : w[0] | w[1] << 8);
    }
    chip->firmware_loaded = 1;
    // The registers are cleared after the ROMs are filled, so the new program starts at PC 0 with
    // no cycles owed.
    dsp1_clear_state(chip);
    return reversed ? 1 : 0;
}

int dsp1_load_firmware(dsp1* chip, const char* rom_path) {
    if (chip == nullptr) return 0;
    // Cleared first so a failed search leaves the chip without firmware, even if an earlier image
    // was loaded.
    chip->firmware_loaded = 0;
    std::fprintf(stderr, "[dsp1] implementation=%s (build-fixed)\n", "LLE");

    const char* chosen = platform_getenv("OSTREL_DSP1_ROM");
    // Search order is the environment variable, then six names in the working folder, then three
    // names beside rom_path. The first accepted image wins, and later candidates are never opened.
    if (chosen != nullptr && chosen[0] != '\0' && dsp1_try_firmware(chip, chosen)) return 1;
    for (const char* name : {"dsp1b.rom", "dsp1.rom", "dsp1.bin", "firmware/dsp1b.rom", "firmware/dsp1.rom",
                             "firmware/dsp1.bin"})
        if (dsp1_try_firmware(chip, name)) return 1;
    // folder keeps the trailing separator. A rom_path with no slash leaves folder empty, so the
    // bare names are tried again in the working folder.
    if (rom_path != nullptr && rom_path[0] != '\0' && std::string(rom_path).size() < 1004) {
        std::string rom(rom_path);
        size_t slash = rom.find_last_of("/\\");
        std::string folder = slash == std::string::npos ? std::string() : rom.substr(0, slash + 1);
        for (const char* name : {"dsp1b.rom", "dsp1.rom", "dsp1.bin"})
            if (dsp1_try_firmware(chip, folder + name)) return 1;
    }

    // Registers, budget and clock are cleared even though no image was accepted.
    dsp1_clear_state(chip);
    std::fprintf(stderr,
                 "[dsp1] LLE build requires an 8192-byte DSP-1 firmware image. Set OSTREL_DSP1_ROM or place "
                 "dsp1b.rom/dsp1.rom nearby. DSP-1 will not execute without firmware.\n");
    return 0;
}
