// Cartridge loading: header scoring, copier-header cut, type decision,
// mirroring to a power of two and the SRAM size.
#include "runtime/cart/cart_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/cart/cart.h"
#include "runtime/hooks/mod_hooks.h"
#include "runtime/system/snes_system.h"

namespace {

// Candidates 1 and 3 sit exactly this far past candidates 0 and 2 (0x81C0 - 0x7FC0 = 0x200), so a
// win by either means the image starts with this many bytes to cut.
constexpr uint32_t copier_header_size = 512;
// A header's RAM-size code can ask for up to 2 GiB; no board has more than
// this, and the bus windows reach far less.
constexpr uint32_t sram_size_cap = 1u << 20;

// Each candidate's 64 header bytes run from its location; snes_read_header also reads up to 16
// bytes before it for newer header versions.
constexpr uint32_t candidate_location[4] = {0x7FC0, 0x81C0, 0xFFC0, 0x101C0};
// Each value is the candidate's location plus 64, e.g. 0x81C0 + 0x40 = 0x8200; candidate 0 would
// need 0x8000, which the 32 KiB minimum already guarantees, hence 0.
constexpr int32_t candidate_min_length[4] = {0, 0x8200, 0x10000, 0x10200};

// The modulo keeps the shift defined for any byte; code 3 gives 8,192 and code 0 gives 1,024, so a
// header size is never below 1 KiB from a small code.
uint32_t size_from_code(uint8_t code) { return uint32_t(1024) << (code % 32); }

// out must hold count + 1 chars; bytes outside printable ASCII become '.', so title comparisons
// see only printable text.
void filter_text(char* out, const uint8_t* in, int count) {
    for (int i = 0; i < count; ++i) out[i] = (in[i] >= 0x20 && in[i] <= 0x7E) ? char(in[i]) : '.';
    out[count] = '\0';
}

// Weights the first instruction at the reset vector: typical start-up opcodes gain, bytes common
// in blank or misread memory lose.
int opcode_score(uint8_t opcode) {
    switch (opcode) {
    case 0x78: case 0x18: return 6;             // SEI, CLC
    case 0x4C: case 0x5C: case 0x9C: return 3;  // JMP, JML, STZ
    case 0x00: case 0xFF: case 0xDB: return -6; // BRK, SBC long,X, STP
    default: return 0;
    }
}

// Plausible field values add 5 each; a matching checksum pair adds 8, a reset vector in the upper
// half adds 8, and a vector leading past the image costs 14 on top of the opcode penalty.
int score_header(const uint8_t* image, int32_t length, uint32_t location, const cart_header* h) {
    int score = 0;
    score += (h->speed == 2 || h->speed == 3) ? 5 : -4;
    score += (h->map_type <= 3 || h->map_type == 5) ? 5 : -2;
    score += (h->coprocessor <= 5 || h->coprocessor >= 14) ? 5 : -2;
    score += (h->chips <= 6 || h->chips == 9 || h->chips == 10) ? 5 : -2;
    score += h->region <= 0x14 ? 5 : -2;
    // Widened so the sum is exact: a checksum and its complement add to 0xFFFF only when every bit
    // is set in exactly one of them.
    score += (uint32_t(h->checksum) + h->checksum_complement == 0xFFFF) ? 8 : -6;
    const uint8_t* p = image + location;
    uint16_t reset = uint16_t(p[60] | p[61] << 8);
    score += reset >= 0x8000 ? 8 : -20;
    // Maps the vector's bank-0 address to an image offset relative to where this header sits:
    // location 0x7FC0 with reset $8000 gives 0, location 0xFFC0 gives 0x8000, and a copier
    // candidate adds 0x200.
    int64_t position = int64_t(location) + (reset & 0x7FFF) - 0x7FC0;
    // Stays 0xFF when the target is outside the image, so opcode_score adds a further -6.
    uint8_t opcode = 0xFF;
    if (position >= length)
        score -= 14;
    else
        opcode = image[position];
    return score + opcode_score(opcode);
}

// Compares only the first count bytes, so trailing title text after the prefix does not matter.
bool title_starts(const cart_header& h, const char* prefix, size_t count) {
    return std::strncmp(h.title, prefix, count) == 0;
}

// The type from the winning header; -1 for an unsupported NEC DSP board.
int decide_type(const cart_header& h) {
    // The plain layout from where the header was found stays the answer unless a coprocessor rule
    // below replaces it.
    int type = h.layout_guess;
    uint8_t map_byte = uint8_t(h.speed << 4 | h.map_type);
    uint8_t chipset_byte = uint8_t(h.coprocessor << 4 | h.chips);
    if (h.coprocessor == 1) {
        type = cart_type_superfx;
    } else if (h.coprocessor == 3) {
        type = cart_type_sa1;
    } else if (h.coprocessor == 15) {
        // Any other sub-type keeps the plain layout; cart_load_image warns about it.
        if (h.chipset_subtype == 0x10) type = cart_type_cx4;
    } else if (h.coprocessor == 0 && (h.chips == 3 || h.chips == 5)) {
        // Only these two exact map and chipset byte pairs are accepted among these boards; the
        // hirom one also needs the full 21-character title, trailing spaces included.
        if (map_byte == 0x20 && chipset_byte == 0x03) {
            type = cart_type_dsp1;
        } else if (map_byte == 0x31 && chipset_byte == 0x05 && std::strcmp(h.title, "SUPER MARIO KART     ") == 0) {
            type = cart_type_dsp1_hirom;
        } else {
            return -1;
        }
    }
    // Checked after the coprocessor rules, so a match here replaces whatever type they chose,
    // unless the board was already refused.
    if ((h.coprocessor == 4 && (h.chips == 3 || h.chips == 5) && h.maker == 0x33) ||
        title_starts(h, "STAR OCEAN", 10) || title_starts(h, "STREET FIGHTER ALPHA2", 21) ||
        title_starts(h, "STREET FIGHTER ZERO2", 20))
        type = cart_type_sdd1;
    return type;
}

uint32_t decide_sram_size(int type, const cart_header& h) {
    // A zero or negative mod size counts as none.
    const int32_t asked = machine_mods != nullptr ? machine_mods->synthetic_sram_size() : 0;
    const uint32_t mods = asked > 0 ? uint32_t(asked) : 0;
    switch (type) {
    // A version 3 header's expansion RAM size is used when it lies in 1,025..262,144; otherwise
    // the RAM code, with 64 KiB when the code is 0.
    case cart_type_superfx:
        if (h.version == 3 && h.expansion_ram_size >= 1025 && h.expansion_ram_size <= 262144)
            return h.expansion_ram_size;
        return h.ram_size > 1024 ? h.ram_size : 65536;
    case cart_type_cx4:
        return mods;
    case cart_type_dsp1:
    case cart_type_dsp1_hirom:
    case cart_type_sa1:
    case cart_type_sdd1:
        // ram_size above 1,024 means a nonzero code; code 0 (1,024 bytes) is treated as no RAM and
        // defers to the mod size.
        return h.ram_size > 1024 ? h.ram_size : mods;
    default:
        // A board with no extra chips gets battery RAM only from a mod.
        if (h.chips == 0) return mods;
        // Unlike the coprocessor cases, a code of 0 here gives 1,024 bytes.
        return h.ram_size != 0 ? h.ram_size : mods;
    }
}

// The smallest power of two not below the length, starting at 32 KiB; e.g. 0x180000 bytes give
// 0x200000.
uint32_t buffer_size_for(int32_t length) {
    uint32_t size = uint32_t(cart_min_image_length);
    while (size < uint32_t(length)) size <<= 1;
    return size;
}

// Fills the buffer up to its size by repeating the image's trailing parts:
// each set bit of the length, lowest first, repeats the block that ends there.
void mirror_image(uint8_t* buffer, uint32_t filled, uint32_t size) {
    // Only the current lowest set bit of filled triggers a copy, so filled climbs to size. E.g.
    // 0x140000 into 0x200000: step 0x40000 repeats the last 0x40000 bytes (to 0x180000), then step
    // 0x80000 repeats the last 0x80000 (to 0x200000).
    for (uint32_t step = 1; filled != size; step <<= 1) {
        if (filled & step) {
            std::memcpy(buffer + filled, buffer + filled - step, step);
            filled += step;
        }
    }
}

}  // namespace

