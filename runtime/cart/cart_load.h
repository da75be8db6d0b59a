// Turning a raw cartridge image into the loaded cartridge: header scoring,
// copier-header cut, type decision, mirroring to a power of two, SRAM size.
#pragma once
#include <cstdint>

struct snes_system;
struct snes_cart;

// One header candidate as read from the image.
struct cart_header {
    uint8_t version;          // 1, 2 or 3
    char title[22];           // 21 filtered title bytes + NUL
    uint8_t speed;            // high nibble of the map byte
    uint8_t map_type;         // low nibble of the map byte
    uint8_t coprocessor;      // high nibble of the chipset byte
    uint8_t chips;            // low nibble of the chipset byte
    uint32_t rom_size;        // 1,024 << code (shift taken modulo 32)
    uint32_t ram_size;
    uint8_t region;
    uint8_t maker;
    uint8_t rom_version;
    uint16_t checksum_complement;
    uint16_t checksum;
    char maker_code[3];
    char game_code[5];
    uint32_t flash_size;
    uint32_t expansion_ram_size;
    uint8_t special_version;
    uint8_t chipset_subtype;
    int16_t score;
    bool pal;
    uint8_t layout_guess;     // cart_type lorom below $9000, else hirom
};

// Smaller images hold no cartridge header and are refused.
constexpr int32_t cart_min_image_length = 32768;

// Fills every field of the candidate at `location` and stores its score.
// The caller asks only for locations whose header fits inside the image.
void snes_read_header(const uint8_t* image, int32_t length, uint32_t location, cart_header* header);

// What an image is as a cartridge, decided without loading it: the load
// below follows the same plan, so the ROM's digest and battery RAM size
// known from a plan are the ones the loaded machine has.
struct cart_image_plan {
    cart_header header;        // the winning candidate
    int32_t body_offset;       // 512 past a copier header, else 0
    int32_t body_length;       // the image without the copier header
    int type;                  // cart_type_*, -1 for a board that is refused
    uint32_t asked_sram_size;  // what the header (or a mod) asks for
    uint32_t sram_size;        // the battery RAM the cartridge gets
};
// False for a null image or one too small to hold a header.
bool cart_plan_image(const uint8_t* image, int32_t length, cart_image_plan* plan);

// Loads the image into the system's cartridge. Returns true when the
// cartridge was loaded; messages go to standard output.
bool snes_load(snes_system* system, const uint8_t* image, int32_t length);
// The same on a bare cartridge record (what snes_load does with system->cart).
bool cart_load_image(snes_cart* cart, const uint8_t* image, int32_t length);
