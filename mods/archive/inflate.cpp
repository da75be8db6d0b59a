// Raw DEFLATE decoding. Codes are kept in canonical form (counts per length
// and symbols in order); a 10-bit lookup table decodes the short codes in one
// step and the canonical walk, one bit at a time, decodes the rest, so both
// give the same answer for every stream, incomplete codes included.
#include "mods/archive/inflate.h"

#include <algorithm>
#include <cstring>

namespace {

// No DEFLATE code is longer than 15 bits.
constexpr int max_code_bits = 15;
// 1,024 entries; codes longer than 10 bits fall through to decode_slowly.
constexpr int lookup_bits = 10;
constexpr uint32_t lookup_mask = (1u << lookup_bits) - 1;

// Indexed by length symbol minus 257: the base match length and the number of extra bits read
// after the symbol.
const uint16_t length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by distance symbol 0..29: the base distance and the number of extra bits read after it.
const uint16_t distance_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic header sends the 3-bit lengths of the 19-symbol code-length code.
const uint8_t code_length_order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A code with its lookup table: an entry is (length << 9) | symbol for every
// index whose low bits start with a code of at most lookup_bits bits, else 0.
struct decoding_code {
    inflate_huffman huffman;
    uint16_t lookup[1u << lookup_bits];
};

// Bits least significant first. Bits above `bits` in `buffer` are either zero
// or the true next input bits, so a refill may OR the same bytes in again.
struct bit_reader {
    const uint8_t* input;
    size_t size;
    // The next input byte not yet ORed into buffer.
    size_t position;
    uint64_t buffer;
    // How many low bits of buffer are valid input.
    unsigned bits;
};

void refill(bit_reader& in) {
    // Fast path: ORs in 8 bytes but counts only the whole bytes that fit below bit 64, so bits 10
    // takes 6 bytes and reaches 58; the bytes not counted stay in buffer as their true bits and
    // are ORed in again later.
    if (in.size - in.position >= 8) {
        uint64_t word;
        std::memcpy(&word, in.input + in.position, 8);
        in.buffer |= word << in.bits;
        const unsigned whole_bytes = (63 - in.bits) >> 3;
        in.position += whole_bytes;
        in.bits += whole_bytes * 8;
        return;
    }
    // Near the end, byte by byte until 56 or more bits are held or the input is used up.
    while (in.bits <= 55 && in.position < in.size) {
        in.buffer |= uint64_t(in.input[in.position++]) << in.bits;
        in.bits += 8;
    }
}

void consume(bit_reader& in, unsigned count) {
    in.buffer >>= count;
    in.bits -= count;
}

// Reads `count` (at most 16) bits; false when the input runs out.
bool read_bits(bit_reader& in, unsigned count, uint32_t* value) {
    if (in.bits < count) {
        refill(in);
        if (in.bits < count) return false;
    }
    *value = uint32_t(in.buffer) & ((1u << count) - 1);
    consume(in, count);
    return true;
}

// The canonical walk: -1 when no code matches within 15 bits or the input
// runs out first.
int decode_slowly(bit_reader& in, const inflate_huffman& h) {
    // first is the first canonical code of the current length and index the number of symbols with
    // shorter codes.
    int code = 0, first = 0, index = 0;
    for (unsigned length = 1; length <= max_code_bits; ++length) {
        if (length > in.bits) return -1;
        // Code bits arrive most significant first, so each new bit is appended at the bottom of
        // code.
        code |= int((in.buffer >> (length - 1)) & 1);
        const int count = h.count[length];
        // With lengths A:1, B:2, C:2, bit 0 gives A; bit 1 fails at length 1, making first 2 and
        // code 2, and a following 0 gives code 2, so symbol[1 + 0] is B.
        if (code - first < count) {
            consume(in, length);
            return h.symbol[index + code - first];
        }
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return -1;
}

int decode_symbol(bit_reader& in, const decoding_code& code) {
    // Refilling below 15 bits means any code fits in the buffer unless the input is nearly used
    // up.
    if (in.bits < max_code_bits) refill(in);
    const uint16_t entry = code.lookup[uint32_t(in.buffer) & lookup_mask];
    if (entry != 0) {
        const unsigned length = entry >> 9;
        // Near the end the bits above `bits` are zero, so an entry may claim more bits than
        // remain; this rejects it.
        if (length > in.bits) return -1;
        consume(in, length);
        return entry & 0x1FF;
    }
    // Entry 0 means a code longer than 10 bits or no code at all in an incomplete code; the walk
    // handles both.
    return decode_slowly(in, code.huffman);
}

uint32_t reverse_bits(uint32_t code, unsigned length) {
    uint32_t reversed = 0;
    // The reader takes bits least significant first, so a code's lookup index is the code with its
    // bits reversed.
    for (unsigned i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
    return reversed;
}

bool build_decoding_code(const uint8_t* lengths, size_t symbol_count, decoding_code* out) {
    if (!inflate_build_huffman(lengths, symbol_count, &out->huffman)) return false;
    std::memset(out->lookup, 0, sizeof out->lookup);
    uint32_t code = 0;
    int index = 0;
    // Canonical codes go by length, then by the symbol order that inflate_build_huffman sorted, so
    // index walks symbol in step.
    for (unsigned length = 1; length <= lookup_bits; ++length) {
        for (int n = 0; n < out->huffman.count[length]; ++n, ++code) {
            const uint16_t entry = uint16_t((length << 9) | out->huffman.symbol[index++]);
            // Fills every index whose low `length` bits are the reversed code: a 3-bit code fills
            // 128 of the 1,024 entries, one every 8.
            for (uint32_t i = reverse_bits(code, length); i <= lookup_mask; i += 1u << length) out->lookup[i] = entry;
        }
        code <<= 1;
    }
    return true;
}

struct inflater {
    bit_reader in;
    std::vector<uint8_t>* out;  // grows as output arrives, never past `expected`
    size_t expected;
    decoding_code literals;
    decoding_code distances;
};

bool stored_block(inflater& z) {
    // Whole bytes still in the bit buffer go back to the input.
    z.in.position -= z.in.bits / 8;
    z.in.buffer = 0;
    z.in.bits = 0;
    if (z.in.size - z.in.position < 4) return false;
    const uint8_t* header = z.in.input + z.in.position;
    const uint32_t length = header[0] | uint32_t(header[1]) << 8;
    const uint32_t complement = header[2] | uint32_t(header[3]) << 8;
    z.in.position += 4;
    // The second 16-bit value must be the ones' complement of the length.
    if (((length + complement) & 0xFFFF) != 0xFFFF) return false;
    // Checked before inserting: the output may not pass expected and the input must hold the whole
    // block.
    if (length > z.expected - z.out->size() || length > z.in.size - z.in.position) return false;
    z.out->insert(z.out->end(), z.in.input + z.in.position, z.in.input + z.in.position + length);
    z.in.position += length;
    return true;
}

bool fixed_codes(inflater& z) {
    uint8_t lengths[288];
    // Fixed literal/length code: symbols 0..143 take 8 bits, 144..255 take 9, 256..279 take 7 and
    // 280..287 take 8.
    std::memset(lengths, 8, 144);
    std::memset(lengths + 144, 9, 112);
    std::memset(lengths + 256, 7, 24);
    std::memset(lengths + 280, 8, 8);
    uint8_t distance_lengths[32];
    // All 32 distance symbols get 5 bits; coded_block rejects symbols 30 and 31.
    std::memset(distance_lengths, 5, sizeof distance_lengths);
    return build_decoding_code(lengths, 288, &z.literals) && build_decoding_code(distance_lengths, 32, &z.distances);
}

bool dynamic_codes(inflater& z) {
    uint32_t hlit, hdist, hclen;
    if (!read_bits(z.in, 5, &hlit) || !read_bits(z.in, 5, &hdist) || !read_bits(z.in, 4, &hclen)) return false;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    // Room for 288 literal and 32 distance lengths; the code-length lengths not sent stay 0.
    uint8_t lengths[288 + 32] = {};
    for (uint32_t i = 0; i < hclen; ++i) {
        uint32_t length;
        if (!read_bits(z.in, 3, &length)) return false;
        lengths[code_length_order[i]] = uint8_t(length);
    }
    decoding_code& code_lengths = z.distances;  // free until the distance code is built
    if (!build_decoding_code(lengths, 19, &code_lengths)) return false;
    const uint32_t total = hlit + hdist;
    uint32_t filled = 0;
    while (filled < total) {
        const int symbol = decode_symbol(z.in, code_lengths);
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[filled++] = uint8_t(symbol);
            continue;
        }
        uint32_t repeat, value = 0;
        if (symbol == 16) {
            // Symbol 16 repeats the previous length, so it fails as the first entry.
            if (filled == 0 || !read_bits(z.in, 2, &repeat)) return false;
            value = lengths[filled - 1];
            repeat += 3;
        } else if (symbol == 17) {
            if (!read_bits(z.in, 3, &repeat)) return false;
            repeat += 3;
        } else if (symbol == 18) {
            if (!read_bits(z.in, 7, &repeat)) return false;
            repeat += 11;
        } else {
            return false;
        }
        // A run may cross from literal into distance lengths but never past hlit + hdist.
        if (repeat > total - filled) return false;
        std::memset(lengths + filled, int(value), repeat);
        filled += repeat;
    }
    return build_decoding_code(lengths, hlit, &z.literals) &&
           build_decoding_code(lengths + hlit, hdist, &z.distances);
}

bool coded_block(inflater& z) {
    for (;;) {
        const int symbol = decode_symbol(z.in, z.literals);
        if (symbol < 0) return false;
        if (symbol < 256) {
            // A literal once output has reached expected means the stream holds more than claimed,
            // which fails.
            if (z.out->size() == z.expected) return false;
            z.out->push_back(uint8_t(symbol));
            continue;
        }
        if (symbol == 256) return true;
        const int length_symbol = symbol - 257;
        // Symbols 286 and 287, present in the fixed code, have no length.
        if (length_symbol >= 29) return false;
        uint32_t extra;
        if (!read_bits(z.in, length_extra[length_symbol], &extra)) return false;
        const size_t length = length_base[length_symbol] + extra;
        const int distance_symbol = decode_symbol(z.in, z.distances);
        if (distance_symbol < 0 || distance_symbol >= 30) return false;
        if (!read_bits(z.in, distance_extra[distance_symbol], &extra)) return false;
        const size_t distance = distance_base[distance_symbol] + extra;
        const size_t written = z.out->size();
        // A distance may not reach before the first output byte, and a copy may not take the
        // output past expected.
        if (distance > written || length > z.expected - written) return false;
        z.out->resize(written + length);
        uint8_t* to = z.out->data() + written;
        const uint8_t* from = to - distance;
        if (distance >= length) {
            std::memcpy(to, from, length);
        } else {
            // Overlapping: each byte may be one this copy just wrote.
            for (size_t i = 0; i < length; ++i) to[i] = from[i];
        }
    }
}

}  // namespace

bool inflate_build_huffman(const uint8_t* lengths, size_t symbol_count, inflate_huffman* out) {
    std::memset(out, 0, sizeof *out);
    // The symbol table holds at most 288 entries.
    if (symbol_count > 288) return false;
    for (size_t s = 0; s < symbol_count; ++s) {
        if (lengths[s] > max_code_bits) return false;
        ++out->count[lengths[s]];
    }
    // All lengths zero makes no code; a single code of length 1 is accepted as an incomplete code.
    if (out->count[0] == symbol_count) return false;
    int left = 1;
    for (int length = 1; length <= max_code_bits; ++length) {
        // left counts the codes still free at each length; below zero the lengths ask for more
        // codes than exist, while left over above zero is allowed.
        left = 2 * left - out->count[length];
        if (left < 0) return false;
    }
    uint16_t offset[max_code_bits + 2] = {};
    // offset[l] counts the symbols with shorter codes, so symbol ends up sorted by length and then
    // by symbol value.
    for (int length = 1; length <= max_code_bits; ++length) offset[length + 1] = uint16_t(offset[length] + out->count[length]);
    for (size_t s = 0; s < symbol_count; ++s)
        if (lengths[s] != 0) out->symbol[offset[lengths[s]]++] = uint16_t(s);
    return true;
}

bool inflate_raw(const uint8_t* input, size_t input_size, size_t expected_size, std::vector<uint8_t>* out) {
    // DEFLATE gives at most 1,032 bytes per input byte (a 258-byte copy for
    // two bits), so a claim above that cannot be met and reserves no more.
    constexpr uint64_t largest_ratio = 1032;
    out->clear();
    // Reserves the claimed size only up to what the input could possibly produce.
    out->reserve(size_t(std::min<uint64_t>(expected_size, largest_ratio * input_size)));
    inflater z{};
    z.in = bit_reader{input, input_size, 0, 0, 0};
    z.out = out;
    z.expected = expected_size;
    bool final_block = false;
    bool ok = true;
    while (ok && !final_block) {
        uint32_t header;
        if (!read_bits(z.in, 3, &header)) {
            ok = false;
            break;
        }
        // Bit 0 marks the final block; the next two bits give the block type, 3 being invalid.
        final_block = (header & 1) != 0;
        switch (header >> 1) {
        case 0: ok = stored_block(z); break;
        case 1: ok = fixed_codes(z) && coded_block(z); break;
        case 2: ok = dynamic_codes(z) && coded_block(z); break;
        default: ok = false; break;
        }
    }
    // The output must be exactly expected_size; a stream that ends properly but short still fails.
    return ok && out->size() == expected_size;
}
