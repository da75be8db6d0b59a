// The cartridge: ROM image, battery RAM, at most one coprocessor, and the
// per-type address maps that answer every bus access sent to the cartridge.
#pragma once
#include <cstdint>

struct snes_system;
struct state_stream;
struct superfx;
struct cx4;
struct dsp1;
struct sa1;
struct sdd1;

enum cart_type : uint8_t {
    cart_type_unknown = 0,
    cart_type_lorom = 1,
    cart_type_hirom = 2,
    cart_type_superfx = 3,
    cart_type_cx4 = 4,
    cart_type_dsp1 = 5,
    cart_type_dsp1_hirom = 6,
    cart_type_sa1 = 7,
    cart_type_sdd1 = 8,
};

extern const char* const cart_type_names[9];
// The type's name, "unknown" for values above 8.
const char* cart_type_name(uint8_t type);

struct snes_cart {
    snes_system* system;
    uint8_t type;                 // cart_type
    uint8_t* rom;                 // owned
    uint32_t rom_size;            // a power of two once the loader mirrored the image
    int32_t image_length;         // image bytes before mirroring, copier header removed
    uint8_t* sram;                // owned, or null
    uint32_t sram_size;           // 0 when there is none
    uint64_t* clock;              // catch-up target of coprocessor accesses; null until bound
    uint32_t bus_addr;            // bank << 16 | address of the CPU's current bus access
    struct superfx* superfx;      // at most one coprocessor exists, matching the type
    struct cx4* cx4;
    struct dsp1* dsp1;
    struct sa1* sa1;
    struct sdd1* sdd1;
};

// Zeroed record bound to the system, clock pointing at the system's master
// clock. Null when the allocation fails.
snes_cart* cart_create(snes_system* system);
// Releases ROM, SRAM, coprocessor and the record; null is ignored.
void cart_free(snes_cart* cart);
// Replaces ROM, SRAM and coprocessor. Returns 1, or 0 when a buffer or the
// coprocessor could not be allocated (the cart is then left empty, type unknown).
int cart_load(snes_cart* cart, uint8_t type, const uint8_t* rom, uint32_t rom_size, uint32_t sram_size);

uint8_t cart_read(snes_cart* cart, uint8_t bank, uint16_t address);
void cart_write(snes_cart* cart, uint8_t bank, uint16_t address, uint8_t value);
// Host pointer of the ROM byte at that address, null where the type has no ROM.
uint8_t* cart_map_ptr(snes_cart* cart, uint8_t bank, uint16_t address);
// Whether cart_map_ptr may answer otherwise for a byte of the 4 KiB page at
// bank:page_start although no load, reset, state load or bank register write
// through the cartridge came between: the SA-1's vector page.
bool cart_map_page_switches_itself(const snes_cart* cart, uint8_t bank, uint16_t page_start);

// Runs the present coprocessor up to the master-clock target.
void cart_catch_up(snes_cart* cart, uint64_t target);
// Resets the present coprocessor and brings its clock to the current clock
// value, so the first catch-up after a console reset owes nothing.
void cart_reset(snes_cart* cart);
void cart_serialize(snes_cart* cart, state_stream* stream);
inline void cart_set_bus_addr(snes_cart* cart, uint8_t bank, uint16_t address) {
    if (cart != nullptr) cart->bus_addr = uint32_t(bank) << 16 | address;
}
void cart_set_clock(snes_cart* cart, uint64_t* clock);

// The plain layouts, shared by the coprocessor types that fall back to them.
uint8_t cart_lorom_read(snes_cart* cart, uint8_t bank, uint16_t address);
void cart_lorom_write(snes_cart* cart, uint8_t bank, uint16_t address, uint8_t value);
uint8_t cart_hirom_read(snes_cart* cart, uint8_t bank, uint16_t address);
void cart_hirom_write(snes_cart* cart, uint8_t bank, uint16_t address, uint8_t value);
