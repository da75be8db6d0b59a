// Synthetic cartridge images for the tests: a zero-filled image
// with internal headers written where a test wants them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Where and what write_header puts into an image; the defaults describe one LoROM header at
// 0x7FC0.
struct test_header {
    uint32_t location = 0x7FC0;
    std::string title = "TEST CART";
    uint8_t map = 0x20;        // speed 2, LoROM
    uint8_t chipset = 0x00;
    uint8_t rom_code = 0x08;
    uint8_t ram_code = 0x00;
    uint8_t region = 0x01;
    uint8_t maker = 0x01;      // $33 makes a version-3 header
    bool checksum_ok = true;
    uint16_t reset = 0x8000;
    uint8_t first_opcode = 0x78;  // SEI
    uint8_t subtype = 0x00;       // byte before the header
    uint8_t expansion_ram_code = 0x00;
};

// location must be at least 3 and location + 62 within the image, since bytes from p[-3] to p[61]
// are written unchecked.
inline void write_header(std::vector<uint8_t>& image, const test_header& h) {
    uint8_t* p = image.data() + h.location;
    // The title fills 21 bytes, padded with spaces and cut past 21 characters.
    for (int i = 0; i < 21; ++i) p[i] = i < int(h.title.size()) ? uint8_t(h.title[i]) : uint8_t(' ');
    p[21] = h.map;
    p[22] = h.chipset;
    p[23] = h.rom_code;
    p[24] = h.ram_code;
    p[25] = h.region;
    p[26] = h.maker;
    p[27] = 0;
    uint16_t checksum = 0x1234;
    // With checksum_ok the complement and checksum add up to 0xFFFF (0x1234 gives 0xEDCB);
    // otherwise the complement is zero so they do not.
    uint16_t complement = h.checksum_ok ? uint16_t(0xFFFF - checksum) : 0x0000;
    p[28] = uint8_t(complement);
    p[29] = uint8_t(complement >> 8);
    p[30] = uint8_t(checksum);
    p[31] = uint8_t(checksum >> 8);
    p[60] = uint8_t(h.reset);
    p[61] = uint8_t(h.reset >> 8);
    p[-1] = h.subtype;
    p[-3] = h.expansion_ram_code;
    // Maps the reset vector to its image offset relative to this header: the default location
    // 0x7FC0 with reset 0x8000 gives 0; the opcode is skipped when that offset lies past the
    // image.
    uint64_t opcode_at = uint64_t(h.location) + (h.reset & 0x7FFF) - 0x7FC0;
    if (opcode_at < image.size()) image[opcode_at] = h.first_opcode;
}

inline std::vector<uint8_t> make_image(size_t size, const std::vector<test_header>& headers) {
    std::vector<uint8_t> image(size, 0);
    // Headers are written in order, so a later header overwrites any bytes it shares with an
    // earlier one.
    for (const test_header& h : headers) write_header(image, h);
    return image;
}