void snes_read_header(const uint8_t* image, int32_t length, uint32_t location, cart_header* header) {
    // Built in a zeroed local, so fields an older header version lacks stay 0 in the result.
    cart_header h{};
    const uint8_t* p = image + location;
    uint8_t maker = p[26];
    // p[20] is the title's last byte; a zero there marks a version 2 header.
    h.version = maker == 0x33 ? 3 : (p[20] == 0 ? 2 : 1);
    filter_text(h.title, p, 21);
    h.speed = p[21] >> 4;
    h.map_type = p[21] & 0x0F;
    h.coprocessor = p[22] >> 4;
    h.chips = p[22] & 0x0F;
    h.rom_size = size_from_code(p[23]);
    h.ram_size = size_from_code(p[24]);
    h.region = p[25];
    h.maker = maker;
    h.rom_version = p[27];
    h.checksum_complement = uint16_t(p[28] | p[29] << 8);
    h.checksum = uint16_t(p[30] | p[31] << 8);
    if (h.version == 3) {
        filter_text(h.maker_code, p - 16, 2);
        filter_text(h.game_code, p - 14, 4);
        h.flash_size = size_from_code(p[-4]);
        h.expansion_ram_size = size_from_code(p[-3]);
        h.special_version = p[-2];
    }
    if (h.version >= 2) h.chipset_subtype = p[-1];
    // Region codes 2..12 and 17 count as PAL; all others as NTSC.
    h.pal = (h.region >= 2 && h.region <= 12) || h.region == 17;
    // 0x9000 splits the candidates: 0x7FC0 and 0x81C0 give lorom, 0xFFC0 and 0x101C0 give hirom.
    h.layout_guess = location < 0x9000 ? cart_type_lorom : cart_type_hirom;
    // Scored last because score_header reads the fields filled above.
    h.score = int16_t(score_header(image, length, location, &h));
    *header = h;
}

bool cart_plan_image(const uint8_t* image, int32_t length, cart_image_plan* plan) {
    if (image == nullptr || length < cart_min_image_length || plan == nullptr) return false;
    cart_header headers[4] = {};
    // Candidates the image is too short for keep this score and can never win.
    for (cart_header& h : headers) h.score = -50;
    for (int i = 0; i < 4; ++i)
        if (length >= candidate_min_length[i]) snes_read_header(image, length, candidate_location[i], &headers[i]);

    // Starting at 0, a candidate must score above zero; if none does, candidate 0 wins anyway.
    // Ties keep the lower index, so the uncut layouts are preferred.
    int best_score = 0;
    int winner = 0;
    for (int i = 0; i < 4; ++i) {
        if (headers[i].score > best_score) {
            best_score = headers[i].score;
            winner = i;
        }
    }
    *plan = cart_image_plan{};
    plan->header = headers[winner];
    plan->body_offset = (winner == 1 || winner == 3) ? int32_t(copier_header_size) : 0;
    plan->body_length = length - plan->body_offset;
    plan->type = decide_type(plan->header);
    // A refused board keeps both SRAM sizes at 0 from the zeroed plan.
    if (plan->type >= 0) {
        plan->asked_sram_size = decide_sram_size(plan->type, plan->header);
        // The uncapped request stays in asked_sram_size so the load can report the cap.
        plan->sram_size = plan->asked_sram_size > sram_size_cap ? sram_size_cap : plan->asked_sram_size;
    }
    return true;
}

bool cart_load_image(snes_cart* cart, const uint8_t* image, int32_t length) {
    if (image == nullptr || length < cart_min_image_length) {
        std::printf("Failed to load rom: rom to small (%d bytes)\n", image == nullptr ? 0 : length);
        return false;
    }
    if (cart == nullptr) {
        std::printf("Failed to load rom: no cartridge record\n");
        return false;
    }
    cart_image_plan plan;
    // Its result is not checked because the tests above already cover every case where it returns
    // false.
    cart_plan_image(image, length, &plan);
    const cart_header& h = plan.header;
    if (h.coprocessor == 15 && h.chipset_subtype != 0x10)
        std::printf("Warning! Unmodelled custom coprocessor ($FFBF sub-type %02x) \u2014 its register window is "
                    "unbacked; expect off-rails reads.\n",
                    h.chipset_subtype);
    if (plan.type < 0) {
        std::printf("Failed to load rom: unsupported NEC DSP board (map=%x, cartridge type=%02x)\n",
                    unsigned(h.speed << 4 | h.map_type), unsigned(h.coprocessor << 4 | h.chips));
        return false;
    }
    std::printf("[snes_load] name=%s coproc=%d chips=%d maker=%02x -> cartType=%d\n", h.title, h.coprocessor, h.chips,
                h.maker, plan.type);

    // The body is at least 0x8000 bytes even after a cut, since copier candidates need 0x8200 or
    // 0x10200 bytes.
    image += plan.body_offset;
    length = plan.body_length;
    uint32_t size = buffer_size_for(length);
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (buffer == nullptr) {
        std::printf("Failed to load rom: cannot allocate %u bytes for the ROM\n", size);
        return false;
    }
    // Only the body is copied; mirror_image fills the rest of the power-of-two buffer.
    std::memcpy(buffer, image, size_t(length));
    mirror_image(buffer, uint32_t(length), size);

    if (plan.asked_sram_size > plan.sram_size)
        std::printf("[snes_load] SRAM size %u capped at %u bytes\n", plan.asked_sram_size, plan.sram_size);
    int loaded = cart_load(cart, uint8_t(plan.type), buffer, size, plan.sram_size);
    // The temporary buffer is freed whether or not cart_load succeeded.
    std::free(buffer);
    if (!loaded) {
        std::printf("Failed to load rom: cannot allocate the cartridge memory\n");
        return false;
    }
    // Records the body length before mirroring, without the copier header.
    cart->image_length = length;
    return true;
}

bool snes_load(snes_system* system, const uint8_t* image, int32_t length) {
    // A null system passes a null cart, which cart_load_image reports and refuses.
    return cart_load_image(system != nullptr ? system->cart : nullptr, image, length);
}
